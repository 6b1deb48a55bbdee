/*
 * Opens a dialog on the Open Database template with a chosen caption, close bitmap and menu bar,
 * then checks what it paints and how it answers the pointer. A test sets up a TestDialog and hands
 * RunAndClose a check, which gets the client area while the dialog is open. Findings are asserted
 * inside the check or carried out through captured locals, and the dialog's result comes back
 * after it has closed. Pixel positions count from the client area's top left corner, or from its
 * right edge for the close button.
 */
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QTest>

#include "WindowTesting.h"
#include "presentation/PpcDialog.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

// A program dialog on the Open Database template with the caption, close button and menu bar
// a test asks for.
class TestDialog : public CPpcDialog {
public:
    // The members belong to the base class, so they are assigned in the body; a derived
    // constructor cannot name them in its initializer list.
    TestDialog(std::u16string caption, UINT closeBitmap, UINT menuBar = 0) : CPpcDialog(IDD_OPENDATABASE, nullptr)
    {
        m_strCaption = std::move(caption);
        m_nCloseBitmapId = closeBitmap;
        m_nMenuBarId = menuBar;
    }
};

bool IsCaptionBlue(QRgb pixel)
{
    // Thresholds rather than one exact colour, since smoothed glyph edges mix blue with the white
    // ground. A pixel of (60, 60, 200) counts; black fails on blue, white on red and green, and
    // the close button's pure red on both red and blue.
    return qBlue(pixel) > 100 && qRed(pixel) < 90 && qGreen(pixel) < 90;
}

