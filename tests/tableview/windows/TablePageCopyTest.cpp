#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "FixtureDb.h"
#include "ProfileFixture.h"
#include "TempDir.h"
#include "WindowTesting.h"
#include "platform/com/Com.h"
#include "platform/kernel/Utf8Codec.h"
#include "db/DbConnection.h"
#include "res/Resource.h"
#include "tableview/PageReader.h"
#include "tableview/windows/TablePage.h"

#include <gtest/gtest.h>

namespace {

std::u16string Clipboard();

// The clipboard once it holds expected, or what it holds after a long while.
std::u16string ClipboardOnceItIs(const std::u16string& expected)
{
    for (int i = 0; i < 2000 && Clipboard() != expected; ++i)
        QTest::qWait(5);
    return Clipboard();
}

std::u16string Clipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// A value of every storage class in columns of every kind, one row a case: cut cells, "(blob)" and
// "(binary)" cells, reals the grid rounds, bytes that are not UTF-8.
constexpr const char* kValues =
    "CREATE TABLE v (t TEXT, n NTEXT, b BLOB, i INT, r REAL);"
    "INSERT INTO v VALUES"
    "  ('short', 'long ' || replace(hex(zeroblob(1000)), '0', 'w'), x'00FF10', 42, 6378137.0),"
    "  ('tab' || char(9) || 'and' || char(10) || 'line', NULL, 'text in a blob column', 'text in INT', 0.1),"
    "  (x'C3A9FF', 1e300, NULL, 9223372036854775807, 'now'),"
    "  (NULL, x'', 2.5, 1.5, -17);";
constexpr int kRows = 4;
constexpr const char* kColumns[] = {"t", "n", "b", "i", "r"};

class TablePageCopyTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ProfileFixture::SetUp();
        // The cells are tapped as soon as the page shows, however slow the machine.
        CPageReader::SetWindowWaitForTesting(std::chrono::minutes(1));
        m_path = m_dir.File("copy.sdf");
        CreateDatabase(m_path, kValues);
        ASSERT_EQ(m_connection->Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection->OpenSession(), S_OK);
    }
    void TearDown() override
    {
        m_connection.reset();
        Pump();
        EXPECT_TRUE(CPageReader::WaitForAbandonedReaders(std::chrono::minutes(1)));
        CPageReader::SetWindowWaitForTesting(std::chrono::milliseconds(0));
        CoUninitialize();
        ProfileFixture::TearDown();
    }

    // Runs the page on v, reading on the window's thread, then as the program's page reads, beside
    // it: there the value is copied once the page's reader has read it.
    void RunPage(const std::function<void(CTablePage&, QAbstractItemView*, QWidget*)>& action)
    {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(beside ? "read beside" : "read here");
            RunPage(action, beside);
        }
    }
    void RunPage(const std::function<void(CTablePage&, QAbstractItemView*, QWidget*)>& action, bool beside)
    {
        CTablePage page(m_connection->GetSession(), u"v", nullptr, beside ? m_connection.get() : nullptr);
        page.SetCaption(u"v");
        RunDialog(page, [&](QWidget* window) {
            auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
            ASSERT_NE(grid, nullptr);
            // The count's arrival sets the list's rows anew, which leaves the current cell's column.
            for (int i = 0; i < 12000 && !page.IsCounted(); ++i)
                QTest::qWait(5);
            ASSERT_TRUE(page.IsCounted());
            action(page, grid, window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }

    // Taps the cell, scrolled into view first.
    static void TapCell(QAbstractItemView* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        Pump();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        Pump();
    }

    // The engine's own text of a column's value in a row (by rowid): a blob as hex(), anything else
    // as CAST(... AS TEXT); empty for a null.
    std::u16string EngineCopy(int row, const char* column) const
    {
        const std::string c = std::string("\"") + column + "\"";
        return Utf8ToUtf16(QueryRow(m_path, "SELECT CASE typeof(" + c + ") WHEN 'blob' THEN hex(" + c +
                                                ") ELSE CAST(" + c + " AS TEXT) END FROM v WHERE rowid = " +
                                                std::to_string(row + 1))
                               .at(0));
    }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<CDbConnection> m_connection = std::make_unique<CDbConnection>();
};

// Ctrl+C copies the tapped cell's whole stored value, whatever the cell shows of it.
TEST_F(TablePageCopyTest, CtrlCCopiesTheWholeStoredValueOfTheCurrentCell)
{
    RunPage([&](CTablePage&, QAbstractItemView* grid, QWidget* window) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
                SCOPED_TRACE(std::string(kColumns[column]) + " of row " + std::to_string(row + 1));
                QGuiApplication::clipboard()->setText("before");
                TapCell(grid, row, column);
                ASSERT_EQ(grid->currentIndex().row(), row);
                QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
                Pump();
                EXPECT_EQ(ClipboardOnceItIs(EngineCopy(row, kColumns[column])), EngineCopy(row, kColumns[column]));
            }
        }
    });
}

// Copy and Copy Row in the View menu: the cell as Ctrl+C copies it, and the row as the sqlite3
// shell's tabs mode writes it, which is the engine's text of each value up to a zero byte.
TEST_F(TablePageCopyTest, TheViewMenuCopiesTheCellAndTheRow)
{
    RunPage([&](CTablePage&, QAbstractItemView* grid, QWidget* window) {
        for (int row = 0; row < kRows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            TapCell(grid, row, 2);
            QMenu* menu = OpenBarMenu(window, "View");
            ASSERT_NE(menu, nullptr);
            QAction* copyRow = nullptr;
            QAction* copy = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().remove('&').startsWith("Copy Row"))
                    copyRow = action;
                else if (action->text().remove('&').startsWith("Copy"))
                    copy = action;
            }
            ASSERT_NE(copy, nullptr);
            ASSERT_NE(copyRow, nullptr);
            EXPECT_TRUE(copy->isEnabled());
            copyRow->trigger();
            menu->close();
            Pump();
            std::string expected;
            for (const char* column : kColumns) {
                if (column != kColumns[0])
                    expected += '\t';
                expected += QueryRow(m_path, std::string("SELECT CAST(\"") + column + "\" AS TEXT) FROM v WHERE rowid = " +
                                                 std::to_string(row + 1))
                                .at(0);
            }
            EXPECT_EQ(ClipboardOnceItIs(Utf8ToUtf16(expected)), Utf8ToUtf16(expected));
            QMenu* again = OpenBarMenu(window, "View");
            ASSERT_NE(again, nullptr);
            for (QAction* action : again->actions())
                if (action->text().remove('&') == "Copy")
                    action->trigger();
            again->close();
            Pump();
            EXPECT_EQ(ClipboardOnceItIs(EngineCopy(row, "b")), EngineCopy(row, "b"));
        }
    });
}

} // namespace
