#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "CipherFiles.h"
#include "DumpEscapes.h"
#include "EncryptedFixtureDb.h"
#include "FixtureDb.h"
#include "RunProgram.h"
#include "SchemaFactsRows.h"
#include "StoredValueCases.h"
#include "TempDir.h"

namespace {

// Puts the program's path in front of the arguments, so callers list just what a user would type
// after the program name. Without an input argument the program gets empty standard input.
ProgramResult Dump(const std::vector<std::string>& args, const std::string& input = "")
{
    std::vector<std::string> argv = {QUILLORY_DUMP};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input);
}

// One run of the dump with what it must leave behind.
struct DumpCase {
    // Shown through the trace in ExpectDumps, so that a failure names its case.
    const char* name;
    // Arguments after the program name, which Dump adds.
    std::vector<std::string> args;
    std::string input; // standard input
    int exitCode;
    // The whole of standard output, compared exactly; a refused run expects it to be empty.
    std::string out;
    // The whole of standard error, line end included.
    std::string err;
};

// Runs every case. A password holding "s3cr3t" never reaches an error text.
void ExpectDumps(const std::vector<DumpCase>& cases)
{
    for (const DumpCase& c : cases) {
        // The trace lasts until the end of this iteration and adds the case name to the failures
        // of the checks below, which do not name it themselves.
        SCOPED_TRACE(c.name);
        const ProgramResult result = Dump(c.args, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // Looks redundant after the exact comparison, but it also guards the tables: an expected
        // error text that held the password by mistake would pass the line above and fail here.
        EXPECT_EQ(result.err.find("s3cr3t"), std::string::npos);
    }
}

// Returns a changed copy, so a constant such as kSmallTree can be passed as it is.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: "aa" with "a" turned into "aa" becomes "aaa", goes on at 2, becomes
    // "aaaa", goes on at 4 and ends. The pattern must not be empty, since an empty one is found at
    // every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A reference tree with the file's name for @FILE@ and the root's rows for @ROOT@.
std::string TreeOf(const char* reference, const std::string& file)
{
    return ReplaceAll(ReplaceAll(reference, "@ROOT@\n", IndentedRows(DatabaseFactsRows(file), 1)), "@FILE@", file);
}

// Every node kind: a rowid alias, a composite key declared in another order than the columns, a
// unique index with a descending column, a plain index, a foreign key with rules, a table with
// columns only, and a view, listed after the tables with its columns.
constexpr const char* kSmallSchema = R"sql(
CREATE TABLE Parent (Id INTEGER PRIMARY KEY, Code NVARCHAR(10) NOT NULL, Note TEXT);
CREATE UNIQUE INDEX UX_Parent_Code ON Parent (Code DESC, Note);
CREATE TABLE Child (
  ParentId INT NOT NULL,
  Line SMALLINT NOT NULL,
  Amount MONEY,
  CONSTRAINT PK_Child PRIMARY KEY (Line, ParentId),
  CONSTRAINT FK_Child_Parent FOREIGN KEY (ParentId) REFERENCES Parent (Id) ON UPDATE SET NULL ON DELETE CASCADE
);
CREATE INDEX IX_Child_Amount ON Child (Amount);
CREATE TABLE empty_one (x);
CREATE VIEW V AS SELECT Id FROM Parent;
INSERT INTO Parent VALUES (1, 'a', NULL);
)sql";

constexpr const char* kSmallTree = R"(@FILE@
@ROOT@
  Child
    - Name: Child
    - Kind: rowid
    - Definition: CREATE TABLE Child (\n  ParentId INT NOT NULL,\n  Line SMALLINT NOT NULL,\n  Amount MONEY,\n  CONSTRAINT PK_Child PRIMARY KEY (Line, ParentId),\n  CONSTRAINT FK_Child_Parent FOREIGN KEY (ParentId) REFERENCES Parent (Id) ON UPDATE SET NULL ON DELETE CASCADE\n)
    Columns
      ParentId
        - Name: ParentId
        - Primary key: Yes
        - Identity: No
        - OLE DB Type: DBTYPE_I4
        - Size: 4
        - Nullable: No
        - Declared type: INT
        - Default: 
        - Collation: BINARY
      Line
        - Name: Line
        - Primary key: Yes
        - Identity: No
        - OLE DB Type: DBTYPE_I2
        - Size: 2
        - Nullable: No
        - Declared type: SMALLINT
        - Default: 
        - Collation: BINARY
      Amount
        - Name: Amount
        - Primary key: No
        - Identity: No
        - OLE DB Type: DBTYPE_CY
        - Size: 8
        - Nullable: Yes
        - Declared type: MONEY
        - Default: 
        - Collation: BINARY
    Indexes
      PK_Child
        - Name: PK_Child
        - Primary key: Yes
        - Unique: Yes
        - Definition: 
        Line
          - Name: Line
          - Collation: ASC
        ParentId
          - Name: ParentId
          - Collation: ASC
      IX_Child_Amount
        - Name: IX_Child_Amount
        - Primary key: No
        - Unique: No
        - Definition: CREATE INDEX IX_Child_Amount ON Child (Amount)
        Amount
          - Name: Amount
          - Collation: ASC
    Foreign Keys
      FK_Child_Parent
        - Name: FK_Child_Parent
        - Target table: Parent
        - On update: SET NULL
        - On delete: CASCADE
        ParentId
          - Name: ParentId
          - Match column: Id
  empty_one
    - Name: empty_one
    - Kind: rowid
    - Definition: CREATE TABLE empty_one (x)
    Columns
      x
        - Name: x
        - Primary key: No
        - Identity: No
        - OLE DB Type: DBTYPE_WSTR
        - Size: 1024
        - Nullable: Yes
        - Declared type: 
        - Default: 
        - Collation: BINARY
  Parent
    - Name: Parent
    - Kind: rowid
    - Definition: CREATE TABLE Parent (Id INTEGER PRIMARY KEY, Code NVARCHAR(10) NOT NULL, Note TEXT)
    Columns
      Id
        - Name: Id
        - Primary key: Yes
        - Identity: Yes
        - Seed: 1
        - Increment: 1
        - OLE DB Type: DBTYPE_I8
        - Size: 8
        - Nullable: No
        - Declared type: INTEGER
        - Default: 
        - Collation: BINARY
      Code
        - Name: Code
        - Primary key: No
        - Identity: No
        - OLE DB Type: DBTYPE_WSTR
        - Size: 10
        - Nullable: No
        - Declared type: NVARCHAR(10)
        - Default: 
        - Collation: BINARY
      Note
        - Name: Note
        - Primary key: No
        - Identity: No
        - OLE DB Type: DBTYPE_WSTR
        - Size: 1024
        - Nullable: Yes
        - Declared type: TEXT
        - Default: 
        - Collation: BINARY
    Indexes
      PK_Parent
        - Name: PK_Parent
        - Primary key: Yes
        - Unique: Yes
        - Definition: 
        Id
          - Name: Id
          - Collation: ASC
      UX_Parent_Code
        - Name: UX_Parent_Code
        - Primary key: No
        - Unique: Yes
        - Definition: CREATE UNIQUE INDEX UX_Parent_Code ON Parent (Code DESC, Note)
        Code
          - Name: Code
          - Collation: DESC
        Note
          - Name: Note
          - Collation: ASC
  V
    - Name: V
    - Definition: CREATE VIEW V AS SELECT Id FROM Parent
    Columns
      Id
        - Name: Id
        - Primary key: No
        - Identity: No
        - OLE DB Type: DBTYPE_I8
        - Size: 8
        - Nullable: Yes
        - Declared type: INTEGER
        - Default: 
        - Collation: 
)";

