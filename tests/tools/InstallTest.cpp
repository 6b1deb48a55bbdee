/*
 * Checks what an installed build puts on disk and whether the result works. The fixture installs
 * the build into a new temporary prefix before each test body, so tests share no files and may run
 * in any order, at the price of one install per test. A test then resolves paths below that prefix
 * and inspects modes, file contents or the output of programs it runs. Outside tools are treated
 * in two ways: the desktop entry and metainfo validators must be present or their tests fail,
 * while the XML, manual page and MIME database tools only add checks when found.
 */
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureDb.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace {

// Asks the shell because `command -v` is built into it and is no program to start directly. The
// name is pasted into shell text unquoted, so pass plain tool names, as the callers here do.
bool OnPath(const std::string& program)
{
    return RunProgram({"sh", "-c", "command -v " + program}).exitCode == 0;
}

bool Contains(const std::string& text, const std::string& part)
{
    // The search goes by the strings' lengths, so zero bytes in either one are compared like any
    // other byte.
    return text.find(part) != std::string::npos;
}

// The build installed into a fresh prefix, as `cmake --install` (and `make install`) does it.
class InstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        const ProgramResult installed =
            RunProgram({"cmake", "--install", QUILLORY_BUILD_DIR, "--prefix", m_prefix.path()});
        // A fatal failure in SetUp keeps the test body from running, so a broken install is
        // reported once with its output instead of as a string of absent files.
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }

    std::string Path(const std::string& relative) const { return m_prefix.File(relative); }

    TempDir m_prefix;
};

