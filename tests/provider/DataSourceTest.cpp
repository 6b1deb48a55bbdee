/*
 * Tests the provider's data source against real files: which ones it opens, which it refuses, and
 * that neither outcome changes the folder. The file tests build a database in a temporary folder,
 * take a snapshot, go through the provider, and compare a second snapshot. States that need a live
 * or dead writer, such as a hot journal or a leftover log, come from forked child processes that
 * use the engine directly. The remaining tests cover property setting, its status codes, COM
 * identity and object lifetime.
 */
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProviderTesting.h"
#include "provider/Engine.h"
#include "../support/FixtureDb.h"
#include "../support/TempDir.h"

namespace {

const char kSmallSchema[] = "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                            "INSERT INTO t(b) VALUES ('one'), ('two');";

// A database of several pages, so that cutting it short loses pages its header counts.
std::string MakeSeveralPages(const TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    // The page size has to be set before the first table is created, because it is fixed once the
    // file has content. The 200 rows of 100 characters come to at least 20000 bytes, about 20
    // pages of 1024.
    CreateDatabase(path,
                   "PRAGMA page_size=1024;"
                   "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                   " INSERT INTO t(b) SELECT printf('%0100d', i) FROM n;"
                   "CREATE TABLE u(x);");
    return path;
}

// Changes one byte of an otherwise sound database and keeps its length; offset must lie inside the
// file. For example, the page size is stored at offset 16 with its high byte first, so 1024 is 04
// 00. Writing 03 there makes it 0x0300 = 768, which is no power of two and so no valid page size.
std::string MakeDamaged(const TempDir& dir, std::size_t offset, char value)
{
    const std::string path = MakeSeveralPages(dir, "damaged.db");
    std::string bytes = ReadFileBytes(path);
    bytes[offset] = value;
    WriteFileBytes(path, bytes);
    return path;
}

// A second connection that writes, through the engine itself, and stays open while the test runs.
class Writer {
public:
    explicit Writer(const std::string& path) : m_engine(*PlainEngine())
    {
        // An EXPECT, because the fatal ASSERT macros return from the function and cannot be used
        // in a constructor. The create flag lets a writer start from a path where no file exists
        // yet.
        EXPECT_EQ(m_engine.open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~Writer() { m_engine.close_v2(m_db); }
    // Runs one statement to its end. Only the first statement of the text is compiled, as no tail
    // pointer is passed, so callers make one call for each statement.
    void Run(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(m_engine.prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        int rc;
        while ((rc = m_engine.step(stmt)) == SQLITE_ROW) {}
        // Finalized before the check, because a failing ASSERT returns at once and would leave the
        // statement open on the connection.
        m_engine.finalize(stmt);
        ASSERT_EQ(rc, SQLITE_DONE) << sql;
    }

private:
    const SqliteEngine& m_engine;
    sqlite3* m_db = nullptr;
};

TEST(DataSource, RollbackJournalDatabaseIsUntouched)
{
    TempDir dir;
    CreateDatabase(dir.File("j.db"), std::string("PRAGMA journal_mode=DELETE;") + kSmallSchema);
    const auto before = SnapshotFolder(dir.path());
    {
        // The inner block releases the session before the second snapshot, so anything left behind
        // by closing would show as well.
        ComPtr<IOpenRowset> session;
        EXPECT_EQ(OpenSession(dir.File("j.db"), session), S_OK);
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DataSource, ClosedWalDatabaseOpensWithoutNewFiles)
{
    // Closing the last writer removed -wal and -shm; the engine must not make them again to read.
    TempDir dir;
    CreateDatabase(dir.File("w.db"), std::string("PRAGMA journal_mode=WAL;") + kSmallSchema);
    // The premise of the test: with a log still present, the open below would be reading through
    // existing files instead.
    ASSERT_FALSE(std::filesystem::exists(dir.File("w.db-wal")));
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IOpenRowset> session;
        ASSERT_EQ(OpenSession(dir.File("w.db"), session), S_OK);
        EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

// A rollback-journal database whose writer died in the middle of a transaction that had already
// written pages: the journal beside it is hot, and only a writer may roll it back.
std::string MakeInterruptedWrite(const TempDir& dir)
{
    const std::string path = dir.File("hot.db");
    CreateDatabase(path, "PRAGMA journal_mode=DELETE; CREATE TABLE t(a);");
    const pid_t child = fork();
    if (child == 0) {
        Writer writer(path);
        // With room for only two pages, the insert of about 500000 bytes must spill changed pages
        // into the database file before any commit. That spill is what makes the journal necessary
        // for recovery.
        writer.Run("PRAGMA cache_size=2");
        writer.Run("BEGIN");
        writer.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                   " INSERT INTO t SELECT randomblob(100) FROM n");
        // Ends the child without running destructors. Writer's destructor would close the
        // connection, which rolls the transaction back and removes the journal.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Guards the fixture itself: without a journal on disk the case would be testing an ordinary
    // sound database.
    EXPECT_TRUE(std::filesystem::exists(path + "-journal"));
    return path;
}

// One thing that must not open. The name becomes the test's suffix.
struct BadFileCase {
    const char* name;
    // Makes what the case opens inside the folder and returns the name to give the provider.
    std::function<std::string(const TempDir&)> make;
};

class InitializeBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(InitializeBadFile, FailsAndChangesNothing)
{
    TempDir dir;
    // The fixture is built before the snapshot, so its own files count as the starting state and
    // only the provider's doings can make a difference.
    const std::string fileName = GetParam().make(dir);
    const auto before = SnapshotFolder(dir.path());

    ComPtr<IDBInitialize> source;
    ASSERT_EQ(CreateDataSource(source), S_OK);
    ASSERT_EQ(SetFileName(source.Get(), fileName), S_OK);
    // Failure HRESULTs are negative. Only failure is required, not a particular code, since the
    // causes range from a missing file to a damaged page.
    EXPECT_LT(source->Initialize(), 0);

    // Nothing was opened, so there is nothing to hold a session.
    ComPtr<IDBCreateSession> create;
    // The interface is handed out even though initialization failed; it is CreateSession that has
    // to refuse.
    ASSERT_EQ(source->QueryInterface(IID_IDBCreateSession, create.OutVoid()), S_OK);
    ComPtr<IUnknown> session;
    EXPECT_EQ(create->CreateSession(nullptr, IID_IOpenRowset, session.Out()), E_UNEXPECTED);
    EXPECT_FALSE(session);
    // Both pointers refer to the same data source, so both must go before the snapshot for the
    // object to be released.
    source.Reset();
    create.Reset();
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

const BadFileCase kBadFiles[] = {
    {"EmptyName", [](const TempDir&) { return std::string(); }},
    {"MissingFile", [](const TempDir& dir) { return dir.File("missing.db"); }},
    {"Directory",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir.File("folder.db"));
         return dir.File("folder.db");
     }},
    {"ZeroLengthFile",
     [](const TempDir& dir) {
         // SQLite itself takes a zero-length file for a new, empty database, so this refusal has
         // to be the provider's own.
         WriteFileBytes(dir.File("empty.db"), "");
         return dir.File("empty.db");
     }},
    {"RandomBytes",
     [](const TempDir& dir) {
         std::string bytes(4096, '\0');
         // A fixed seed gives the same bytes on each run. Unsigned arithmetic wraps at 2^32, and
         // the shift takes bits 16 to 23, as the low bits of such a generator repeat quickly. The
         // first state is 3554416254, which gives the byte 0xDC, so the file does not begin with
         // the S of SQLite's magic text.
         unsigned state = 12345;
         for (char& c : bytes) {
             state = state * 1103515245u + 12345u;
             c = static_cast<char>(state >> 16);
         }
         WriteFileBytes(dir.File("random.db"), bytes);
         return dir.File("random.db");
     }},
    {"TextFile",
     [](const TempDir& dir) {
         WriteFileBytes(dir.File("notes.txt"), "CREATE TABLE t(a);\nThis is not a database.\n");
         return dir.File("notes.txt");
     }},
    {"HeaderOnly",
     [](const TempDir& dir) {
         const std::string path = MakeSeveralPages(dir, "whole.db");
         // 100 bytes are exactly the database header: it is intact, but the first page of 1024
         // bytes is not all there.
         WriteFileBytes(dir.File("header.db"), ReadFileBytes(path).substr(0, 100));
         // Removed so that the folder holds only the file under test.
         std::filesystem::remove(path);
         return dir.File("header.db");
     }},
    {"TruncatedDatabase",
     [](const TempDir& dir) {
         const std::string path = MakeSeveralPages(dir, "cut.db");
         const std::string bytes = ReadFileBytes(path);
         // The file is a whole number of 1024-byte pages, so half of it plus 100 bytes always ends
         // inside a page.
         WriteFileBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
         return path;
     }},
    {"DamagedMagic", [](const TempDir& dir) { return MakeDamaged(dir, 3, 'X'); }},
    {"DamagedPageSize", [](const TempDir& dir) { return MakeDamaged(dir, 16, 0x03); }},
    {"DamagedFileFormat", [](const TempDir& dir) { return MakeDamaged(dir, 19, 9); }},
    {"DamagedPayloadFraction", [](const TempDir& dir) { return MakeDamaged(dir, 21, 65); }},
    {"DamagedSchemaPage",
     [](const TempDir& dir) {
         // Page 1 holds the schema table's b-tree after the 100-byte header: a page type that does
         // not exist makes the schema unreadable.
         return MakeDamaged(dir, 100, 0x7F);
     }},
    {"InterruptedWrite", MakeInterruptedWrite},
    {"NameWithEmbeddedNul",
     [](const TempDir& dir) {
         // Cut at the NUL, the name would be that of a sound database.
         CreateDatabase(dir.File("a.db"), kSmallSchema);
         // The length 5 is given because a plain literal would stop at its leading NUL and add
         // nothing to the name.
         return dir.File("a.db") + std::string("\0.txt", 5);
     }},
    {"NamedPipe",
     [](const TempDir& dir) {
         // Opening a FIFO for reading would wait for a writer: it must be turned away unopened.
         mkfifo(dir.File("pipe.db").c_str(), 0600);
         return dir.File("pipe.db");
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, InitializeBadFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// Gives up the capabilities that let this process read and search past file permissions, as root
// may; false when the kernel refuses.
bool DropPermissionOverride()
{
    // Version 3 of the interface splits the capabilities over an array of 32-bit words; process id
    // 0 means the caller.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // Starts from the current sets, so that only the two capabilities below are changed.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so both fall in word 0, with masks 2
        // and 4.
        const __u32 bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        // Cleared here as well as in the effective set, since a capability that is still permitted
        // could be raised again.
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(DataSource, UnreadableFileFails)
{
    TempDir dir;
    const std::string path = dir.File("locked.db");
    CreateDatabase(path, kSmallSchema);
    // Mode 0 denies reading even to the owner, unless a capability overrides it.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // In a child, so that this process keeps what it may do.
    EXPECT_EXIT(
        {
            if (!DropPermissionOverride()) {
                // The exit code tells the outcomes apart: 2 when the capabilities stay, 3 when the
                // file is still readable, 1 when the provider opened it, and 0 when the provider
                // refused, as it should.
                std::fputs("the capabilities could not be dropped\n", stderr);
                _exit(2);
            }
            if (const int fd = open(path.c_str(), O_RDONLY); fd >= 0) {
                // If a plain open succeeds, the premise is gone, and a provider that also succeeds
                // would prove nothing about its error handling.
                std::fputs("the file can still be read\n", stderr);
                _exit(3);
            }
            ComPtr<IDBInitialize> source;
            const HRESULT hr = OpenDataSource(path, source);
            if (hr >= 0)
                std::fputs("the provider opened a file it cannot read\n", stderr);
            _exit(hr < 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(DataSource, OpensADatabaseAndLeavesItUnchanged)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IOpenRowset> session;
        EXPECT_EQ(OpenSession(dir.File("a.db"), session), S_OK);
        EXPECT_TRUE(session);
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DataSource, NameStartingWithFileIsAPlainFileName)
{
    TempDir dir;
    // The names below are given without a folder, because a path in front would keep them from
    // starting with "file:". Being declared after dir, this object is destroyed before it.
    CurrentFolder here(dir.path());
    // Files whose names read as URIs: taken as URIs they would name real.db, q.db and A.db, none of
    // which exists. The refused names, as URIs, would ask for x.db or real.db to be created.
    CreateDatabase(dir.File("file:real.db"), kSmallSchema);
    CreateDatabase(dir.File("file:q.db?mode=ro"), kSmallSchema);
    // As a URI, %41 would decode to the letter A, which is why "file:A.db" is among the refused
    // names below.
    CreateDatabase(dir.File("file:%41.db"), kSmallSchema);
    const auto before = SnapshotFolder(dir.path());

    const char* const opened[] = {"file:real.db", "file:q.db?mode=ro", "file:%41.db"};
    for (const char* name : opened) {
        ComPtr<IDBInitialize> source;
        EXPECT_EQ(OpenDataSource(name, source), S_OK) << name;
    }
    // Read as plain names, none of these four exists, so each must fail, and the snapshot shows
    // that none was created.
    const char* const refused[] = {"file:x.db?mode=rwc", "file:real.db?mode=rwc&vfs=unix-none", "file:", "file:A.db"};
    for (const char* name : refused) {
        ComPtr<IDBInitialize> source;
        EXPECT_LT(OpenDataSource(name, source), 0) << name;
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DataSource, ANameThatIsNotUtf8OpensTheFileItNames)
{
    TempDir dir;
    // "café.db" as a Latin-1 system would have written it: the byte E9 alone is no UTF-8.
    const std::string latin1 = dir.File("caf\xe9.db");
    CreateDatabase(latin1, kSmallSchema);
    const auto before = SnapshotFolder(dir.path());
    ComPtr<IDBInitialize> source;
    EXPECT_EQ(OpenDataSource(latin1, source), S_OK);
    // The same name with the byte read as a replacement character names no file.
    ComPtr<IDBInitialize> replaced;
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. Success here would mean
    // that the two names had been treated as one.
    EXPECT_LT(OpenDataSource(dir.File("caf\xef\xbf\xbd.db"), replaced), 0);
    // Taken while the first source is still open, so files that exist only during a connection
    // would be caught too.
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

// A writer in another process, as the user's other program would be: it creates the table in a
// WAL database, commits, then waits with its connection open until told to write once more and quit.
// (A writer in this process would share its -shm mapping with our reader.)
class WriterProcess {
public:
    // Two pipes carry the handshake: the child sends a byte on ready once its data is committed,
    // then blocks on go until the parent writes to it. If a pipe cannot be made, m_pid stays -1
    // and started() is false.
    explicit WriterProcess(const std::string& path)
    {
        int ready[2], go[2];
        if (pipe(ready) != 0)
            return;
        if (pipe(go) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(go[1]);
            // Failure is assumed until the last write has gone through, so a broken handshake also
            // ends in a non-zero exit.
            int status = 1;
            {
                // The enclosing block closes the connection before _exit, which runs no
                // destructors.
                Writer writer(path);
                writer.Run("PRAGMA journal_mode=WAL");
                writer.Run("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)");
                writer.Run("INSERT INTO t(b) VALUES ('kept in the log')");
                char byte = 1;
                // The byte goes out only after the insert has committed, so the parent may rely on
                // the table being in the log. If the parent closes its end without writing, the
                // read returns 0 and the child quits with status 1.
                if (write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1) {
                    writer.Run("INSERT INTO t(b) VALUES ('after')");
                    // A failed check inside Run is recorded only in the child's memory; the exit
                    // status is the way the parent learns of it.
                    status = testing::Test::HasFailure() ? 1 : 0;
                }
            }
            _exit(status);
        }
        // Each side keeps only its own ends, so that either one quitting wakes the other.
        close(ready[1]);
        close(go[0]);
        m_ready = ready[0];
        m_go = go[1];
        char byte = 0;
        // Blocks until the child reports. If the child dies first, the pipe closes, the read
        // returns 0 and started() is false.
        m_started = m_pid > 0 && read(m_ready, &byte, 1) == 1;
    }
    // Ends and reaps the child even when a test returns early on a failed ASSERT.
    ~WriterProcess() { Finish(); }
    bool started() const { return m_started; }
    // Lets the writer write again and close; true when it did so without error.
    bool Finish()
    {
        // Makes a second call harmless: after the first, m_pid is -1, so the destructor neither
        // closes the pipes again nor waits again.
        if (m_pid <= 0)
            return false;
        char byte = 1;
        const bool told = write(m_go, &byte, 1) == 1;
        close(m_go);
        close(m_ready);
        int status = 0;
        // Waiting here means the writer has closed its connection by the time Finish returns. A
        // child killed by a signal counts as a failure.
        const bool exited = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return told && exited;
    }

private:
    int m_ready = -1;
    int m_go = -1;
    pid_t m_pid = -1;
    bool m_started = false;
};

TEST(DataSource, WalDatabaseOpenInAWriterIsReadThroughItsFilesUnchanged)
{
    TempDir dir;
    const std::string path = dir.File("live.db");
    WriterProcess writer(path);
    ASSERT_TRUE(writer.started());
    // Both files must be there beforehand; otherwise the test would not show the provider reading
    // beside a live log.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(path + "-shm"));
    // The writer is blocked on its pipe at this point, so it cannot cause a difference between the
    // snapshots.
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IOpenRowset> session;
        ASSERT_EQ(OpenSession(path, session), S_OK);
        // The table exists only in the writer's log, not yet in the database file.
        EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
    }
    // Compared before Finish is called, because the writer's second insert changes the files by
    // itself.
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
    // The writer goes on writing after we read.
    EXPECT_TRUE(writer.Finish());
}

TEST(DataSource, WalLeftByAWriterThatDiedIsReadUnchanged)
{
    // The writer committed into its log and died: -wal and -shm stay, with no process behind them.
    TempDir dir;
    const std::string path = dir.File("orphan.db");
    const pid_t child = fork();
    if (child == 0) {
        Writer writer(path);
        writer.Run("PRAGMA journal_mode=WAL");
        writer.Run("CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)");
        writer.Run("INSERT INTO t(b) VALUES ('committed')");
        // Leaves without closing. A clean close by the last connection would copy the log into the
        // database and delete it, and nothing would be left to test.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child ensures that it is gone before the files are looked at.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    const auto before = SnapshotFolder(dir.path());
    {
        ComPtr<IOpenRowset> session;
        // This folder has no live process behind the log, so the provider must find the committed
        // table from the files alone.
        ASSERT_EQ(OpenSession(path, session), S_OK);
        EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
    }
    EXPECT_EQ(SnapshotFolder(dir.path()), before);
}

TEST(DataSource, SecondInitializeIsRefused)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(OpenDataSource(dir.File("a.db"), source), S_OK);
    EXPECT_EQ(source->Initialize(), DB_E_ALREADYINITIALIZED);
}

TEST(DataSource, FailedInitializeCanBeRetriedWithAnotherName)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    ComPtr<IDBInitialize> source;
    // The failed attempt must leave the source uninitialized: its name can still be replaced,
    // whereas after a success the property is no longer settable.
    EXPECT_LT(OpenDataSource(dir.File("missing.db"), source), 0);
    ASSERT_EQ(SetFileName(source.Get(), dir.File("a.db")), S_OK);
    EXPECT_EQ(source->Initialize(), S_OK);
}

TEST(DataSource, PasswordForAPlainFileIsNotNeeded)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    // The first pass sends only the password, the second also the encrypted flag. Neither may keep
    // a plain file from opening.
    for (const bool encrypted : {false, true}) {
        ComPtr<IDBInitialize> source;
        ASSERT_EQ(CreateDataSource(source), S_OK);
        ComPtr<IDBProperties> properties;
        ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
        Bstr name(U16(dir.File("a.db")));
        Bstr password(u"secret");
        // Zeroed options mean DBPROPOPTIONS_REQUIRED, so a property that is not accepted would
        // fail the whole call.
        DBPROP init{};
        init.dwPropertyID = DBPROP_INIT_DATASOURCE;
        init.vValue.vt = VT_BSTR;
        // The variant merely holds the string's pointer, so name must stay alive until
        // SetProperties has returned.
        init.vValue.bstrVal = name.get();
        DBPROP provider[2] = {};
        provider[0].dwPropertyID = DBPROP_PROVIDER_PASSWORD;
        provider[0].vValue.vt = VT_BSTR;
        provider[0].vValue.bstrVal = password.get();
        provider[1].dwPropertyID = DBPROP_PROVIDER_ENCRYPT;
        provider[1].vValue.vt = VT_BOOL;
        provider[1].vValue.boolVal = VARIANT_TRUE;
        // The count, not the array, decides what is sent: provider[1] is filled in on both passes
        // but counted only when encrypted is true.
        DBPROPSET sets[2] = {{&init, 1, DBPROPSET_DBINIT}, {provider, encrypted ? 2u : 1u, DBPROPSET_PROVIDERINIT}};
        ASSERT_EQ(properties->SetProperties(2, sets), S_OK);
        EXPECT_EQ(source->Initialize(), S_OK) << "encrypted flag " << encrypted;
    }
}

// One property and the answer expected for it. The type vt also selects which value the test puts
// in, result is what the call returns, and status is what is written back into the property.
struct PropertyCase {
    const char* name;
    GUID set;
    DBPROPID id;
    DBPROPOPTIONS options;
    VARTYPE vt;
    HRESULT result;
    DBPROPSTATUS status;
};

class SetPropertiesCases : public testing::TestWithParam<PropertyCase> {};

TEST_P(SetPropertiesCases, ReportsEachPropertysStatus)
{
    const PropertyCase& c = GetParam();
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(CreateDataSource(source), S_OK);
    ComPtr<IDBProperties> properties;
    ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
    Bstr text(u"value");
    DBPROP prop{};
    prop.dwPropertyID = c.id;
    prop.dwOptions = c.options;
    // A starting value that is none of the expected statuses. DBPROPSTATUS_OK is 0, so with a
    // zeroed field a call that wrote no status at all would pass.
    prop.dwStatus = 0xFFFF;
    prop.vValue.vt = c.vt;
    if (c.vt == VT_BSTR)
        prop.vValue.bstrVal = text.get();
    else if (c.vt == VT_BOOL)
        prop.vValue.boolVal = VARIANT_TRUE;
    else
        prop.vValue.lVal = 7;
    DBPROPSET set{&prop, 1, c.set};
    EXPECT_EQ(properties->SetProperties(1, &set), c.result);
    EXPECT_EQ(prop.dwStatus, c.status);
}

// A made-up set identifier. It is combined with a known property id to show that the id alone is
// not enough.
const GUID kOtherSet = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

// The option decides how bad a refusal is: the same unknown id 0x999 gives DB_E_ERRORSOCCURRED
// when required but DB_S_ERRORSOCCURRED when optional, with the same status in both cases. Option
// 7 is neither of the two and is reported as a bad option, although the property and its type are
// fine.
const PropertyCase kPropertyCases[] = {
    {"FileName", DBPROPSET_DBINIT, DBPROP_INIT_DATASOURCE, DBPROPOPTIONS_REQUIRED, VT_BSTR, S_OK, DBPROPSTATUS_OK},
    {"Password", DBPROPSET_PROVIDERINIT, DBPROP_PROVIDER_PASSWORD, DBPROPOPTIONS_REQUIRED, VT_BSTR, S_OK,
     DBPROPSTATUS_OK},
    {"Encrypted", DBPROPSET_PROVIDERINIT, DBPROP_PROVIDER_ENCRYPT, DBPROPOPTIONS_REQUIRED, VT_BOOL, S_OK,
     DBPROPSTATUS_OK},
    {"FileNameAsNumber", DBPROPSET_DBINIT, DBPROP_INIT_DATASOURCE, DBPROPOPTIONS_REQUIRED, VT_I4, DB_E_ERRORSOCCURRED,
     DBPROPSTATUS_BADVALUE},
    {"EncryptedAsText", DBPROPSET_PROVIDERINIT, DBPROP_PROVIDER_ENCRYPT, DBPROPOPTIONS_REQUIRED, VT_BSTR,
     DB_E_ERRORSOCCURRED, DBPROPSTATUS_BADVALUE},
    {"UnknownRequired", DBPROPSET_DBINIT, 0x999, DBPROPOPTIONS_REQUIRED, VT_BSTR, DB_E_ERRORSOCCURRED,
     DBPROPSTATUS_NOTSUPPORTED},
    {"UnknownOptional", DBPROPSET_DBINIT, 0x999, DBPROPOPTIONS_OPTIONAL, VT_BSTR, DB_S_ERRORSOCCURRED,
     DBPROPSTATUS_NOTSUPPORTED},
    {"WrongTypeOptional", DBPROPSET_DBINIT, DBPROP_INIT_DATASOURCE, DBPROPOPTIONS_OPTIONAL, VT_I4, DB_S_ERRORSOCCURRED,
     DBPROPSTATUS_BADVALUE},
    {"PasswordInTheWrongSet", DBPROPSET_DBINIT, DBPROP_PROVIDER_PASSWORD, DBPROPOPTIONS_REQUIRED, VT_BSTR,
     DB_E_ERRORSOCCURRED, DBPROPSTATUS_NOTSUPPORTED},
    {"UnknownSet", kOtherSet, DBPROP_INIT_DATASOURCE, DBPROPOPTIONS_REQUIRED, VT_BSTR, DB_E_ERRORSOCCURRED,
     DBPROPSTATUS_NOTSUPPORTED},
    {"BadOption", DBPROPSET_DBINIT, DBPROP_INIT_DATASOURCE, 7, VT_BSTR, DB_E_ERRORSOCCURRED, DBPROPSTATUS_BADOPTION},
};

INSTANTIATE_TEST_SUITE_P(Properties, SetPropertiesCases, testing::ValuesIn(kPropertyCases),
                         [](const testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

TEST(DataSource, FailingRequiredPropertySetsNothing)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(CreateDataSource(source), S_OK);
    ComPtr<IDBProperties> properties;
    ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
    Bstr name(U16(dir.File("a.db")));
    DBPROP props[2] = {};
    props[0].dwPropertyID = DBPROP_INIT_DATASOURCE;
    props[0].vValue.vt = VT_BSTR;
    props[0].vValue.bstrVal = name.get();
    // An unknown id placed after a valid file name. Both are required, as their options are zero,
    // so the second must undo or hold back the first.
    props[1].dwPropertyID = 0x999;
    props[1].vValue.vt = VT_BSTR;
    props[1].vValue.bstrVal = name.get();
    DBPROPSET set{props, 2, DBPROPSET_DBINIT};
    EXPECT_EQ(properties->SetProperties(1, &set), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(props[1].dwStatus, DBPROPSTATUS_NOTSUPPORTED);
    // The file name was not taken either, so there is nothing to open.
    EXPECT_LT(source->Initialize(), 0);
}

TEST(DataSource, PropertiesCannotChangeOnceInitialized)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(OpenDataSource(dir.File("a.db"), source), S_OK);
    ComPtr<IDBProperties> properties;
    ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
    // No such file is created; the refusal has to come from the source's state before the name
    // matters.
    Bstr name(U16(dir.File("b.db")));
    DBPROP prop{};
    prop.dwPropertyID = DBPROP_INIT_DATASOURCE;
    prop.vValue.vt = VT_BSTR;
    prop.vValue.bstrVal = name.get();
    DBPROPSET set{&prop, 1, DBPROPSET_DBINIT};
    EXPECT_EQ(properties->SetProperties(1, &set), DB_E_ERRORSOCCURRED);
    EXPECT_EQ(prop.dwStatus, DBPROPSTATUS_NOTSETTABLE);
}

TEST(DataSource, BadPropertyArraysAreRefused)
{
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(CreateDataSource(source), S_OK);
    ComPtr<IDBProperties> properties;
    ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
    // A count of 1 with no array is refused at either level, for the sets and for the properties
    // within a set. A count of 0 with no array is valid and does nothing.
    EXPECT_EQ(properties->SetProperties(1, nullptr), E_INVALIDARG);
    DBPROPSET set{nullptr, 1, DBPROPSET_DBINIT};
    EXPECT_EQ(properties->SetProperties(1, &set), E_INVALIDARG);
    EXPECT_EQ(properties->SetProperties(0, nullptr), S_OK);
}

TEST(DataSource, InterfacesShareOneIdentity)
{
    ComPtr<IDBInitialize> source;
    ASSERT_EQ(CreateDataSource(source), S_OK);
    ComPtr<IUnknown> fromInit, fromProperties;
    ComPtr<IDBProperties> properties;
    ASSERT_EQ(source->QueryInterface(IID_IUnknown, fromInit.OutVoid()), S_OK);
    ASSERT_EQ(source->QueryInterface(IID_IDBProperties, properties.OutVoid()), S_OK);
    ASSERT_EQ(properties->QueryInterface(IID_IUnknown, fromProperties.OutVoid()), S_OK);
    // COM compares objects by their IUnknown pointer, so the answer must be the same whichever
    // interface is asked.
    EXPECT_EQ(fromInit.Get(), fromProperties.Get());
    // Starts as a non-null value, so that the check below proves the failed query cleared it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(source->QueryInterface(IID_IRowset, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST(DataSource, SessionOutlivesTheDataSourceThatMadeIt)
{
    TempDir dir;
    CreateDatabase(dir.File("a.db"), kSmallSchema);
    ComPtr<IOpenRowset> session;
    // OpenSession releases the data source before it returns: the session still reads the file.
    ASSERT_EQ(OpenSession(dir.File("a.db"), session), S_OK);
    // Reading after the source is gone shows that the session itself keeps alive whatever it reads
    // through.
    EXPECT_EQ(TryTableDefinition(session.Get(), u"t"), S_OK);
}

} // namespace
