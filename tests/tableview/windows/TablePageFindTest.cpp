#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ConnectionGate.h"
#include "FixtureDb.h"
#include "ProfileFixture.h"
#include "TempDir.h"
#include "WindowTesting.h"
#include "platform/classlib/WindowThread.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "res/Resource.h"
#include "tableview/windows/TablePage.h"

#include <gtest/gtest.h>

namespace {

std::u16string Text(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

QAbstractItemView* GridOf(QWidget* window)
{
    return qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
}

// 2,000 rows with sparse rowids: n (the row's number from 1), a text, and a note that holds the
// needle in rows 100, 1000 and 1900 (numbers from 1), in mixed case; hostile texts in rows 500 to 503.
constexpr const char* kRowsSql = "CREATE TABLE t(id INTEGER PRIMARY KEY, n INT, word TEXT, note TEXT);"
                                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000)"
                                 " INSERT INTO t SELECT 7 * i, i, 'word ' || i, NULL FROM c;"
                                 "UPDATE t SET note = 'a NeeDLE' WHERE n IN (100, 1000, 1900);"
                                 "UPDATE t SET word = 'it''s 50%_off' WHERE n = 500;"
                                 "UPDATE t SET word = 'x' || char(8364) || 'y' WHERE n = 501;"
                                 "UPDATE t SET note = 'needle' WHERE n = 1500;"
                                 "CREATE VIEW v AS SELECT n, word, note FROM t ORDER BY id;";

class TablePageFindTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ProfileFixture::SetUp();
    }
    void TearDown() override
    {
        m_connection.reset();
        Pump();
        CTablePage::SetCountWaitForTesting(std::chrono::milliseconds(0));
        CoUninitialize();
        ProfileFixture::TearDown();
    }

    void OpenDatabase(const std::string& sql)
    {
        m_path = m_dir.File("find.sdf");
        CreateDatabase(m_path, sql);
        ASSERT_EQ(m_connection->Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection->OpenSession(), S_OK);
    }

    // Runs the page on table, counted before it shows; beside: the page has the connection, so it
    // counts and searches on connections of its own beside the window's thread.
    void RunPage(const std::u16string& table, const std::function<void(CTablePage&, QWidget*)>& action, bool beside)
    {
        CTablePage::SetCountWaitForTesting(std::chrono::minutes(1));
        CTablePage page(m_connection->GetSession(), table, nullptr, beside ? m_connection.get() : nullptr);
        page.SetCaption(table);
        RunDialog(page, [&](QWidget* window) {
            action(page, window);
            page.GetFind().Cancel();
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<CDbConnection> m_connection = std::make_unique<CDbConnection>();
};

// Serves the window's events until the page's search has ended; false when it has not after a long
// while.
bool WaitForSearch(CTablePage& page)
{
    for (int i = 0; i < 12000 && page.GetFind().IsRunning(); ++i) {
        Pump();
        QTest::qWait(5);
    }
    Pump();
    return !page.GetFind().IsRunning();
}

// What the Find dialog offered and whether OK closed it.
struct FindSeen {
    bool opened = false;
    std::vector<std::u16string> columns; // the "Look in" list
    std::u16string offeredText;          // the field's text when it opened
    bool closedByOk = false;
    std::u16string message; // the line under the fields after OK
};

// Ctrl+F on the page, text typed over the field's, the column chosen (-1: as offered), OK tapped; a
// dialog that stays is closed with Escape.
FindSeen FindWithDialog(QWidget* window, const QString& text, int column)
{
    FindSeen seen;
    WhenModalOpens([&](QWidget* dialog) {
        Pump();
        seen.opened = true;
        auto* field = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FIND_TEXT));
        auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, IDC_FIND_COLUMN));
        auto* line = qobject_cast<QLabel*>(ControlById(dialog, IDC_FIND_MESSAGE));
        QAbstractButton* ok = ButtonByText(dialog, "OK");
        if (!field || !combo || !line || !ok) {
            ADD_FAILURE() << "the dialog lacks a field, its list, its line or OK";
            dialog->close();
            return;
        }
        seen.offeredText = Text(field->text());
        for (int i = 0; i < combo->count(); ++i)
            seen.columns.push_back(Text(combo->itemText(i)));
        // Typed as the input method would put it, non-ASCII letters too.
        field->setText(text);
        if (column >= 0)
            combo->setCurrentIndex(column);
        QTest::mouseClick(ok, Qt::LeftButton);
        Pump();
        seen.closedByOk = !dialog->isVisible();
        seen.message = Text(line->text());
        if (!seen.closedByOk)
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    Pump();
    ClearModalActions();
    return seen;
}

} // namespace

