/*
 * Drives the whole application from a test through the widgets a user touches, and reads results
 * back from the same windows. SetUp starts the application and keeps its frame in m_pFrame,
 * through which the other methods reach the menus and the tree. A command that opens a dialog does
 * not return before the dialog is gone, so whatever is to happen in it is queued with
 * WhenModalOpens before the menu item is tapped, and leftovers are dropped afterwards with
 * ClearModalActions.
 */
#include "ShellTesting.h"

#include <chrono>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "res/Resource.h"
#include "tableview/PageReader.h"

void AppTest::SetUp()
{
    // A table page's rows of these sound files are looked at as soon as it shows, however slow the
    // machine; the window's own wait is the table page tests' business.
    CPageReader::SetWindowWaitForTesting(std::chrono::minutes(1));
    ClearProfile();
    ASSERT_TRUE(m_app.StartUp());
    // The cast is unchecked: the assertion below catches a missing main window, not one of another
    // class.
    m_pFrame = static_cast<CMainFrame*>(m_app.m_pMainWnd);
    ASSERT_NE(m_pFrame, nullptr);
    Pump();
}

void AppTest::TearDown()
{
    // Actions still queued when a test broke off may refer to its locals, which are gone by now,
    // so they are dropped before closing the frame can run them.
    ClearModalActions();
    // TearDown also runs after a failed SetUp, when there may be no main window.
    if (m_app.m_pMainWnd)
        m_app.m_pMainWnd->SendMessage(WM_CLOSE);
    Pump();
    m_app.ShutDown();
    CPageReader::WaitForAbandonedReaders(std::chrono::minutes(1));
    // The wait is static and would otherwise carry over from SetUp into the next test.
    CPageReader::SetWindowWaitForTesting(std::chrono::milliseconds(0));
}

QMenu* AppTest::OpenMenu(const QString& caption)
{
    return OpenBarMenu(WidgetOf(&Frame().GetCommandBar()), caption);
}

QAction* AppTest::MenuItem(QMenu* menu, const QString& text)
{
    // The marker of the access key is removed from a copy, so "&Open" matches "Open" and the
    // action keeps its text. The first match wins.
    for (QAction* action : menu->actions())
        if (QString(action->text()).remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

void AppTest::Choose(const QString& menuCaption, const QString& item)
{
    QMenu* menu = OpenMenu(menuCaption);
    // A failed assertion leaves only Choose; the calling test goes on.
    ASSERT_NE(menu, nullptr) << menuCaption.toStdString();
    QAction* action = MenuItem(menu, item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    Pump();
}

AppTest::ItemState AppTest::MenuItemState(const QString& menuCaption, const QString& item)
{
    QMenu* menu = OpenMenu(menuCaption);
    EXPECT_NE(menu, nullptr);
    // A function that returns a value cannot use ASSERT_NE, so null is handled by hand and reads
    // as disabled and unchecked.
    if (!menu)
        return {false, false};
    QAction* action = MenuItem(menu, item);
    EXPECT_NE(action, nullptr);
    const ItemState state{action && action->isEnabled(), action && action->isCheckable() && action->isChecked()};
    menu->hide();
    Pump();
    return state;
}

void AppTest::OpenDatabase(const std::string& fileName, MessageBoxSeen* message, const std::string& password,
                           bool encrypted)
{
    WhenModalOpens([=](QWidget* dialog) {
        auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FILE_NAME));
        auto* secret = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_PASSWORD));
        auto* check = qobject_cast<QAbstractButton*>(ControlById(dialog, IDC_ENCRYPTED));
        if (name)
            QTest::keyClicks(name, QString::fromStdString(fileName));
        if (secret)
            QTest::keyClicks(secret, QString::fromStdString(password));
        if (check && encrypted)
            QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(ButtonByText(dialog, QStringLiteral("OK")), Qt::LeftButton);
    });
    // Cleared on each call, so an earlier refusal cannot pass for this one's.
    m_dialogBack = false;
    m_nameShownAgain.clear();
    if (message) {
        AcceptNextMessageBox(*message);
        // Queued behind the first dialog's action, for the dialog that follows the message box.
        // Escape ends it, or the Open command would never return.
        WhenModalOpens([this](QWidget* dialog) {
            m_dialogBack = true;
            if (auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FILE_NAME)))
                m_nameShownAgain = name->text().toStdString();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    }
    Choose(QStringLiteral("File"), QStringLiteral("Open"));
    // A message that was not for a refusal (the session's) leaves no dialog to come back.
    ClearModalActions();
}

void AppTest::TapItem(HTREEITEM item)
{
    RECT rect;
    ASSERT_TRUE(Tree().GetItemRect(item, &rect, TRUE));
    // TRUE above asks for the text's rectangle alone. One from 40 to 100 across is tapped at x =
    // 70.
    Tap(ClientOf(&Tree()), QPoint(rect.left + (rect.right - rect.left) / 2, (rect.top + rect.bottom) / 2));
}

void AppTest::ExpandItem(HTREEITEM item)
{
    // The item's button, left of its picture: a double tap on the item opens it as well, but the
    // button is what the user aims at.
    RECT rect;
    ASSERT_TRUE(Tree().GetItemRect(item, &rect, TRUE));
    auto* tree = qobject_cast<QTreeWidget*>(WidgetOf(&Tree()));
    const QRect visual = tree->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
    // Half an indentation left of the item: with the item at 40 and an indentation of 20, x is 30.
    const QPoint button(visual.left() - tree->indentation() / 2, visual.center().y());
    Tap(ClientOf(&Tree()), button);
}

HTREEITEM AppTest::Child(HTREEITEM item, const std::u16string& text)
{
    for (HTREEITEM child = Tree().GetChildItem(item); child; child = Tree().GetNextSiblingItem(child))
        if (Tree().GetItemText(child) == text)
            return child;
    return nullptr;
}

std::vector<std::u16string> AppTest::TopLevelTexts()
{
    std::vector<std::u16string> texts;
    HTREEITEM root = Tree().GetRootItem();
    if (!root)
        return texts;
    texts.push_back(Tree().GetItemText(root));
    for (HTREEITEM item = Tree().GetChildItem(root); item; item = Tree().GetNextSiblingItem(item))
        texts.push_back(Tree().GetItemText(item));
    return texts;
}
