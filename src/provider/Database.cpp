#include "provider/Database.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <thread>

#include "platform/kernel/FileName.h"
#include "platform/kernel/FilePath.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDbResults.h"
#include "provider/CipherFile.h"
#include "provider/CipherKeys.h"
#include "provider/FileStart.h"
#include "provider/OpenRefusal.h"
#include "provider/ReadOnlyVfs.h"

namespace {

constexpr std::size_t kHeaderBytes = 100;

// Closes a connection that has not been handed to a Database yet.
class HandleGuard {
public:
    explicit HandleGuard(const SqliteEngine& engine) : m_engine(engine) {}
    ~HandleGuard()
    {
        if (m_handle)
            m_engine.close_v2(m_handle);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    sqlite3** out() { return &m_handle; }
    sqlite3* get() const { return m_handle; }
    sqlite3* release()
    {
        sqlite3* handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    const SqliteEngine& m_engine;
    sqlite3* m_handle = nullptr;
};

constexpr char kPlainMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The smallest encrypted file taken for one without a password: two pages of the smallest size, page 1
// and one table's.
constexpr long long kEncryptedPageBytes = 1024;

unsigned ReadBigEndian16(const unsigned char* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

// The fixed fields of the first 100 bytes that every database file has. The engine checks most of
// them again; checking here also turns away an empty file, which the engine would take for a new
// database.
bool IsSoundHeader(const unsigned char* header, long long fileSize)
{
    if (std::memcmp(header, kPlainMagic, sizeof kPlainMagic) != 0)
        return false;
    unsigned pageSize = ReadBigEndian16(header + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const unsigned writeVersion = header[18], readVersion = header[19];
    if (writeVersion < 1 || writeVersion > 2 || readVersion < 1 || readVersion > 2)
        return false;
    if (pageSize - header[20] < 480)
        return false;
    if (header[21] != 64 || header[22] != 32 || header[23] != 32)
        return false;
    // The engine writes whole pages: a file shorter than one page is cut off.
    return fileSize >= static_cast<long long>(pageSize);
}

// Reads the first 100 bytes of the file at path into header (zeros past the end of a shorter file) and
// its size into *fileSize; false unless it is a readable regular file (FileStart.h).
bool ReadHeader(const SqliteEngine& engine, const std::string& path, unsigned char (&header)[kHeaderBytes],
                long long* fileSize)
{
    FileStart start;
    if (!ReadFileStart(engine, path, kHeaderBytes, &start))
        return false;
    std::copy(start.bytes.begin(), start.bytes.end(), header);
    *fileSize = start.size;
    return true;
}

// The name as an absolute path, or false for a name no file can have: empty, or with an embedded
// NUL, which would make the engine open a shorter name than the one given.
bool AbsolutePath(std::u16string_view fileName, std::string* path)
{
    std::u16string absolute;
    if (!AbsoluteFileName(fileName, &absolute))
        return false;
    *path = FileNameToBytes(absolute);
    return true;
}

// How a connection reads the file and the files beside it.
enum class Reading {
    Locking,      // with the engine's locks, and a writer's -shm when there is a log
    Immutable,    // no locks, nothing beside the file looked at: a closed database
    PrivateIndex, // no locks, the log read through an index in the connection's memory
};

// The absolute path as a file: URI whose every byte outside the unreserved set is %-escaped, so that
// no character of the name can start a query, a fragment or an authority. readonly_shm lets a reader
// use the -shm file of a writer that has the database open without writing to it, and never create one;
// immutable makes the engine take no locks and look at no file beside the database; the read-only
// file layer's own parameter gives the log a private index.
std::string ReadOnlyUri(const std::string& absolutePath, Reading reading)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '.' || c == '_' || c == '-' || c == '~';
        if (plain) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 15]);
        }
    }
    switch (reading) {
    case Reading::Locking: uri += "?readonly_shm=1"; break;
    case Reading::Immutable: uri += "?immutable=1"; break;
    case Reading::PrivateIndex: uri += std::string("?") + kPrivateIndexParameter + "=1"; break;
    }
    return uri;
}

