/*
 * Checks the script that makes the sample and benchmark databases by running it and looking at its
 * results from outside. MakeSample runs the script, Query reads the files with sqlite3, and the
 * project's own dump program shows whether it can read them too. The plain tests each work in a
 * folder of their own. The TheSample tests share one pair of files, plain and encrypted, which is
 * costly to make and must not be changed by a test.
 */
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

// The variable is set in this process and inherited by the script through RunProgram. args are
// passed on unchecked, so that the usage tests can hand over malformed ones.
ProgramResult MakeSample(const std::vector<std::string>& args)
{
    // The sample's encryptor is this build's.
    setenv("QUILLORY_ENCRYPT", QUILLORY_ENCRYPT, 1);
    std::vector<std::string> argv = {QUILLORY_MAKE_SAMPLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// A set makes the comparison independent of the order in which the directory is listed. Folders
// are not descended into, but their names count.
std::set<std::string> FolderNames(const std::string& path)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.insert(entry.path().filename().string());
    return names;
}

// The newline at the end of the text makes no extra empty line: "a\nb\n" gives two lines, so sizes
// can be compared with row counts.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs a query with the sqlite3 command line tool on a read-only connection.
std::string Query(const std::string& file, const std::string& sql)
{
    // sqlite3 prints a row's values with "|" between them and a newline after the row, which is
    // the form the tests expect.
    const ProgramResult result = RunProgram({"sqlite3", "-readonly", "-batch", file, sql});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

TEST(SampleTest, RowsModeReplacesAnOldFileAndLeavesNothingBeside)
{
    TempDir dir;
    const std::string file = dir.File("bench.sdf");
    WriteFileBytes(file, "an old file that is not a database");
    // Left over from an old database: they must not be taken for the new file's.
    WriteFileBytes(file + "-journal", "stale");
    WriteFileBytes(file + "-wal", "stale");

    const ProgramResult result = MakeSample({"--rows", "25", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Comparing the whole folder shows both that the stale files are gone and that the script left
    // none of its own.
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"bench.sdf"});
    // sqlite_master lists indexes and views as well, so this also says that t is the only object
    // in the file.
    EXPECT_EQ(Query(file, "SELECT name FROM sqlite_master;"), "t\n");
    // count of a column skips nulls: of 25 rows, 22 have a note and 23 an amount, so the sample
    // has 3 and 2 nulls there.
    EXPECT_EQ(Query(file, "SELECT count(*), min(id), max(id), count(note), count(amount) FROM t;"), "25|1|25|22|23\n");

    const ProgramResult dump = RunProgram({QUILLORY_DUMP, file});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    const std::vector<std::string> lines = Lines(dump.out);
    // The root's seven rows come first.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[8], "  t");
    EXPECT_EQ(lines[9], "    - Name: t");
    EXPECT_EQ(lines[12], "    Columns");
}

TEST(SampleTest, RowsModeWithNoRows)
{
    TempDir dir;
    const std::string file = dir.File("empty.sdf");
    // Zero is a valid count: the table is still created, just without rows.
    const ProgramResult result = MakeSample({"--rows", "0", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Query(file, "SELECT count(*) FROM t;"), "0\n");
}

// The benchmarks' tables: the mixed one, one of 40 columns and a narrow one, each read whole by the
// dump.
TEST(SampleTest, TheShapesOfTheBenchmarkTables)
{
    // shape holds the options that pick the table's form, and is empty for the default one.
    struct Case {
        const char* name;
        std::vector<std::string> shape;
        std::string columns; // the number of columns, then the first and the last column's name
    };
    const std::vector<Case> cases = {
        {"mixed", {}, "6|id|note\n"},
        {"wide", {"--wide"}, "40|id|created39\n"},
        {"narrow", {"--narrow"}, "2|id|name\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.File("bench.sdf");
        // The options go before the file name: for the wide table the arguments are --rows 30
        // --wide and then the file.
        std::vector<std::string> args = {"--rows", "30"};
        args.insert(args.end(), c.shape.begin(), c.shape.end());
        args.push_back(file);
        const ProgramResult result = MakeSample(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Query(file,
                        "SELECT count(*), (SELECT name FROM pragma_table_info('t') WHERE cid = 0), "
                        "(SELECT name FROM pragma_table_info('t') ORDER BY cid DESC LIMIT 1) "
                        "FROM pragma_table_info('t');"),
                  c.columns);
        EXPECT_EQ(Query(file, "SELECT count(*), min(id), max(id) FROM t;"), "30|1|30\n");

        const ProgramResult dump = RunProgram({QUILLORY_DUMP, "--rows", "t", file});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        // 30 rows and the heading line make 31.
        EXPECT_EQ(Lines(dump.out).size(), 31u);
    }
}

TEST(SampleTest, UsageErrorsCreateNothing)
{
    TempDir dir;
    const std::string file = dir.File("x.sdf");
    // Exit code 2 stands for a command line that is refused, and 1 for a valid one whose file
    // cannot be made.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"no output", {}, 2},
        {"rows without a count", {"--rows"}, 2},
        {"count that is no number", {"--rows", "ten", file}, 2},
        {"negative count", {"--rows", "-5", file}, 2},
        {"two outputs", {file, file + "2"}, 2},
        {"unknown option", {"--fast", file}, 2},
        {"a shape without rows", {"--wide", file}, 2},
        {"two shapes", {"--rows", "5", "--wide", "--narrow", file}, 2},
        {"empty output name", {""}, 2},
        {"folder that does not exist", {dir.File("no/such/folder.sdf")}, 1},
    };
    for (const Case& c : cases) {
        const ProgramResult result = MakeSample(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        // The folder is shared by the cases, so a file left by one would also fail those after it.
        // For the last case this shows too that the missing folders were not created.
        EXPECT_TRUE(FolderNames(dir.path()).empty()) << c.name;
    }
}

// The sample's password, as README.md gives it.
const std::string kSamplePassword = "quill-and-ink";

// The sample databases, made once for the tests that read them.
class TheSample : public testing::Test {
protected:
    // Given just an output name, the script makes two files: the one named and an encrypted one
    // beside it. The result is kept, so that SetUp can report a failure in each test.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_made = new ProgramResult(MakeSample({s_dir->File("sample.sdf")}));
    }
    // The pointers are cleared after the delete, so nothing is left pointing at freed objects if
    // the suite is set up again.
    static void TearDownTestSuite()
    {
        delete s_made;
        delete s_dir;
        s_made = nullptr;
        s_dir = nullptr;
    }
    // The assertion is fatal, so a failed script stops a test before it opens a database that may
    // not be there.
    void SetUp() override { ASSERT_EQ(s_made->exitCode, 0) << s_made->err; }

    static std::string Plain() { return s_dir->File("sample.sdf"); }
    static std::string Encrypted() { return s_dir->File("sample-encrypted.sdf"); }
    static std::set<std::string> Made() { return FolderNames(s_dir->path()); }

    static inline TempDir* s_dir = nullptr;
    static inline ProgramResult* s_made = nullptr;
};

// Compared with the folder's whole content, so a journal or temporary file beside the two
// databases fails the test.
const std::set<std::string> kSampleFiles = {"sample.sdf", "sample-encrypted.sdf"};

TEST_F(TheSample, TheSampleDatabase)
{
    const std::string file = Plain();
    EXPECT_EQ(Made(), kSampleFiles);
    EXPECT_EQ(Query(file, "SELECT count(*) FROM Measurements;"), "1000000\n");

    const ProgramResult dump = RunProgram({QUILLORY_DUMP, file});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // Checked again after the dump, which must leave no file beside the one it reads.
    EXPECT_EQ(Made(), kSampleFiles);

    std::vector<std::string> tables;
    std::set<std::string> types;
    std::set<std::string> rules;
    bool expandedAll = true;
    const std::vector<std::string> lines = Lines(dump.out);
    // One pass over the tree collects the table names by their indentation, and the types and
    // rules by their labels.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A table's item; the root's rows ("  - ") are not.
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ' && line[2] != '-') {
            // "  Orders" has a letter at index 2 and gives "Orders". "    Columns" has a space
            // there and is passed over.
            tables.push_back(line.substr(2));
            // Its rows, then the first group.
            std::size_t group = i + 1;
            // The rows of a table are indented by four spaces and begin with "- ". The first line
            // that does not is where the Columns group should be.
            while (group < lines.size() && lines[group].compare(0, 6, "    - ") == 0)
                ++group;
            // Once false the flag stays false, so a single table without its columns fails the
            // check after the loop. The bounds test covers a table at the very end of the output.
            expandedAll = expandedAll && group < lines.size() && lines[group] == "    Columns";
        }
        const std::string typeRow = "- OLE DB Type: ";
        // The label may stand at any depth in the tree; what follows it is the value, and the set
        // folds repeats together.
        if (const auto at = line.find(typeRow); at != std::string::npos)
            types.insert(line.substr(at + typeRow.size()));
        for (const std::string rule : {"- On update: ", "- On delete: "})
            if (const auto at = line.find(rule); at != std::string::npos)
                rules.insert(line.substr(at + rule.size()));
    }
    // The tables, then the view.
    const std::vector<std::string> expectedTables = {"AllTypes", "Customers", "Measurements", "OrderLines",
                                                     "Orders",   "Products",  "Shipments",    "OpenOrders"};
    // Vectors compare in order, so this checks the sequence of the items as well as their names.
    EXPECT_EQ(tables, expectedTables);
    EXPECT_TRUE(expandedAll) << dump.out;
    const std::set<std::string> expectedTypes = {
        "DBTYPE_BOOL",   "DBTYPE_UI1",    "DBTYPE_I2",   "DBTYPE_I4",      "DBTYPE_I8",
        "DBTYPE_R4",     "DBTYPE_R8",     "DBTYPE_CY",   "DBTYPE_NUMERIC", "DBTYPE_DBTIMESTAMP",
        "DBTYPE_DBDATE", "DBTYPE_DBTIME", "DBTYPE_GUID", "DBTYPE_WSTR",    "DBTYPE_BYTES",
    };
    // Equality fails on a missing type and on an unexpected one alike, so the sample has to cover
    // exactly this list.
    EXPECT_EQ(types, expectedTypes);
    const std::set<std::string> expectedRules = {"NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT"};
    EXPECT_EQ(rules, expectedRules);
}

// The encrypted sample holds the plain sample's tables and rows, opens only with the password that
// README.md gives, and is read without a file changing or appearing beside it.
TEST_F(TheSample, TheEncryptedSample)
{
    // Taken before the first dump and compared at the very end, so it spans the successful reads
    // and the refused ones.
    const auto before = SnapshotFolder(s_dir->path());
    // The password goes in on standard input as a line of its own.
    const std::string password = kSamplePassword + "\n";

    const ProgramResult plainTree = RunProgram({QUILLORY_DUMP, Plain()});
    const ProgramResult encryptedTree = RunProgram({QUILLORY_DUMP, "--password-stdin", Encrypted()}, password);
    ASSERT_EQ(plainTree.exitCode, 0) << plainTree.err;
    ASSERT_EQ(encryptedTree.exitCode, 0) << encryptedTree.err;
    // The same tree under another root, whose name and size (the root line and its first two rows)
    // are the file's own.
    const auto belowNameAndSize = [](const std::string& tree) {
        // Each step moves to the next newline, and the text from the third one on is returned. For
        // "r\na\nb\nc" the newlines are at 1, 3 and 5, which leaves "\nc". A tree with fewer than
        // three newlines gives an empty string.
        std::size_t at = 0;
        for (int line = 0; line < 3 && at != std::string::npos; ++line)
            at = tree.find('\n', at + 1);
        return at == std::string::npos ? std::string() : tree.substr(at);
    };
    EXPECT_EQ(belowNameAndSize(encryptedTree.out), belowNameAndSize(plainTree.out));
    // Without this, two trees too short to compare would both be empty and pass as equal.
    EXPECT_NE(belowNameAndSize(plainTree.out), "");

    // Rows count from 0, so starting at 999990 reads the last ten of the million. That reaches the
    // far end of the big table without printing all of it.
    for (const std::vector<std::string>& window : std::vector<std::vector<std::string>>{
             {"--rows", "AllTypes"},
             {"--rows", "Shipments"},
             {"--rows", "Measurements", "--first", "999990"},
         }) {
        std::vector<std::string> plainArgs = {QUILLORY_DUMP};
        plainArgs.insert(plainArgs.end(), window.begin(), window.end());
        // Copied before the file names are added, so the two command lines differ only in the
        // password option and the file.
        std::vector<std::string> encryptedArgs = plainArgs;
        plainArgs.push_back(Plain());
        encryptedArgs.push_back("--password-stdin");
        encryptedArgs.push_back(Encrypted());
        const ProgramResult plainRows = RunProgram(plainArgs);
        const ProgramResult encryptedRows = RunProgram(encryptedArgs, password);
        EXPECT_EQ(plainRows.exitCode, 0) << plainRows.err;
        EXPECT_EQ(encryptedRows.exitCode, 0) << encryptedRows.err;
        EXPECT_EQ(encryptedRows.out, plainRows.out) << window[1];
        // More than one line means at least one row below the heading, so two empty results cannot
        // pass as a match.
        EXPECT_GT(Lines(plainRows.out).size(), 1u) << window[1];
    }

    const std::string refused = "Cannot open database file: " + Encrypted() + "\n";
    // Empty input counts as no password at all. The second entry differs from the right password
    // in the case of one letter, and must be refused as a wrong one.
    const std::pair<std::string, std::string> refusals[] = {
        {"", refused + "The file is encrypted, and no password was given.\n"},
        {"quill-and-Ink\n", refused + "The password is wrong, or the file is encrypted in a way Quillory does not read.\n"},
    };
    for (const auto& [input, err] : refusals) {
        const ProgramResult refusal = RunProgram({QUILLORY_DUMP, "--password-stdin", Encrypted()}, input);
        EXPECT_EQ(refusal.exitCode, 1);
        // The whole error output is compared, so an additional message would fail as well.
        EXPECT_EQ(refusal.err, err);
    }
    EXPECT_EQ(SnapshotFolder(s_dir->path()), before);
}

TEST(SampleTest, ReadmeGivesTheSamplePassword)
{
    const char* source = std::getenv("QUILLORY_SOURCE_DIR");
    // Has to be fatal: building a std::string from a null pointer is undefined. Whoever runs the
    // tests must set the variable.
    ASSERT_NE(source, nullptr);
    const std::string readme = ReadFileBytes(std::string(source) + "/README.md");
    EXPECT_NE(readme.find("sample-encrypted.sdf"), std::string::npos);
    // The password is looked for between backquotes, as Markdown marks code, which ties the
    // constant used above to what README.md tells its readers.
    EXPECT_NE(readme.find("`" + kSamplePassword + "`"), std::string::npos);
}

} // namespace