// Ctrl+F, F3 and Shift+F3 move to the rows that hold the text, in any case, in one column or all,
// from the current row on, through a rowid table and a view, searched beside the window's thread or
// on it; at the table's ends the line says "Not found" and the current row stays.
TEST_F(TablePageFindTest, FindNextAndPreviousReachTheRowsThatHoldTheText)
{
    OpenDatabase(kRowsSql);
    struct Case {
        const char* name;
        int start;            // the current row before (from 0)
        const char* keys;     // "find" (Ctrl+F), "next" (F3), "previous" (Shift+F3)
        const char* text;     // for "find"
        int column;           // for "find": 0 every column, else the column's place in the list
        int row;              // the current row after
        const char16_t* line; // what the line says after; empty: it is gone
    };
    const Case cases[] = {
        {"find from the top", 0, "find", "needle", 0, 99, u""},
        {"the current row is looked at first", 99, "find", "NEEDLE", 0, 99, u""},
        {"find from the middle", 200, "find", "needle", 0, 999, u""},
        {"one column", 0, "find", "needle", 4, 99, u""},
        {"one column without it", 0, "find", "needle", 3, 0, u"Not found: \u201Cneedle\u201D"},
        {"a number's text", 0, "find", "1234", 2, 1233, u""},
        {"the rowid alias's text", 0, "find", "12341", 1, 1762, u""},
        {"a quote, percent and underscore", 0, "find", "'s 50%_", 0, 499, u""},
        {"non-ASCII", 0, "find", "\u20ACy", 0, 500, u""},
        {"not there", 10, "find", "no such text", 0, 10, u"Not found: \u201Cno such text\u201D"},
        {"next", 99, "next", "", 0, 999, u""},
        {"next to the last", 1500, "next", "", 0, 1899, u""},
        {"next past the last", 1899, "next", "", 0, 1899, u"Not found: \u201Cneedle\u201D"},
        {"previous", 1899, "previous", "", 0, 1499, u""},
        {"previous to the first", 999, "previous", "", 0, 99, u""},
        {"previous before the first", 99, "previous", "", 0, 99, u"Not found: \u201Cneedle\u201D"},
        {"previous from the first row", 0, "previous", "", 0, 0, u"Not found: \u201Cneedle\u201D"},
    };
    for (const char16_t* table : {u"t", u"v"}) {
        for (const bool beside : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (beside ? ", beside" : ", on the window's thread") + ", " +
                             Utf16ToUtf8(table));
                // The view has no id column: its columns are one place to the left.
                const int column = std::u16string_view(table) == u"v" && c.column > 0 ? c.column - 1 : c.column;
                if (std::u16string_view(table) == u"v" && c.column == 1)
                    continue;
                RunPage(
                    table,
                    [&](CTablePage& page, QWidget* window) {
                        QAbstractItemView* grid = GridOf(window);
                        ASSERT_TRUE(page.IsCounted());
                        // Next and previous follow a search for the needle.
                        if (std::string_view(c.keys) != "find") {
                            page.GetFind().Start(u"needle", 0, false, 0);
                            ASSERT_TRUE(WaitForSearch(page));
                        }
                        page.GoToRowNumber(c.start + 1);
                        Pump();
                        ASSERT_EQ(grid->currentIndex().row(), c.start);
                        if (std::string_view(c.keys) == "find") {
                            const FindSeen seen =
                                FindWithDialog(window, QString::fromStdU16String(Utf8ToUtf16(c.text)), column);
                            ASSERT_TRUE(seen.closedByOk) << Utf16ToUtf8(seen.message);
                        } else {
                            QTest::keyClick(window, Qt::Key_F3,
                                            std::string_view(c.keys) == "previous" ? Qt::ShiftModifier
                                                                                   : Qt::NoModifier);
                        }
                        ASSERT_TRUE(WaitForSearch(page));
                        EXPECT_EQ(grid->currentIndex().row(), c.row);
                        EXPECT_EQ(page.GetFind().GetLineText(), c.line);
                    },
                    beside);
            }
        }
    }
}