// Runs one fixed pragma of the provider's to its end.
int RunPragma(const SqliteEngine& engine, sqlite3* handle, const char* sql)
{
    sqlite3_stmt* pragma = nullptr;
    int rc = engine.prepare_v2(handle, sql, -1, &pragma, nullptr);
    if (rc == SQLITE_OK && pragma) {
        while ((rc = engine.step(pragma)) == SQLITE_ROW) {}
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (pragma)
        engine.finalize(pragma);
    return rc;
}

// Settings for a file that may come from anywhere: the schema is not trusted to call functions with
// side effects, and defensive mode keeps even a writable connection from damaging the file.
int HardenConnection(const SqliteEngine& engine, sqlite3* handle)
{
    int rc = engine.extended_result_codes(handle, 1);
    if (rc == SQLITE_OK)
        rc = engine.busy_timeout(handle, static_cast<int>(kLockWaitTime.count()));
    if (rc == SQLITE_OK)
        rc = engine.db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc == SQLITE_OK)
        rc = engine.db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Without this check the engine takes a cell that starts near the end of a damaged page as it
    // stands and reads its rowid from the memory past the page: the table then shows rows that are
    // not in the file. With it, such a page fails as corrupt when it is read.
    if (rc == SQLITE_OK)
        rc = RunPragma(engine, handle, "PRAGMA cell_size_check = ON");
    // What the engine sorts or keeps aside while it answers a query stays in its heap, which is
    // bounded, instead of a temporary file that a query without end would grow until the disk is full.
    if (rc == SQLITE_OK)
        rc = RunPragma(engine, handle, "PRAGMA temp_store = MEMORY");
    return rc;
}

// Reads every row of the schema table, which makes the engine load and check the whole schema. The
// load costs time in proportion to the schema, which only the file's size bounds (a file of 30,000
// tables takes seconds), so it runs without the call's time limit: only the engine's heap bounds it.
// What a schema makes the engine do later (views, triggers) runs within the budget of the call.
int ReadSchema(const Database& db)
{
    WorkBudget budget(db);
    budget.LiftTime();
    Statement schema(db, "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master");
    if (!schema.ok())
        return schema.prepareResult() != SQLITE_OK ? schema.prepareResult() : SQLITE_ERROR;
    int rc;
    while ((rc = schema.Step()) == SQLITE_ROW) {}
    schema.Reset();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

Database::Database(const SqliteEngine& engine, std::string path, std::shared_ptr<const CipherKeys> keys)
    : m_engine(engine), m_path(std::move(path)), m_keys(std::move(keys))
{
}

Database::~Database()
{
    if (m_handle)
        m_engine.close_v2(m_handle);
}

namespace {

// A new connection would wait this long for a writer that is closing the file (which holds it while
// its -wal is there without its -shm) or for the file's last change to lie a clock tick back, up to
// kConnectAttempts times.
constexpr auto kConnectPause = std::chrono::milliseconds(10);
constexpr int kConnectAttempts = 50;
// Of those, the attempts that find a writer holding a file whose -wal has no -shm: a writer closing the
// file holds it for the moment between removing the two, one in exclusive locking mode for good.
constexpr int kHeldAttempts = 5;
// Reads of one call over an immutable connection, while the file keeps changing under them.
constexpr int kReadAttempts = 3;

// How a connection without locks reads the file in the state the stamp gives. A closed WAL database
// has neither -wal nor -shm; a -shm alone is the stale index of a writer that is gone; an empty -wal
// holds nothing to read. A -wal with frames and no -shm (a copy of a running program's files, or a
// program that kept its index in memory) is read through a private index so that the rows that live
// only in the log are shown. With both there, only a writer's own index will do (Locking).
Reading GuardedReading(const FileStamp& stamp)
{
    if (stamp.log && stamp.logIndex)
        return Reading::Locking;
    if (stamp.log && stamp.logSize > 0)
        return Reading::PrivateIndex;
    return Reading::Immutable;
}

// Opens the file at path (already checked) read-only through the read-only file system layer, or the
// decrypting layer over it when keys are given, read as reading says, and hardens it.
int OpenHandle(const SqliteEngine& engine, const std::string& path, Reading reading, const CipherKeys* keys,
               HandleGuard& handle)
{
    const char* vfs = keys ? CipherVfsName(engine) : ReadOnlyVfsName(engine);
    if (!vfs)
        return SQLITE_ERROR;
    std::string uri = ReadOnlyUri(path, reading);
    if (keys)
        uri += "&" + CipherUriParameter(*keys);
    // The provider's objects are used from one thread, so the connection needs no mutex of its own:
    // taking one around every engine call costs a fifth of reading a row.
    int rc = engine.open_v2(uri.c_str(), handle.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            vfs);
    if (rc == SQLITE_OK && !handle.get())
        rc = SQLITE_NOMEM;
    if (rc == SQLITE_OK)
        rc = HardenConnection(engine, handle.get());
    return rc;
}

} // namespace

void Database::Adopt(sqlite3* handle, bool guarded, const FileStamp& stamp)
{
    if (m_handle)
        m_engine.close_v2(m_handle); // closed once the statements prepared on it are finalized
    m_handle = handle;
    LimitEngineWork(m_engine, handle, m_budget);
    // The stand-ins belong to a connection: the new one makes its own when it needs them.
    m_standIns.names.clear();
    ProvideStandInCollations(m_engine, handle, m_standIns);
    m_guarded = guarded;
    m_stamp = stamp;
    ++m_generation;
}

HRESULT Database::Connect()
{
    int held = 0;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kConnectPause);
        FileStamp stamp;
        if (!NeighboursAreFiles(m_path) || !TakeStamp(m_path, &stamp))
            return E_FAIL;
        const Reading guarded = GuardedReading(stamp);
        HandleGuard handle(m_engine);
        int rc = OpenHandle(m_engine, m_path, Reading::Locking, m_keys.get(), handle);
        // A log without its -shm is either left behind or held by a writer that keeps its index in
        // memory (exclusive locking mode) and the file locked for as long as it runs: asked at once.
        if (rc == SQLITE_OK && stamp.log && !stamp.logIndex)
            rc = m_engine.busy_timeout(handle.get(), 0);
        // The first read makes the engine open the files it needs beside the database, the log among them.
        if (rc == SQLITE_OK)
            rc = RunPragma(m_engine, handle.get(), "PRAGMA schema_version");
        if (rc == SQLITE_OK) {
            Adopt(handle.release(), false, stamp);
            return LoadSchema();
        }
        if ((rc & 0xFF) == SQLITE_BUSY && stamp.log && !stamp.logIndex) {
            if (++held == kHeldAttempts)
                return STG_E_LOCKVIOLATION;
            continue;
        }
        if ((rc & 0xFF) != SQLITE_CANTOPEN)
            return Refusal(rc);
        // The writer whose log and index were there closed the file meanwhile.
        if (guarded == Reading::Locking)
            continue;
        // Only a WAL database without a writer makes a reader that creates nothing fail to open its log
        // or its index (a hot journal fails before, as one only a writer may roll back). It is read
        // without locks, on a stamp that any later write changes.
        if (MayHideAChange(stamp))
            continue;
        HandleGuard unlocked(m_engine);
        rc = OpenHandle(m_engine, m_path, guarded, m_keys.get(), unlocked);
        if (rc == SQLITE_OK)
            rc = RunPragma(m_engine, unlocked.get(), "PRAGMA schema_version");
        // The log went meanwhile.
        if ((rc & 0xFF) == SQLITE_CANTOPEN)
            continue;
        if (rc != SQLITE_OK)
            return Refusal(rc);
        Adopt(unlocked.release(), true, stamp);
        return LoadSchema();
    }
    return E_FAIL;
}