// Runs the dialog; check runs while it is open, with the dialog's client area, and closes it
// unless it already did.
int RunAndClose(TestDialog& dialog, const std::function<void(QWidget* client)>& check)
{
    return RunDialog(dialog, [&](QWidget* modal) {
        check(WidgetOf(&dialog));
        // The handle is asked first, so modal is not touched once the check has ended the dialog
        // and its window is gone.
        if (dialog.GetSafeHwnd() && modal->isVisible())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
}

TEST(PpcDialogTest, CaptionStripIsBoldBlueTextOverALineAtY22)
{
    TestDialog dialog(u"Open Database", IDB_CLOSE);
    RunAndClose(dialog, [](QWidget* client) {
        EXPECT_EQ(client->window()->windowTitle(), "Open Database"); // what a window manager shows
        const QImage screen = ScreenImage(client);
        int blue = 0;
        // The last 24 columns are left out because the close bitmap is drawn there, its left edge
        // 21 pixels from the right.
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width() - 24; ++x)
                if (IsCaptionBlue(screen.pixel(x, y))) {
                    ++blue;
                    EXPECT_LT(y, 22) << x << "," << y;
                    EXPECT_GE(x, 8) << x << "," << y;
                }
        // The checks in the loop run only for blue pixels, so without this minimum a strip with no
        // text would pass.
        EXPECT_GT(blue, 20);
        for (int x = 0; x < screen.width(); ++x)
            EXPECT_EQ(screen.pixel(x, 22), qRgb(0, 0, 0)) << x;
        // With row 22 black and rows 21 and 23 white, the line is one pixel thick. Column 2 lies
        // left of the text, which starts at 8 or later.
        EXPECT_EQ(screen.pixel(2, 21), qRgb(255, 255, 255));
        EXPECT_EQ(screen.pixel(2, 23), qRgb(255, 255, 255));
    });
}

TEST(PpcDialogTest, EmptyCaptionDrawsNoStripButStillTheCloseButton)
{
    TestDialog dialog(u"", IDB_CLOSE);
    RunAndClose(dialog, [](QWidget* client) {
        const QImage screen = ScreenImage(client);
        // The same column is black on this row when there is a caption.
        EXPECT_EQ(screen.pixel(2, 22), qRgb(255, 255, 255));
        // This is the disc point of the pressed-button test: right - 21 + 8 is right - 13, and 3 +
        // 3 is 6.
        EXPECT_EQ(screen.pixel(screen.width() - 13, 6), qRgb(255, 0, 0));
    });
}

TEST(PpcDialogTest, LongCaptionStaysOnOneLineCutAtTheRightEdge)
{
    TestDialog dialog(u"A caption far too long to fit the strip of a small screen, by a long way", 0);
    RunAndClose(dialog, [](QWidget* client) {
        const QImage screen = ScreenImage(client);
        bool nearRightEdge = false;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (IsCaptionBlue(screen.pixel(x, y))) {
                    // A caption wrapped onto a second line would put blue at or below row 22.
                    EXPECT_LT(y, 22);
                    // Six columns of slack, as the cut may fall in a gap between letters: on a
                    // client 240 wide, blue at x 234 or beyond is enough.
                    nearRightEdge = nearRightEdge || x >= screen.width() - 6;
                }
        EXPECT_TRUE(nearRightEdge);
    });
}

TEST(PpcDialogTest, CloseButtonShowsPressedWhileHeldInside)
{
    TestDialog dialog(u"Open Database", IDB_CLOSE);
    const int result = RunAndClose(dialog, [](QWidget* client) {
        const int right = client->width();
        const QPoint disc(right - 21 + 8, 3 + 3);  // inside the disc, off the cross
        const QPoint cross(right - 21 + 8, 3 + 8); // the middle of the cross
        QImage screen = ScreenImage(client);
        EXPECT_EQ(screen.pixel(disc), qRgb(255, 0, 0));
        EXPECT_EQ(screen.pixel(cross), qRgb(255, 255, 255));
        EXPECT_EQ(screen.pixel(right - 21, 3), qRgb(255, 255, 255)); // the corner is transparent

        // Pressing swaps the two colours. Each image is a picture of one moment, so a new one is
        // taken after every pointer step.
        Press(client, cross);
        screen = ScreenImage(client);
        EXPECT_EQ(screen.pixel(disc), qRgb(255, 255, 255));
        EXPECT_EQ(screen.pixel(cross), qRgb(255, 0, 0));

        // Sliding out and lifting leaves the dialog open with the button normal again.
        Move(client, QPoint(20, 60));
        Release(client, QPoint(20, 60));
        screen = ScreenImage(client);
        EXPECT_EQ(screen.pixel(disc), qRgb(255, 0, 0));
        EXPECT_EQ(screen.pixel(cross), qRgb(255, 255, 255));
        EXPECT_TRUE(client->isVisible());
    });
    EXPECT_EQ(result, IDCANCEL); // closed by the test afterwards
}

TEST(PpcDialogTest, ReleaseInsideTheCloseAreaEndsTheDialogAsCancel)
{
    struct Case {
        const char* name;
        UINT closeBitmap;
        QPoint pressOffset; // from the close area's middle
    };
    const Case cases[] = {
        {"tap on the button", IDB_CLOSE, QPoint(0, 0)},
        {"press on the caption, release inside", IDB_CLOSE, QPoint(-100, 0)},
        {"no button drawn, tap in its place", 0, QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        TestDialog dialog(u"Open Database", c.closeBitmap);
        // Escape also ends the dialog with IDCANCEL, so the result alone cannot show that the tap
        // closed it. This is set inside the check, before RunAndClose gets to send the key.
        bool closedByTap = false;
        const int result = RunAndClose(dialog, [&](QWidget* client) {
            const QPoint middle = CloseAreaMiddle(client);
            // Only the press point varies; the release is at the middle in every case, so the
            // release alone must decide.
            Press(client, middle + c.pressOffset);
            Release(client, middle);
            closedByTap = !dialog.GetSafeHwnd() || !client->window()->isVisible();
        });
        EXPECT_TRUE(closedByTap) << c.name;
        EXPECT_EQ(result, IDCANCEL) << c.name;
    }
}

TEST(PpcDialogTest, CloseTapExchangesNoData)
{
    // The Open Database template: what is typed stays in the field when the dialog is cancelled.
    class Exchanging : public TestDialog {
    public:
        Exchanging() : TestDialog(u"Open Database", IDB_CLOSE) {}
        std::u16string m_strName = u"before";

    protected:
        void ExchangeData(CDataExchange* exchange) override
        {
            // Counts the call and still passes it on, so the exchange itself goes ahead as in a
            // plain TestDialog.
            ++m_nExchanges;
            TestDialog::ExchangeData(exchange);
        }

    public:
        int m_nExchanges = 0;
    } dialog;
    RunAndClose(dialog, [&](QWidget* client) { Tap(client, CloseAreaMiddle(client)); });
    EXPECT_EQ(dialog.m_nExchanges, 1); // toward the controls when it opened, never back
}

TEST(PpcDialogTest, MenuBarGoesIntoTheCommandBar)
{
    TestDialog dialog(u"Menus", 0, IDR_MAINFRAME);
    bool file = false;
    bool view = false;
    RunAndClose(dialog, [&](QWidget* client) {
        QWidget* window = client->window();
        file = BarMenuAction(window, "File") != nullptr;
        view = BarMenuAction(window, "View") != nullptr;
    });
    EXPECT_TRUE(file);
    EXPECT_TRUE(view);
}

TEST(PpcDialogTest, CaptionFontGoesOnlyToControlsThatExist)
{
    TestDialog dialog(u"Fonts", 0);
    // Each flag starts as the opposite of what is expected, so a check that never ran would fail
    // the test.
    BOOL label = FALSE;
    BOOL missing = TRUE;
    RunAndClose(dialog, [&](QWidget*) {
        label = dialog.ApplyCaptionFont(IDC_FILE_NAME_LABEL);
        missing = dialog.ApplyCaptionFont(4242);
    });
    EXPECT_TRUE(label);
    EXPECT_FALSE(missing);
}

TEST(PpcDialogTest, OkIsDrawnAsAButtonBeforeThePointerComesNearIt)
{
    TestDialog dialog(u"Open Database", IDB_CLOSE);
    RunAndClose(dialog, [](QWidget* client) {
        QAbstractButton* ok = ButtonByText(client->window(), "OK");
        // A failed ASSERT returns from this lambda only, so RunAndClose still closes the dialog.
        ASSERT_NE(ok, nullptr);
        const QImage face = ok->grab().toImage();
        // A button's edge is drawn around it; flat text leaves the edge the colour of the bar.
        const QRgb background = face.pixel(face.width() / 2, 2);
        int edge = 0;
        for (int x = 0; x < face.width(); ++x)
            edge += face.pixel(x, face.height() - 1) != background;
        for (int y = 0; y < face.height(); ++y)
            edge += face.pixel(face.width() - 1, y) != background;
        // The bottom row and right column are counted, the shared corner twice. For a face of 60
        // by 20 that is 80 looks, and more than 40 must differ from the background.
        EXPECT_GT(edge, (face.width() + face.height()) / 2);
    });
}

} // namespace