// The dialog lists every column after "All columns", offers the last search's text, and refuses an
// empty text or a column that is not there, saying so.
TEST_F(TablePageFindTest, TheDialogOffersTheColumnsAndRefusesWhatItCannotSearch)
{
    OpenDatabase(kRowsSql);
    RunPage(
        u"t",
        [&](CTablePage& page, QWidget* window) {
            const FindSeen empty = FindWithDialog(window, "", 0);
            ASSERT_TRUE(empty.opened);
            EXPECT_EQ(empty.columns, (std::vector<std::u16string>{u"All columns", u"id", u"n", u"word", u"note"}));
            EXPECT_FALSE(empty.closedByOk);
            EXPECT_EQ(empty.message, u"Type the text to find.");

            const FindSeen found = FindWithDialog(window, "word 7", 3);
            ASSERT_TRUE(found.closedByOk);
            ASSERT_TRUE(WaitForSearch(page));
            EXPECT_EQ(GridOf(window)->currentIndex().row(), 6);
            WhenModalOpens([&](QWidget* dialog) {
                Pump();
                auto* field = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FIND_TEXT));
                auto* combo = qobject_cast<QComboBox*>(ControlById(dialog, IDC_FIND_COLUMN));
                ASSERT_TRUE(field && combo);
                EXPECT_EQ(Text(field->text()), u"word 7");
                EXPECT_EQ(combo->currentIndex(), 3);
                combo->setEditText("no such column");
                QTest::mouseClick(ButtonByText(dialog, "OK"), Qt::LeftButton);
                Pump();
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_EQ(Text(qobject_cast<QLabel*>(ControlById(dialog, IDC_FIND_MESSAGE))->text()),
                          u"No such column; choose one from the list.");
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
            Pump();
            ClearModalActions();
        },
        true);
}

// While a search runs its line says so with Cancel; Cancel (or Escape) stops it, the line goes, the
// current row stays, and what the stopped search would have found never moves it.
TEST_F(TablePageFindTest, CancelStopsTheSearchAndKeepsTheCurrentRow)
{
    OpenDatabase(kRowsSql);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        RunPage(
            u"t",
            [&](CTablePage& page, QWidget* window) {
                QAbstractItemView* grid = GridOf(window);
                page.GoToRowNumber(11);
                Pump();
                // The search's connection waits at its opening until the gate lets it go.
                ConnectionGate gate;
                ASSERT_TRUE(gate.added());
                ConnectionGate::ReleaseOnExit release(gate);
                page.GetFind().Start(u"needle", 0, false, 10);
                Pump();
                ASSERT_TRUE(page.GetFind().IsRunning());
                EXPECT_EQ(page.GetFind().GetLineText(), u"Finding \u201Cneedle\u201D: row 11 of 2,000");
                QAbstractButton* cancel = qobject_cast<QAbstractButton*>(ControlById(window, IDC_FIND_CANCEL));
                ASSERT_NE(cancel, nullptr);
                EXPECT_TRUE(cancel->isVisible());
                if (byEscape)
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    QTest::mouseClick(cancel, Qt::LeftButton);
                Pump();
                EXPECT_FALSE(page.GetFind().IsRunning());
                EXPECT_EQ(page.GetFind().GetLineText(), u"");
                EXPECT_FALSE(cancel->isVisible());
                EXPECT_TRUE(window->isVisible()); // Escape stopped the search, not the page
                gate.Release();
                for (int i = 0; i < 40; ++i) {
                    Pump();
                    QTest::qWait(5);
                }
                EXPECT_EQ(grid->currentIndex().row(), 10);
            },
            true);
    }
}