TEST_F(InstallTest, EveryFileGoesWhereTheDesktopLooksForIt)
{
    struct Case {
        std::string path;
        bool executable;
    };
    std::vector<Case> cases = {
        {"bin/quillory", true},
        {"bin/quillory-dump", true},
        {"share/applications/quillory.desktop", false},
        {"share/mime/packages/quillory.xml", false},
        {"share/metainfo/org.varnhold.quillory.metainfo.xml", false},
        {"share/icons/hicolor/scalable/apps/quillory.svg", false},
        {"share/man/man1/quillory.1", false},
        {"share/man/man1/quillory-dump.1", false},
    };
    // These sizes are listed again in EachIconHasTheSizeOfItsFolder; a new size belongs in both.
    // For 16 the folder is "16x16".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        cases.push_back({"share/icons/hicolor/" + folder + "/apps/quillory.png", false});
    }
    for (const Case& c : cases) {
        struct stat info {};
        // Fatal, because `info` holds nothing useful once stat fails and the checks below would
        // mislead.
        ASSERT_EQ(stat(Path(c.path).c_str(), &info), 0) << c.path;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.path;
        EXPECT_GT(info.st_size, 0) << c.path;
        // Compared both ways: a program without the owner's execute bit fails, and so does a data
        // file that has it.
        EXPECT_EQ((info.st_mode & S_IXUSR) != 0, c.executable) << c.path;
    }

    // The installed programs run from there: no display is needed for either answer.
    const ProgramResult version = RunProgram({Path("bin/quillory"), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version is also spelled out in the metainfo test and the dump manual page test, so a
    // release changes all three.
    EXPECT_EQ(version.out, "Quillory 1.0.2\n");
    TempDir dir;
    // One table with one row gives an output short enough to compare whole: the header line "id",
    // then "7".
    CreateDatabase(dir.File("shop.sdf"),
                   "CREATE TABLE Orders (id INTEGER PRIMARY KEY); INSERT INTO Orders VALUES (7);");
    const ProgramResult rows = RunProgram({Path("bin/quillory-dump"), "--rows", "Orders", dir.File("shop.sdf")});
    EXPECT_EQ(rows.exitCode, 0) << rows.err;
    EXPECT_EQ(rows.out, "id\n7\n");
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndOpensDatabaseFilesWithQuillory)
{
    const std::string entryPath = Path("share/applications/quillory.desktop");
    const std::string entry = ReadFileBytes(entryPath);
    // The newline in each string pins the end of the line, so an extra argument after %f or a
    // second MIME type would fail.
    for (const char* line : {"Type=Application\n", "Exec=quillory %f\n", "Icon=quillory\n", "Terminal=false\n",
                             "MimeType=application/vnd.sqlite3;\n"})
        EXPECT_TRUE(Contains(entry, line)) << line;

    ASSERT_TRUE(OnPath("desktop-file-validate")) << "desktop-file-validate (desktop-file-utils) is missing";
    const ProgramResult validated = RunProgram({"desktop-file-validate", entryPath});
    EXPECT_EQ(validated.exitCode, 0);
    // Both streams must be empty, so a mere warning or hint fails the test even when the exit code
    // is 0.
    EXPECT_EQ(validated.out + validated.err, "");
}

TEST_F(InstallTest, TheSoftwareCentresDescriptionIsValidAndShowsReadmesPictures)
{
    const std::string path = Path("share/metainfo/org.varnhold.quillory.metainfo.xml");
    const std::string metainfo = ReadFileBytes(path);
    // The release tag is matched without its closing bracket, which leaves room for further
    // attributes after the version.
    for (const char* part : {"<launchable type=\"desktop-id\">quillory.desktop</launchable>",
                             "/docs/main-window.png</image>", "/docs/table-page.png</image>",
                             "<release version=\"1.0.2\"", "<mediatype>application/vnd.sqlite3</mediatype>"})
        EXPECT_TRUE(Contains(metainfo, part)) << part;

    ASSERT_TRUE(OnPath("appstreamcli")) << "appstreamcli (appstream) is missing";
    // Offline: the pictures' addresses are where the project publishes README's docs/ folder.
    const ProgramResult validated = RunProgram({"appstreamcli", "validate", "--no-net", "--pedantic", path});
    EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
    EXPECT_TRUE(Contains(validated.out, "Validation was successful.")) << validated.out;
}

// A PNG's width and height, from its header; 0 x 0 when it is no PNG.
struct PngSize {
    // The zero defaults are the "no PNG" answer. They equal none of the expected icon sizes, so a
    // damaged icon fails the comparison without a separate check.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PngSize&) const = default;
};

PngSize ReadPngSize(const std::string& bytes)
{
    const std::string signature = "\x89PNG\r\n\x1a\n";
    // 24 bytes are just enough: 8 of signature, 4 of chunk length, 4 of chunk type, then 4 each
    // for width and height. The size test must come first, since compare throws when its start
    // lies beyond the end of the string, as it would for an empty file.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    // Reads four bytes with the highest first, as PNG stores numbers: 00 00 01 00 gives 256.
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

TEST_F(InstallTest, EachIconHasTheSizeOfItsFolder)
{
    for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string bytes = ReadFileBytes(Path("share/icons/hicolor/" + folder + "/apps/quillory.png"));
        // The parentheses around the expected value are needed: the preprocessor would otherwise
        // split the macro's arguments at the comma inside the braces.
        EXPECT_EQ(ReadPngSize(bytes), (PngSize{size, size})) << folder;
    }
    const std::string svg = Path("share/icons/hicolor/scalable/apps/quillory.svg");
    EXPECT_TRUE(Contains(ReadFileBytes(svg), "<svg xmlns=\"http://www.w3.org/2000/svg\""));
    if (OnPath("xmllint")) {
        const ProgramResult checked = RunProgram({"xmllint", "--noout", svg});
        EXPECT_EQ(checked.exitCode, 0) << checked.err;
    }
}

TEST_F(InstallTest, TheMimeTypeKnowsDatabaseFilesByTheirBytesAndByTheSdfName)
{
    const std::string package = Path("share/mime/packages/quillory.xml");
    if (OnPath("xmllint")) {
        const ProgramResult checked = RunProgram({"xmllint", "--noout", package});
        EXPECT_EQ(checked.exitCode, 0) << checked.err;
    }
    // The skip returns from the test here, so the checks below don't run; a failure already
    // recorded by xmllint above still counts.
    if (!OnPath("update-mime-database"))
        GTEST_SKIP() << "update-mime-database (shared-mime-info) is missing, so the type's database was not made";
    // The install brought the prefix's MIME database up to date from the package.
    const std::string globs = ReadFileBytes(Path("share/mime/globs2"));
    // Lines in globs2 read weight:type:pattern. Starting at the first colon leaves the weight
    // open, while the newline makes sure that the pattern ends at .sdf.
    EXPECT_TRUE(Contains(globs, ":application/vnd.sqlite3:*.sdf\n")) << globs;
    const std::string magic = ReadFileBytes(Path("share/mime/magic"));
    // The number before the colon is the priority of the magic rule, so changing it in the package
    // must be matched here.
    EXPECT_TRUE(Contains(magic, "[60:application/vnd.sqlite3]\n")) << magic;
    // The explicit length of 16 keeps the zero byte that ends the SQLite header text; built from
    // the literal alone, the string would stop at 15 characters.
    EXPECT_TRUE(Contains(magic, std::string("SQLite format 3\0", 16))) << magic;
}

TEST_F(InstallTest, TheProgramsManualPageNamesItsKeysAndItsSettings)
{
    const std::string page = ReadFileBytes(Path("share/man/man1/quillory.1"));
    // The search runs over the page's source, not its rendered form, so a phrase such as "Page Up"
    // must stand unbroken on one source line.
    for (const char* part : {".SH KEYS", "F10", "Ctrl+O", "Ctrl+Q", "Page Up", "View, Split", "View, Data", ".SH FILES",
                             "Varnhold/quillory.ini", "[Recent%20File%20List]", "[MainFont]", "[TableFont]",
                             "[FileBrowser]", "ViewMode", "SortColumn", "Folder", "Height", "Quality"})
        EXPECT_TRUE(Contains(page, part)) << part;
    if (OnPath("man")) {
        const ProgramResult shown = RunProgram({"man", "--warnings", "-l", Path("share/man/man1/quillory.1")});
        EXPECT_EQ(shown.exitCode, 0);
        // man can exit with 0 despite formatting warnings, so the empty error stream is what
        // proves there were none.
        EXPECT_EQ(shown.err, "");
    }
}

TEST_F(InstallTest, TheDumpManualPageNamesEveryOptionAndExitCode)
{
    const std::string page = ReadFileBytes(Path("share/man/man1/quillory-dump.1"));
    // The page's source writes a hyphen as \-, so "rows" is looked for as \-\-rows, and the hyphen
    // inside the first option is escaped the same way.
    for (const char* option : {"password\\-stdin", "encrypted", "rows", "first", "count", "stored"})
        EXPECT_TRUE(Contains(page, std::string("\\-\\-") + option)) << option;
    // The newline after the digit means that the code must stand alone on its .B line; a bare
    // digit would match almost anywhere.
    for (const char* code : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n"})
        EXPECT_TRUE(Contains(page, code)) << code;
    EXPECT_TRUE(Contains(page, "\"Quillory 1.0.2\""));
    if (OnPath("man")) {
        const ProgramResult shown = RunProgram({"man", "--warnings", "-l", Path("share/man/man1/quillory-dump.1")});
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_EQ(shown.err, "");
        // Looks at the rendered text, which shows that the page was really formatted and not
        // merely accepted without complaint.
        EXPECT_TRUE(Contains(shown.out, "EXIT STATUS"));
    }
}

} // namespace
