/*
 * Checks the handling of file times and the wildcard search for files, the latter on real files in
 * a temporary folder. Most search tests go through FindAll, which runs one search from start to
 * close and returns the entries by name, and Names then drops the attributes where only the set of
 * names counts. Tests of order or of changes during a search step through the handle themselves,
 * because a map loses the order. The fixture LocalTimeIsUtc sets the time zone for the one test
 * that depends on it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/FileTime.h"

namespace {

TEST(FileTime, CompareFileTimeOrdersByTheWhole64Bits)
{
    struct Case {
        const char* name;
        FILETIME a;
        FILETIME b;
        LONG expected;
    };
    // The low half comes first in each pair. {0xFFFFFFFF, 1} is 8589934591 and {0, 2} is
    // 8589934592, so the two are neighbours, and comparing the low halves first would give the
    // wrong order.
    const std::vector<Case> cases = {
        {"equal", {5, 1}, {5, 1}, 0},
        {"low half decides", {4, 1}, {5, 1}, -1},
        {"high half decides over a larger low half", {0xFFFFFFFF, 1}, {0, 2}, -1},
        {"later", {0, 3}, {0xFFFFFFFF, 2}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareFileTime(&c.a, &c.b), c.expected) << c.name;
}

// TZ belongs to the whole process, so the old setting is put back for the tests that run later.
class LocalTimeIsUtc : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_bHadTz = tz != nullptr;
        // Copied because the pointer from getenv may no longer hold the old value once setenv has
        // run.
        if (tz)
            m_strTz = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the changed TZ.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ is not the same as an empty one, so the flag decides and not the stored
        // text.
        if (m_bHadTz)
            setenv("TZ", m_strTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_bHadTz = false;
    std::string m_strTz;
};

TEST_F(LocalTimeIsUtc, FileTimesBecomeOleDates)
{
    struct Case {
        const char* name;
        long long unixSeconds;
        double oleDate;
    };
    // 1970 begins 25569 days after the OLE epoch, and 25569 * 86400 = 2209161600. 1078056000
    // seconds are 12477.5 days, which gives 38046.5. The last row is 06:00 on the day before the
    // epoch: -1.25, and not the -0.75 that plain division would give.
    const std::vector<Case> cases = {
        {"1970", 0, 25569.0},
        {"leap day noon", 1078056000, 38046.5},
        {"the OLE epoch", -2209161600LL, 0.0},
        {"before the OLE epoch counts the time forward", -2209161600LL - 86400 + 6 * 3600, -1.25},
    };
    for (const Case& c : cases) {
        // No row expects this value, so a call that returns true without writing a date is caught.
        double date = 12345.0;
        EXPECT_TRUE(FileTimeToLocalOleDate(FileTimeFromUnix(c.unixSeconds, 0), &date)) << c.name;
        EXPECT_DOUBLE_EQ(date, c.oleDate) << c.name;
    }
}

TEST(FileTime, UnixTimesBecomeTicksSince1601)
{
    EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(0, 0)), kFileTimeUnixEpoch);
    // A tick is 100 ns, so 999999999 ns are cut to 9999999 ticks, and the one second adds
    // 10000000.
    EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(1, 999999999)), kFileTimeUnixEpoch + 19999999);
    // This time lies before 1601, where ticks would be negative. They are held at 0 and must not
    // wrap to a huge unsigned number.
    EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(-20000000000LL, 0)), 0u);
}

// What a search over a pattern finds: each name (as file system bytes) with its attributes.
std::map<std::string, WIN32_FIND_DATAW> FindAll(const std::string& pattern)
{
    std::map<std::string, WIN32_FIND_DATAW> found;
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(FileNameToUtf16(pattern).c_str(), &data);
    // Nothing was opened in this case, so there is nothing to close, and the empty map stands for
    // "nothing found".
    if (search == INVALID_HANDLE_VALUE)
        return found;
    // The first entry is already in data when the loop starts, hence the test at the end.
    do {
        found[FileNameToBytes(data.cFileName)] = data;
    } while (FindNextFileW(search, &data));
    EXPECT_TRUE(FindClose(search));
    return found;
}

std::set<std::string> Names(const std::map<std::string, WIN32_FIND_DATAW>& found)
{
    std::set<std::string> names;
    for (const auto& entry : found)
        names.insert(entry.first);
    return names;
}

void MakeFile(const std::string& path, const std::string& bytes = "x")
{
    WriteFileBytes(path, bytes);
}

TEST(FileFind, PatternsMatchNamesOnlyAndIgnoreCase)
{
    TempDir dir;
    for (const char* name : {"a.sdf", "B.SDF", "c.txt", "[ab].sdf", "x$(y).sdf", "semi;colon.txt", "README"})
        MakeFile(dir.File(name));
    // A folder whose name fits "*.sdf", to show that a pattern selects folders as well as files.
    std::filesystem::create_directory(dir.File("sub.sdf"));
    struct Case {
        const char* name;
        std::string pattern;
        std::set<std::string> expected;
    };
    // Brackets stand for one of the characters in them, so "[ab].sdf" finds a.sdf and B.SDF but
    // not the file of that very name, which needs a backslash. A semicolon separates patterns,
    // blanks around them are ignored and an empty one matches nothing. "*.*" also finds README,
    // which has no dot.
    const std::vector<Case> cases = {
        {"all", "*", {"a.sdf", "B.SDF", "c.txt", "[ab].sdf", "x$(y).sdf", "semi;colon.txt", "README", "sub.sdf"}},
        {"all with a dot or not", "*.*",
         {"a.sdf", "B.SDF", "c.txt", "[ab].sdf", "x$(y).sdf", "semi;colon.txt", "README", "sub.sdf"}},
        {"extension in any case", "*.sdf", {"a.sdf", "B.SDF", "[ab].sdf", "x$(y).sdf", "sub.sdf"}},
        {"brackets are a pattern", "[ab].sdf", {"a.sdf", "B.SDF"}},
        {"escaped brackets name the file", "\\[ab].sdf", {"[ab].sdf"}},
        {"shell characters are plain characters", "x$(y)*", {"x$(y).sdf"}},
        {"several patterns", "*.txt;[ab].sdf", {"a.sdf", "B.SDF", "c.txt", "semi;colon.txt"}},
        {"several patterns with spaces and an empty one", " *.txt ; ;README", {"c.txt", "semi;colon.txt", "README"}},
        {"an escaped semicolon is a character of the name", "semi\\;*", {"semi;colon.txt"}},
        {"question mark", "?.txt", {"c.txt"}},
        {"nothing matches", "*.doc", {}},
        {"empty pattern", "", {}},
    };
    // The folder is written once, before the first pattern, and holds for all patterns after a
    // semicolon too.
    for (const Case& c : cases)
        EXPECT_EQ(Names(FindAll(dir.path() + "/" + c.pattern)), c.expected) << c.name;
}

TEST(FileFind, AttributesSizesAndTimes)
{
    TempDir dir;
    MakeFile(dir.File("plain"), std::string(1025, 'x'));
    MakeFile(dir.File(".hidden"));
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_directory(dir.File(".hiddenfolder"));
    std::filesystem::create_directory_symlink(dir.File("folder"), dir.File("link to folder"));
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling"));
    {
        // ftruncate sets the length without 5000000000 bytes having to be written. The size
        // exceeds 32 bits: it is 1 * 4294967296 + 705032704, so the high half has to be 1.
        const int fd = ::open(dir.File("five gigabytes").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 5000000000LL), 0);
        ::close(fd);
    }
    // The first time is the last access and the second the last change. They differ so that a
    // mix-up shows, and the 123456789 ns have to arrive as 1234567 ticks.
    const timespec times[2] = {{1000000000, 0}, {1078056000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("plain").c_str(), times, 0), 0);

    const auto found = FindAll(dir.path() + "/*");
    EXPECT_EQ(Names(found),
              (std::set<std::string>{"plain", ".hidden", "folder", ".hiddenfolder", "link to folder", "dangling",
                                     "five gigabytes"}));
    // FILE_ATTRIBUTE_NORMAL stands alone, for an entry with no other attribute.
    EXPECT_EQ(found.at("plain").dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FindDataSize(found.at("plain")), 1025u);
    EXPECT_EQ(FileTimeTicks(found.at("plain").ftLastWriteTime), kFileTimeUnixEpoch + 10780560001234567ull);
    EXPECT_EQ(found.at(".hidden").dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(found.at("folder").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(FindDataSize(found.at("folder")), 0u);
    EXPECT_EQ(found.at(".hiddenfolder").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    // The link is followed, so it counts as the folder it points to.
    EXPECT_EQ(found.at("link to folder").dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // This link has no target to describe, but the entry is still listed, as no folder and with
    // size 0.
    EXPECT_EQ(found.at("dangling").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(FindDataSize(found.at("dangling")), 0u);
    EXPECT_EQ(found.at("five gigabytes").nFileSizeHigh, 1u);
    EXPECT_EQ(FindDataSize(found.at("five gigabytes")), 5000000000ull);
}

TEST(FileFind, NamesThatAreNotUtf8AreFoundAndNamedAgainExactly)
{
    TempDir dir;
    // \xE9 before a blank and the bytes \x80\xFF are not valid UTF-8, and a line break is allowed
    // in a file name. An ordinary conversion would replace or drop such bytes.
    const std::string name = "caf\xE9 \x80\xFF\nend";
    MakeFile(dir.File(name), "bytes");
    const auto found = FindAll(dir.path() + "/*");
    ASSERT_EQ(Names(found), std::set<std::string>{name});
    const std::u16string wide = found.at(name).cFileName;
    // The file only opens if the way to UTF-16 and back restores every byte of its name.
    EXPECT_EQ(ReadFileBytes(FileNameToBytes(FileNameToUtf16(dir.path() + "/") + wide)), "bytes");
    // The name can also be searched for as it was found.
    EXPECT_EQ(Names(FindAll(FileNameToBytes(FileNameToUtf16(dir.path() + "/") + wide))), std::set<std::string>{name});
}

TEST(FileFind, EntriesComeInNameOrder)
{
    TempDir dir;
    // The names are created out of order. Case is ignored, so a1 comes before A2 and b before B1.
    // The underscore sorts before the letters, as it does against lower case but not against
    // capitals.
    for (const char* name : {"b", "A2", "a1", "B1", "_x", "Zeta", "\xC3\xA9t\xC3\xA9"})
        MakeFile(dir.File(name));
    std::vector<std::string> order;
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(FileNameToUtf16(dir.path() + "/*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        order.push_back(FileNameToBytes(data.cFileName));
    } while (FindNextFileW(search, &data));
    FindClose(search);
    EXPECT_EQ(order, (std::vector<std::string>{"_x", "a1", "A2", "b", "B1", "Zeta", "\xC3\xA9t\xC3\xA9"}));
}

TEST(FileFind, AnEntryThatVanishesDuringTheSearchIsLeftOut)
{
    TempDir dir;
    for (const char* name : {"a", "b", "c"})
        MakeFile(dir.File(name));
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW(FileNameToUtf16(dir.path() + "/*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileNameToBytes(data.cFileName), "a");
    // Removed after the search has started and before its turn comes, so the next call has to pass
    // over it and go on to c.
    std::filesystem::remove(dir.File("b"));
    ASSERT_TRUE(FindNextFileW(search, &data));
    EXPECT_EQ(FileNameToBytes(data.cFileName), "c");
    EXPECT_FALSE(FindNextFileW(search, &data));
    FindClose(search);
}

TEST(FileFind, ASearchThatCannotStartGivesNoHandle)
{
    TempDir dir;
    MakeFile(dir.File("file"));
    std::filesystem::create_directory(dir.File("empty"));
    // A folder that does not exist, a file used as a folder and an empty folder all end the same
    // way. The empty one shows that "." and ".." are not counted as entries.
    const std::vector<std::string> patterns = {dir.File("missing") + "/*", dir.File("file") + "/*",
                                               dir.File("empty") + "/*"};
    for (const std::string& pattern : patterns) {
        WIN32_FIND_DATAW data{};
        EXPECT_EQ(FindFirstFileW(FileNameToUtf16(pattern).c_str(), &data), INVALID_HANDLE_VALUE) << pattern;
    }
    // The invalid handle is refused with FALSE, so a caller that passes on a failed search gets an
    // ordinary failure.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    WIN32_FIND_DATAW data{};
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
}

TEST(FileFind, TheRootFolderIsSearched)
{
    // Nothing stands before the slash here, and the search still has to take the folder as the
    // root. The test relies on the system having a /tmp folder.
    const auto found = FindAll("/*");
    EXPECT_TRUE(found.count("tmp") == 1);
    EXPECT_TRUE(found.at("tmp").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found.count("."), 0u);
    EXPECT_EQ(found.count(".."), 0u);
}

} // namespace
