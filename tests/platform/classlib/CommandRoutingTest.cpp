#include <string>
#include <vector>

#include "WindowTesting.h"
#include "platform/classlib/CmdUI.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WndClass.h"
#include "platform/classlib/qt/QtResources.h"

#include <QKeySequence>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_calls;

// Handles commands 1 and 2, and notification 5 of control 7.
class BaseWindow : public CWnd {
protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* info) override
    {
        static constexpr CommandMapEntry<BaseWindow> kCommands[] = {
            {1, CN_COMMAND, &BaseWindow::OnOne},
            {2, CN_COMMAND, &BaseWindow::OnTwo},
            {7, 5, &BaseWindow::OnControl},
        };
        // A true result from RouteCommandMap ends the search; || lets the base class see a command
        // just when this table did not take it.
        return RouteCommandMap(this, kCommands, id, code, extra, info) || CWnd::OnCommandMap(id, code, extra, info);
    }
    void OnOne() { g_calls.push_back("base 1"); }
    void OnTwo() { g_calls.push_back("base 2"); }
    void OnControl() { g_calls.push_back("base control"); }
};

// Handles command 2 itself, and disables command 3 while handling it.
class DerivedWindow : public BaseWindow {
protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* info) override
    {
        static constexpr CommandMapEntry<DerivedWindow> kCommands[] = {
            {2, CN_COMMAND, &DerivedWindow::OnTwo},
            {3, CN_COMMAND, &DerivedWindow::OnThree, &DerivedWindow::OnUpdateThree},
        };
        // This order lets the derived entry for command 2 hide the base one, while command 1 falls
        // through.
        return RouteCommandMap(this, kCommands, id, code, extra, info) ||
            BaseWindow::OnCommandMap(id, code, extra, info);
    }
    void OnTwo() { g_calls.push_back("derived 2"); }
    void OnThree() { g_calls.push_back("derived 3"); }
    void OnUpdateThree(CCmdUI* state) { state->Enable(FALSE); }
};

TEST(CommandRoutingTest, DerivedMapFirstThenBaseAndDisabledCommandsAreDropped)
{
    DerivedWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), u"W", WS_OVERLAPPED, RECT{0, 0, 10, 10}, nullptr, 0));
    g_calls.clear();
    struct Case {
        UINT id;
        LPARAM control; // 0: a menu or an accelerator
    };
    // Command 3 has a handler, but its update handler disables it, and command 4 has no entry, so
    // neither adds to the log.
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 0}})
        window.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), c.control);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base 1", "derived 2"}));

    // Asking whether a handler exists runs nothing.
    CmdHandlerInfo info;
    // With info supplied, the router fills in the target and leaves the handler uncalled.
    EXPECT_TRUE(window.RouteCommand(1, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &window);
    EXPECT_FALSE(window.RouteCommand(4, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(g_calls.size(), 2u);

    // A control's entry answers its own notification code only; a command without an update
    // handler leaves its update request to the next map.
    EXPECT_TRUE(window.RouteCommand(7, 5, nullptr, nullptr));
    EXPECT_FALSE(window.RouteCommand(7, 6, nullptr, nullptr));
    CCmdUI state(1);
    EXPECT_FALSE(window.RouteCommand(1, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base 1", "derived 2", "base control"}));
    window.DestroyWindow();
    Pump();
}

} // namespace

// An accelerator's key and modifiers become the key combination its shortcut answers, function
// keys and Shift and Alt included.
TEST(CommandRoutingTest, AcceleratorsBecomeTheirKeyCombinations)
{
    struct Case {
        BYTE flags;
        WORD key;
        const char* sequence; // as QKeySequence writes it
    };
    const Case cases[] = {
        {FVIRTKEY | FCONTROL, 'G', "Ctrl+G"},
        {FVIRTKEY | FCONTROL, '7', "Ctrl+7"},
        {FVIRTKEY, static_cast<WORD>(VK_F1 + 2), "F3"},
        {FVIRTKEY | FSHIFT, static_cast<WORD>(VK_F1 + 2), "Shift+F3"},
        {FVIRTKEY, static_cast<WORD>(VK_F12), "F12"},
        {FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), "Alt+Return"},
        {FVIRTKEY | FCONTROL | FSHIFT, static_cast<WORD>(VK_HOME), "Ctrl+Shift+Home"},
    };
    for (const Case& c : cases) {
        const QKeySequence sequence(AcceleratorKeyCombination(AcceleratorResource{c.flags, c.key, 1}));
        EXPECT_EQ(sequence.toString(QKeySequence::PortableText).toStdString(), c.sequence) << c.sequence;
    }
}
