/*
 * Draws through device contexts on a 64 by 64 window and reads single pixels back from its screen
 * image. A test passes its drawing to Paint, which stores it in the canvas and forces a repaint;
 * the WM_PAINT handler whitens the area and then runs the drawing. The last test also draws
 * through a client context, outside any paint. The fixture makes a new window for each test.
 */
#include <functional>
#include <vector>

#include "WindowTesting.h"
#include "platform/classlib/Brush.h"
#include "platform/classlib/ClientDC.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/WndClass.h"

#include <gtest/gtest.h>

namespace {

// A white window that runs the test's drawing in every paint.
class Canvas : public CWnd {
public:
    // Stays set after Paint returns, so a later repaint runs the same drawing again until another
    // replaces it. When empty, the window is just white.
    std::function<void(CDC&)> m_draw;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            dc.PatBlt(0, 0, 64, 64, PATCOPY); // with the white stock brush a context starts with
            if (m_draw)
                m_draw(dc);
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class DeviceContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_canvas.CreateEx(0, AfxRegisterWndClass(0), u"Canvas", WS_OVERLAPPED, RECT{0, 0, 64, 64}, nullptr, 0));
        m_canvas.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        m_canvas.DestroyWindow();
        Pump();
    }
    QImage Paint(std::function<void(CDC&)> draw)
    {
        // The drawing must be in place first, because UpdateWindow paints before it returns, and
        // it does so only if Invalidate has marked something to paint.
        m_canvas.m_draw = std::move(draw);
        m_canvas.Invalidate();
        m_canvas.UpdateWindow();
        Pump();
        return ScreenImage(WidgetOf(&m_canvas));
    }
    static bool Black(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }

    Canvas m_canvas;
};

TEST_F(DeviceContextTest, RectangleAndLineLeaveOutTheirRightAndBottomEdges)
{
    // The rectangle covers x 10 to 19 and y 10 to 14, and the line from 0 to 10 ends at x 9. The
    // checks take the last pixel inside and the first one outside.
    const QImage image = Paint([](CDC& dc) {
        dc.Rectangle(10, 10, 20, 15);
        dc.MoveTo(0, 30);
        dc.LineTo(10, 30);
        dc.MoveTo(40, 0);
        dc.LineTo(40, 8);
    });
    EXPECT_TRUE(Black(image, 10, 12));
    EXPECT_TRUE(Black(image, 19, 12));
    EXPECT_FALSE(Black(image, 20, 12));
    EXPECT_TRUE(Black(image, 15, 10));
    EXPECT_TRUE(Black(image, 15, 14));
    EXPECT_FALSE(Black(image, 15, 15));
    EXPECT_EQ(image.pixel(15, 12), qRgb(255, 255, 255)); // the white stock brush inside
    EXPECT_TRUE(Black(image, 0, 30));
    EXPECT_TRUE(Black(image, 9, 30));
    EXPECT_FALSE(Black(image, 10, 30));
    EXPECT_TRUE(Black(image, 40, 7));
    EXPECT_FALSE(Black(image, 40, 8));
}

TEST_F(DeviceContextTest, HalftonePatInvertInvertsEveryOtherPixelAndTwiceRestores)
{
    auto invert = [](CDC& dc) {
        // PATINVERT combines brush and screen by exclusive or, so the brush's white pixels invert
        // and its black ones change nothing. Doing it twice therefore gives back the white ground.
        HBRUSH previous = dc.SelectObject(CDC::GetHalftoneBrush());
        dc.PatBlt(8, 8, 8, 8, PATINVERT);
        dc.SelectObject(previous);
    };
    QImage image = Paint(invert);
    int black = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            black += Black(image, x, y) ? 1 : 0;
            // The count of 32 alone would also fit a half-filled block; comparing neighbours
            // proves the alternation. The last column looks left, as x 16 is outside the block.
            EXPECT_NE(Black(image, x, y), Black(image, x + 1 < 16 ? x + 1 : x - 1, y)) << x << "," << y;
        }
    EXPECT_EQ(black, 32);
    EXPECT_FALSE(Black(image, 7, 8));

    image = Paint([&](CDC& dc) {
        invert(dc);
        invert(dc);
    });
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            EXPECT_FALSE(Black(image, x, y)) << x << "," << y;
}

TEST_F(DeviceContextTest, SingleLineTextIsClippedToItsRectangle)
{
    const QImage image = Paint([](CDC& dc) {
        dc.SetTextColor(RGB(0, 0, 0));
        RECT rect{2, 2, 30, 14};
        dc.DrawText(u"A long line of text that does not fit", -1, &rect, DT_SINGLELINE | DT_VCENTER);
    });
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Smoothed glyph edges are grey, so a pixel counts as ink only in the darker half of
            // the range.
            const bool dark = qGray(image.pixel(x, y)) < 128;
            const bool within = x >= 2 && x < 30 && y >= 2 && y < 14;
            if (dark && within)
                ++inside;
            if (!within) {
                EXPECT_FALSE(dark) << x << "," << y;
            }
        }
    // Without this, a context that drew no text at all would pass the clipping check.
    EXPECT_GT(inside, 10);
}

TEST_F(DeviceContextTest, DrawingOutsideAPaintShowsAtOnceAndLastsUntilTheNextPaint)
{
    Paint(nullptr);
    {
        CClientDC dc(&m_canvas);
        CBrush black(RGB(0, 0, 0));
        HBRUSH previous = dc.SelectObject(&black);
        dc.PatBlt(4, 4, 10, 10, PATCOPY);
        dc.SelectObject(previous);
    }
    // Read before Pump, so the square must show without any event being handled. It spans 4 to 13,
    // which leaves 14 white.
    QImage image = ScreenImage(WidgetOf(&m_canvas));
    EXPECT_TRUE(Black(image, 4, 4));
    EXPECT_TRUE(Black(image, 13, 13));
    EXPECT_FALSE(Black(image, 14, 14));
    Pump();
    EXPECT_TRUE(Black(ScreenImage(WidgetOf(&m_canvas)), 8, 8));

    // The canvas keeps no record of the square, so the next paint whitens it away.
    image = Paint(nullptr);
    EXPECT_FALSE(Black(image, 8, 8));
}

} // namespace
