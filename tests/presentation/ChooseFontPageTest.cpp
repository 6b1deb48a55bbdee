/*
 * Tests the font page by running it in a real modal sheet and acting on its controls as a user
 * would. RunSheet puts a page with a given starting font into a sheet, lets a callback work on the
 * window, and hands back the sheet's result and the page's font. The callbacks find controls by
 * resource id and must end the sheet, usually with PressOk or Escape. Expected heights follow one
 * rule at 96 dpi: a size in points times 96 / 72, rounded and stored negative, so 8 points is -11.
 * Two tests open their windows without RunSheet, to vary the caption or to go through
 * RunChooseFont.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "WindowTesting.h"
#include "platform/classlib/WndClass.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/kernel/WideString.h"
#include "presentation/ChooseFontPage.h"
#include "presentation/FontCommand.h"
#include "presentation/PpcPropertySheet.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

// The structure starts zeroed, so copying the six letters without a terminator still leaves a
// terminated name, and the style fields start off.
LOGFONTW Tahoma(LONG height, LONG weight = FW_NORMAL)
{
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = weight;
    logFont.lfPitchAndFamily = FF_SWISS;
    std::copy_n(u"Tahoma", 6, logFont.lfFaceName);
    return logFont;
}

// Null when the id is not found or belongs to another kind of control; the tests use the result
// unchecked.
QComboBox* Combo(QWidget* window, UINT id)
{
    return qobject_cast<QComboBox*>(ControlById(window, id));
}

QAbstractButton* Box(QWidget* window, UINT id)
{
    return qobject_cast<QAbstractButton*>(ControlById(window, id));
}

// Runs the font page alone in the "Choose Font" sheet from start; action sees the sheet's window and
// must end it. The sheet's result, and the page's font afterwards in *edited.
// With an owner, the sheet covers it, as it covers the main window.
int RunSheet(const LOGFONTW& start, const std::function<void(QWidget*)>& action, LOGFONTW* edited = nullptr,
             CWnd* owner = nullptr)
{
    // The page is declared before the sheet that points to it, so it is destroyed after it.
    CChooseFontPage page;
    CPpcPropertySheet sheet(u"Choose Font", owner, 0);
    page.m_logFont = start;
    sheet.AddPage(&page);
    const int result = RunDialog(sheet, action);
    // Copied whatever the result, so after a cancel this is the page's own edited font, not what a
    // caller of RunChooseFont would get.
    if (edited)
        *edited = page.m_logFont;
    return result;
}

void PressOk(QWidget* window)
{
    QTest::mouseClick(ButtonByText(window, "OK"), Qt::LeftButton);
}

// Worked cases: 8 * 96 / 72 = 10.67 gives 11, and 10 * 96 / 72 = 13.33 gives 13. Going back from a
// height, -72 * -11 / 96 = 8.25 gives 8. The product -21 / 2 = -10.5 is cut towards zero to -10,
// where rounding away from zero would give -11.
TEST(ChooseFontPageTest, MulDivHalfUpRoundsPositiveProductsHalfUpAndTruncatesNegativeOnes)
{
    struct Case {
        const char* name;
        int a, b, c, expected;
    };
    const std::vector<Case> cases = {
        {"8 points", 8, 96, 72, 11},         {"12 points", 12, 96, 72, 16},   {"10 points", 10, 96, 72, 13},
        {"14 points", 14, 96, 72, 19},       {"height -11", -72, -11, 96, 8}, {"height -13", -72, -13, 96, 10},
        {"negative product", -7, 3, 2, -10}, {"exact", 6, 4, 3, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChooseFontPage::MulDivHalfUp(c.a, c.b, c.c), c.expected) << c.name;
}

TEST(ChooseFontPageTest, TheDefaultsShowTahomaEightPointsAndNoStyle)
{
    RunSheet(Tahoma(-11), [](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), "Choose Font");
        QComboBox* face = Combo(window, IDC_FONT_FACE);
        EXPECT_EQ(face->currentText(), "Tahoma");
        // A combo box that can be edited may show a text that is no item of its list, so the index
        // is checked as well as the text.
        EXPECT_GE(face->currentIndex(), 0);
        EXPECT_EQ(face->itemText(face->currentIndex()), "Tahoma");
        QComboBox* size = Combo(window, IDC_FONT_SIZE);
        QStringList sizes;
        for (int i = 0; i < size->count(); ++i)
            sizes << size->itemText(i);
        EXPECT_EQ(sizes, QStringList({"8", "9", "10", "11", "12", "14", "16", "20", "24", "28", "36"}));
        // Height -11 is 72 * 11 / 96 = 8.25, so 8 points, the first item of the list.
        EXPECT_EQ(size->currentIndex(), 0);
        EXPECT_EQ(size->currentText(), "8");
        for (UINT id : {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_UNDERLINE, IDC_FONT_CLEARTYPE})
            EXPECT_FALSE(Box(window, id)->isChecked()) << id;
        QWidget* preview = ControlById(window, IDC_FONT_PREVIEW);
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(preview)->toPlainText(), "AaBbCcXxYyZz");
        // A negative height is the character height in pixels, so the preview font has 11.
        EXPECT_EQ(preview->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(preview->font()).family(), "Tahoma");
        // Face names come from the platform's fonts, sorted.
        QStringList faces;
        for (int i = 0; i < face->count(); ++i)
            faces << face->itemText(i);
        QStringList sorted = faces;
        // The same order ignoring case; a plain comparison would put capitals before small
        // letters.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(faces, sorted);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// The height is turned into points, and the first list item that begins with those digits is
// selected. Height -3 gives 2.25, so "2", and the first item starting with 2 is "20"; -1 gives
// 0.75, so "1", which finds "10". Height -17 gives 12.75, so "13", which begins no item and stays
// as plain text. A positive 11 gives -8.25, cut to "-8".
TEST(ChooseFontPageTest, TheStartingHeightSelectsItsSizeByPrefixOrStandsAsText)
{
    struct Case {
        const char* name;
        LONG height;
        const char* shown;
        bool selected;
    };
    const std::vector<Case> cases = {
        {"-13 is 10 points", -13, "10", true},
        {"-15 is 11 points", -15, "11", true},
        {"2 points selects 20", -3, "20", true},
        {"3 points selects 36", -4, "36", true},
        {"1 point selects 10", -1, "10", true},
        {"13 points stands as text", -17, "13", false},
        {"a positive height shows a negative size", 11, "-8", false},
    };
    for (const Case& c : cases) {
        RunSheet(Tahoma(c.height), [&](QWidget* window) {
            QComboBox* size = Combo(window, IDC_FONT_SIZE);
            EXPECT_EQ(size->currentText().toStdString(), c.shown) << c.name;
            // Selected means that the current index is valid and its item is the text shown; a
            // text standing on its own fails one of the two.
            EXPECT_EQ(size->currentIndex() >= 0 && size->itemText(size->currentIndex()) == size->currentText(),
                      c.selected)
                << c.name;
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }
}

// Weight 600 does not count as bold. Two clicks tick and clear the box, and the weight ends at
// 400, not back at the 600 it started with.
TEST(ChooseFontPageTest, BoldTicksOnlyAtSevenHundredAndSetsFourHundredWhenCleared)
{
    LOGFONTW edited{};
    std::vector<LONG> weights;
    RunSheet(
        Tahoma(-11, 600),
        [&](QWidget* window) {
            QAbstractButton* bold = Box(window, IDC_FONT_BOLD);
            EXPECT_FALSE(bold->isChecked());
            QTest::mouseClick(bold, Qt::LeftButton);
            EXPECT_TRUE(ControlById(window, IDC_FONT_PREVIEW)->font().bold());
            QTest::mouseClick(bold, Qt::LeftButton);
            PressOk(window);
        },
        &edited);
    EXPECT_EQ(edited.lfWeight, 400);

    // The other side of the limit: exactly 700 opens with the box ticked.
    RunSheet(Tahoma(-11, 700), [&](QWidget* window) {
        EXPECT_TRUE(Box(window, IDC_FONT_BOLD)->isChecked());
        PressOk(window);
    });
}

// Starts from a font with the four styles off, so one click turns each on. The page's font is read
// after OK, when the sheet has returned.
TEST(ChooseFontPageTest, StyleBoxesSetTheirFields)
{
    LOGFONTW edited{};
    const int result = RunSheet(
        Tahoma(-11),
        [&](QWidget* window) {
            for (UINT id : {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_UNDERLINE, IDC_FONT_CLEARTYPE})
                QTest::mouseClick(Box(window, id), Qt::LeftButton);
            QWidget* preview = ControlById(window, IDC_FONT_PREVIEW);
            EXPECT_TRUE(preview->font().italic());
            EXPECT_TRUE(preview->font().underline());
            PressOk(window);
        },
        &edited);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(edited.lfWeight, 700);
    EXPECT_EQ(edited.lfItalic, 1);
    EXPECT_EQ(edited.lfUnderline, 1);
    EXPECT_EQ(edited.lfQuality, CLEARTYPE_QUALITY);
}

// Leading digits are enough: "12pt" is read as 12, and 12 * 96 / 72 = 16 gives -16. A text that
// yields no positive number leaves the height at its starting -11, so a wrong entry cannot produce
// a zero or a positive height.
TEST(ChooseFontPageTest, TypedSizesSetTheHeightOnlyWhenTheyArePositiveNumbers)
{
    struct Case {
        const char* name;
        const char* typed;
        LONG height;
    };
    const std::vector<Case> cases = {
        {"14", "14", -19}, {"12 with text after", "12pt", -16}, {"abc", "abc", -11}, {"0", "0", -11}, {"-5", "-5", -11},
    };
    for (const Case& c : cases) {
        LOGFONTW edited{};
        RunSheet(
            Tahoma(-11),
            [&](QWidget* window) {
                QLineEdit* field = Combo(window, IDC_FONT_SIZE)->lineEdit();
                // Selected first so that the typed keys replace the text; otherwise they would be
                // added to the "8" already there.
                field->selectAll();
                QTest::keyClicks(field, c.typed);
                PressOk(window);
            },
            &edited);
        EXPECT_EQ(edited.lfHeight, c.height) << c.name;
    }
}

TEST(ChooseFontPageTest, PickingASizeOrAFaceFromTheListSetsIt)
{
    LOGFONTW edited{};
    QString picked;
    RunSheet(
        Tahoma(-11),
        [&](QWidget* window) {
            QComboBox* size = Combo(window, IDC_FONT_SIZE);
            // setCurrentIndex alone does not send activated, the signal Qt keeps for a choice by
            // the user, so it is emitted by hand. Item 4 is "12", which makes 16 pixels.
            size->setCurrentIndex(4);
            emit size->activated(4);
            QComboBox* face = Combo(window, IDC_FONT_FACE);
            // Picks an item other than the current one, so that the face really changes; this
            // needs at least two faces in the list.
            const int other = face->currentIndex() == 0 ? 1 : 0;
            // The font structure holds 31 characters and a terminator, so a longer face name is
            // expected cut.
            picked = face->itemText(other).left(31);
            face->setCurrentIndex(other);
            emit face->activated(other);
            // Checked after the face was picked too: changing the face must keep the size chosen
            // before it.
            EXPECT_EQ(ControlById(window, IDC_FONT_PREVIEW)->font().pixelSize(), 16);
            PressOk(window);
        },
        &edited);
    EXPECT_EQ(edited.lfHeight, -16);
    EXPECT_EQ(QString::fromUtf16(edited.lfFaceName), picked);
}

// Forty characters are typed and 31 are kept, which leaves room for the terminator in lfFaceName.
// Reading the field as a terminated string also shows that the terminator is there.
TEST(ChooseFontPageTest, ATypedFaceNameIsKeptToThirtyOneCharacters)
{
    LOGFONTW edited{};
    const std::string typed(40, 'x');
    RunSheet(
        Tahoma(-11),
        [&](QWidget* window) {
            QLineEdit* field = Combo(window, IDC_FONT_FACE)->lineEdit();
            field->selectAll();
            QTest::keyClicks(field, QString::fromStdString(typed));
            PressOk(window);
        },
        &edited);
    EXPECT_EQ(Utf16ToUtf8(edited.lfFaceName), std::string(31, 'x'));
}

TEST(ChooseFontPageTest, AFaceTheDeviceLacksIsShownAsText)
{
    LOGFONTW start = Tahoma(-11);
    // Clears the old name first, so the twelve letters copied without a terminator are followed by
    // zeros.
    std::fill(std::begin(start.lfFaceName), std::end(start.lfFaceName), u'\0');
    std::copy_n(u"No Such Face", 12, start.lfFaceName);
    RunSheet(start, [](QWidget* window) {
        QComboBox* face = Combo(window, IDC_FONT_FACE);
        EXPECT_EQ(face->currentText(), "No Such Face");
        // The name is shown but not added to the list of faces.
        EXPECT_EQ(face->findText("No Such Face"), -1);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// Dark is the lower half of the grey range 0 to 255, so the frame need not be pure black.
bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Runs the page in several window shapes and checks where the preview box lies and which pixels
// are drawn. The last case takes a short window with a tall font: 36 points is 36 * 96 / 72 = 48
// pixels, hence height -48.
TEST(ChooseFontPageTest, ThePreviewBoxShowsWholeWithinItsPageAtTheSizesAUserMeets)
{
    struct Case {
        const char* name;
        QSize owner; // the window the sheet covers; empty for none (the template's own size)
        LONG height;
    };
    const std::vector<Case> cases = {
        {"template size", QSize(), -11},       {"portrait screen", QSize(240, 320), -11},
        {"landscape screen", QSize(320, 240), -11}, {"larger window", QSize(480, 640), -11},
        {"narrow window", QSize(200, 260), -11},   {"landscape, 36 points", QSize(320, 240), -48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd owner;
        // The owner is shown and its events are served before the sheet opens, so that it has its
        // final size when the sheet covers it.
        if (!c.owner.isEmpty()) {
            ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_OVERLAPPED,
                                       RECT{0, 0, c.owner.width(), c.owner.height()}, nullptr, 0));
            WidgetOf(&owner)->show();
            Pump();
        }
        RunSheet(
            Tahoma(c.height),
            [](QWidget* window) {
                QWidget* preview = ControlById(window, IDC_FONT_PREVIEW);
                QWidget* page = preview->parentWidget();
                // The geometry is in the page's coordinates, so it can be compared with the page's
                // rectangle and used on the picture grabbed from the page.
                const QRect box = preview->geometry();
                // A pixel of the page all round, so that the frame is not at the page's edge.
                EXPECT_TRUE(page->rect().contains(box.adjusted(-1, -1, 1, 1)))
                    << "box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " in page "
                    << page->width() << "x" << page->height();
                // One and a half lines of the preview's own font, so the limit grows with the
                // font: a line height of 13 asks for at least 19 pixels.
                EXPECT_GE(box.height(), 3 * preview->fontMetrics().height() / 2) << "the sample shows";
                // The user sees the frame on all four sides: the middle of each edge is dark.
                const QImage shown = page->grab().toImage();
                const QPoint middle = box.center();
                // QRect's right() and bottom() name the last column and row inside the rectangle,
                // so these four pixels lie on the frame and not beside it.
                EXPECT_TRUE(IsDark(shown.pixel(box.left(), middle.y()))) << "left";
                EXPECT_TRUE(IsDark(shown.pixel(box.right(), middle.y()))) << "right";
                EXPECT_TRUE(IsDark(shown.pixel(middle.x(), box.top()))) << "top";
                EXPECT_TRUE(IsDark(shown.pixel(middle.x(), box.bottom()))) << "bottom";
                QTest::keyClick(window, Qt::Key_Escape);
            },
            nullptr, c.owner.isEmpty() ? nullptr : &owner);
        owner.DestroyWindow();
    }
}

// Ends the sheet in different ways and compares the value RunSheet returns. Each case gets a new
// sheet, so none sees what the one before left behind.
TEST(ChooseFontPageTest, TheSheetEndsWithOkOrCancelOnItsCommandsAndTheCloseArea)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
        int result;
    };
    // The page's widget is found as the parent of the face control.
    auto page = [](QWidget* window) { return ControlById(window, IDC_FONT_FACE)->parentWidget(); };
    // Sends the command straight to the page's window object, without a mouse or key event. In
    // WM_COMMAND the low word is the command and the high word the notification code, so
    // 0x10000001 is command 1, IDOK, with code 0x1000; the code must not keep it from being taken
    // as OK.
    auto send = [page](WPARAM wParam) {
        return [page, wParam](QWidget* window) {
            HostBase* host = HostBase::FromWidget(page(window));
            host->m_pWnd->SendMessage(WM_COMMAND, wParam, 0);
        };
    };
    const std::vector<Case> cases = {
        {"OK with code 0x1000", send(0x10000001), IDOK},
        {"Cancel", send(IDCANCEL), IDCANCEL},
        {"OK button", PressOk, IDOK},
        // A tap through the window system: the face list stays out of the area.
        {"close area",
         [page](QWidget* window) {
             Tap(page(window), CloseAreaMiddle(page(window)));
             Pump();
             // Still open, the tap went elsewhere: end with OK, which the case does not expect.
             if (window->isVisible()) {
                 // An open popup would take the click meant for OK, so it is closed first. Without
                 // this way out a missed tap would leave the test waiting in the modal loop.
                 if (QWidget* popup = QApplication::activePopupWidget())
                     popup->close();
                 PressOk(window);
             }
         },
         IDCANCEL},
        {"escape", [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }, IDCANCEL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunSheet(Tahoma(-11), c.end), c.result) << c.name;
}

// Creates the sheets directly, as the caption varies and a second sheet must exist beside the
// first. A caption of 100 characters must arrive cut to PSCB_TITLE_CAPACITY - 1, the last place
// being the terminator's.
TEST(ChooseFontPageTest, EachSheetShowsItsOwnCaptionCutToTheTitleBuffer)
{
    struct Case {
        const char* name;
        std::u16string caption;
        std::string shown;
        bool anotherMadeAfter = false; // a sheet made after this one, not shown, gives no title
    };
    const std::vector<Case> cases = {
        {"first", u"Choose Font", "Choose Font"},
        {"second", u"Another", "Another"},
        {"long", std::u16string(100, u'c'), std::string(PSCB_TITLE_CAPACITY - 1, 'c')},
        {"another made after", u"Shown", "Shown", true},
    };
    for (const Case& c : cases) {
        CChooseFontPage page;
        CPpcPropertySheet sheet(c.caption.c_str(), nullptr, 0);
        // Lives until the end of the round, so in the last case both sheets exist while the first
        // one is shown.
        std::optional<CPpcPropertySheet> later;
        if (c.anotherMadeAfter)
            later.emplace(u"Made later", nullptr, 0);
        // Each sheet's callback goes on to the class library's own, never to an earlier sheet's.
        page.m_logFont = Tahoma(-11);
        sheet.AddPage(&page);
        std::string title;
        WhenModalOpens([&](QWidget* window) {
            // Read while the window is open, since the title is checked only after DoModal has
            // returned.
            title = window->windowTitle().toStdString();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        sheet.DoModal();
        // Drops the action if no window opened, so that it cannot run on the next case's sheet
        // with references to variables that are gone.
        ClearModalActions();
        EXPECT_EQ(title, c.shown) << c.name;
    }
}

// Goes through RunChooseFont, which is given the caller's font. Styles and size are changed before
// Escape, so an edit written through to that font would show.
TEST(ChooseFontPageTest, CancellingLeavesTheCallersFontUntouched)
{
    LOGFONTW font = Tahoma(-11);
    const LOGFONTW before = font;
    WhenModalOpens([](QWidget* window) {
        Pump();
        for (UINT id : {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_UNDERLINE, IDC_FONT_CLEARTYPE})
            QTest::mouseClick(Box(window, id), Qt::LeftButton);
        QTest::keyClicks(Combo(window, IDC_FONT_SIZE)->lineEdit(), "24");
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunChooseFont(font));
    ClearModalActions();
    // Compares the whole structure byte by byte, so a change to a field that has no control on the
    // page is noticed as well.
    EXPECT_EQ(std::memcmp(&font, &before, sizeof font), 0);
}

} // namespace