HRESULT Database::LoadSchema()
{
    const int rc = ReadSchema(*this);
    return rc == SQLITE_OK ? S_OK : Refusal(rc);
}

HRESULT Database::Refusal(int rc) const
{
    // A wrong key fails as a damaged file does: the keyed engine's results say nothing more.
    return m_keys ? EngineFailure(rc) : EngineRefusal(rc);
}

bool Database::StillAsOpened() const
{
    FileStamp now;
    return TakeStamp(m_path, &now) && SameStamp(now, m_stamp);
}

HRESULT Database::Read(const std::function<HRESULT()>& read)
{
    if (!m_guarded || m_reading)
        return read();
    // Cleared however read ends, out of memory included.
    struct Reading {
        bool& flag;
        ~Reading() { flag = false; }
    } reading{m_reading};
    m_reading = true;
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (!StillAsOpened()) {
            // What the connection holds may be out of date: only a new one can read the file now.
            hr = Connect();
            if (FAILED(hr))
                break;
            if (!m_guarded) {
                // The engine's locks keep each read whole from now on.
                hr = read();
                break;
            }
        }
        hr = read();
        if (StillAsOpened())
            break;
        hr = E_FAIL; // read from a file that changed while it was read
    }
    return hr;
}

HRESULT Database::Catalog(const SchemaCatalog** catalog) const
{
    *catalog = &m_catalog;
    return m_catalog.Update(*this);
}

HRESULT Database::OpenPath(const SqliteEngine& engine, const std::string& path,
                           std::shared_ptr<const CipherKeys> keys, DatabasePtr* db)
{
    DatabasePtr opened(new Database(engine, path, std::move(keys)));
    HRESULT hr = opened->Connect();
    if (SUCCEEDED(hr))
        hr = opened->Read([&] { return opened->LoadSchema(); });
    if (FAILED(hr))
        return hr;
    *db = std::move(opened);
    return S_OK;
}

HRESULT Database::Open(const SqliteEngine& engine, std::u16string_view fileName, DatabasePtr* db)
{
    if (!db)
        return E_POINTER;
    *db = nullptr;
    std::string path;
    unsigned char header[kHeaderBytes] = {};
    long long fileSize = 0;
    if (!AbsolutePath(fileName, &path))
        return E_FAIL;
    if (!ReadHeader(engine, path, header, &fileSize))
        return FileRefusal(path);
    // A file shorter than a header is cut off when it starts as a database file does.
    if (fileSize < static_cast<long long>(kHeaderBytes) || !IsSoundHeader(header, fileSize))
        return HeaderRefusal(std::memcmp(header, kPlainMagic, sizeof kPlainMagic) == 0);
    return OpenPath(engine, path, nullptr, db);
}

