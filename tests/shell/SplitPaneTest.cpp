/*
 * Checks how a split pane places, draws and drags its band, and how it passes fonts and commands
 * to its two panes. The fixture builds real windows, mouse input goes to the split pane's widget,
 * and the outcome is read from the band's rectangle, the panes' geometry and the pixels on the
 * screen. Expected positions follow from the fixture's size and a band 6 pixels high, so changing
 * either means working the numbers out again.
 */
#include <memory>
#include <vector>

#include <QWidget>

#include "WindowTesting.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/GdiObject.h"
#include "platform/classlib/WndClass.h"
#include "shell/SplitPane.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 240;
// Leaves 262 pixels beside the band, 131 for each pane: the band starts at 131 and the lower pane
// at 137.
constexpr int kHeight = 268;

// A split pane with two white panes in a top-level window of 240 by 268 pixels.
class SplitPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // White panes make each black pixel in the images attributable to the band.
        const WCHAR* white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(m_parent.CreateEx(0, white, u"Parent", WS_OVERLAPPED, RECT{0, 0, kWidth, kHeight}, nullptr, 0));
        ASSERT_TRUE(m_split.CreateInRect(RECT{0, 0, kWidth, kHeight}, &m_parent, 1));
        // The 10 by 10 size is provisional; the split pane gives both panes their real places once
        // they are set.
        ASSERT_TRUE(m_top.CreateEx(0, white, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &m_split, 2));
        ASSERT_TRUE(m_bottom.CreateEx(0, white, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &m_split, 3));
        m_split.SetTopPane(&m_top);
        m_split.SetBottomPane(&m_bottom);
        m_split.ShowWindow(SW_SHOW);
        m_parent.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        // The children go with their parent. The CWnd members stay, so SetUp can create their
        // windows again within one test.
        m_parent.DestroyWindow();
        Pump();
    }

    QRect Geometry(CWnd& wnd) { return WidgetOf(&wnd)->geometry(); }
    QWidget* Split() { return WidgetOf(&m_split); }
    void Drag(int fromY, std::vector<int> moves)
    {
        Press(Split(), QPoint(120, fromY));
        for (int y : moves)
            Move(Split(), QPoint(120, y));
        // Released where the last move went, so the release brings in no position of its own;
        // without moves it is a plain click.
        Release(Split(), QPoint(120, moves.empty() ? fromY : moves.back()));
    }

    CWnd m_parent;
    CSplitPane m_split;
    CWnd m_top;
    CWnd m_bottom;
};

TEST_F(SplitPaneTest, StartsWithTheBandInTheMiddle)
{
    EXPECT_EQ(m_split.GetSplitterRect().top, 131);
    EXPECT_EQ(m_split.GetSplitterRect().bottom, 137);
    EXPECT_EQ(Geometry(m_top), QRect(0, 0, kWidth, 131));
    EXPECT_EQ(Geometry(m_bottom), QRect(0, 137, kWidth, kHeight - 137));
}

