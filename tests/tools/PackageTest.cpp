// The Debian package of this build, as `make deb` makes it: built once for the suite, read with
// dpkg-deb, linted, unpacked into a scratch root and run from there.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "FixtureDb.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The static members carry the one build to each test. s_package stays empty unless the script
// succeeded and printed something, and SetUp relies on that.
class PackageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempDir>();
        const ProgramResult made = RunProgram({QUILLORY_MAKE_DEB, QUILLORY_BUILD_DIR, s_folder->path()});
        // Both streams are kept, so that a failed build's message shows whatever the script
        // printed.
        s_made = made.out + made.err;
        // The first line of the output is taken as the package's path: "/x/a.deb\nmore" gives
        // "/x/a.deb". Without a newline, find returns npos and substr takes the whole text.
        if (made.exitCode == 0 && !made.out.empty())
            s_package = made.out.substr(0, made.out.find('\n'));
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // A fatal failure in SetUp makes gtest skip the test body, so no test hands dpkg-deb or
    // lintian an empty path.
    void SetUp() override { ASSERT_FALSE(s_package.empty()) << "make-deb.sh failed: " << s_made; }

    // Asked for a single field, dpkg-deb prints its bare value and a newline, hence the "\n" in
    // the expected values.
    static std::string Field(const std::string& name)
    {
        const ProgramResult field = RunProgram({"dpkg-deb", "--field", s_package, name});
        EXPECT_EQ(field.exitCode, 0) << field.err;
        return field.out;
    }

    static inline std::unique_ptr<TempDir> s_folder;
    static inline std::string s_package; // the .deb's path
    static inline std::string s_made;    // what make-deb.sh said
};

TEST_F(PackageTest, IsQuilloryWithTheDependenciesOfItsLibraries)
{
    EXPECT_EQ(Field("Package"), "quillory\n");
    EXPECT_EQ(Field("Version"), "1.0.2\n");
    // The " (" after a name asks for a version constraint and keeps a longer package name from
    // matching. The last three names match with or without one.
    const std::string depends = Field("Depends");
    // From the libraries the programs link, and the three they need without linking them (the
    // engine, the display platforms, the image formats the cell viewer shows beyond Qt's own).
    for (const char* package : {"libc6 (", "libqt6widgets6 (", "libqt6core6 (", "libssl3 (", "libstdc++6 (",
                                "libsqlite3-0", "qt6-qpa-plugins", "qt6-image-formats-plugins"})
        EXPECT_TRUE(Contains(depends, package)) << package << " missing from " << depends;
}

TEST_F(PackageTest, LintianFindsNoError)
{
    // With --fail-on error, warnings leave the exit code at 0.
    const ProgramResult linted = RunProgram({"lintian", "--fail-on", "error", s_package});
    EXPECT_EQ(linted.exitCode, 0) << linted.out << linted.err;
    std::istringstream lines(linted.out);
    // rfind with position 0 can match only at the line's start, so "E: " further along a line does
    // not count.
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST_F(PackageTest, UnpackedIntoAScratchRootItRunsAndHasEverythingADesktopReads)
{
    TempDir root;
    // dpkg -x only unpacks the files: it runs no maintainer scripts and registers nothing, so the
    // test needs no root rights.
    const ProgramResult unpacked = RunProgram({"dpkg", "-x", s_package, root.path()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    for (const char* path : {"usr/bin/quillory", "usr/bin/quillory-dump", "usr/share/applications/quillory.desktop",
                             "usr/share/metainfo/org.varnhold.quillory.metainfo.xml",
                             "usr/share/mime/packages/quillory.xml", "usr/share/icons/hicolor/48x48/apps/quillory.png",
                             "usr/share/man/man1/quillory.1.gz", "usr/share/man/man1/quillory-dump.1.gz",
                             "usr/share/doc/quillory/copyright", "usr/share/doc/quillory/changelog.gz"})
        EXPECT_FALSE(ReadFileBytes(root.File(path)).empty()) << path;

    // The full path makes sure the unpacked program runs, not an installed one found through PATH.
    const ProgramResult version = RunProgram({root.File("usr/bin/quillory"), "--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "Quillory 1.0.2\n");
    TempDir dir;
    CreateDatabase(dir.File("shop.sdf"), "CREATE TABLE Orders (id INTEGER PRIMARY KEY, item TEXT);"
                                         "INSERT INTO Orders VALUES (7, 'quill'), (8, 'ink');");
    // The dump must give the heading and both rows, with tabs between the cells.
    const ProgramResult rows =
        RunProgram({root.File("usr/bin/quillory-dump"), "--rows", "Orders", dir.File("shop.sdf")});
    EXPECT_EQ(rows.exitCode, 0) << rows.err;
    EXPECT_EQ(rows.out, "id\titem\n7\tquill\n8\tink\n");
}

} // namespace
