#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/Brush.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/Pen.h"

#include <gtest/gtest.h>

namespace {

// One object of each kind: make builds its handle, handle reads it.
struct GdiCase {
    std::string name;
    std::function<BOOL()> make;
    std::function<const void*()> handle;
    std::function<BOOL()> remove;
};

// Each object owns one handle: making another deletes the one held, and DeleteObject deletes it
// once. The sanitized build reports a handle left behind or deleted twice.
TEST(GdiObjectTest, AnObjectOwnsOneHandleAndDeletesItOnce)
{
    CPen pen;
    CBrush brush;
    CFont font;
    LOGFONTW logFont{};
    logFont.lfHeight = -12;
    const std::vector<GdiCase> cases = {
        {"pen", [&] { return pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); }, [&] { return pen.GetSafeHandle(); },
         [&] { return pen.DeleteObject(); }},
        {"brush", [&] { return brush.CreateSolidBrush(RGB(0, 0, 0)); }, [&] { return brush.GetSafeHandle(); },
         [&] { return brush.DeleteObject(); }},
        {"font", [&] { return font.CreateFontIndirect(&logFont); }, [&] { return font.GetSafeHandle(); },
         [&] { return font.DeleteObject(); }},
    };
    for (const GdiCase& c : cases) {
        EXPECT_EQ(c.handle(), nullptr) << c.name;
        EXPECT_FALSE(c.remove()) << c.name << ": there is nothing to delete";
        ASSERT_TRUE(c.make()) << c.name;
        ASSERT_TRUE(c.make()) << c.name << ": the second replaces the first";
        EXPECT_NE(c.handle(), nullptr) << c.name;
        EXPECT_TRUE(c.remove()) << c.name;
        EXPECT_EQ(c.handle(), nullptr) << c.name;
        EXPECT_FALSE(c.remove()) << c.name << ": deleted once";
        ASSERT_TRUE(c.make()) << c.name << ": the destructor deletes this one";
    }
}

} // namespace