TEST(DumpTest, WholeTreeOfASmallDatabase)
{
    TempDir dir;
    const std::string file = dir.File("small.sdf");
    CreateDatabase(file, kSmallSchema);
    const auto before = SnapshotFolder(dir.path());

    const ProgramResult result = Dump({file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, TreeOf(kSmallTree, file));
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DumpTest, RootIsTheNameAsGivenAndAnEmptyDatabaseShowsItAlone)
{
    TempDir dir;
    const std::string file = dir.File("no tables.sdf");
    CreateDatabase(file, "PRAGMA user_version = 1;");
    const std::string relative = "./" + std::filesystem::relative(file).string();

    const ProgramResult result = Dump({relative});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, relative + "\n" + IndentedRows(DatabaseFactsRows(relative, "delete", "1"), 1));
}

// Options that a plain file does not need change nothing, and a password never reaches the output.
TEST(DumpTest, PasswordAndEncryptionOptionsOnAPlainFile)
{
    TempDir dir;
    const std::string file = dir.File("small.sdf");
    CreateDatabase(file, kSmallSchema);
    const std::string expected = TreeOf(kSmallTree, file);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"password on standard input", {"--password-stdin", file}, "s3cr3t-Pa55\nsecond line\n"},
        {"password line with CRLF", {"--password-stdin", file}, "s3cr3t-Pa55\r\n"},
        {"empty standard input", {"--password-stdin", file}, ""},
        {"encrypted flag", {"--encrypted", file}, ""},
        {"both, other order", {"--encrypted", "--password-stdin", file}, "s3cr3t-Pa55"},
        {"file after --", {"--", file}, ""},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Dump(c.args, c.input);
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, expected) << c.name;
        EXPECT_EQ(result.out.find("s3cr3t"), std::string::npos) << c.name;
        EXPECT_EQ(result.err.find("s3cr3t"), std::string::npos) << c.name;
    }
}

// An encrypted file opens with its password (of 300 characters and more) from standard input and then
// shows exactly what the same database kept plain shows; without the password, or with a wrong one,
// it does not open. The password never reaches the output or an error text.
TEST(DumpTest, EncryptedFile)
{
    // Longer than the line the dump reads at first, so that reading it grows the line.
    const std::string password = "dump s3cr3t 'quoted' Gr\xC3\xBC\xC3\x9F"
                                 "e " +
        std::string(300, 'p');
    TempDir dir;
    const std::string file = dir.File("secret.sdf");
    CreateEncryptedDatabase(file, password, kSmallSchema);
    const auto before = SnapshotFolder(dir.path());
    const std::string tree = TreeOf(kSmallTree, file);
    const std::string rows = "Id\tCode\tNote\n1\ta\t(null)\n";
    const std::string refused = "Cannot open database file: " + file + "\n";
    const std::string noPassword = refused + "The file is encrypted, and no password was given.\n";
    const std::string wrongPassword = refused + "The password is wrong, or the file is encrypted in a way Quillory does not read.\n";

    const std::vector<DumpCase> cases = {
        {"right password", {"--password-stdin", file}, password + "\n", 0, tree, ""},
        {"right password, encrypted flag", {"--encrypted", "--password-stdin", file}, password + "\n", 0, tree, ""},
        {"right password with CRLF", {"--password-stdin", file}, password + "\r\n", 0, tree, ""},
        {"right password, rows", {"--password-stdin", "--rows", "Parent", file}, password + "\n", 0, rows, ""},
        {"wrong password", {"--password-stdin", file}, password + "x\n", 1, "", wrongPassword},
        {"wrong password, rows", {"--password-stdin", "--rows", "Parent", file}, "wrong\n", 1, "", wrongPassword},
        {"no password", {file}, "", 1, "", noPassword},
        {"encrypted flag, no password", {"--encrypted", file}, "", 1, "", noPassword},
        {"empty password line", {"--encrypted", "--password-stdin", file}, "\n" + password + "\n", 1, "", noPassword},
    };
    ExpectDumps(cases);
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DumpTest, FilesThatDoNotOpen)
{
    TempDir dir;
    const std::string good = dir.File("good.sdf");
    CreateDatabase(good, "CREATE TABLE t (a INT);");
    std::string damaged = ReadFileBytes(good);
    for (std::size_t i = 16; i < 100 && i < damaged.size(); ++i)
        damaged[i] = '\xFF';
    WriteFileBytes(dir.File("damaged header.sdf"), damaged);
    WriteFileBytes(dir.File("text.sdf"), "this is a text file, not a database\n");
    WriteFileBytes(dir.File("truncated.sdf"), ReadFileBytes(good).substr(0, 50));
    WriteFileBytes(dir.File("empty.sdf"), "");
    std::filesystem::create_directory(dir.File("folder.sdf"));
    const auto before = SnapshotFolder(dir.path());

    struct Case {
        const char* name;
        std::string file;
        std::string reason; // the second line, if any
    };
    const std::vector<Case> cases = {
        {"missing file", dir.File("missing.sdf"), "The file does not exist.\n"},
        {"damaged header", dir.File("damaged header.sdf"), "The database file is damaged.\n"},
        {"text file", dir.File("text.sdf"), "The file is not a database file.\n"},
        {"truncated database", dir.File("truncated.sdf"), "The database file is damaged.\n"},
        {"zero-length file", dir.File("empty.sdf"), "The file is not a database file.\n"},
        {"directory", dir.File("folder.sdf"), "The name is a folder's, not a file's.\n"},
        {"empty name", "", ""},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Dump({c.file});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, "Cannot open database file: " + c.file + "\n" + c.reason) << c.name;
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.sdf")));
}

