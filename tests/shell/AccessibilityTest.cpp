// What a screen reader is told of the windows, read in-process through QAccessible.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "FixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "dialogs/FileBrowserDlg.h"
#include "res/Resource.h"

namespace {

// Returns Qt's own interface for the object. Qt's accessibility cache owns it, so callers must not
// delete it, and it is good only while the object lives.
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The first descendant of the interface with the role, or null.
QAccessibleInterface* FindRole(QAccessibleInterface* from, QAccessible::Role role)
{
    if (!from)
        return nullptr;
    // The search goes depth first and never tests the starting interface itself. The cap of 200
    // applies to the children of one level, not to the whole walk, so a match under a later child
    // is not found.
    for (int i = 0; i < from->childCount() && i < 200; ++i) {
        QAccessibleInterface* child = from->child(i);
        if (!child)
            continue;
        // A child is tested before its descendants, so an outer match wins over one nested inside
        // it. A deep match under an earlier child still wins over a later sibling.
        if (child->role() == role)
            return child;
        if (QAccessibleInterface* found = FindRole(child, role))
            return found;
    }
    return nullptr;
}

std::string Name(QAccessibleInterface* accessible)
{
    // A missing interface gives "(none)" rather than an empty string, so a failed comparison tells
    // it apart from an element that exists but has no name.
    return accessible ? accessible->text(QAccessible::Name).toStdString() : "(none)";
}

// The names of the buttons shown among a window's descendants with a picture and no text. A
// button that stays pressed (a view of the file browser) is a check box.
std::vector<std::string> PictureButtonNames(QWidget* window)
{
    std::vector<std::string> names;
    // The names keep the order in which findChildren returns the buttons, and the callers'
    // expected lists depend on it. isVisibleTo leaves out buttons hidden within the window,
    // without requiring the window itself to be on screen.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text().isEmpty() && !button->icon().isNull() && button->isVisibleTo(window)) {
            QAccessibleInterface* accessible = Accessible(button);
            EXPECT_EQ(accessible->role(), button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button);
            names.push_back(Name(accessible));
        }
    return names;
}

class AccessibilityTest : public AppTest {
protected:
    // As a fixture member it is destroyed only after TearDown has run.
    TempDir m_dir;
};

TEST_F(AccessibilityTest, TheMainWindowIsAFrameWithMenusAndNamedButtons)
{
    QAccessibleInterface* frame = Accessible(WidgetOf(&Frame()));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(Name(frame), "Quillory");

    QAccessibleInterface* bar = FindRole(frame, QAccessible::MenuBar);
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> menus;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* item = bar->child(i);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        // Must stop the test on failure, because the next line takes child 0.
        ASSERT_EQ(item->childCount(), 1);
        EXPECT_EQ(item->child(0)->role(), QAccessible::PopupMenu);
        menus.push_back(Name(item));
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"File", "View"}));
    EXPECT_EQ(PictureButtonNames(WidgetOf(&Frame())), (std::vector<std::string>{"Data", "About Quillory"}));
}

TEST_F(AccessibilityTest, TheFileBrowsersPictureButtonsAreNamed)
{
    CFileBrowserDlg browser;
    std::vector<std::string> names;
    RunDialog(browser, [&](QWidget* window) {
        // Read while the dialog is open; the comparison waits until RunDialog has returned.
        names = PictureButtonNames(window);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Folders and Files", "Folders", "Files", "Filter"}));
}

TEST_F(AccessibilityTest, TheDataGridIsATableOfHeadingsAndCellsWithTheCurrentCell)
{
    const std::string path = m_dir.File("shop.db");
    CreateDatabase(path, "CREATE TABLE Orders (item TEXT, amount INTEGER);"
                         "INSERT INTO Orders VALUES ('bolt', 4), ('nut', 12), ('washer', 7);");
    OpenDatabase(path);
    Tree().SetFocus();
    QTest::keyClick(WidgetOf(&Tree()), Qt::Key_Down);
    Pump();
    // Plain copies of what the callback reads, so the expectations below need no interface of a
    // page that has closed. The defaults differ from the expected values, so a callback that never
    // ran fails the test.
    struct Seen {
        QAccessible::Role role = QAccessible::NoRole;
        int rows = 0;
        int columns = 0;
        int children = 0;
        std::vector<std::string> headings;
        std::vector<std::string> secondRow;
        std::string headingOfAmount;
        std::string childAfterTheHeadings;
        std::string focusBefore;
        std::string focusAfter;
        bool focusedState = false;
    } seen;
    // Registered before Return is pressed, since that key opens the page this callback examines
    // and closes.
    WhenModalOpens([&](QWidget* page) {
        Pump();
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(page, IDC_TABLE_GRID));
        ASSERT_NE(grid, nullptr);
        QAccessibleInterface* table = Accessible(grid);
        seen.role = table->role();
        QAccessibleTableInterface* cells = table->tableInterface();
        ASSERT_NE(cells, nullptr);
        seen.rows = cells->rowCount();
        seen.columns = cells->columnCount();
        seen.children = table->childCount();
        for (int column = 0; column < cells->columnCount(); ++column) {
            seen.headings.push_back(cells->columnDescription(column).toStdString());
            // Rows count from 0 and leave out the headings, so row 1 is the second record: "nut"
            // and "12".
            seen.secondRow.push_back(Name(cells->cellAt(1, column)));
        }
        // Row 2, column 1 is the washer's 7, whose column heading should be "amount".
        QAccessibleTableCellInterface* amount = cells->cellAt(2, 1)->tableCellInterface();
        ASSERT_NE(amount, nullptr);
        seen.headingOfAmount = Name(amount->columnHeaderCells().value(0));
        // With two columns, children 0 and 1 are the headings and child 2 is the first cell,
        // "bolt". Three rows of two cells bring the total to 2 + 3 * 2 = 8.
        seen.childAfterTheHeadings = Name(table->child(cells->columnCount()));
        seen.focusBefore = Name(table->focusChild());
        // Moves the current cell down one row in the same column, from "bolt" to "nut"; the focus
        // child is read on both sides of the key.
        QTest::keyClick(grid, Qt::Key_Down);
        Pump();
        seen.focusAfter = Name(table->focusChild());
        seen.focusedState = table->focusChild() && table->focusChild()->state().focused;
        QTest::keyClick(page, Qt::Key_Escape);
    });
    QTest::keyClick(WidgetOf(&Tree()), Qt::Key_Return);
    Pump();
    ClearModalActions();
    EXPECT_EQ(seen.role, QAccessible::Table);
    EXPECT_EQ(seen.rows, 3);
    EXPECT_EQ(seen.columns, 2);
    EXPECT_EQ(seen.children, 8); // the headings, then the cells row by row
    EXPECT_EQ(seen.headings, (std::vector<std::string>{"item", "amount"}));
    EXPECT_EQ(seen.secondRow, (std::vector<std::string>{"nut", "12"}));
    EXPECT_EQ(seen.headingOfAmount, "amount");
    EXPECT_EQ(seen.childAfterTheHeadings, "bolt");
    EXPECT_EQ(seen.focusBefore, "bolt");
    EXPECT_EQ(seen.focusAfter, "nut");
    EXPECT_TRUE(seen.focusedState);
}

} // namespace
