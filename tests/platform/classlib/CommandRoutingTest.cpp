#include <string>
#include <vector>

#include "WindowTesting.h"
#include "platform/classlib/CmdUI.h"
#include "platform/classlib/WndClass.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_calls;

// Handles commands 1 and 2.
class BaseWindow : public CWnd {
protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* info) override
    {
        if (code == CN_COMMAND && (id == 1 || id == 2)) {
            if (RunHandler(this, info))
                g_calls.push_back("base " + std::to_string(id));
            return TRUE;
        }
        return CWnd::OnCommandMap(id, code, extra, info);
    }
};

// Handles command 2 itself, and disables command 3 while handling it.
class DerivedWindow : public BaseWindow {
protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* info) override
    {
        if (code == CN_COMMAND && (id == 2 || id == 3)) {
            if (RunHandler(this, info))
                g_calls.push_back("derived " + std::to_string(id));
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI && id == 3) {
            static_cast<CCmdUI*>(extra)->Enable(FALSE);
            return TRUE;
        }
        return BaseWindow::OnCommandMap(id, code, extra, info);
    }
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
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 0}})
        window.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), c.control);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base 1", "derived 2"}));

    // Asking whether a handler exists runs nothing.
    CmdHandlerInfo info;
    EXPECT_TRUE(window.RouteCommand(1, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &window);
    EXPECT_FALSE(window.RouteCommand(4, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(g_calls.size(), 2u);
    window.DestroyWindow();
    Pump();
}

} // namespace