// While a long search runs beside it, the window's thread answers what is posted to it at once and
// the grid keeps scrolling; the search still ends on its row.
TEST_F(TablePageFindTest, TheWindowAnswersWhileASearchRuns)
{
    constexpr int kRows = 1500000;
    OpenDatabase("CREATE TABLE big(id INTEGER PRIMARY KEY, v TEXT);"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                 std::to_string(kRows) + ") INSERT INTO big SELECT i, 'value ' || i FROM c;");
    RunPage(
        u"big",
        [&](CTablePage& page, QWidget* window) {
            QAbstractItemView* grid = GridOf(window);
            page.GetFind().Start(u"value 1499999", 0, false, 0);
            int probes = 0;
            std::chrono::milliseconds slowest{0};
            while (page.GetFind().IsRunning() && probes < 100000) {
                bool answered = false;
                const auto posted = std::chrono::steady_clock::now();
                AfxPostToWindowThread([&answered] { answered = true; });
                while (!answered && std::chrono::steady_clock::now() - posted < std::chrono::seconds(5))
                    Pump();
                ASSERT_TRUE(answered);
                slowest = std::max(
                    slowest,
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - posted));
                // The grid scrolls meanwhile.
                grid->scrollTo(grid->model()->index((probes * 997) % kRows, 0));
                ++probes;
            }
            ASSERT_TRUE(WaitForSearch(page));
            EXPECT_GT(probes, 0);
            // The window's thread never waits for the engine's search, only for its own work.
            EXPECT_LT(slowest, std::chrono::milliseconds(100)) << probes << " probes";
            EXPECT_EQ(grid->currentIndex().row(), kRows - 2);
        },
        true);
}

// Find, Find Next and Find Previous sit in the View menu with Ctrl+F, F3 and Shift+F3, off for a
// table without rows.
TEST_F(TablePageFindTest, TheFindCommandsAreInTheViewMenuWithTheirKeys)
{
    OpenDatabase("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES(1); CREATE TABLE empty(a INTEGER);");
    for (const std::u16string table : {u"t", u"empty"}) {
        SCOPED_TRACE(Utf16ToUtf8(table));
        RunPage(
            table,
            [&](CTablePage&, QWidget* window) {
                auto* menu = qobject_cast<QMenu*>(OpenBarMenu(window, "View"));
                ASSERT_NE(menu, nullptr);
                const std::pair<QString, QKeySequence> expected[] = {
                    {"&Find...", QKeySequence(Qt::ControlModifier | Qt::Key_F)},
                    {"Find &Next", QKeySequence(Qt::Key_F3)},
                    {"Find &Previous", QKeySequence(Qt::ShiftModifier | Qt::Key_F3)},
                };
                for (const auto& [text, keys] : expected) {
                    QAction* found = nullptr;
                    for (QAction* action : menu->actions())
                        if (action->text() == text)
                            found = action;
                    ASSERT_NE(found, nullptr) << text.toStdString();
                    EXPECT_EQ(found->shortcut(), keys) << text.toStdString();
                    EXPECT_EQ(found->isEnabled(), table == u"t") << text.toStdString();
                }
                menu->close();
                Pump();
            },
            true);
    }
}
