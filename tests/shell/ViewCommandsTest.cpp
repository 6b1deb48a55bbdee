/*
 * Runs the View menu's Data and Font commands in the started application and checks what the user
 * sees against what is stored. Each test queues its work in the coming window, chooses the
 * command, and compares the collected values only after the window has closed. The table tests
 * write a database file of their own first; the font test runs once confirmed and once cancelled.
 */
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QTest>

#include "ConnectionGate.h"
#include "FixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "platform/kernel/WideString.h"
#include "presentation/FontSettings.h"
#include "res/Resource.h"

namespace {

class ViewCommandsTest : public AppTest {
protected:
    // As a member it outlasts TearDown, so the databases keep their folder until the application
    // has shut down.
    TempDir m_dir;
};

TEST_F(ViewCommandsTest, DataOnASelectedTableOpensItsPageWithItsColumnsAndRows)
{
    const std::string path = m_dir.File("shop.sdf");
    CreateDatabase(path,
                   "CREATE TABLE Orders (id INTEGER PRIMARY KEY, customer TEXT, total REAL);"
                   "INSERT INTO Orders VALUES (1, 'Ann', 9.5), (2, 'Bob', 12);");
    OpenDatabase(path);
    TapItem(Child(Tree().GetRootItem(), u"Orders"));
    QStringList headings;
    QStringList cells;
    QString title;
    WhenModalOpens([&](QWidget* window) {
        // Lets the page handle its pending events before the grid is read.
        Pump();
        title = window->windowTitle();
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            headings << grid->model()->headerData(column, Qt::Horizontal).toString();
        // Row by row into one flat list, so the expected cells read as three values for each
        // order.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                cells << grid->model()->index(row, column).data().toString();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    Choose("View", "Data");
    ClearModalActions();
    EXPECT_EQ(title, "Orders"); // the caption strip's text, not the template's caption
    EXPECT_EQ(headings, QStringList({"id", "customer", "total"}));
    // The total 12 sits in a REAL column and still shows as "12", not "12.0".
    EXPECT_EQ(cells, QStringList({"1", "Ann", "9.5", "2", "Bob", "12"}));
    // Back in the main view, the table is still selected.
    EXPECT_TRUE(MenuItemState("View", "Data").enabled);
}

// Data shows a large table's first rows at once, and the page takes the count when it arrives.
TEST_F(ViewCommandsTest, DataOnALargeTableShowsItsFirstRowsBeforeItsCountIsIn)
{
    const std::string path = m_dir.File("large.sdf");
    // The rows are numbered from 1 and v is three times id, so a row's contents tell its position:
    // "1 3" is the first and "150000 450000" the last.
    CreateDatabase(path,
                   "CREATE TABLE Big (id INTEGER PRIMARY KEY, v INTEGER);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000)"
                   " INSERT INTO Big SELECT i, i * 3 FROM n;");
    OpenDatabase(path);
    TapItem(Child(Tree().GetRootItem(), u"Big"));
    // The page's count, on a connection of its own, is in only after the first screen.
    ConnectionGate gate(1);
    ASSERT_TRUE(gate.added());
    int rowsWhenShown = 0;
    QString firstRow;
    int rowsCounted = 0;
    QString lastRow;
    WhenModalOpens([&](QWidget* window) {
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
        // Taken before any event is served, to catch the page as it first shows.
        rowsWhenShown = grid->model()->rowCount();
        Pump();
        firstRow = grid->model()->index(0, 0).data().toString() + " " + grid->model()->index(0, 1).data().toString();
        // Released only after the first row has been read, which proves that the row did not wait
        // for the count.
        gate.Release();
        // Ends as soon as the row count changes. The 6000 rounds of at least 5 ms allow half a
        // minute or more; after that the count stays at 64 and the test fails instead of hanging.
        for (int i = 0; i < 6000 && grid->model()->rowCount() == rowsWhenShown; ++i) {
            Pump();
            QTest::qWait(5);
        }
        rowsCounted = grid->model()->rowCount();
        // The last row is read only after going there, so that the page has had cause to fetch it.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        Pump();
        lastRow = grid->model()->index(rowsCounted - 1, 0).data().toString() + " " +
            grid->model()->index(rowsCounted - 1, 1).data().toString();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    Choose("View", "Data");
    ClearModalActions();
    EXPECT_EQ(rowsWhenShown, 64);
    EXPECT_EQ(firstRow, "1 3");
    EXPECT_EQ(rowsCounted, 150000);
    EXPECT_EQ(lastRow, "150000 450000");
}

struct FontCase {
    const char* name;
    // OK when true, Escape when false; it also gives the expected boldness.
    bool confirm;
};

class MainFontTest : public ViewCommandsTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(MainFontTest, FontOnTheMainViewAppliesAndStoresOnOkAndChangesNothingOnCancel)
{
    const FontCase& c = GetParam();
    // The list is hidden while the font changes; shown again, it has the font chosen.
    Choose("View", "Properties");
    WhenModalOpens([&](QWidget* sheet) {
        Pump();
        EXPECT_EQ(sheet->windowTitle(), "Choose Font");
        QTest::mouseClick(qobject_cast<QAbstractButton*>(ControlById(sheet, IDC_FONT_BOLD)), Qt::LeftButton);
        QLineEdit* size = qobject_cast<QComboBox*>(ControlById(sheet, IDC_FONT_SIZE))->lineEdit();
        // Selected first, so that the typed 12 replaces the old size and is not added to it.
        size->selectAll();
        QTest::keyClicks(size, "12");
        if (c.confirm)
            QTest::mouseClick(ButtonByText(sheet, "OK"), Qt::LeftButton);
        else
            QTest::keyClick(sheet, Qt::Key_Escape);
    });
    Choose("View", "Font");
    ClearModalActions();
    // The same command that hid the list shows it again.
    Choose("View", "Properties");
    Pump();

    LOGFONTW stored{};
    // Read back from the settings, independently of the view, which is checked on its own below.
    ReadFontSettings(kMainFontSection, stored);
    LOGFONTW table{};
    ReadFontSettings(kTableFontSection, table);
    // The table's font has a section of its own and must stay the same in both cases.
    EXPECT_EQ(table.lfHeight, -11);
    EXPECT_EQ(table.lfWeight, 400);
    // 12 points are 16 pixels at 96 dots to the inch (12 * 96 / 72); a cancelled dialog leaves 11.
    const int pixels = c.confirm ? 16 : 11;
    for (QWidget* pane : {WidgetOf(&Tree()), WidgetOf(&Properties())}) {
        // QFontInfo tells the font really in use, where QFont would only repeat what was asked
        // for.
        const QFontInfo info(pane->font());
        EXPECT_EQ(info.pixelSize(), pixels) << c.name;
        EXPECT_EQ(info.bold(), c.confirm) << c.name;
    }
    // Heights are negative because a LOGFONTW gives the character height in pixels that way.
    EXPECT_EQ(View().GetLogFont().lfHeight, -pixels);
    EXPECT_EQ(stored.lfHeight, -pixels);
    EXPECT_EQ(stored.lfWeight, c.confirm ? 700 : 400);
    EXPECT_EQ(Utf16ToUtf8(stored.lfFaceName), "Tahoma");
}

// The case's name becomes the end of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(OkAndCancel, MainFontTest, ::testing::Values(FontCase{"ok", true}, FontCase{"cancel", false}),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