TEST_F(SplitPaneTest, BandShowsAsAWhiteStripBetweenTwoBlackLines)
{
    const QImage screen = ScreenImage(Split());
    for (int x : {0, 120, kWidth - 1}) {
        EXPECT_EQ(screen.pixel(x, 131), qRgb(0, 0, 0)) << x;
        // Of the band's six rows, 131 and 136 are the lines and the four between are white.
        for (int y = 132; y < 136; ++y)
            EXPECT_EQ(screen.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        EXPECT_EQ(screen.pixel(x, 136), qRgb(0, 0, 0)) << x;
    }
}

TEST_F(SplitPaneTest, DragMovesTheBandWithinItsLimits)
{
    struct Case {
        const char* name;
        std::vector<int> moves;
        LONG top; // where the band ends
    };
    // The top may go from 32 to 236 (268 - 32). A position outside is ignored, not clamped: 31
    // leaves the band at 131 instead of taking it to 32. In the last case 100 is accepted, then 20
    // and 258 are ignored, which leaves 100.
    const std::vector<Case> cases = {
        {"above the upper limit stays", {20}, 131},
        {"just above the upper limit stays", {31}, 131},
        {"at the upper limit", {32}, 32},
        {"at the lower limit", {kHeight - 32}, kHeight - 32},
        {"just below the lower limit stays", {kHeight - 31}, 131},
        {"the last allowed move counts", {100, 20, kHeight - 10}, 100},
    };
    for (const Case& c : cases) {
        // Each case must start with the band in the middle, so the windows are rebuilt. TearDown
        // comes first because the framework has already run SetUp.
        TearDown();
        SetUp();
        // 133 lies inside the band, two pixels below its top, yet the band's top goes to the
        // pointer's own position, without that offset.
        Drag(133, c.moves);
        EXPECT_FALSE(m_split.IsDragging()) << c.name;
        EXPECT_EQ(m_split.GetSplitterRect().top, c.top) << c.name;
        EXPECT_EQ(m_split.GetSplitterRect().bottom, c.top + 6) << c.name;
        EXPECT_EQ(Geometry(m_top), QRect(0, 0, kWidth, c.top)) << c.name;
        EXPECT_EQ(Geometry(m_bottom), QRect(0, c.top + 6, kWidth, kHeight - c.top - 6)) << c.name;
    }
}

TEST_F(SplitPaneTest, DraggedBandShowsInvertedUntilReleased)
{
    Press(Split(), QPoint(120, 133));
    Move(Split(), QPoint(120, 60));
    QImage screen = ScreenImage(Split());
    // The halftone band: every other pixel of the white panes turned black.
    int black = 0;
    int white = 0;
    // Row 62 lies within the dragged band, rows 60 to 65. Counting both colours over 16 pixels
    // leaves open which of two neighbours is the black one.
    for (int x = 0; x < 16; ++x)
        (screen.pixel(x, 62) == qRgb(0, 0, 0) ? black : white) += 1;
    EXPECT_EQ(black, 8);
    EXPECT_EQ(white, 8);
    EXPECT_EQ(screen.pixel(120, 50), qRgb(255, 255, 255));

    Release(Split(), QPoint(120, 60));
    screen = ScreenImage(Split());
    // Row 50 is above the new band and must show no trace of the drag; rows 60 and 62 then show
    // the band itself, first its line, then its white inside.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(screen.pixel(x, 50), qRgb(255, 255, 255)) << x;
    EXPECT_EQ(screen.pixel(120, 60), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(120, 62), qRgb(255, 255, 255));
}

TEST_F(SplitPaneTest, TooShortForTheBandTheUpperPaneTakesEverything)
{
    m_split.MoveWindow(0, 0, kWidth, 100, TRUE);
    Pump();
    EXPECT_EQ(Geometry(m_top), QRect(0, 0, kWidth, 100));
    // The lower pane is not moved: it keeps its place at 137, below the visible 100 pixels.
    EXPECT_EQ(Geometry(m_bottom), QRect(0, 137, kWidth, kHeight - 137));

    // The band's position survives the short spell, so the old layout returns at full height.
    m_split.MoveWindow(0, 0, kWidth, kHeight, TRUE);
    Pump();
    EXPECT_EQ(Geometry(m_top), QRect(0, 0, kWidth, 131));
    EXPECT_EQ(Geometry(m_bottom), QRect(0, 137, kWidth, kHeight - 137));
}

TEST_F(SplitPaneTest, WithoutTheLowerPaneTheUpperFillsAndNoDragStarts)
{
    m_split.SetBottomPane(nullptr);
    Pump();
    EXPECT_EQ(Geometry(m_top), QRect(0, 0, kWidth, kHeight));
    // Taken out of the split pane, the lower pane is hidden but its window still exists.
    EXPECT_FALSE(WidgetOf(&m_bottom)->isVisible());
    // Aimed at where the band was; a drag wrongly started would show as a captured mouse.
    m_split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 133));
    EXPECT_FALSE(m_split.IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SplitPaneTest, WideningWidensBothPanesAndTheBand)
{
    m_parent.MoveWindow(0, 0, 320, kHeight, TRUE);
    m_split.MoveWindow(0, 0, 320, kHeight, TRUE);
    Pump();
    EXPECT_EQ(Geometry(m_top), QRect(0, 0, 320, 131));
    EXPECT_EQ(Geometry(m_bottom), QRect(0, 137, 320, kHeight - 137));
    const QImage screen = ScreenImage(Split());
    // Column 319 exists only since the widening, so the band must have been painted there anew.
    EXPECT_EQ(screen.pixel(319, 131), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(319, 133), qRgb(255, 255, 255));
}

TEST_F(SplitPaneTest, FontSetWhileTheLowerPaneIsGoneReachesItWhenShown)
{
    LOGFONTW logFont{};
    logFont.lfHeight = -16;
    logFont.lfWeight = FW_BOLD;
    CFont font;
    font.CreateFontIndirect(&logFont);
    m_split.SetBottomPane(nullptr);
    m_split.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    const auto fontOf = [](CWnd& pane) { return reinterpret_cast<HFONT>(pane.SendMessage(WM_GETFONT)); };
    EXPECT_EQ(fontOf(m_top), font.GetSafeHandle());
    // The detached pane still answers for its font, which shows that the split pane did not pass
    // the message on; it hands the font over when the pane is set again.
    EXPECT_NE(fontOf(m_bottom), font.GetSafeHandle());
    m_split.SetBottomPane(&m_bottom);
    EXPECT_EQ(fontOf(m_bottom), font.GetSafeHandle());
}

TEST_F(SplitPaneTest, CommandsGoToTheUpperPaneThenTheLowerThenTheSplitPane)
{
    // A pane that takes one command and records who got it.
    struct Pane : CWnd {
        Pane(UINT command, std::vector<int>* log, int name) : m_nCommand(command), m_pLog(log), m_nName(name) {}
        BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* info) override
        {
            // The table is built on each call because the command differs from one Pane to
            // another.
            const CommandMapEntry<Pane> commands[] = {{m_nCommand, CN_COMMAND, &Pane::OnCommand}};
            return RouteCommandMap(this, commands, id, code, extra, info);
        }
        void OnCommand() { m_pLog->push_back(m_nName); }
        UINT m_nCommand;
        std::vector<int>* m_pLog;
        int m_nName;
    };
    std::vector<int> log;
    Pane top(10, &log, 1);
    Pane bottom(10, &log, 2);
    Pane other(11, &log, 3);
    m_split.SetTopPane(&top);
    m_split.SetBottomPane(&bottom);
    // Both panes take command 10, but only the upper one may log it. With a pane for 11 on top, 10
    // falls through to the lower one, and 12 finds no taker. The log is therefore exactly 1, 2.
    EXPECT_TRUE(m_split.RouteCommand(10, CN_COMMAND, nullptr, nullptr));
    m_split.SetTopPane(&other);
    EXPECT_TRUE(m_split.RouteCommand(10, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(m_split.RouteCommand(12, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    // The local panes end with this test, before TearDown, so the split pane must let go of them
    // here.
    m_split.SetTopPane(&m_top);
    m_split.SetBottomPane(&m_bottom);
}

} // namespace
