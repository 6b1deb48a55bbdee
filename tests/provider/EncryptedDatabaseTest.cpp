#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProviderTesting.h"
#include "provider/DataSource.h"
#include "provider/Database.h"
#include "provider/Engine.h"
#include "provider/SchemaRowsets.h"
#include "provider/TableDefinition.h"
#include "provider/TableRowset.h"
#include "../support/CipherFiles.h"
#include "../support/EncryptedFixtureDb.h"
#include "../support/FixtureDb.h"
#include "../support/FixtureEngine.h"
#include "../support/TempDir.h"

// The data source lets this look at the memory that held the password.
struct DataSourceProbe {
    // Whether that memory holds nothing but zero bytes now; true when no password was ever held.
    static bool PasswordWiped(IDBInitialize* source) { return static_cast<DataSource*>(source)->m_password.wiped(); }
};

namespace {

const char kSchema[] = "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                       "INSERT INTO t(b) VALUES ('one'), ('two');";

const std::u16string kPassword = u"correct horse battery staple";
const std::u16string kQuoted = u"it's \"quoted\"; isn't it";
const std::u16string kNonAscii = u"Gr\u00FC\u00DFe aus \u0141\u00F3d\u017A, \u6771\u4EAC \U0001F642";

std::u16string LongPassword()
{
    std::u16string text;
    const std::u16string pattern = u"Pa\u00DF-w\u00F6rd'\"7 ";
    while (text.size() < 200)
        text += pattern;
    text.resize(200);
    return text;
}

// Statements that, spliced into the text of a key pragma, would end it and create a file beside the
// database in the current folder.
const std::u16string kLooksLikeSql = u"x'; ATTACH DATABASE 'evil.db' AS evil; CREATE TABLE evil.t(a); --";

std::string Utf8(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

// What the caller hands the data source besides the file name: property 113 when password is set,
// property 114 when encrypted is set.
struct Credentials {
    std::optional<std::u16string> password;
    std::optional<bool> encrypted;
};

// Sets property 59 and the credentials as required properties; returns the result of SetProperties.
HRESULT Configure(IDBInitialize* source, const std::string& fileName, const Credentials& credentials)
{
    ComPtr<IDBProperties> properties;
    HRESULT hr = source->QueryInterface(IID_IDBProperties, properties.OutVoid());
    if (FAILED(hr))
        return hr;
    Bstr name(U16(fileName));
    Bstr password(credentials.password.value_or(u""));
    DBPROP init{};
    init.dwPropertyID = DBPROP_INIT_DATASOURCE;
    init.vValue.vt = VT_BSTR;
    init.vValue.bstrVal = name.get();
    DBPROP provider[2] = {};
    ULONG count = 0;
    if (credentials.password) {
        provider[count].dwPropertyID = DBPROP_PROVIDER_PASSWORD;
        provider[count].vValue.vt = VT_BSTR;
        provider[count].vValue.bstrVal = password.get();
        ++count;
    }
    if (credentials.encrypted) {
        provider[count].dwPropertyID = DBPROP_PROVIDER_ENCRYPT;
        provider[count].vValue.vt = VT_BOOL;
        provider[count].vValue.boolVal = *credentials.encrypted ? VARIANT_TRUE : VARIANT_FALSE;
        ++count;
    }
    DBPROPSET sets[2] = {{&init, 1, DBPROPSET_DBINIT}, {provider, count, DBPROPSET_PROVIDERINIT}};
    return properties->SetProperties(count > 0 ? 2 : 1, sets);
}

// Opens the encrypted file with password (UTF-8) as the data source does.
HRESULT OpenEncryptedDatabase(const std::string& path, const std::string& password, DatabasePtr* db)
{
    return Database::OpenEncrypted(*PlainEngine(), U16(path), reinterpret_cast<const unsigned char*>(password.data()),
                                   password.size(), db);
}

// Creates, configures and initialises a data source; returns Initialize's result.
HRESULT OpenWith(const std::string& fileName, const Credentials& credentials, ComPtr<IDBInitialize>& source)
{
    HRESULT hr = CreateDataSource(source);
    if (SUCCEEDED(hr))
        hr = Configure(source.Get(), fileName, credentials);
    if (SUCCEEDED(hr))
        hr = source->Initialize();
    return hr;
}

// A session on the initialised data source, or an empty reference when there is none.
void SessionOf(IDBInitialize* source, ComPtr<IOpenRowset>& session)
{
    ComPtr<IDBCreateSession> create;
    ASSERT_EQ(source->QueryInterface(IID_IDBCreateSession, create.OutVoid()), S_OK);
    ASSERT_EQ(create->CreateSession(nullptr, IID_IOpenRowset, session.OutUnknown()), S_OK);
}

std::string RandomBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 4242;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The file a case opens, made in dir; returns its name.
using MakeFile = std::function<std::string(const TempDir&)>;

MakeFile Encrypted(const std::u16string& key)
{
    return [key](const TempDir& dir) {
        CreateEncryptedDatabase(dir.File("secret.sdf"), Utf8(key), kSchema);
        return dir.File("secret.sdf");
    };
}

std::string Plain(const TempDir& dir)
{
    CreateDatabase(dir.File("plain.sdf"), kSchema);
    return dir.File("plain.sdf");
}

struct OpenCase {
    const char* name;
    MakeFile make;
    Credentials given;
    bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenWithCredentials : public testing::TestWithParam<OpenCase> {};

// Every case leaves the folder as it was, holds the password only until Initialize, and either opens
// the file so that its table can be read or fails with nothing to make a session on.
TEST_P(OpenWithCredentials, OpensOnlyWithItsOwnPasswordAndChangesNothing)
{
    const OpenCase& c = GetParam();
    TempDir dir;
    CurrentFolder here(dir.path());
    const std::string fileName = c.make(dir);
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IDBInitialize> source;
        ASSERT_EQ(CreateDataSource(source), S_OK);
        ASSERT_EQ(Configure(source.Get(), fileName, c.given), S_OK);
        const bool holdsPassword = c.given.password && !c.given.password->empty();
        EXPECT_EQ(DataSourceProbe::PasswordWiped(source.Get()), !holdsPassword);

        const HRESULT hr = source->Initialize();
        EXPECT_TRUE(DataSourceProbe::PasswordWiped(source.Get()));
        if (c.opens) {
            ASSERT_EQ(hr, S_OK);
            ComPtr<IOpenRowset> session;
            SessionOf(source.Get(), session);
            EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
        } else {
            EXPECT_LT(hr, 0);
            ComPtr<IDBCreateSession> create;
            ASSERT_EQ(source->QueryInterface(IID_IDBCreateSession, create.OutVoid()), S_OK);
            ComPtr<IUnknown> session;
            EXPECT_EQ(create->CreateSession(nullptr, IID_IOpenRowset, session.Out()), E_UNEXPECTED);
        }
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

std::u16string Upper(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return text;
}

const OpenCase kOpenCases[] = {
    {"RightPassword", Encrypted(kPassword), {kPassword, true}, true},
    // The flag changes nothing: the file is known to be encrypted by its content.
    {"RightPasswordWithoutEncryptedFlag", Encrypted(kPassword), {kPassword, std::nullopt}, true},
    {"RightPasswordWithEncryptedFlagCleared", Encrypted(kPassword), {kPassword, false}, true},
    {"WrongPassword", Encrypted(kPassword), {u"wrong password", true}, false},
    {"PasswordInAnotherCase", Encrypted(kPassword), {Upper(kPassword), true}, false},
    {"NoPassword", Encrypted(kPassword), {std::nullopt, std::nullopt}, false},
    {"EncryptedFlagWithoutPassword", Encrypted(kPassword), {std::nullopt, true}, false},
    {"EmptyPasswordWithEncryptedFlag", Encrypted(kPassword), {u"", true}, false},
    {"PasswordForAPlainFile", Plain, {kPassword, std::nullopt}, true},
    {"PasswordAndEncryptedFlagForAPlainFile", Plain, {kPassword, true}, true},
    {"EmptyPasswordWithEncryptedFlagForAPlainFile", Plain, {u"", true}, true},
    {"PasswordWithQuotes", Encrypted(kQuoted), {kQuoted, true}, true},
    {"PasswordWithQuotesGivenWithoutThem", Encrypted(kQuoted), {u"its quoted; isnt it", true}, false},
    // The key is the password's UTF-8 bytes.
    {"PasswordWithNonAsciiLetters", Encrypted(kNonAscii), {kNonAscii, true}, true},
    {"PasswordOf200Characters", Encrypted(LongPassword()), {LongPassword(), true}, true},
    {"PasswordOf200CharactersLessItsLast", Encrypted(LongPassword()), {LongPassword().substr(0, 199), true}, false},
    {"PasswordThatLooksLikeSql", Encrypted(kLooksLikeSql), {kLooksLikeSql, true}, true},
    {"WrongPasswordThatLooksLikeSql", Encrypted(kPassword), {kLooksLikeSql, true}, false},
    {"EncryptedFileWithOneByteChanged",
     [](const TempDir& dir) {
         const std::string path = Encrypted(kPassword)(dir);
         std::string bytes = ReadFileBytes(path);
         bytes[200] = static_cast<char>(bytes[200] ^ 0x01);
         WriteFileBytes(path, bytes);
         return path;
     },
     {kPassword, true},
     false},
    // The keyed engine would take an empty file for a new database without tables.
    {"ZeroLengthFileWithPassword",
     [](const TempDir& dir) {
         WriteFileBytes(dir.File("empty.sdf"), "");
         return dir.File("empty.sdf");
     },
     {kPassword, true},
     false},
    {"FileShorterThanAPageWithPassword",
     [](const TempDir& dir) {
         WriteFileBytes(dir.File("short.sdf"), RandomBytes(1000));
         return dir.File("short.sdf");
     },
     {kPassword, true},
     false},
    {"RandomBytesWithPassword",
     [](const TempDir& dir) {
         WriteFileBytes(dir.File("random.sdf"), RandomBytes(4096));
         return dir.File("random.sdf");
     },
     {kPassword, true},
     false},
    {"MissingFileWithPassword", [](const TempDir& dir) { return dir.File("missing.sdf"); }, {kPassword, true}, false},
    {"DirectoryWithPassword",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir.File("folder.sdf"));
         return dir.File("folder.sdf");
     },
     {kPassword, true},
     false},
};

INSTANTIATE_TEST_SUITE_P(Credentials, OpenWithCredentials, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Without a password, the file that may be encrypted fails as one that needs a password, so the
// program can ask for it; every other failure stays an ordinary one, and so does a wrong password.
TEST(EncryptedDatabase, OnlyAFileThatMayBeEncryptedFailsForWantOfAPassword)
{
    struct Case {
        const char* name;
        MakeFile make;
        Credentials given;
        bool needsPassword;
    };
    const auto bytes = [](const char* name, std::string content) {
        return [name, content](const TempDir& dir) {
            WriteFileBytes(dir.File(name), content);
            return dir.File(name);
        };
    };
    const Case cases[] = {
        {"encrypted file", Encrypted(kPassword), {}, true},
        {"encrypted file, encrypted flag alone", Encrypted(kPassword), {std::nullopt, true}, true},
        {"whole pages of random bytes", bytes("random.sdf", RandomBytes(4096)), {}, true},
        {"encrypted file, wrong password", Encrypted(kPassword), {u"wrong password", true}, false},
        {"random bytes not in whole pages", bytes("odd.sdf", RandomBytes(4000)), {}, false},
        {"shorter than a page", bytes("short.sdf", RandomBytes(1000)), {}, false},
        {"text file", bytes("notes.txt", "CREATE TABLE t(a);\nnot a database\n"), {}, false},
        {"missing file", [](const TempDir& dir) { return dir.File("missing.sdf"); }, {}, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ComPtr<IDBInitialize> source;
        const HRESULT hr = OpenWith(c.make(dir), c.given, source);
        EXPECT_LT(hr, 0) << c.name;
        EXPECT_EQ(hr == DB_SEC_E_AUTH_FAILED, c.needsPassword) << c.name;
    }
}

// Rows of table t as one provider call counts them; -1 when the call fails.
std::int64_t CountOfT(Database& db)
{
    std::int64_t rows = -1;
    const HRESULT hr = db.Read([&] {
        Statement count(db, "SELECT count(*) FROM t");
        if (!count.ok() || count.Step() != SQLITE_ROW)
            return E_FAIL;
        rows = count.ColumnInt(0);
        return S_OK;
    });
    return SUCCEEDED(hr) ? rows : -1;
}

// A file that is not whole pages (cut short by a byte, or with bytes after its end) opens with its
// password when it is an encrypted database, as its plain twin opens: the engine reads only the pages
// the header counts, and a page that is not all there cannot be checked, so it fails as damaged. Without
// a password such a file is no database, as is a file that cannot be encrypted (7-bit bytes, shorter
// than two pages) whatever is typed; random bytes with a password are a key that does not fit.
TEST(EncryptedDatabase, FilesThatAreNotWholePagesOpenWithTheirPassword)
{
    enum class Shape { Whole, CutByAByte, BytesAfterItsEnd };
    struct Case {
        const char* name;
        MakeFile make;
        Shape shape;
        std::optional<std::u16string> password;
        HRESULT result;
        std::int64_t rows; // of t, read once opened: -1 when the read fails as damaged
    };
    const auto bytes = [](std::string content) {
        return [content](const TempDir& dir) {
            WriteFileBytes(dir.File("file.sdf"), content);
            return dir.File("file.sdf");
        };
    };
    const std::string text = std::string(4096, 'x').replace(0, 30, "CREATE TABLE t(a);\nnot a db\n\n\n");
    const Case cases[] = {
        {"encrypted, whole, no password", Encrypted(kPassword), Shape::Whole, std::nullopt, DB_SEC_E_AUTH_FAILED, 0},
        {"encrypted, cut by a byte", Encrypted(kPassword), Shape::CutByAByte, kPassword, S_OK, -1},
        {"encrypted, cut by a byte, no password", Encrypted(kPassword), Shape::CutByAByte, std::nullopt,
         STG_E_INVALIDHEADER, 0},
        {"encrypted, cut by a byte, wrong password", Encrypted(kPassword), Shape::CutByAByte, u"wrong password",
         DB_SEC_E_WRONGKEY, 0},
        {"encrypted, bytes after its end", Encrypted(kPassword), Shape::BytesAfterItsEnd, kPassword, S_OK, 2},
        {"encrypted, bytes after its end, no password", Encrypted(kPassword), Shape::BytesAfterItsEnd, std::nullopt,
         STG_E_INVALIDHEADER, 0},
        {"plain, cut by a byte, with a password", Plain, Shape::CutByAByte, kPassword, S_OK, 2},
        {"plain, bytes after its end", Plain, Shape::BytesAfterItsEnd, std::nullopt, S_OK, 2},
        {"random bytes, not whole pages", bytes(RandomBytes(4000)), Shape::Whole, kPassword, DB_SEC_E_WRONGKEY, 0},
        {"random bytes, not whole pages, no password", bytes(RandomBytes(4000)), Shape::Whole, std::nullopt,
         STG_E_INVALIDHEADER, 0},
        {"random bytes shorter than two pages", bytes(RandomBytes(1000)), Shape::Whole, kPassword,
         STG_E_INVALIDHEADER, 0},
        {"text of whole pages", bytes(text), Shape::Whole, kPassword, STG_E_INVALIDHEADER, 0},
        {"text of whole pages, no password", bytes(text), Shape::Whole, std::nullopt, STG_E_INVALIDHEADER, 0},
        {"text, not whole pages", bytes(text), Shape::CutByAByte, kPassword, STG_E_INVALIDHEADER, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = c.make(dir);
        std::string content = ReadFileBytes(path);
        if (c.shape == Shape::CutByAByte)
            content.pop_back();
        else if (c.shape == Shape::BytesAfterItsEnd)
            content += RandomBytes(100);
        WriteFileBytes(path, content);
        const auto before = SnapshotFolder(dir.path());
        ComPtr<IDBInitialize> source;
        EXPECT_EQ(OpenWith(path, {c.password, std::nullopt}, source), c.result) << c.name;
        source.Reset();
        if (c.result == S_OK) {
            DatabasePtr db;
            const HRESULT hr = Database::IsPlainFile(*PlainEngine(), U16(path))
                ? Database::Open(*PlainEngine(), U16(path), &db)
                : OpenEncryptedDatabase(path, Utf8(*c.password), &db);
            ASSERT_EQ(hr, S_OK) << c.name;
            EXPECT_EQ(CountOfT(*db), c.rows) << c.name;
        }
        EXPECT_EQ(SnapshotFolder(dir.path()), before) << c.name;
    }
}

// A schema with every kind of object the readers report: a rowid alias, a WITHOUT ROWID table with a
// composite key, named and unnamed constraints, foreign keys with and without target columns, unique
// and descending indexes, a view, and enough rows that reading goes through more than one batch.
const char kTwinSchema[] = R"sql(
CREATE TABLE Parent (Id INTEGER PRIMARY KEY, Code NVARCHAR(10) NOT NULL UNIQUE, Note TEXT, Amount MONEY,
                     Picture BLOB);
CREATE UNIQUE INDEX UX_Parent_Code ON Parent (Code DESC, Note);
CREATE TABLE Child (
  ParentId INT NOT NULL REFERENCES Parent ON DELETE CASCADE,
  Line SMALLINT NOT NULL,
  Made DATETIME,
  CONSTRAINT PK_Child PRIMARY KEY (Line, ParentId)
) WITHOUT ROWID;
CREATE TABLE Link (
  x INT, y INT,
  CONSTRAINT FK_Link_Child FOREIGN KEY (y, x) REFERENCES Child (ParentId, Line) ON UPDATE SET NULL,
  FOREIGN KEY (x) REFERENCES Parent (Id) ON DELETE SET DEFAULT
);
CREATE INDEX IX_Link ON Link (y DESC, x);
CREATE VIEW V AS SELECT Id, Code FROM Parent;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
  INSERT INTO Parent SELECT i, 'c' || i, CASE WHEN i % 5 = 0 THEN NULL ELSE 'Gr' || char(252) || 'n ' || i END,
                            i * 1.25, CASE WHEN i % 7 = 0 THEN x'00FF10' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
  INSERT INTO Child SELECT 1 + i % 40, i, datetime(1600000000 + i * 3600, 'unixepoch') FROM n;
INSERT INTO Link VALUES (1, 2), (NULL, 3), (4, NULL);
)sql";

std::string ValueText(const SqlValue& value)
{
    switch (value.kind) {
    case SqlValue::Kind::Null: return "NULL";
    case SqlValue::Kind::Integer: return std::to_string(value.integer);
    case SqlValue::Kind::Real: return std::to_string(value.real);
    case SqlValue::Kind::Text: return "'" + value.bytes + "'";
    case SqlValue::Kind::Blob: return "blob " + std::to_string(value.bytes.size());
    }
    return "?";
}

void AppendRows(const SchemaRows& rows, std::string& out)
{
    for (const auto& row : rows) {
        for (const SqlValue& value : row)
            out += ValueText(value) + "|";
        out += "\n";
    }
}

void AppendDefinition(const TableDefinition& definition, std::string& out)
{
    for (const auto& column : definition.columns)
        out += "column " + column.name + " " + column.declaredType + " " + std::to_string(column.type.type) + " " +
            std::to_string(column.type.size) + " " + std::to_string(column.nullable) + " " +
            std::to_string(column.identity) + "\n";
    for (const auto& constraint : definition.constraints) {
        out += "constraint " + std::to_string(constraint.type) + " " + constraint.name + " " +
            constraint.referencedTable + " " + std::to_string(constraint.updateRule) + " " +
            std::to_string(constraint.deleteRule) + ":";
        for (std::size_t i = 0; i < constraint.columns.size(); ++i)
            out += " " + constraint.columns[i] +
                (i < constraint.referencedColumns.size() ? "=" + constraint.referencedColumns[i] : "");
        out += "\n";
    }
}

constexpr DBLENGTH kTextSlot = 2 * 301;

// Every row of the table through the rowset, each cell bound as a string: its status, then its text.
void AppendTableRows(const DatabasePtr& db, const std::u16string& table, std::string& out)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(OpenTableRowset(db, table, 0, nullptr, IID_IRowset, &unknown), S_OK);
    ComPtr<IRowset> rowset;
    *rowset.Out() = static_cast<IRowset*>(static_cast<void*>(unknown));
    ComPtr<IColumnsInfo> info;
    ASSERT_EQ(rowset->QueryInterface(IID_IColumnsInfo, info.OutVoid()), S_OK);
    OwnedColumnInfo owned;
    ASSERT_EQ(info->GetColumnInfo(&owned.count, &owned.columns, &owned.names), S_OK);
    const DBORDINAL columnCount = owned.count;
    const DBCOLUMNINFO* columns = owned.columns;
    std::vector<DBBINDING> bindings;
    for (DBORDINAL i = 0; i < columnCount; ++i) {
        const DBBYTEOFFSET value = i * (kTextSlot + 8);
        bindings.push_back(
            Binding(columns[i].iOrdinal, DBTYPE_WSTR, kTextSlot, value, value + kTextSlot, value + kTextSlot + 4));
    }
    ComPtr<IAccessor> accessor;
    ASSERT_EQ(rowset->QueryInterface(IID_IAccessor, accessor.OutVoid()), S_OK);
    const DBLENGTH rowSize = columnCount * (kTextSlot + 8);
    HACCESSOR handle = 0;
    ASSERT_EQ(accessor->CreateAccessor(DBACCESSOR_ROWDATA, bindings.size(), bindings.data(), rowSize, &handle, nullptr),
              S_OK);
    HRESULT hr;
    for (;;) {
        HROW row = 0;
        HROW* rows = &row;
        DBCOUNTITEM obtained = 0;
        hr = rowset->GetNextRows(DB_NULL_HCHAPTER, 0, 1, &obtained, &rows);
        if (hr != S_OK || obtained != 1)
            break;
        std::vector<BYTE> buffer(rowSize, 0);
        // A blob that is not UTF-8 text cannot be had as a string: DB_S_ERRORSOCCURRED and its status.
        EXPECT_GE(rowset->GetData(row, handle, buffer.data()), 0);
        for (DBORDINAL i = 0; i < columnCount; ++i) {
            DBSTATUS status;
            std::memcpy(&status, buffer.data() + bindings[i].obStatus, sizeof status);
            out += std::to_string(status) + ":";
            if (status == DBSTATUS_S_OK || status == DBSTATUS_S_TRUNCATED)
                out += Utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer.data() + bindings[i].obValue));
            out += "|";
        }
        out += "\n";
        rowset->ReleaseRows(1, &row, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(hr, DB_S_ENDOFROWSET);
    accessor->ReleaseAccessor(handle, nullptr);
}

// Everything the provider reports of a database: the TABLES and INDEXES rows, each table's
// definition and its rows.
std::string Describe(const DatabasePtr& db)
{
    std::string out;
    SchemaRows tables, indexes;
    EXPECT_EQ(ReadTablesRows(*db, {}, &tables), S_OK);
    EXPECT_EQ(ReadIndexesRows(*db, {}, &indexes), S_OK);
    AppendRows(tables, out);
    AppendRows(indexes, out);
    for (const auto& row : tables) {
        const std::u16string name = Utf8ToUtf16(row[2].bytes);
        out += "table " + row[2].bytes + "\n";
        TableDefinition definition;
        EXPECT_EQ(LoadTableDefinition(*db, name, &definition), S_OK) << row[2].bytes;
        AppendDefinition(definition, out);
        AppendTableRows(db, name, out);
    }
    return out;
}

// An encrypted database reads exactly as the same database kept plain.
TEST(EncryptedDatabase, ReadsAsItsPlainTwin)
{
    TempDir dir;
    CreateDatabase(dir.File("plain.sdf"), kTwinSchema);
    CreateEncryptedDatabase(dir.File("secret.sdf"), Utf8(kPassword), kTwinSchema);
    const auto before = SnapshotFolder(dir.path());

    DatabasePtr plain, encrypted;
    ASSERT_EQ(Database::Open(*PlainEngine(), U16(dir.File("plain.sdf")), &plain), S_OK);
    ASSERT_EQ(OpenEncryptedDatabase(dir.File("secret.sdf"), Utf8(kPassword), &encrypted), S_OK);
    const std::string expected = Describe(plain);
    ASSERT_NE(expected.find("table Link\n"), std::string::npos);
    ASSERT_NE(expected.find("c300"), std::string::npos);
    ASSERT_NE(expected.find("FK_Link_Child"), std::string::npos);
    ASSERT_NE(expected.find("'UX_Parent_Code'"), std::string::npos);
    EXPECT_EQ(Describe(encrypted), expected);
    plain.reset();
    encrypted.reset();
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

// An encrypted database in WAL mode whose writer, in another process, has it open: read through the
// writer's -wal and -shm files, which stay as they are, with the rows that live only in the -wal. The
// writer writes plain pages, and its files are encrypted in place while it waits (the -shm holds no
// page content), as a writer that encrypts would have left them.
TEST(EncryptedDatabase, WalDatabaseOpenInAWriterIsReadThroughItsFilesUnchanged)
{
    TempDir dir;
    const std::string path = dir.File("live.sdf");
    CreatePlainTwin(path, "PRAGMA journal_mode=WAL; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(done[1]);
        const FixtureEngine& engine = LoadFixtureEngine("libsqlite3.so.0");
        sqlite3* writer = nullptr;
        std::string message;
        char byte = 1;
        // The log is never checkpointed into the file: the writer is killed holding it.
        if (engine.open(path.c_str(), &writer, kFixtureOpenFlags, nullptr) == 0 &&
            engine.Exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO t(b) VALUES ('kept in the log');",
                        &message) == 0 &&
            write(ready[1], &byte, 1) == 1 && read(done[0], &byte, 1) >= 0)
            pause();
        _exit(1);
    }
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    const bool started = child > 0 && read(ready[0], &byte, 1) == 1;
    EXPECT_TRUE(started);
    if (started) {
        EXPECT_TRUE(std::filesystem::exists(path + "-shm"));
        CipherWriterKey key;
        key.password = Utf8(kPassword);
        EncryptDatabaseFile(path, path, CipherWriter(key));
        const auto before = SnapshotFolder(dir.path());
        {
            ComPtr<IDBInitialize> source;
            EXPECT_EQ(OpenWith(path, {kPassword, true}, source), S_OK);
            DatabasePtr db;
            EXPECT_EQ(OpenEncryptedDatabase(path, Utf8(kPassword), &db), S_OK);
            if (db) {
                EXPECT_NE(Describe(db).find(":kept in the log|"), std::string::npos);
            }
        }
        EXPECT_EQ(SnapshotFolder(dir.path()), before);
    }
    close(done[1]);
    if (child > 0) {
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
    }
    close(ready[0]);
}

// An encrypted database in WAL mode whose last writer closed it opens without new files. Once another
// program has changed the file, the next call reads it again on a new connection, with the keys found
// when it was opened, and sees the change.
TEST(EncryptedDatabase, ClosedWalDatabaseIsReadAgainAfterItsFileChanged)
{
    TempDir dir, plainDir;
    const std::string path = dir.File("closed.sdf");
    const std::string twin = plainDir.File("twin.db");
    CreatePlainTwin(twin, "PRAGMA journal_mode=WAL; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                          "INSERT INTO t(b) VALUES ('one');");
    CipherWriterKey key;
    key.password = Utf8(kPassword);
    // One writer: the program that changes the file keeps its salt, and so its keys.
    const CipherWriter writer(key);
    EncryptDatabaseFile(twin, path, writer);
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
    const auto before = SnapshotFolder(dir.path());
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(OpenWith(path, {kPassword, true}, source), S_OK);
    ComPtr<IOpenRowset> session;
    SessionOf(source.Get(), session);
    ASSERT_TRUE(session);
    EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
    EXPECT_EQ(TryTableDefinition(session.Get(), u"u"), DB_E_NOTABLE);
    EXPECT_EQ(SnapshotFolder(dir.path()), before);

    ExecSql(twin, "CREATE TABLE u(c);");
    ASSERT_FALSE(std::filesystem::exists(twin + "-wal"));
    EncryptDatabaseFile(twin, path, writer);
    EXPECT_EQ(TryTableDefinition(session.Get(), u"u"), S_OK);
    EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
}

// Rows of 200 times letter among the rows from..to (by id) of table t, as one provider call reads them;
// -1 when the call fails.
std::int64_t RowsOf(Database& db, char letter, int from, int to)
{
    std::int64_t rows = -1;
    const HRESULT hr = db.Read([&] {
        Statement count(db, "SELECT count(*) FROM t WHERE id BETWEEN " + std::to_string(from) + " AND " +
                                std::to_string(to) + " AND v = printf('%.*c', 200, '" + letter + "')");
        if (!count.ok() || count.Step() != SQLITE_ROW)
            return E_FAIL;
        rows = count.ColumnInt(0);
        return S_OK;
    });
    return SUCCEEDED(hr) ? rows : -1;
}

// The pages of an encrypted file in rollback mode are read ahead and kept from one call to the next
// only while the file is as it was: a program that writes the file between two calls (here the whole
// file over in place, under the same keys) is seen whole by the second, and a page it left damaged
// fails as damaged, never as the page that was there before. Whether the file was written less than a
// clock tick before the first read or well before, the pages read ahead never outlive the change.
TEST(EncryptedDatabase, PagesReadAheadNeverOutliveAChangeOfTheFile)
{
    constexpr int kRows = 3000; // of about 200 bytes each: some 150 pages, more than two windows ahead
    constexpr int kLastRows = 200;
    struct Case {
        const char* name;
        bool pauseFirst; // the file was last written well before it is read
        bool damage;     // the writer leaves one page in the middle damaged
        std::int64_t changedRows; // rows of 'b' among the last kLastRows; -1: the read fails
    };
    const Case cases[] = {
        {"changed at once", false, false, kLastRows},
        {"changed a while after it was written", true, false, kLastRows},
        {"changed and a page damaged, at once", false, true, -1},
        {"changed and a page damaged, a while after", true, true, -1},
    };
    for (const Case& c : cases) {
        TempDir dir, plainDir;
        const std::string path = dir.File("rollback.sdf");
        const std::string twin = plainDir.File("twin.db");
        CreatePlainTwin(twin, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(kRows) + ") INSERT INTO t SELECT i, printf('%.*c', 200, 'a') FROM n;");
        CipherWriterKey key;
        key.password = Utf8(kPassword);
        const CipherWriter writer(key);
        EncryptDatabaseFile(twin, path, writer);
        if (c.pauseFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        DatabasePtr db;
        ASSERT_EQ(OpenEncryptedDatabase(path, Utf8(kPassword), &db), S_OK) << c.name;
        // Two calls, so that the second finds what the first read ahead; the last pages read ahead are
        // those of the last rows.
        EXPECT_EQ(RowsOf(*db, 'a', 1, kRows / 2), kRows / 2) << c.name;
        EXPECT_EQ(RowsOf(*db, 'a', 1, kRows), kRows) << c.name;

        ExecSql(twin, "UPDATE t SET v = printf('%.*c', 200, 'b');");
        EncryptDatabaseFile(twin, path, writer);
        if (c.damage) {
            std::string bytes = ReadFileBytes(path);
            // A page of the last rows, which the first reads read ahead.
            const std::size_t page = 4096, nearEnd = bytes.size() / page - 3;
            bytes[nearEnd * page + 1000] ^= 0x01;
            WriteFileBytes(path, bytes);
        }
        EXPECT_EQ(RowsOf(*db, 'b', kRows - kLastRows + 1, kRows), c.changedRows) << c.name;
        EXPECT_EQ(RowsOf(*db, 'b', 1, kRows), c.damage ? -1 : kRows) << c.name;
        EXPECT_EQ(RowsOf(*db, 'a', 1, kRows), c.damage ? -1 : 0) << c.name;
    }
}

// The plain engine cannot read an encrypted file, whatever the password: only the keyed engine can.
TEST(EncryptedDatabase, PlainEngineRefusesAnEncryptedFile)
{
    TempDir dir;
    CreateEncryptedDatabase(dir.File("secret.sdf"), Utf8(kPassword), kSchema);
    EXPECT_FALSE(Database::IsPlainFile(*PlainEngine(), U16(dir.File("secret.sdf"))));
    DatabasePtr db;
    EXPECT_LT(Database::Open(*PlainEngine(), U16(dir.File("secret.sdf")), &db), 0);
    EXPECT_EQ(db, nullptr);
}

} // namespace

void PrintTo(const CipherFileCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

class OtherWritersFiles : public testing::TestWithParam<CipherFileCase> {};

// Every file that other programs wrote opens with its key, through the data source and directly, and
// reads exactly as its plain twin; nothing is changed or left beside it.
TEST_P(OtherWritersFiles, ReadAsTheirPlainTwins)
{
    const CipherFileCase& c = GetParam();
    TempDir dir, twinDir;
    const std::string path = CopyCipherFile(c, dir.path());
    CreateDatabase(twinDir.File("twin.db"), c.twin);
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IDBInitialize> source;
        EXPECT_EQ(OpenWith(path, {Utf8ToUtf16(c.key), std::nullopt}, source), S_OK);
        DatabasePtr plain, encrypted;
        ASSERT_EQ(Database::Open(*PlainEngine(), U16(twinDir.File("twin.db")), &plain), S_OK);
        ASSERT_EQ(OpenEncryptedDatabase(path, c.key, &encrypted), S_OK);
        EXPECT_EQ(Describe(encrypted), Describe(plain));
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, OtherWritersFiles, testing::ValuesIn(CipherFileCases()),
                         [](const testing::TestParamInfo<CipherFileCase>& info) { return std::string(info.param.name); });

const CipherFileCase& CipherFile(const std::string& file)
{
    for (const CipherFileCase& c : CipherFileCases())
        if (c.file == file)
            return c;
    throw std::logic_error("no such file: " + file);
}

// What Initialize says for a key typed for one of those files: a key that is not the file's, however
// near, is a wrong password (the HMAC of page 1, or for the oldest format its header, tells), and none
// at all asks for one.
TEST(EncryptedDatabase, KeysThatAreNotTheFilesAreWrongPasswords)
{
    const std::string rawKey = CipherFile("v4-rawkey.db").key;
    const std::string keyAndSalt = CipherFile("v4-plainheader.db").key;
    const std::string lowerRawKey = "x'2dd29ca851e7b56e4697b0e1f08507293d761a05ce4d1b628663f411a8086d99'";
    struct Case {
        const char* name;
        const char* file;
        std::optional<std::string> typed; // none: no password given
        HRESULT result;
    };
    const Case cases[] = {
        {"right password", "v4-default.db", "correct horse", S_OK},
        {"no password", "v4-default.db", std::nullopt, DB_SEC_E_AUTH_FAILED},
        {"empty password", "v4-default.db", "", DB_SEC_E_AUTH_FAILED},
        {"first letter in capitals", "v4-default.db", "Correct horse", DB_SEC_E_WRONGKEY},
        {"a space after it", "v4-default.db", "correct horse ", DB_SEC_E_WRONGKEY},
        {"its last letter left out", "v4-default.db", "correct hors", DB_SEC_E_WRONGKEY},
        {"a newline after it", "v4-default.db", "correct horse\n", DB_SEC_E_WRONGKEY},
        {"another file's raw key", "v4-default.db", rawKey, DB_SEC_E_WRONGKEY},
        {"oldest format, one letter off", "v4-compat1.db", "correct horsf", DB_SEC_E_WRONGKEY},
        {"oldest format, right password", "v4-compat1.db", "correct horse", S_OK},
        {"letters composed otherwise", "v4-utf8pw.db", "pa\xCC\x88ssw\xC3\xB6rd", DB_SEC_E_WRONGKEY},
        {"raw key in small letters", "v4-rawkey.db", lowerRawKey, S_OK},
        {"raw key, one digit off", "v4-rawkey.db", lowerRawKey.substr(0, 10) + "0" + lowerRawKey.substr(11),
         DB_SEC_E_WRONGKEY},
        {"raw key less a digit", "v4-rawkey.db", lowerRawKey.substr(0, 65) + "'", DB_SEC_E_WRONGKEY},
        {"raw key as the password it spells", "v4-rawkey.db", lowerRawKey.substr(2, 64), DB_SEC_E_WRONGKEY},
        {"clear header, password without its salt", "v4-plainheader.db", "correct horse", DB_SEC_E_WRONGKEY},
        {"clear header, key without its salt", "v4-plainheader.db", keyAndSalt.substr(0, 66) + "'",
         DB_SEC_E_WRONGKEY},
        {"clear header, salt one digit off", "v4-plainheader.db",
         keyAndSalt.substr(0, keyAndSalt.size() - 2) + "e'", DB_SEC_E_WRONGKEY},
        {"clear header, no password", "v4-plainheader.db", std::nullopt, DB_SEC_E_AUTH_FAILED},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = CopyCipherFile(CipherFile(c.file), dir.path());
        const auto before = SnapshotFolder(dir.path());
        ComPtr<IDBInitialize> source;
        std::optional<std::u16string> password;
        if (c.typed)
            password = Utf8ToUtf16(*c.typed);
        EXPECT_EQ(OpenWith(path, {password, std::nullopt}, source), c.result) << c.name;
        EXPECT_TRUE(DataSourceProbe::PasswordWiped(source.Get())) << c.name;
        source.Reset();
        EXPECT_EQ(SnapshotFolder(dir.path()), before) << c.name;
    }
}

} // namespace
