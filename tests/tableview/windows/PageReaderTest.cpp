#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMetaObject>
#include <QScrollBar>
#include <QTest>

#include "ConnectionGate.h"
#include "FixtureDb.h"
#include "ProfileFixture.h"
#include "SlowCost.h"
#include "TempDir.h"
#include "WindowTesting.h"
#include "WriterProcess.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "res/Resource.h"
#include "tableview/PageReader.h"
#include "tableview/windows/TablePage.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The longest the window's thread may take to serve an event posted to it while a page is open: the
// page never waits for rows longer than its reader's window wait (50 ms), then draws what it has.
constexpr milliseconds kResponsive{100};

// Posts an event to the window's thread every few milliseconds, from a thread of its own, and keeps
// the longest that one waited before the window's thread served it.
class ResponsivenessProbe {
public:
    ResponsivenessProbe()
        : m_thread([this] {
              while (!m_stop) {
                  const steady_clock::time_point sent = steady_clock::now();
                  ++m_pending;
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [this, sent] {
                          const milliseconds waited =
                              std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent);
                          {
                              const std::lock_guard<std::mutex> lock(m_lock);
                              m_longest = std::max(m_longest, waited);
                          }
                          --m_pending;
                      },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(milliseconds(5));
              }
          })
    {
    }
    ~ResponsivenessProbe() { Stop(); }
    ResponsivenessProbe(const ResponsivenessProbe&) = delete;
    ResponsivenessProbe& operator=(const ResponsivenessProbe&) = delete;

    // Stops posting and serves the events still on their way; then the longest wait.
    milliseconds Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        while (m_pending > 0)
            QCoreApplication::processEvents();
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_longest;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pending{0};
    std::mutex m_lock;
    milliseconds m_longest{0};
    std::thread m_thread;
};

QAbstractItemView* GridOf(QWidget* window)
{
    return qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
}

