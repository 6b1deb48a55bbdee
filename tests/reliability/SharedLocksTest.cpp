// The connections of one process share their locks on a file: the kernel keeps one set of POSIX locks
// per process and file, and closing any descriptor of the file drops all of them. The engine keeps a
// descriptor of a locked file open until its locks go; a descriptor opened beside the engine would not
// be. So while one connection reads (the window's tree while a table page opens its count connection
// on its own thread, or a second data source), opening the same file again must leave its lock in
// place, and a writer in another process stays out until the reader lets go.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDbResults.h"
#include "db/DbConnection.h"
#include "provider/Database.h"
#include "EncryptedFixtureDb.h"
#include "GridPage.h"
#include "TempDir.h"
#include "WriterProcess.h"

namespace {

// Where the engine takes a reader's shared lock, as the file format fixes it: 510 bytes from two past
// the pending byte at 1 GiB.
constexpr off_t kSharedLockFirst = 0x40000000 + 2;
constexpr off_t kSharedLockBytes = 510;

// Whether another process could take the lock that a writer needs to commit: not while a connection
// of this one holds its shared lock. Asked from a child, since the kernel never reports a process's
// own locks to it.
bool AnotherProcessCouldCommit(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kSharedLockFirst;
        lock.l_len = kSharedLockBytes;
        if (fd < 0 || fcntl(fd, F_GETLK, &lock) != 0)
            _exit(2);
        _exit(lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A read of the provider's in progress: one row stepped, so the read transaction stays open and the
// connection holds its shared lock until Stop.
class ReadInProgress {
public:
    explicit ReadInProgress(const DatabasePtr& db, const char* sql) : m_db(db), m_statement(*db, sql)
    {
        m_reading = m_statement.ok() && m_statement.Step() == SQLITE_ROW;
    }
    bool reading() const { return m_reading; }
    void Stop() { m_statement.Reset(); }

private:
    DatabasePtr m_db;
    Statement m_statement;
    bool m_reading = false;
};

// A second open of the file through the program's connection, as the table page's count opens it, or
// a second Open command: with no password, or with one typed.
struct SecondOpen {
    const char* name;
    std::optional<std::u16string> password;
    HRESULT result; // what the open gives
};

// A writer's commit must wait while another connection of the reader's process opens the file, and
// go through once the reader lets go.
TEST(SharedLocks, AWriterStaysOutWhileTheFileOpensAgain)
{
    const SecondOpen cases[] = {
        {"no password", std::nullopt, S_OK},
        {"a password that a plain file does not need", u"secret", S_OK},
    };
    ASSERT_TRUE(StartProvider());
    for (const SecondOpen& c : cases) {
        TempDir dir;
        const std::string path = dir.File("shared.db");
        WriterProcess writer("delete", path, 7, 50);
        ASSERT_TRUE(writer.ready()) << c.name;
        DatabasePtr db;
        ASSERT_EQ(Database::Open(*PlainEngine(), Utf8ToUtf16(path), &db), S_OK) << c.name;
        ReadInProgress read(db, "SELECT * FROM items");
        ASSERT_TRUE(read.reading()) << c.name;
        EXPECT_EQ(writer.CommitWithoutWaiting(), 'B') << c.name;
        {
            CDbConnection again;
            const std::u16string name = Utf8ToUtf16(path);
            EXPECT_EQ(again.Open(name.c_str(), c.password ? c.password->c_str() : nullptr, FALSE), c.result) << c.name;
            EXPECT_EQ(writer.CommitWithoutWaiting(), 'B') << c.name;
        }
        EXPECT_EQ(writer.CommitWithoutWaiting(), 'B') << c.name << ", the second connection closed";
        read.Stop();
        EXPECT_EQ(writer.CommitWithoutWaiting(), '+') << c.name;
        EXPECT_TRUE(writer.Quit()) << c.name;
    }
}

// The same for an encrypted file, whose keys are found from its first page before it opens; no writer
// program writes one, so the lock is looked at instead.
TEST(SharedLocks, AnEncryptedFileKeepsItsReadersLockWhileItOpensAgain)
{
    const std::string password = "shared password";
    const SecondOpen cases[] = {
        {"the password", Utf8ToUtf16(password), S_OK},
        {"a wrong password", u"not the password", DB_SEC_E_WRONGKEY},
        {"no password", std::nullopt, DB_SEC_E_AUTH_FAILED},
    };
    ASSERT_TRUE(StartProvider());
    TempDir dir;
    const std::string path = dir.File("secret.db");
    CreateEncryptedDatabase(path, password, "CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);");
    DatabasePtr db;
    ASSERT_EQ(Database::OpenEncrypted(*PlainEngine(), Utf8ToUtf16(path),
                                      reinterpret_cast<const unsigned char*>(password.data()), password.size(), &db),
              S_OK);
    for (const SecondOpen& c : cases) {
        ReadInProgress read(db, "SELECT * FROM t");
        ASSERT_TRUE(read.reading()) << c.name;
        ASSERT_FALSE(AnotherProcessCouldCommit(path)) << c.name;
        {
            CDbConnection again;
            const std::u16string name = Utf8ToUtf16(path);
            EXPECT_EQ(again.Open(name.c_str(), c.password ? c.password->c_str() : nullptr, FALSE), c.result) << c.name;
            EXPECT_FALSE(AnotherProcessCouldCommit(path)) << c.name;
        }
        EXPECT_FALSE(AnotherProcessCouldCommit(path)) << c.name << ", the second connection closed";
        read.Stop();
        EXPECT_TRUE(AnotherProcessCouldCommit(path)) << c.name;
    }
}

} // namespace