TEST(DumpTest, UsageErrors)
{
    TempDir dir;
    const std::string file = dir.File("small.sdf");
    // The file is a good database, so exit code 2 can come from the arguments alone and not from a
    // failure to open.
    CreateDatabase(file, kSmallSchema);

    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // The numbers must be read whole and in range: "1x" starts with a valid number but has a rest,
    // "-1" is below zero, and 99999999999999999999 has 20 digits and is larger than the largest
    // unsigned 64-bit value, 18446744073709551615. The options --first and --count need --rows
    // beside them, and --rows may be given once.
    const std::vector<Case> cases = {
        {"no file", {}},
        {"only options", {"--password-stdin", "--encrypted"}},
        {"two files", {file, file}},
        {"unknown option", {"--verbose", file}},
        {"short option", {"-p", file}},
        {"password on the command line", {"--password=secret", file}},
        {"rows without a table", {file, "--rows"}},
        {"rows twice", {"--rows", "Parent", "--rows", "Child", file}},
        {"first without rows", {"--first", "1", file}},
        {"count without rows", {"--count", "1", file}},
        {"negative first", {"--rows", "Parent", "--first", "-1", file}},
        {"first that is not a number", {"--rows", "Parent", "--first", "1x", file}},
        {"count too large", {"--rows", "Parent", "--count", "99999999999999999999", file}},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Dump(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        // With a start position of 0, rfind can match just at the beginning, so this tests a
        // prefix. The rest of the usage text may change without breaking the test.
        EXPECT_EQ(result.err.rfind("usage: quillory-dump ", 0), 0u) << c.name << ": " << result.err;
    }
}

// The rows mode from the command line: headings and rows, the window of rows chosen by --first and
// --count, a first row past the end, and a table that is not there.
TEST(DumpTest, RowsModeFromTheCommandLine)
{
    TempDir dir;
    const std::string file = dir.File("small.sdf");
    CreateDatabase(file, kSmallSchema);
    ExecSql(file, "INSERT INTO Parent VALUES (2, 'b', 'tab\there'), (3, 'c', 'x');");
    // A name that is not UTF-8 (Latin-1 "é") names its file as it is.
    const std::string latin1 = dir.File("caf\xe9.sdf");
    CreateDatabase(latin1, kSmallSchema);
    // A table and its column named with a byte that is not UTF-8, beside their U+FFFD twins.
    const std::string twins = dir.File("twins.sdf");
    CreateDatabase(twins,
                   "CREATE TABLE \"n\xFF\"(\"n\xFF\"); INSERT INTO \"n\xFF\" VALUES ('bytes');"
                   "CREATE TABLE \"n\xEF\xBF\xBD\"(\"n\xEF\xBF\xBD\"); INSERT INTO \"n\xEF\xBF\xBD\" VALUES ('twin');");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    const std::string headings = "Id\tCode\tNote\n";
    const std::vector<Case> cases = {
        {"every row", {"--rows", "Parent", file}, 0, headings + "1\ta\t(null)\n2\tb\ttab\\there\n3\tc\tx\n", ""},
        {"a window of rows",
         {"--first", "1", "--count", "1", "--rows", "Parent", file},
         0,
         headings + "2\tb\ttab\\there\n",
         ""},
        {"a first row past the end", {"--rows", "Parent", "--first", "7", file}, 0, headings, ""},
        {"a count of zero", {"--rows", "Parent", "--count", "0", file}, 0, headings, ""},
        {"a file name that is not UTF-8", {"--rows", "Parent", latin1}, 0, headings + "1\ta\t(null)\n", ""},
        {"a table name that is not UTF-8", {"--rows", "n\xFF", twins}, 0, "n\xFF\nbytes\n", ""},
        {"its U+FFFD twin", {"--rows", "n\xEF\xBF\xBD", twins}, 0, "n\xEF\xBF\xBD\ntwin\n", ""},
        {"a table that is not there", {"--rows", "Nope", file}, 1, "", "Cannot open table: Nope\n"},
        {"a file that is not there",
         {"--rows", "Parent", dir.File("missing.sdf")},
         1,
         "",
         "Cannot open database file: " + dir.File("missing.sdf") + "\nThe file does not exist.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = Dump(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Names with quotes, brackets, semicolons, comment markers, line ends, tabs, backslashes, non-ASCII
// letters and more than 128 characters: each is shown as the provider reports it, with tab, newline,
// carriage return and backslash escaped so that every item keeps its one line.
TEST(DumpTest, HostileNames)
{
    const std::string weird = R"(we""ird [name]; DROP TABLE x; --)";
    std::string longTable; // 128 non-ASCII letters, the longest name that fits a name field
    for (int i = 0; i < 128; ++i)
        longTable += "\xC3\xA9";
    const std::string tooLongTable(130, 'q');
    const std::string tooLongColumn(130, 'c');
    const std::string schema = "CREATE TABLE \"" + weird +
        "\" (\n"
        "  \"a\tb\" INT CONSTRAINT \"pk \"\"one\"\"\" PRIMARY KEY,\n"
        "  \"line1\nline2\" TEXT,\n"
        "  \"cr\rhere\" TEXT,\n"
        "  \"back\\slash\" TEXT,\n"
        "  \"\xC3\xA9moji \xF0\x9F\x98\x80\" TEXT,\n"
        "  \"*\" TEXT\n"
        ");\n"
        "CREATE INDEX \"ix\n*\" ON \"" +
        weird +
        "\" (\"back\\slash\" DESC);\n"
        "CREATE TABLE \"\xF0\x9F\x99\x82 child\" (ref INT CONSTRAINT \"fk\ttab\" REFERENCES \"" +
        weird +
        "\" (\"a\tb\"));\n"
        "CREATE TABLE \"" +
        longTable + "\" (y INT, \"" + tooLongColumn +
        "\" TEXT);\n"
        "CREATE TABLE \"" +
        tooLongTable + "\" (z INT);\n";
    TempDir dir;
    const std::string file = dir.File("hostile.sdf");
    CreateDatabase(file, schema);
    const auto before = SnapshotFolder(dir.path());

    // An object's Definition row: its statement as stored, escaped as every value is.
    std::vector<std::string> statements;
    for (std::size_t from = 0, end; (end = schema.find(";\n", from)) != std::string::npos; from = end + 2)
        statements.push_back(schema.substr(from, end - from));
    const auto definition = [&statements](int level, std::size_t statement) {
        return std::string(static_cast<std::size_t>(level) * 2, ' ') +
            "- Definition: " + DumpEscaped(statements.at(statement)) + "\n";
    };
    const std::string kind = "    - Kind: rowid\n";
    const std::string text = R"(- OLE DB Type: DBTYPE_WSTR
        - Size: 1024
        - Nullable: Yes
        - Declared type: TEXT
        - Default: 
        - Collation: BINARY
)";
    const std::string expected = file + "\n" + IndentedRows(DatabaseFactsRows(file), 1) +
        // A table name longer than a name field is shown whole and reaches its own definition.
        "  " +
        tooLongTable +
        "\n"
        "    - Name: " +
        tooLongTable + "\n" + kind + definition(2, 4) +
        "    Columns\n"
        "      z\n"
        "        - Name: z\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        - OLE DB Type: DBTYPE_I4\n"
        "        - Size: 4\n"
        "        - Nullable: Yes\n"
        "        - Declared type: INT\n"
        "        - Default: \n"
        "        - Collation: BINARY\n"
        "  we\"ird [name]; DROP TABLE x; --\n"
        "    - Name: we\"ird [name]; DROP TABLE x; --\n" +
        kind + definition(2, 0) +
        "    Columns\n"
        "      a\\tb\n"
        "        - Name: a\\tb\n"
        "        - Primary key: Yes\n"
        "        - Identity: No\n"
        "        - OLE DB Type: DBTYPE_I4\n"
        "        - Size: 4\n"
        "        - Nullable: Yes\n"
        "        - Declared type: INT\n"
        "        - Default: \n"
        "        - Collation: BINARY\n"
        "      line1\\nline2\n"
        "        - Name: line1\\nline2\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "      cr\\rhere\n"
        "        - Name: cr\\rhere\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "      back\\\\slash\n"
        "        - Name: back\\\\slash\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "      \xC3\xA9moji \xF0\x9F\x98\x80\n"
        "        - Name: \xC3\xA9moji \xF0\x9F\x98\x80\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "      *\n"
        "        - Name: *\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "    Indexes\n"
        "      pk \"one\"\n"
        "        - Name: pk \"one\"\n"
        "        - Primary key: Yes\n"
        "        - Unique: Yes\n"
        "        - Definition: \n"
        "        a\\tb\n"
        "          - Name: a\\tb\n"
        "          - Collation: ASC\n"
        "      ix\\n*\n"
        "        - Name: ix\\n*\n"
        "        - Primary key: No\n"
        "        - Unique: No\n" +
        definition(4, 1) +
        "        back\\\\slash\n"
        "          - Name: back\\\\slash\n"
        "          - Collation: DESC\n"
        "  " +
        longTable +
        "\n"
        "    - Name: " +
        longTable + "\n" + kind + definition(2, 3) +
        "    Columns\n"
        "      y\n"
        "        - Name: y\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        - OLE DB Type: DBTYPE_I4\n"
        "        - Size: 4\n"
        "        - Nullable: Yes\n"
        "        - Declared type: INT\n"
        "        - Default: \n"
        "        - Collation: BINARY\n"
        // So is a column name longer than its field.
        "      " +
        tooLongColumn +
        "\n"
        "        - Name: " +
        tooLongColumn +
        "\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        " +
        text +
        "  \xF0\x9F\x99\x82 child\n"
        "    - Name: \xF0\x9F\x99\x82 child\n" +
        kind + definition(2, 2) +
        "    Columns\n"
        "      ref\n"
        "        - Name: ref\n"
        "        - Primary key: No\n"
        "        - Identity: No\n"
        "        - OLE DB Type: DBTYPE_I4\n"
        "        - Size: 4\n"
        "        - Nullable: Yes\n"
        "        - Declared type: INT\n"
        "        - Default: \n"
        "        - Collation: BINARY\n"
        "    Foreign Keys\n"
        "      fk\\ttab\n"
        "        - Name: fk\\ttab\n"
        "        - Target table: we\"ird [name]; DROP TABLE x; --\n"
        "        - On update: NO ACTION\n"
        "        - On delete: NO ACTION\n"
        "        ref\n"
        "          - Name: ref\n"
        "          - Match column: a\\tb\n";

    const ProgramResult result = Dump({file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

// Every cell written byte for byte: escapes, UTF-8 of one to four bytes, text that is no UTF-8, NUL
// characters, blobs in a text column, and texts cut at the cell's 259 characters, where an escape
// doubles and a character of the basic plane triples what a character takes in the output.
TEST(DumpTest, RowsModeWritesEveryCellByteForByte)
{
    const std::string e = "\xC3\xA9";             // é
    const std::string kanji = "\xE6\x97\xA5";     // 日
    const std::string smile = "\xF0\x9F\x98\x80"; // U+1F600
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string sql; // the stored value, as an SQL expression
        std::string out; // the cell as the dump writes it
    };
    const std::vector<Case> cases = {
        {"plain text", "'plain'", "plain"},
        {"empty text", "''", ""},
        {"null", "NULL", "(null)"},
        {"the four escapes", "'a' || char(9) || 'b' || char(10) || 'c' || char(13) || 'd\\e'", "a\\tb\\nc\\rd\\\\e"},
        {"an escape written out", "'\\t\\n'", "\\\\t\\\\n"},
        {"escapes and letters after long plain runs",
         "'0123456789' || char(9) || '0123456789abcdef\\' || 'ghijklmn" + e + "opqrstuvwxyz' || char(10)",
         "0123456789\\t0123456789abcdef\\\\ghijklmn" + e + "opqrstuvwxyz\\n"},
        {"two, three and four bytes", "'Gr" + e + "' || '" + kanji + smile + "'", "Gr" + e + kanji + smile},
        {"bytes that are no UTF-8", "CAST(x'41FF42' AS TEXT)", "A" + replacement + "B"},
        {"bytes that are no UTF-8 after a long plain run", "CAST(x'" + std::string(40, '4') + "FF42' AS TEXT)",
         std::string(20, 'D') + replacement + "B"},
        {"a NUL inside a long plain run", "'0123456789abcdefghij' || char(0) || 'klmnopqrstuvwxyz'",
         "0123456789abcdefghij klmnopqrstuvwxyz"},
        {"a NUL at the end", "'m' || char(0)", "m "},
        {"a NUL alone", "char(0)", " "},
        {"two NULs at the end", "'x' || char(0) || char(0)", "x  "},
        {"a blob whose bytes are text", "CAST('stored as a blob' AS BLOB)", "stored as a blob"},
        {"a blob whose bytes are no text", "x'00FF'", "(binary)"},
        {"an integer and a real", "-9223372036854775808 || ' ' || 2.5", "-9223372036854775808 2.5"},
        {"259 tabs", "replace(hex(zeroblob(259)), '00', char(9))",
         [] {
             std::string s;
             for (int i = 0; i < 259; ++i)
                 s += "\\t";
             return s;
         }()},
        {"300 backslashes cut to 259", "replace(hex(zeroblob(300)), '00', '\\')",
         [] {
             std::string s;
             for (int i = 0; i < 259; ++i)
                 s += "\\\\";
             return s;
         }()},
        {"300 characters of three bytes cut to 259", "replace(hex(zeroblob(300)), '00', '" + kanji + "')",
         [&] {
             std::string s;
             for (int i = 0; i < 259; ++i)
                 s += kanji;
             return s;
         }()},
        {"a surrogate pair cut in half at the end", "replace(hex(zeroblob(258)), '00', 'x') || '" + smile + "'",
         std::string(258, 'x') + replacement},
        {"a surrogate pair that just fits", "replace(hex(zeroblob(257)), '00', 'x') || '" + smile + "'",
         std::string(257, 'x') + smile},
    };
    std::string sql = "CREATE TABLE awkward (id INTEGER PRIMARY KEY, \"v\\al\tue\" TEXT);\n";
    std::string expected = "id\tv\\\\al\\tue\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        sql += "INSERT INTO awkward VALUES (" + std::to_string(i + 1) + ", " + cases[i].sql + ");\n";
        expected += std::to_string(i + 1) + "\t" + cases[i].out + "\n";
    }
    TempDir dir;
    const std::string file = dir.File("awkward.sdf");
    CreateDatabase(file, sql);

    const ProgramResult result = Dump({"--rows", "awkward", file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected);
    // Line by line, so that a difference names its case.
    std::size_t at = result.out.find('\n');
    for (std::size_t i = 0; i < cases.size() && at != std::string::npos; ++i) {
        const std::size_t end = result.out.find('\n', at + 1);
        const std::string line = result.out.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        EXPECT_EQ(line, std::to_string(i + 1) + "\t" + cases[i].out) << cases[i].name;
        at = end;
    }
}

// The dump prints what the grid shows: each value through its column's type when it fits, else as
// the engine itself reads the stored value.
TEST(DumpTest, RowsModeShowsEveryStoredValueThroughItsTypeOrAsStored)
{
    TempDir dir;
    const std::string file = dir.File("stored.sdf");
    CreateStoredValueTable(file);
    const ProgramResult result = Dump({"--rows", "stored", file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::size_t headingEnd = result.out.find('\n');
    ASSERT_NE(headingEnd, std::string::npos);
    ASSERT_EQ(result.out.back(), '\n');
    const std::string line = result.out.substr(headingEnd + 1, result.out.size() - headingEnd - 2);
    ASSERT_EQ(line.find('\n'), std::string::npos) << "one row";

    const std::vector<StoredValueCase>& cases = StoredValueCases();
    const std::vector<std::u16string> engine = EngineCells(file);
    ASSERT_EQ(engine.size(), cases.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::size_t end = std::min(line.find('\t', at), line.size());
        const std::string cell = line.substr(at, end - at);
        EXPECT_EQ(cell, DumpEscaped(Utf16ToUtf8(cases[i].cell)));
        EXPECT_EQ(cell, DumpEscaped(Utf16ToUtf8(engine[i])));
        at = end + 1;
    }
    EXPECT_EQ(at, line.size() + 1) << "no cells beyond the cases";
}

// --stored writes what the sqlite3 shell writes in its tabs mode with its header on, byte for byte:
// each storage class in columns of every kind (a long text and a long blob column among them), text
// holding tabs, line ends, zero bytes and bytes that are not UTF-8, values longer than a first look,
// and a WITHOUT ROWID table.
TEST(DumpTest, RowsModeStoredWritesWhatTheSqliteShellWritesInTabsMode)
{
    TempDir dir;
    const std::string file = dir.File("stored.sdf");
    CreateDatabase(file,
                   "CREATE TABLE v (k INTEGER PRIMARY KEY, t TEXT, n NTEXT, b BLOB, i INT, r REAL, d DATETIME,"
                   "  \"tab\tname\" NUMERIC(18,2));"
                   "INSERT INTO v VALUES"
                   // null in every column
                   "  (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                   // tabs, line ends, backslashes and a quote in text
                   "  (2, 'a' || char(9) || 'b' || char(10) || 'c' || char(13), 'x\\y\"z', x'41', 7, 1.5,"
                   "   '2024-02-29 13:05:09.25', 49.9),"
                   // reals the engine writes in its own forms; integers at their bounds
                   "  (3, 6378137.0, 1e300, -0.0, 9223372036854775807, 0.1, 2451545.0, -9223372036854775808),"
                   // zero bytes end the shell's value; bytes that are not UTF-8 stay bytes
                   "  (4, 'ab' || char(0) || 'cd', x'00ff', x'ff00fe', 'text in INT', x'c3', 1e-7, 'e' || x'ff'),"
                   // longer than the first look, in ordinary and long columns
                   "  (5, replace(hex(zeroblob(500)), '0', 'x'), replace(hex(zeroblob(70000)), '0', 'y'),"
                   "   zeroblob(3) || x'41424344' || randomblob(0), 1.0 / 3, 1e16, 'Inf', 12345678901234567);"
                   "CREATE TABLE w (a TEXT PRIMARY KEY, b) WITHOUT ROWID;"
                   "INSERT INTO w VALUES ('z', 1), ('a', x'6869'), ('m', 2.5);");

    for (const char* table : {"v", "w"}) {
        SCOPED_TRACE(table);
        const ProgramResult shell =
            RunProgram({"sqlite3", "-tabs", "-header", "-readonly", file, std::string("SELECT * FROM ") + table});
        ASSERT_EQ(shell.exitCode, 0) << shell.err;
        ASSERT_FALSE(shell.out.empty());
        const ProgramResult dumped = Dump({"--rows", table, "--stored", file});
        EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
        EXPECT_EQ(dumped.err, "");
        EXPECT_EQ(dumped.out, shell.out);
    }

    // A window of rows is those lines of the shell's output.
    const ProgramResult window = Dump({"--stored", "--rows", "w", "--first", "1", "--count", "1", file});
    EXPECT_EQ(window.exitCode, 0);
    EXPECT_EQ(window.out, "a\tb\nm\t2.5\n");
    // --stored belongs to the rows mode.
    EXPECT_EQ(Dump({"--stored", file}).exitCode, 2);
}

// The password line is read within bounds: up to 65536 bytes (its line end not counted) it is taken,
// a longer line or one holding a NUL byte is refused before anything opens, and an endless standard
// input is no line at all.
TEST(DumpTest, PasswordLinesThatAreRefused)
{
    TempDir dir;
    const std::string file = dir.File("small.sdf");
    CreateDatabase(file, kSmallSchema);
    const std::string tree = TreeOf(kSmallTree, file);
    const std::string tooLong = "The password line is longer than 65536 bytes.\n";
    const std::string withNul = "The password line holds a NUL byte.\n";
    const std::string longest(65536, 'p');

    const std::vector<DumpCase> cases = {
        {"the longest line", {"--password-stdin", file}, longest + "\n", 0, tree, ""},
        {"the longest line with CRLF", {"--password-stdin", file}, longest + "\r\n", 0, tree, ""},
        {"the longest line without a line end", {"--password-stdin", file}, longest, 0, tree, ""},
        {"one byte longer", {"--password-stdin", file}, longest + "p\n", 2, "", tooLong},
        {"one byte longer without a line end", {"--password-stdin", file}, longest + "p", 2, "", tooLong},
        {"far longer, rows", {"--password-stdin", "--rows", "Parent", file}, std::string(1 << 20, 'p'), 2, "", tooLong},
        {"a NUL inside", {"--password-stdin", file}, std::string("pass\0word\n", 10), 2, "", withNul},
        {"a NUL alone, rows", {"--password-stdin", "--rows", "Parent", file}, std::string("\0\n", 2), 2, "", withNul},
        {"a NUL after the line", {"--password-stdin", file}, std::string("password\n\0\n", 11), 0, tree, ""},
    };
    ExpectDumps(cases);

    std::vector<std::string> endless = {QUILLORY_DUMP, "--password-stdin", file};
    const ProgramResult zeros = RunProgramFromFile(endless, "/dev/zero");
    EXPECT_EQ(zeros.exitCode, 2);
    EXPECT_EQ(zeros.out, "");
    EXPECT_EQ(zeros.err, tooLong);
}

// A file cut short while its rows are printed: the rows read before still print whole, the ones that
// can no longer be read print as the grid draws them, empty, and the dump says how many there were
// and exits 3, so a script can tell that data is missing.
TEST(DumpTest, RowsThatCouldNotBeReadAreCountedAndTheDumpFails)
{
    // Far more output than a pipe holds, so the dump is still reading when the file is cut.
    constexpr int kRows = 20000;
    TempDir dir;
    const std::string file = dir.File("cut.sdf");
    CreateDatabase(file,
                   "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                   "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
                       std::to_string(kRows) +
                       ")"
                       "INSERT INTO t SELECT n, 'row ' || n || ' ' || hex(zeroblob(20)) FROM s;");
    const std::string tail = " " + std::string(40, '0');

    const ProgramResult result = RunProgramStoppedAtItsFirstWrite({QUILLORY_DUMP, "--rows", "t", file}, [&] {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    });

    EXPECT_EQ(result.exitCode, 3);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(result.out.substr(at, end - at));
    ASSERT_GE(lines.size(), 1u);
    ASSERT_LE(lines.size(), kRows + 1u);
    EXPECT_EQ(lines.front(), "id\tv");
    const int printed = static_cast<int>(lines.size()) - 1;
    int empty = 0;
    for (int row = 0; row < printed; ++row) {
        const std::string& line = lines[row + 1];
        const std::string id = std::to_string(row + 1);
        if (line == "\t")
            ++empty;
        else
            EXPECT_EQ(line, id + "\trow " + id + tail) << "row " << row;
    }
    // Rows the table was counted with print empty; where not even the count can say how many follow,
    // the dump says from which row on they are not known.
    std::string err = "Some rows could not be read: ";
    if (printed < kRows)
        err += (empty > 0 ? std::to_string(empty) + ", and " : "") + "an unknown number from row " +
            std::to_string(printed) + " on\n";
    else
        err += std::to_string(empty) + "\n";
    EXPECT_TRUE(printed < kRows || empty > 0);
    EXPECT_EQ(result.err, err);
}

} // namespace

namespace {

// The dump's tree without its root line and the root's rows, which name the file and tell its size
// and pages (an encrypted file's differ from its twin's), and the rows of every table.
std::string TreeAndRows(const std::string& file, const std::string& password)
{
    const std::string input = password.empty() ? "" : password + "\n";
    std::vector<std::string> options;
    if (!password.empty())
        options.push_back("--password-stdin");
    std::vector<std::string> args = options;
    args.push_back(file);
    const ProgramResult tree = Dump(args, input);
    std::size_t items = tree.out.find('\n') + 1;
    while (items < tree.out.size() && tree.out.compare(items, 4, "  - ") == 0)
        items = tree.out.find('\n', items) + 1;
    std::string out = std::to_string(tree.exitCode) + tree.err + tree.out.substr(items);
    for (const char* table : {"people", "big", "people_v", "s"}) {
        args = options;
        args.insert(args.end(), {"--rows", table, file});
        const ProgramResult rows = Dump(args, input);
        out += std::to_string(rows.exitCode) + rows.err + rows.out;
    }
    return out;
}

} // namespace

// Every encrypted file that other programs wrote dumps as its plain twin does.
TEST(DumpTest, OtherWritersEncryptedFilesDumpAsTheirPlainTwins)
{
    for (const CipherFileCase& c : CipherFileCases()) {
        TempDir dir;
        const std::string file = CopyCipherFile(c, dir.path());
        CreateDatabase(dir.File("twin.sdf"), c.twin);
        const std::string expected = TreeAndRows(dir.File("twin.sdf"), "");
        ASSERT_NE(expected.find("row 2000"), std::string::npos) << c.name;
        EXPECT_EQ(TreeAndRows(file, c.key), expected) << c.name;
    }
}

// A page of an encrypted file changed by one byte, anywhere in it (its content, its IV, its HMAC),
// reads as the same page of the plain file does when it is damaged: the rows it held cannot be read,
// and the rest can.
TEST(DumpTest, AnEncryptedPageChangedByOneByteReadsAsADamagedPage)
{
    TempDir dir;
    const std::string twin = dir.File("twin.sdf");
    CreatePlainTwin(twin, "CREATE TABLE t(id INTEGER PRIMARY KEY, txt TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                          "  INSERT INTO t SELECT i, 'row ' || i || ' ' || hex(zeroblob(20)) FROM n;");
    const std::string password = "page password";
    CipherWriterKey key;
    key.password = password;
    const std::string secret = dir.File("secret.sdf");
    EncryptDatabaseFile(twin, secret, CipherWriter(key));
    const std::string plain = ReadFileBytes(twin);
    const std::string encrypted = ReadFileBytes(secret);
    constexpr std::size_t kPage = 4096;
    ASSERT_GT(plain.size() / kPage, 10u);
    struct Case {
        const char* name;
        std::size_t page;   // from 1
        std::size_t offset; // of the byte changed, within the page
    };
    const std::size_t last = plain.size() / kPage;
    const Case cases[] = {
        {"the table's root", 2, 1000},
        {"a leaf's content", last / 2, 2000},
        {"the last leaf's IV", last, kPage - 80 + 3},
        {"the last leaf's HMAC", last, kPage - 10},
    };
    for (const Case& c : cases) {
        std::string damagedPlain = plain, damagedSecret = encrypted;
        // A page type that no page has: the engine takes the page for damaged when it reads it.
        damagedPlain[(c.page - 1) * kPage] = '\x7F';
        damagedSecret[(c.page - 1) * kPage + c.offset] ^= 0x20;
        WriteFileBytes(twin, damagedPlain);
        WriteFileBytes(secret, damagedSecret);
        const ProgramResult plainRows = Dump({"--rows", "t", twin});
        const ProgramResult secretRows = Dump({"--password-stdin", "--rows", "t", secret}, password + "\n");
        EXPECT_NE(plainRows.exitCode, 0) << c.name;
        EXPECT_EQ(secretRows.exitCode, plainRows.exitCode) << c.name;
        EXPECT_EQ(secretRows.out, plainRows.out) << c.name;
        EXPECT_EQ(secretRows.err, plainRows.err) << c.name;
    }
}

// Each kind of table says what it is, a view shows its columns as the engine types them, and a view
// or a virtual table that cannot be read shows its definition, expands to nothing and opens as a
// table that cannot be opened does, in bounded time.
TEST(DumpTest, TablesAndViewsShowTheirKindModuleAndDefinition)
{
    TempDir dir;
    const std::string file = dir.File("kinds.sdf");
    CreateDatabase(file,
                   "CREATE TABLE plain (id INTEGER PRIMARY KEY, name TEXT);"
                   "CREATE TABLE keyed (k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
                   "CREATE TABLE strict_one (a INT, b TEXT) STRICT;"
                   "CREATE TABLE both_ways (k INT PRIMARY KEY, v ANY) STRICT, WITHOUT ROWID;"
                   "CREATE VIRTUAL TABLE docs USING fts5(body);"
                   "CREATE VIEW named AS SELECT id, upper(name) AS loud FROM plain;"
                   "CREATE VIEW no_function AS SELECT no_such_function(id) FROM plain;"
                   "CREATE VIEW no_table AS SELECT * FROM gone;"
                   "CREATE VIEW endless AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                   " SELECT i FROM n WHERE i < 0;"
                   "PRAGMA writable_schema = ON;"
                   "INSERT INTO sqlite_master VALUES ('table', 'lost', 'lost', 0,"
                   " 'CREATE VIRTUAL TABLE lost USING no_such_module(a, b)');");
    const ProgramResult tree = Dump({file});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    struct Case {
        const char* name;
        std::string rows; // the item and its property rows, as the dump shows them
    };
    const Case cases[] = {
        {"rowid",
         "  plain\n    - Name: plain\n    - Kind: rowid\n"
         "    - Definition: CREATE TABLE plain (id INTEGER PRIMARY KEY, name TEXT)\n    Columns\n"},
        {"WITHOUT ROWID", "  keyed\n    - Name: keyed\n    - Kind: WITHOUT ROWID\n"},
        {"STRICT", "  strict_one\n    - Name: strict_one\n    - Kind: rowid, STRICT\n"},
        {"STRICT WITHOUT ROWID", "  both_ways\n    - Name: both_ways\n    - Kind: WITHOUT ROWID, STRICT\n"},
        {"virtual",
         "  docs\n    - Name: docs\n    - Kind: virtual\n    - Module: fts5\n"
         "    - Definition: CREATE VIRTUAL TABLE docs USING fts5(body)\n    Columns\n"},
        {"missing module",
         "  lost\n    - Name: lost\n    - Kind: virtual\n"
         "    - Module: no_such_module (not in this SQLite)\n"
         "    - Definition: CREATE VIRTUAL TABLE lost USING no_such_module(a, b)\n  plain\n"},
        {"view",
         "  named\n    - Name: named\n"
         "    - Definition: CREATE VIEW named AS SELECT id, upper(name) AS loud FROM plain\n"
         "    Columns\n      id\n        - Name: id\n        - Primary key: No\n        - Identity: No\n"
         "        - OLE DB Type: DBTYPE_I8\n        - Size: 8\n        - Nullable: Yes\n"
         // A view's column has its origin's declared type; the engine names no collation for it.
         "        - Declared type: INTEGER\n        - Default: \n        - Collation: \n"
         "      loud\n        - Name: loud\n"},
        {"view of a missing function",
         "  no_function\n    - Name: no_function\n"
         "    - Definition: CREATE VIEW no_function AS SELECT no_such_function(id) FROM plain\n  no_table\n"},
        {"view of a missing table",
         "  no_table\n    - Name: no_table\n    - Definition: CREATE VIEW no_table AS SELECT * FROM gone\n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(tree.out.find(c.rows), std::string::npos) << c.name << "\n" << tree.out;
    // The tables come first, then the views.
    EXPECT_LT(tree.out.find("\n  strict_one\n"), tree.out.find("\n  endless\n"));

    for (const char* unreadable : {"no_function", "no_table", "lost", "endless"}) {
        const ProgramResult rows = Dump({"--rows", unreadable, file});
        EXPECT_EQ(rows.exitCode, 1) << unreadable;
        EXPECT_EQ(rows.err, std::string("Cannot open table: ") + unreadable + "\n");
    }
    const ProgramResult view = Dump({"--rows", "named", file});
    EXPECT_EQ(view.exitCode, 0) << view.err;
    EXPECT_EQ(view.out, "id\tloud\n");
}

namespace {

// The root's rows of the dump of file, each as "Label: Value".
std::vector<std::string> RootRows(const std::string& file)
{
    const ProgramResult tree = Dump({file});
    std::vector<std::string> rows;
    std::size_t at = tree.out.find('\n') + 1;
    while (at < tree.out.size() && tree.out.compare(at, 4, "  - ") == 0) {
        const std::size_t end = tree.out.find('\n', at);
        rows.push_back(tree.out.substr(at + 4, end - at - 4));
        at = end + 1;
    }
    return rows;
}

bool Installed(const std::string& program)
{
    return RunProgram({"/bin/sh", "-c", "command -v " + program}).exitCode == 0;
}

} // namespace

// The root shows the file's size, page size, encoding, journal mode, user version and application
// id, naming the formats it knows, on files made as their programs make them where those programs
// are installed.
TEST(DumpTest, TheRootShowsTheFilesFactsInSqlitesWords)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> rows; // after Name and File size
    };
    std::vector<Case> cases;
    const auto made = [&](const char* name, const std::string& sql, std::vector<std::string> rows) {
        const std::string file = dir.File(std::string(name) + ".db");
        CreateDatabase(file, sql);
        cases.push_back({name, file, std::move(rows)});
    };
    made("plain", "CREATE TABLE t(a);",
         {"Page size: 4096 bytes", "Encoding: UTF-8", "Journal mode: delete", "User version: 0", "Application id: 0"});
    made("settings", "PRAGMA page_size = 8192; PRAGMA encoding = 'UTF-16le'; PRAGMA user_version = -7; CREATE TABLE t(a);",
         {"Page size: 8192 bytes", "Encoding: UTF-16le", "Journal mode: delete", "User version: -7",
          "Application id: 0"});
    // Closed by its last writer, so the connection is immutable and only the header says WAL.
    made("wal", "PRAGMA journal_mode = WAL; CREATE TABLE t(a);",
         {"Page size: 4096 bytes", "Encoding: UTF-8", "Journal mode: wal", "User version: 0", "Application id: 0"});
    made("mbtiles", "PRAGMA application_id = 0x4d504258; CREATE TABLE metadata(name text, value text);",
         {"Page size: 4096 bytes", "Encoding: UTF-8", "Journal mode: delete", "User version: 0",
          "Application id: 0x4D504258 (MBTiles)"});
    made("unknown id", "PRAGMA application_id = 305419896; CREATE TABLE t(a);",
         {"Page size: 4096 bytes", "Encoding: UTF-8", "Journal mode: delete", "User version: 0",
          "Application id: 0x12345678"});
    made("negative id", "PRAGMA application_id = -1; CREATE TABLE t(a);",
         {"Page size: 4096 bytes", "Encoding: UTF-8", "Journal mode: delete", "User version: 0",
          "Application id: 0xFFFFFFFF"});

    // A GeoPackage as GDAL writes one, else its id set by hand.
    const std::string geopackage = dir.File("points.gpkg");
    if (Installed("ogr2ogr")) {
        const std::string csv = dir.File("points.csv");
        WriteFileBytes(csv, "WKT,name\n\"POINT (1 2)\",a\n");
        ASSERT_EQ(RunProgram({"ogr2ogr", "-f", "GPKG", geopackage, csv}).exitCode, 0);
    } else {
        CreateDatabase(geopackage, "PRAGMA application_id = 0x47504B47; PRAGMA user_version = 10300;"
                                   "CREATE TABLE gpkg_contents(table_name TEXT);");
    }
    const std::vector<std::string> geopackageRows = RootRows(geopackage);
    ASSERT_EQ(geopackageRows.size(), 7u);
    EXPECT_EQ(geopackageRows[6], "Application id: 0x47504B47 (GeoPackage)");

    // A Fossil repository and its checkout as Fossil makes them, else their ids set by hand.
    const std::string repository = dir.File("project.fossil");
    const std::string checkout = dir.File("work/.fslckout");
    std::filesystem::create_directories(dir.File("work"));
    if (Installed("fossil")) {
        const std::string env = "HOME=" + dir.path() + " USER=tester ";
        ASSERT_EQ(RunProgram({"/bin/sh", "-c", env + "fossil init --admin-user tester '" + repository + "'"}).exitCode, 0);
        ASSERT_EQ(RunProgram({"/bin/sh", "-c",
                              "cd '" + dir.File("work") + "' && " + env + "fossil open --user tester '" + repository + "'"})
                      .exitCode,
                  0);
    } else {
        CreateDatabase(repository, "PRAGMA application_id = 252006673; CREATE TABLE blob(rid INTEGER PRIMARY KEY);");
        CreateDatabase(checkout, "PRAGMA application_id = 252006674; CREATE TABLE vvar(name TEXT);");
    }
    for (const auto& [file, named] : {std::pair<std::string, std::string>{repository, "0x0F055111 (Fossil repository)"},
                                      std::pair<std::string, std::string>{checkout, "0x0F055112 (Fossil checkout)"}}) {
        const std::vector<std::string> rows = RootRows(file);
        ASSERT_EQ(rows.size(), 7u) << file;
        EXPECT_EQ(rows[6], "Application id: " + named) << file;
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = SnapshotFolder(dir.path());
        std::vector<std::string> expected = {"Name: " + c.file,
                                             "File size: " + std::to_string(std::filesystem::file_size(c.file)) + " bytes"};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(RootRows(c.file), expected);
        EXPECT_EQ(SnapshotFolder(dir.path()), before);
    }
}

// A column's declared type, default and collation read as the CREATE text and the engine give them,
// as in PROJ's proj.db, whose codes are INTEGER_OR_TEXT and whose views pass them on.
TEST(DumpTest, AColumnShowsItsDeclaredTypeDefaultAndCollation)
{
    TempDir dir;
    const std::string file = dir.File("columns.db");
    CreateDatabase(file,
                   "CREATE TABLE unit_of_measure(auth_name TEXT NOT NULL CHECK (length(auth_name) >= 1),"
                   " code INTEGER_OR_TEXT NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
                   " type TEXT NOT NULL DEFAULT 'length', conv_factor FLOAT DEFAULT (1.0 / 3),"
                   " added DATETIME DEFAULT CURRENT_TIMESTAMP, untyped, note NVARCHAR(20) DEFAULT '',"
                   " CONSTRAINT pk_unit_of_measure PRIMARY KEY (auth_name, code));"
                   "CREATE VIEW object_view AS SELECT auth_name, code, name FROM unit_of_measure;");
    const ProgramResult tree = Dump({file});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    struct Case {
        const char* column;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"auth_name", ColumnFactsRows("TEXT")},
        {"code", ColumnFactsRows("INTEGER_OR_TEXT")},
        {"name", ColumnFactsRows("TEXT", "", "NOCASE")},
        {"type", ColumnFactsRows("TEXT", "'length'")},
        {"conv_factor", ColumnFactsRows("FLOAT", "1.0 / 3")},
        {"added", ColumnFactsRows("DATETIME", "CURRENT_TIMESTAMP")},
        {"untyped", ColumnFactsRows("")},
        {"note", ColumnFactsRows("NVARCHAR(20)", "''")},
    };
    for (const Case& c : cases) {
        const std::string item = std::string("      ") + c.column + "\n        - Name: " + c.column + "\n";
        const std::size_t at = tree.out.find(item);
        ASSERT_NE(at, std::string::npos) << c.column;
        // The three rows follow the column's Nullable row.
        const std::size_t nullable = tree.out.find("        - Nullable: ", at);
        ASSERT_NE(nullable, std::string::npos) << c.column;
        const std::size_t facts = tree.out.find('\n', nullable) + 1;
        const std::string expected = IndentedRows(c.rows, 4);
        EXPECT_EQ(tree.out.substr(facts, expected.size()), expected) << c.column;
    }
    // The view's columns carry their origin's declared types; the engine names no collation for them.
    EXPECT_NE(tree.out.find("      code\n        - Name: code\n        - Primary key: No\n        - Identity: No\n"
                            "        - OLE DB Type: DBTYPE_I8\n        - Size: 8\n        - Nullable: Yes\n" +
                            IndentedRows(ColumnFactsRows("INTEGER_OR_TEXT", "", ""), 4)),
              std::string::npos)
        << tree.out;
}
