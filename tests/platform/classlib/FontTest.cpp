#include <set>
#include <string>
#include <vector>

#include "WindowTesting.h"
#include "platform/classlib/ClientDC.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/PaintDC.h"
#include "platform/classlib/WndClass.h"
#include "platform/kernel/WideString.h"

#include <gtest/gtest.h>

namespace {

// A white window that draws one line of text in the font it is given.
class TextCanvas : public CWnd {
public:
    CFont* m_pFont = nullptr;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            dc.PatBlt(0, 0, 200, 40, PATCOPY); // with the white stock brush a context starts with
            if (m_pFont) {
                dc.SelectObject(m_pFont);
                RECT area{4, 4, 196, 36};
                dc.DrawText(u"Choose Font Style Preview", -1, &area, DT_SINGLELINE);
            }
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

// The ink of the image: how dark its pixels are, summed.
long long Ink(const QImage& image)
{
    // White adds 0 and black adds 255, so two black pixels on white give 510.
    long long ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

LOGFONTW Tahoma(LONG weight)
{
    // Zeroing the structure also terminates the face name, because the copy below writes the six
    // letters without a closing zero.
    LOGFONTW logFont{};
    logFont.lfHeight = -11;
    logFont.lfWeight = weight;
    const std::u16string face = u"Tahoma";
    face.copy(logFont.lfFaceName, face.size());
    return logFont;
}

TEST(FontTest, BoldTahomaDrawsWithMoreInkThanRegular)
{
    TextCanvas canvas;
    ASSERT_TRUE(canvas.CreateEx(0, AfxRegisterWndClass(0), u"Text", WS_OVERLAPPED, RECT{0, 0, 200, 40}, nullptr, 0));
    canvas.ShowWindow(SW_SHOW);
    long long ink[2] = {};
    const LONG weights[2] = {FW_NORMAL, FW_BOLD};
    for (int i = 0; i < 2; ++i) {
        const LOGFONTW logFont = Tahoma(weights[i]);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&logFont));
        canvas.m_pFont = &font;
        canvas.Invalidate();
        canvas.UpdateWindow();
        Pump();
        ink[i] = Ink(ScreenImage(WidgetOf(&canvas)));
        // The font dies at the end of this round, so the window must not keep its address for a
        // later paint.
        canvas.m_pFont = nullptr;
    }
    EXPECT_GT(ink[0], 0);
    // Emboldened strokes are about a pixel wider; thin "bold" outlines give the same ink.
    EXPECT_GT(ink[1], ink[0] * 6 / 5) << "regular " << ink[0] << ", bold " << ink[1];
    canvas.DestroyWindow();
    Pump();
}

int CollectFamily(const LOGFONTW* logFont, LPARAM lParam)
{
    reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(Utf16ToUtf8(logFont->lfFaceName));
    // Nonzero keeps the enumeration going; 0 would stop it after the first family.
    return 1;
}

TEST(FontTest, FamiliesAreListedOnceByNameWithoutFoundry)
{
    CClientDC dc(nullptr);
    std::vector<std::string> all;
    EnumFontFamiliesW(dc, nullptr, &CollectFamily, reinterpret_cast<LPARAM>(&all));
    ASSERT_FALSE(all.empty());
    // The set merges repeats: 40 names with one of them listed twice would leave 39 here, and the
    // sizes would differ.
    const std::set<std::string> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size()) << "a family is listed twice";
    for (const std::string& name : all)
        EXPECT_EQ(name.find('['), std::string::npos) << name;
    EXPECT_TRUE(distinct.count("Tahoma"));

    // Asking for one family finds it by its plain name, once.
    std::vector<std::string> one;
    // The lower-case request must still match, and the name reported must keep its own capitals.
    EnumFontFamiliesW(dc, u"tahoma", &CollectFamily, reinterpret_cast<LPARAM>(&one));
    EXPECT_EQ(one, std::vector<std::string>{"Tahoma"});
}

} // namespace
