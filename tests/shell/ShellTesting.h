#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTesting.h"
#include "shell/BrowserApp.h"
#include "shell/MainFrame.h"

class QAction;
class QMenu;

// A run of Quillory for one test: the application started as the program starts it, its frame
// on the offscreen screen, and the user's ways of using it.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CMainFrame& Frame() { return *m_pFrame; }
    CSchemaView& View() { return m_pFrame->GetView(); }
    CSchemaTree& Tree() { return View().GetTree(); }
    CPropertyList& Properties() { return View().GetPropertyList(); }

    // Opens the menu of the command bar button with the caption; the menu is left open.
    QMenu* OpenMenu(const QString& caption);
    // The item of an open menu.
    QAction* MenuItem(QMenu* menu, const QString& text);
    // Opens the menu and taps the item.
    void Choose(const QString& menu, const QString& item);
    // Whether the item is enabled and checked when its menu opens.
    struct ItemState {
        bool enabled;
        bool checked;
    };
    ItemState MenuItemState(const QString& menu, const QString& item);

    // The Open command as the user runs it: File, Open, the file name typed, OK tapped; with message
    // set, the message box that follows is read and closed, and so is the dialog that comes back after
    // a refusal, its name field read into m_nameShownAgain (m_dialogBack tells whether it came back).
    void OpenDatabase(const std::string& fileName, MessageBoxSeen* message = nullptr, const std::string& password = "",
                      bool encrypted = false);

    // Taps the tree item.
    void TapItem(HTREEITEM item);
    // Expands the item as the user does, with its button.
    void ExpandItem(HTREEITEM item);
    // The child of item with the text, or null.
    HTREEITEM Child(HTREEITEM item, const std::u16string& text);
    // The root's text, then the texts of the items right below it, in order; empty without a root.
    std::vector<std::u16string> TopLevelTexts();

    CBrowserApp m_app;
    CMainFrame* m_pFrame = nullptr;
    bool m_dialogBack = false;    // see OpenDatabase
    std::string m_nameShownAgain; // likewise
};
