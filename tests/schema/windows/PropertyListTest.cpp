#include <memory>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QHeaderView>
#include <QTreeView>

#include "WindowTesting.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/GdiObject.h"
#include "platform/classlib/WndClass.h"
#include "schema/PropertyItemArray.h"
#include "schema/windows/PropertyList.h"
#include "schema/StringPropertyItem.h"

#include <gtest/gtest.h>

namespace {

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WCHAR* white = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(m_parent.CreateEx(0, white, u"Parent", WS_OVERLAPPED, RECT{0, 0, 240, 200}, nullptr, 0));
        // The list is a child window, so the parent must exist first. Its width of 240 is what the
        // column widths are checked against.
        ASSERT_TRUE(
            m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{0, 0, 240, 200}, &m_parent, 102));
        m_parent.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        Pump();
    }

    CWnd m_parent;
    CPropertyList m_list;
};

TEST_F(PropertyListTest, HasPropertyAndValueColumns)
{
    CHeaderCtrl* header = m_list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 2);
    EXPECT_EQ(header->GetItemText(0), u"Property");
    EXPECT_EQ(header->GetItemText(1), u"Value");
    EXPECT_EQ(m_list.GetColumnWidth(0), 100);
    // The two columns together fill the list: 100 + 140 = 240.
    EXPECT_EQ(m_list.GetColumnWidth(1), 140);
}

TEST_F(PropertyListTest, ShowsOneRowPerItemAndNoneForNoItems)
{
    // The items are given the addresses of these strings, so the strings are declared before the
    // array and outlive it.
    const std::u16string first = u"Orders";
    const std::u16string second = u"";
    CPropertyItemArray items;
    items.Add(std::make_unique<CStringPropertyItem>(u"Name", &first));
    items.Add(std::make_unique<CStringPropertyItem>(u"Empty", &second));
    m_list.ShowProperties(&items);
    using RowTexts = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(ReportRows(m_list), (RowTexts{{u"Name", u"Orders"}, {u"Empty", u""}}));
    // Null stands for nothing to show, and must also remove the two rows already there.
    m_list.ShowProperties(nullptr);
    EXPECT_TRUE(ReportRows(m_list).empty());
}

TEST_F(PropertyListTest, FontReachesTheRowsAndTheHeadings)
{
    LOGFONTW logFont{};
    // A negative height asks for the character height in pixels, hence the 16 expected below.
    logFont.lfHeight = -16;
    logFont.lfWeight = FW_BOLD;
    const char16_t face[] = u"Tahoma";
    // The end of the array lies past its terminating zero, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), logFont.lfFaceName);
    CFont font;
    font.CreateFontIndirect(&logFont);
    m_list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    auto* view = qobject_cast<QTreeView*>(WidgetOf(&m_list));
    ASSERT_NE(view, nullptr);
    // The heading is a widget of its own, so its font is checked separately. QFontInfo reports the
    // font really in use rather than the one requested, so Tahoma must resolve on the machine
    // running the test.
    for (QWidget* widget : {static_cast<QWidget*>(view), static_cast<QWidget*>(view->header())}) {
        const QFontInfo info(widget->font());
        EXPECT_EQ(info.pixelSize(), 16);
        EXPECT_TRUE(info.bold());
        EXPECT_EQ(info.family().toStdString(), "Tahoma");
    }
}

TEST_F(PropertyListTest, TappingARowSelectsItAndChangesNothingElse)
{
    const std::u16string value = u"v";
    CPropertyItemArray items;
    items.Add(std::make_unique<CStringPropertyItem>(u"A", &value));
    items.Add(std::make_unique<CStringPropertyItem>(u"B", &value));
    m_list.ShowProperties(&items);
    Pump();
    RECT rect;
    ASSERT_TRUE(m_list.GetItemRect(1, &rect, 0));
    // Taken before the tap, so that any change to the row texts shows up in the comparison.
    const auto before = ReportRows(m_list);
    Tap(ClientOf(&m_list), QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    // A start of -1 searches from the first row; the result is the zero-based index, so 1 is the
    // row "B".
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(ReportRows(m_list), before);
}

} // namespace
