// Quillory without a pointer: the menus, the tree's Enter, the band between the panes.

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "FixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"

namespace {

class KeyboardTest : public AppTest {
protected:
    // Presses the key where the keyboard is now.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : WidgetOf(&Frame());
        if (QWidget* popup = QApplication::activePopupWidget())
            target = popup;
        QTest::keyClick(target, key, modifiers);
        Pump();
    }
    // The caption of the open menu's item in the bar, without its mnemonic; empty when none is open.
    QString OpenMenuCaption()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu ? QString(menu->title()).remove(QLatin1Char('&')) : QString();
    }
    void OpenShop()
    {
        const std::string path = m_dir.File("shop.db");
        CreateDatabase(path, "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total REAL);"
                             "INSERT INTO Orders VALUES (1, 2.5);");
        OpenDatabase(path);
        Tree().SetFocus();
        Pump();
    }

    TempDir m_dir;
};

TEST_F(KeyboardTest, F10AndTheMnemonicsOpenTheMenusAndLeftAndRightGoFromOneToTheOther)
{
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* open; // the menu open after the key; empty for none
    };
    const std::vector<Step> steps = {
        {"F10", Qt::Key_F10, Qt::NoModifier, "File"},
        {"Right", Qt::Key_Right, Qt::NoModifier, "View"},
        {"Right past the last", Qt::Key_Right, Qt::NoModifier, "File"},
        {"Left", Qt::Key_Left, Qt::NoModifier, "View"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, ""},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, "File"},
        {"Escape again", Qt::Key_Escape, Qt::NoModifier, ""},
        {"Alt+V", Qt::Key_V, Qt::AltModifier, "View"},
    };
    // Escape leaves the bar with its item highlighted; a second one gives the keyboard back.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Key(step.key, step.modifiers);
        if (!*step.open && QApplication::activePopupWidget() == nullptr)
            Key(Qt::Key_Escape);
        EXPECT_EQ(OpenMenuCaption().toStdString(), step.open);
    }
    // An item's mnemonic runs it: About opens the About box.
    bool about = false;
    WhenModalOpens([&](QWidget* modal) {
        about = modal->windowTitle() == QStringLiteral("About Quillory");
        modal->close();
    });
    Key(Qt::Key_A);
    ClearModalActions();
    EXPECT_TRUE(about);
}

TEST_F(KeyboardTest, EnterOnATableShowsItsRows)
{
    OpenShop();
    Key(Qt::Key_Down); // from the root to Orders
    ASSERT_TRUE(Tree().IsTableSelected());
    QString shown;
    WhenModalOpens([&](QWidget* modal) {
        shown = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    Key(Qt::Key_Return);
    ClearModalActions();
    EXPECT_EQ(shown.toStdString(), "Orders");

    // Enter elsewhere (the root) shows nothing.
    Key(Qt::Key_Up);
    bool opened = false;
    WhenModalOpens([&](QWidget* modal) {
        opened = true;
        modal->close();
    });
    Key(Qt::Key_Return);
    ClearModalActions();
    EXPECT_FALSE(opened);
}

// Ctrl+C copies what has the keyboard: the tree's selected item as it reads, or the property list's
// selected row as "Property<TAB>Value".
TEST_F(KeyboardTest, CtrlCCopiesTheTreeItemOrThePropertyRow)
{
    OpenShop();
    Key(Qt::Key_Down); // from the root to Orders
    ASSERT_TRUE(Tree().IsTableSelected());
    QGuiApplication::clipboard()->setText("before");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Orders");

    ASSERT_GT(Properties().GetItemCount(), 0);
    // A tap on the first row selects it and gives the list the keyboard.
    RECT rect;
    ASSERT_TRUE(Properties().GetItemRect(0, &rect, 0)) << Properties().GetItemCount();
    Tap(ClientOf(&Properties()), QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    ASSERT_EQ(CWnd::GetFocus(), &Properties());
    const int row = Properties().GetNextItem(-1, LVNI_SELECTED);
    ASSERT_GE(row, 0);
    Key(Qt::Key_C, Qt::ControlModifier);
    const std::u16string expected = Properties().GetItemText(row, 0) + u"\t" + Properties().GetItemText(row, 1);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(copied.utf16()), copied.size()), expected);
    EXPECT_NE(expected.find(u'\t'), 0u) << "a property's label comes first";
}

TEST_F(KeyboardTest, SplitMovesTheBandWithUpAndDownUntilEnterAndEscapePutsItBack)
{
    OpenShop();
    const LONG start = View().GetSplitterRect().top;
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys; // after View, Split
        LONG moved;                // how far the band ends from where it was
    };
    const std::vector<Case> cases = {
        {"three down", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 24},
        {"down and up", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, 16},
        {"escape", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape}, 16},
    };
    LONG expected = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Key(Qt::Key_V, Qt::AltModifier);
        Key(Qt::Key_S);
        EXPECT_TRUE(View().IsDragging());
        for (Qt::Key key : c.keys)
            Key(key);
        expected = start + c.moved;
        EXPECT_FALSE(View().IsDragging());
        EXPECT_EQ(View().GetSplitterRect().top, expected);
        EXPECT_EQ(WidgetOf(&Tree())->height(), expected);
        // The keyboard is back in the tree.
        EXPECT_EQ(QApplication::focusWidget(), WidgetOf(&Tree()));
    }
}

} // namespace