HRESULT Database::OpenEncrypted(const SqliteEngine& engine, std::u16string_view fileName,
                                const unsigned char* password, std::size_t passwordBytes, DatabasePtr* db)
{
    if (!db || !password)
        return E_POINTER;
    *db = nullptr;
    std::string path;
    if (!AbsolutePath(fileName, &path))
        return E_FAIL;
    std::shared_ptr<const CipherKeys> keys;
    const HRESULT hr = CipherKeys::Find(engine, path, password, passwordBytes, &keys);
    if (FAILED(hr))
        return hr;
    return OpenPath(engine, path, std::move(keys), db);
}

bool Database::IsPlainFile(const SqliteEngine& engine, std::u16string_view fileName)
{
    std::string path;
    unsigned char header[kHeaderBytes] = {};
    long long fileSize = 0;
    return AbsolutePath(fileName, &path) && ReadHeader(engine, path, header, &fileSize) &&
        fileSize >= static_cast<long long>(sizeof kPlainMagic) &&
        std::memcmp(header, kPlainMagic, sizeof kPlainMagic) == 0;
}

bool Database::MayBeEncrypted(const SqliteEngine& engine, std::u16string_view fileName, bool passwordGiven)
{
    // Every page size is a power of two from 512 bytes.
    constexpr long long kSmallestPage = 512;
    // An encrypted page keeps back at least its IV.
    constexpr unsigned kSmallestCipherReserve = 16;
    std::string path;
    FileStart start;
    if (!AbsolutePath(fileName, &path) || !ReadFileStart(engine, path, kEncryptedPageBytes, &start) ||
        start.size < kEncryptedPageBytes)
        return false;
    const unsigned char* first = start.bytes.data();
    if (std::memcmp(first, kPlainMagic, sizeof kPlainMagic) == 0)
        return IsSoundHeader(first, start.size) && first[20] >= kSmallestCipherReserve;
    // A salt and ciphertext are random bytes: 1 KiB of them without one byte from 0x80 up does not
    // happen. A text file (or any 7-bit one) is not encrypted, whatever its size.
    const bool sevenBit = std::all_of(start.bytes.begin(), start.bytes.end(), [](unsigned char c) { return c < 0x80; });
    return !sevenBit && (passwordGiven || start.size % kSmallestPage == 0);
}

namespace {

// Frees the pages of the connection's cache that no statement holds; a failure only leaves them.
void DropUnusedPages(const Database& db)
{
    RunPragma(db.engine(), db.handle(), "PRAGMA shrink_memory");
}

} // namespace

Statement::Statement(const Database& db, const std::string& sql) : m_db(db)
{
    m_prepareResult =
        db.engine().prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size() + 1), &m_stmt, nullptr);
    if (m_prepareResult != SQLITE_OK && m_stmt) {
        db.engine().finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        m_db.engine().finalize(m_stmt);
}

int Statement::Step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    WorkBudget budget(m_db);
    StandInCollations& standIns = m_db.standIns();
    standIns.compared = false;
    const int rc = m_db.engine().step(m_stmt);
    // What a stand-in compared came in an order it could only guess: nothing of it is handed on.
    if (standIns.compared) {
        standIns.compared = false;
        return SQLITE_ERROR;
    }
    // A page that fails its check when it is read stays in the engine's cache marked as read, and
    // the next statement would use it unchecked. Dropping every page not in use makes the next
    // read of it check it again.
    if ((rc & 0xFF) == SQLITE_CORRUPT)
        DropUnusedPages(m_db);
    return rc;
}

void Statement::Reset()
{
    if (m_stmt)
        m_db.engine().reset(m_stmt);
}

bool Statement::BindText(int index, std::string_view text)
{
    if (!m_stmt || text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    return m_db.engine().bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
        SQLITE_OK;
}

std::string Statement::ColumnText(int column) const
{
    const SqliteEngine& engine = m_db.engine();
    const auto* text = engine.column_text(m_stmt, column);
    const int bytes = engine.column_bytes(m_stmt, column);
    if (!text || bytes <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

bool Statement::ColumnIsNull(int column) const
{
    return m_db.engine().column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::ColumnInt(int column) const
{
    return m_db.engine().column_int64(m_stmt, column);
}

HRESULT EngineFailure(int rc)
{
    return rc == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
}

bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

std::string QuoteIdentifier(const std::string& name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

std::string PragmaOn(std::string_view pragma, const std::string& name)
{
    std::string sql = "PRAGMA main.";
    sql += pragma;
    sql += '(';
    sql += QuoteIdentifier(name);
    sql += ')';
    return sql;
}