std::u16string Cell(QAbstractItemView* grid, int row, int column)
{
    const QString text = grid->model()->data(grid->model()->index(row, column), Qt::DisplayRole).toString();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// Serves the window's events until done says so; false when it does not after a long while.
bool ServeUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 12000 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

class PageReaderTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ProfileFixture::SetUp();
        // The window's own wait is what these tests are about.
        CPageReader::SetWindowWaitForTesting(milliseconds(0));
    }
    void TearDown() override
    {
        m_connection.reset();
        Pump();
        // A reader left in a slow step ends with that step.
        EXPECT_TRUE(CPageReader::WaitForAbandonedReaders(std::chrono::minutes(1)));
        CoUninitialize();
        ProfileFixture::TearDown();
    }

    void Connect(const std::string& path)
    {
        m_connection = std::make_unique<CDbConnection>();
        ASSERT_EQ(m_connection->Open(Utf8ToUtf16(path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection->OpenSession(), S_OK);
    }

    // Runs the page on table as the program runs it, reading beside the window's thread; action sees
    // the page's window once it is shown, and the page closes after it.
    void RunPage(const std::u16string& table, const std::function<void(CTablePage&, QWidget*)>& action)
    {
        CTablePage page(m_connection->GetSession(), table, nullptr, m_connection.get());
        page.SetCaption(table);
        RunDialog(page, [&](QWidget* window) {
            action(page, window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }

    TempDir m_dir;
    std::unique_ptr<CDbConnection> m_connection;
};

// One engine step that takes long (a function over a large value, here a call that sleeps) cannot
// be cut short, so the window never runs one: the page shows at once, draws the rows not read yet as
// being read, fills them in as they come, answers the user meanwhile and closes without waiting for
// the step to end.
TEST_F(PageReaderTest, ASlowStepNeverHoldsUpTheWindow)
{
    const SlowCostFunction slowCost;
    ASSERT_TRUE(slowCost.added());
    struct Case {
        const char* name;
        std::u16string table;
        int column; // the slow column, whose value is v * 4 in its row
    };
    const Case cases[] = {
        {"generated column", u"g", 2},
        {"view", u"slow", 1},
    };
    const std::string path = m_dir.File("slow.sdf");
    CreateDatabase(path, "CREATE TABLE t(id INTEGER PRIMARY KEY, v INTEGER);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)"
                         " INSERT INTO t SELECT i, i + 100 FROM n;"
                         "CREATE TABLE g(id INTEGER PRIMARY KEY, v INTEGER,"
                         " c INTEGER GENERATED ALWAYS AS (slow_cost(v)) VIRTUAL);"
                         "INSERT INTO g(id, v) SELECT id, v FROM t;"
                         "CREATE VIEW slow AS SELECT id, slow_cost(v) AS c FROM t;");
    Connect(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResponsivenessProbe probe;
        RunPage(c.table, [&](CTablePage& page, QWidget* window) {
            QAbstractItemView* grid = GridOf(window);
            ASSERT_NE(grid, nullptr);
            ASSERT_TRUE(ServeUntil([&] { return !page.IsOpening(); }));
            ASSERT_EQ(grid->model()->columnCount(), c.column + 1);
            // Each row costs longer than the window waits, so the last rows of the screen are still
            // being read when it is first drawn.
            const int lastShown = std::min(grid->model()->rowCount(), page.GetGrid().GetCountPerPage()) - 1;
            ASSERT_GT(lastShown, 2);
            EXPECT_EQ(Cell(grid, lastShown, 0), u"...");
            ASSERT_TRUE(ServeUntil([&] { return Cell(grid, lastShown, 0) == FormatDecimal(lastShown + 1); }));
            for (int row = 0; row <= lastShown; ++row)
                EXPECT_EQ(Cell(grid, row, c.column), FormatDecimal((row + 101) * 4)) << row;
            // The user scrolls on while the reader is in a slow row, and closes the page mid-read.
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            Pump();
            EXPECT_TRUE(page.AreRowsRead());
        });
        EXPECT_LE(probe.Stop().count(), kResponsive.count());
    }
}

// Another program that holds the file's lock keeps the reader waiting, never the window: rows that
// cannot be read are drawn empty and the caption says so, and once the lock goes they are read.
TEST_F(PageReaderTest, AHeldLockNeverHoldsUpTheWindow)
{
    const std::string path = m_dir.File("held.sdf");
    WriterProcess writer("delete", path, 5, 600);
    ASSERT_TRUE(writer.ready());
    Connect(path);
    ResponsivenessProbe probe;
    RunPage(u"items", [&](CTablePage& page, QWidget* window) {
        QAbstractItemView* grid = GridOf(window);
        ASSERT_TRUE(ServeUntil([&] { return page.IsCounted(); }));
        ASSERT_EQ(grid->model()->rowCount(), 600);
        const std::u16string firstKey = Cell(grid, 0, 0);
        ASSERT_FALSE(firstKey.empty());
        ASSERT_TRUE(writer.Hold());
        {
            // The rows at the end are not read yet: with the lock held they cannot be.
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            Pump();
            ASSERT_TRUE(ServeUntil([&] { return !page.AreRowsRead(); }));
            EXPECT_NE(window->windowTitle().indexOf(" (rows not read)"), -1);
            EXPECT_TRUE(Cell(grid, 599, 0).empty() || Cell(grid, 599, 0) == u"...");
        }
        ASSERT_TRUE(writer.Release());
        // The next look at them reads them.
        ASSERT_TRUE(ServeUntil([&] {
            grid->viewport()->update();
            return !Cell(grid, 599, 0).empty() && Cell(grid, 599, 0) != u"...";
        }));
        grid->verticalScrollBar()->setValue(0);
        Pump();
        EXPECT_EQ(Cell(grid, 0, 0), firstKey);
    });
    EXPECT_LE(probe.Stop().count(), kResponsive.count());
}

// A lock held while the page opens keeps the table's columns and rows from it only until it goes: the
// page shows at once, empty, and fills in once its reader has opened the table.
TEST_F(PageReaderTest, APageOpenedUnderAHeldLockShowsOnceTheLockGoes)
{
    const std::string path = m_dir.File("held.sdf");
    WriterProcess writer("delete", path, 5, 600);
    ASSERT_TRUE(writer.ready());
    Connect(path);
    ASSERT_TRUE(writer.Hold());
    ResponsivenessProbe probe;
    RunPage(u"items", [&](CTablePage& page, QWidget* window) {
        QAbstractItemView* grid = GridOf(window);
        // The reader's open waits for the lock, longer than the window waits for it.
        EXPECT_TRUE(page.IsOpening());
        EXPECT_EQ(grid->model()->columnCount(), 0);
        EXPECT_EQ(page.GetPositionText(), u"");
        ASSERT_TRUE(writer.Release());
        ASSERT_TRUE(ServeUntil([&] { return !page.IsOpening() && page.IsCounted(); }));
        EXPECT_EQ(grid->model()->rowCount(), 600);
        EXPECT_GT(grid->model()->columnCount(), 0);
        ASSERT_TRUE(ServeUntil([&] { return !Cell(grid, 0, 0).empty() && Cell(grid, 0, 0) != u"..."; }));
    });
    EXPECT_LE(probe.Stop().count(), kResponsive.count());
}

// A 4000-row table: far more rows than the page reads before its count.
constexpr const char* kRowsSql = "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                                 " INSERT INTO t SELECT i, 'v' || i FROM n;";

class CountHeldTest : public PageReaderTest {
protected:
    void SetUp() override
    {
        PageReaderTest::SetUp();
        const std::string path = m_dir.File("rows.sdf");
        CreateDatabase(path, kRowsSql);
        Connect(path);
    }

    // Runs the page on t with its count held at its connection: before sees the page with the first
    // rows only, then the count goes on, and after sees the page once it is in.
    void RunPageCountHeld(const std::function<void(CTablePage&, QAbstractItemView*)>& before,
                          const std::function<void(CTablePage&, QAbstractItemView*)>& after)
    {
        ConnectionGate gate(1);
        ASSERT_TRUE(gate.added());
        RunPage(u"t", [&](CTablePage& page, QWidget* window) {
            const ConnectionGate::ReleaseOnExit release(gate);
            QAbstractItemView* grid = GridOf(window);
            ASSERT_FALSE(page.IsCounted());
            ASSERT_EQ(grid->model()->rowCount(), 64);
            grid->setFocus();
            before(page, grid);
            Pump();
            ASSERT_FALSE(page.IsCounted());
            gate.Release();
            ASSERT_TRUE(ServeUntil([&] { return page.IsCounted(); }));
            Pump();
            ASSERT_EQ(grid->model()->rowCount(), 4000);
            after(page, grid);
        });
    }
};

// The keys that move past the rows read before the count (Ctrl+End, End, Page Down at the end)
// are never taken for a move to the end of the table: they are made once the count is in, where they
// lead in the whole table.
TEST_F(CountHeldTest, KeysBeforeTheCountLeadWhereTheyLeadInTheWholeTable)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
    };
    const Case cases[] = {
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
        {"End", Qt::Key_End, Qt::NoModifier, 1},
        {"20 Page Downs", Qt::Key_PageDown, Qt::NoModifier, 20},
        {"66 Downs", Qt::Key_Down, Qt::NoModifier, 66},
        {"2 Page Downs", Qt::Key_PageDown, Qt::NoModifier, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto press = [&](QAbstractItemView* grid) {
            for (int i = 0; i < c.presses; ++i)
                QTest::keyClick(grid, c.key, c.modifiers);
        };
        // Where the keys lead on a page whose count is in.
        int reference = -1;
        CTablePage::SetCountWaitForTesting(std::chrono::minutes(1));
        RunPage(u"t", [&](CTablePage& page, QWidget* window) {
            QAbstractItemView* grid = GridOf(window);
            ASSERT_TRUE(page.IsCounted());
            grid->setFocus();
            press(grid);
            Pump();
            reference = page.GetGrid().GetNextItem(-1, LVNI_FOCUSED);
        });
        CTablePage::SetCountWaitForTesting(milliseconds(0));
        ASSERT_GE(reference, 0);

        RunPageCountHeld([&](CTablePage&, QAbstractItemView* grid) { press(grid); },
                         [&](CTablePage& page, QAbstractItemView* grid) {
                             EXPECT_EQ(page.GetGrid().GetNextItem(-1, LVNI_FOCUSED), reference);
                             EXPECT_TRUE(grid->visualRect(grid->model()->index(reference, 0))
                                             .intersects(grid->viewport()->rect()));
                             ASSERT_TRUE(ServeUntil(
                                 [&] { return Cell(grid, reference, 1) == u"v" + FormatDecimal(reference + 1); }));
                         });
    }
}

// The thumb dragged to the bottom before the count is in was on its way to the last rows of the table:
// they show once the count is in, and the current row stays what it was.
TEST_F(CountHeldTest, TheThumbAtTheBottomBeforeTheCountLeadsToTheLastRows)
{
    RunPageCountHeld(
        [](CTablePage&, QAbstractItemView* grid) {
            QScrollBar* bar = grid->verticalScrollBar();
            bar->setValue(bar->maximum());
            Pump();
            ASSERT_GT(bar->value(), 0);
        },
        [](CTablePage& page, QAbstractItemView* grid) {
            EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
            EXPECT_TRUE(grid->visualRect(grid->model()->index(3999, 0)).intersects(grid->viewport()->rect()));
            EXPECT_LE(page.GetGrid().GetNextItem(-1, LVNI_FOCUSED), 0);
            ASSERT_TRUE(ServeUntil([&] { return Cell(grid, 3999, 1) == u"v4000"; }));
        });
}

// The count arrives while the user is on a row of the first screen: that row stays the current one,
// where it was.
TEST_F(CountHeldTest, TheCountKeepsTheCurrentRow)
{
    int top = -1;
    RunPageCountHeld(
        [&](CTablePage& page, QAbstractItemView* grid) {
            for (int i = 0; i < 12; ++i)
                QTest::keyClick(grid, Qt::Key_Down);
            Pump();
            top = grid->verticalScrollBar()->value();
            ASSERT_EQ(page.GetGrid().GetNextItem(-1, LVNI_FOCUSED), 12);
        },
        [&](CTablePage& page, QAbstractItemView* grid) {
            EXPECT_EQ(page.GetGrid().GetNextItem(-1, LVNI_FOCUSED), 12);
            EXPECT_EQ(grid->verticalScrollBar()->value(), top);
            EXPECT_EQ(page.GetPositionText().rfind(u"Row 13 of ", 0), 0u);
        });
}

// The rows of one state of a file: "<tag><id>" in column 1 of each of rows rows.
std::string FileRowsSql(const std::string& journal, char tag, int rows)
{
    return "PRAGMA journal_mode=" + journal + ";"
           "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ")"
           " INSERT INTO t SELECT i, '" + tag + "' || i FROM n;";
}

// When the file changes under an open page (another program writes it, or renames another file over
// it), the page follows it: the rows it shows and its count become the file's as it is now, and at
// no time does it show rows of both states side by side.
TEST_F(PageReaderTest, ThePageFollowsTheFileWhenItChanges)
{
    struct Case {
        const char* name;
        const char* journal; // "wal": closed after it was made, so read without locks
        bool renamedOver;    // another file is renamed over it, rather than the file written
    };
    const Case cases[] = {
        {"rollback journal, written", "delete", false},
        {"WAL, written", "wal", false},
        {"WAL, renamed over", "wal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(std::string("follow-") + c.journal + (c.renamedOver ? "-r" : "") + ".sdf");
        CreateDatabase(path, FileRowsSql(c.journal, 'a', 30));
        Connect(path);
        ResponsivenessProbe probe;
        RunPage(u"t", [&](CTablePage& page, QWidget* window) {
            QAbstractItemView* grid = GridOf(window);
            ASSERT_TRUE(ServeUntil([&] { return page.IsCounted() && Cell(grid, 0, 1) == u"a1"; }));
            ASSERT_EQ(grid->model()->rowCount(), 30);
            if (c.renamedOver) {
                const std::string other = path + ".new";
                CreateDatabase(other, FileRowsSql(c.journal, 'b', 45));
                std::filesystem::rename(other, path);
            } else {
                ExecSql(path, "UPDATE t SET v = 'b' || id;"
                              "WITH RECURSIVE n(i) AS (SELECT 31 UNION ALL SELECT i + 1 FROM n WHERE i < 45)"
                              " INSERT INTO t SELECT i, 'b' || i FROM n;");
            }
            // Every row drawn on the way is of one state of the file.
            const auto oneState = [&] {
                grid->viewport()->update();
                QChar seen;
                for (int row = 0; row < std::min(grid->model()->rowCount(), 12); ++row) {
                    const QString text = grid->model()->index(row, 1).data().toString();
                    if (text.isEmpty() || text == "...")
                        continue;
                    if (seen.isNull())
                        seen = text[0];
                    EXPECT_EQ(text[0], seen) << "row " << row;
                    EXPECT_EQ(text.mid(1), QString::number(row + 1)) << "row " << row;
                }
                return page.IsCounted() && grid->model()->rowCount() == 45 && seen == QChar('b');
            };
            ASSERT_TRUE(ServeUntil(oneState));
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            ASSERT_TRUE(ServeUntil([&] { return Cell(grid, 44, 1) == u"b45"; }));
        });
        EXPECT_LE(probe.Stop().count(), kResponsive.count());
        m_connection.reset();
    }
}

} // namespace
