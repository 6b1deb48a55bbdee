/*
 * Checks a report list, its heading and a tree through the notifications they send their parent.
 * The host window records the code of each notification and passes it to a function that the
 * running test supplies, so a test can colour cells, supply a child flag or refuse an expansion.
 * Results are read back through the control classes, or from the Qt views as pixels where only
 * drawing shows them.
 */
#include <functional>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QImage>
#include <QTreeView>
#include <QTreeWidget>

#include "WindowTesting.h"
#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/TreeCtrl.h"
#include "platform/classlib/WndClass.h"
#include "platform/kernel/WideString.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

// A window holding a list and a tree, answering their notifications as the test decides.
class Host : public CWnd {
public:
    std::function<LRESULT(NMHDR*)> m_answer; // null: 0 for everything
    std::vector<UINT> m_codes;               // the notification codes seen, in order

protected:
    // Records the code before asking for the answer, so codes are kept even when no answer
    // function is set. The function's return value goes back to the control as the notification's
    // result.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        m_codes.push_back(header->code);
        *result = m_answer ? m_answer(header) : 0;
        return TRUE;
    }
};

// Puts a list above a tree in one host window, with control ids 1 and 2, so both controls notify
// the same parent.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, AfxRegisterWndClass(0), u"Host", WS_OVERLAPPED, RECT{0, 0, 240, 300}, nullptr, 0));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 240, 150}, &m_host, 1));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 150, 240, 300},
                                  &m_host, 2));
        m_host.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        Pump();
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            names.push_back(Utf16ToUtf8(m_list.GetItemText(row, 0)));
        return names;
    }

    Host m_host;
    CListCtrl m_list;
    CTreeCtrl m_tree;
};

// Compares by item data, with direction 1 for ascending and -1 for descending. For 3 and 1 the
// comparison gives 1, and a direction of -1 turns it into -1, which puts 3 first. Comparing
// instead of subtracting avoids narrowing a wide difference to int.
int ByData(LPARAM a, LPARAM b, LPARAM direction)
{
    return static_cast<int>((a > b) - (a < b)) * static_cast<int>(direction);
}

TEST_F(ReportListTest, RowsSortByTheirDataAndTheSelectionFollowsItsRow)
{
    m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    const std::vector<std::pair<const char16_t*, LPARAM>> rows = {
        {u"three", 3}, {u"one", 1}, {u"two-a", 2}, {u"two-b", 2}, {u"zero", 0}};
    for (const auto& [text, data] : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        // Using the current count as the index appends the row, so the rows start in the order
        // listed above.
        item.iItem = m_list.GetItemCount();
        // The item structure serves reading as well as writing, so its text pointer is not const.
        item.pszText = const_cast<WCHAR*>(text);
        item.lParam = data;
        ASSERT_GE(m_list.InsertItem(&item), 0);
    }
    auto* view = dynamic_cast<QTreeView*>(WidgetOf(&m_list));
    // Row 1 is "one"; it is selected through the view, as a user's choice would be.
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    ASSERT_TRUE(m_list.SortItems(ByData, 1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"zero", "one", "two-a", "two-b", "three"}));
    // The data has to travel with its row: "three" is now last and still carries 3.
    EXPECT_EQ(m_list.GetItemData(4), 3);
    // A start of -1 searches from the first row. "one" now stands at row 1, and after the
    // descending sort below it is expected at row 3.
    EXPECT_EQ(Utf16ToUtf8(m_list.GetItemText(m_list.GetNextItem(-1, LVNI_SELECTED), 0)), "one");

    ASSERT_TRUE(m_list.SortItems(ByData, -1));
    // Rows the comparison finds equal keep their order.
    EXPECT_EQ(Names(), (std::vector<std::string>{"three", "two-a", "two-b", "one", "zero"}));
    EXPECT_EQ(Utf16ToUtf8(m_list.GetItemText(m_list.GetNextItem(-1, LVNI_SELECTED), 0)), "one");
}

// Follows the custom draw exchange from the whole list to the row to the cell. The host asks for
// the next finer level at each stage and gives the second column a background of its own.
TEST_F(ReportListTest, CustomDrawColoursTheCellsTheParentChooses)
{
    m_list.InsertColumn(0, u"A", LVCFMT_LEFT, 60);
    m_list.InsertColumn(1, u"B", LVCFMT_LEFT, 60, 1);
    m_list.InsertItem(0, u"row");
    m_list.SetItemText(0, 1, u"cell");
    std::vector<DWORD> stages;
    m_host.m_answer = [&](NMHDR* header) -> LRESULT {
        if (header->code != NM_CUSTOMDRAW)
            return 0;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        stages.push_back(draw->nmcd.dwDrawStage);
        // Without this answer the list would not go on to report its rows, nor, without the next
        // one, their cells.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        // The colour is handed back in the notification structure itself, and the default drawing
        // then uses it.
        if (draw->iSubItem == 1)
            draw->clrTextBk = RGB(10, 200, 30);
        return CDRF_DODEFAULT;
    };
    auto* view = dynamic_cast<QTreeView*>(WidgetOf(&m_list));
    const QImage image = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QRect second = view->visualRect(view->model()->index(0, 1));
    // The sample lies near the cell's top right corner, where the short texts do not reach, so it
    // shows plain background.
    EXPECT_EQ(QColor(image.pixel(second.right() - 2, second.top() + 1)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(image.pixel(first.right() - 2, first.top() + 1)), QColor(255, 255, 255));
    // One row with two columns gives at least four stages: the list, the row and its two cells.
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages[0], CDDS_PREPAINT);
    EXPECT_EQ(stages[1], CDDS_ITEMPREPAINT);
    EXPECT_EQ(stages[2], CDDS_ITEMPREPAINT | CDDS_SUBITEM);
}

// Measures the heading by the pixel columns that hold something dark, before and after an image is
// set on its right. It then taps the heading and looks for the click among the recorded codes.
TEST_F(ReportListTest, AHeadingShowsItsImageBesideItsTextAndTellsTheParentOfATap)
{
    m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    CImageList marks;
    // Each image is 16 pixels wide, and magenta marks the transparent parts.
    ASSERT_TRUE(marks.Create(IDB_SORTMARKS, 16, 8, RGB(255, 0, 255)));
    CHeaderCtrl* header = m_list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    header->SetImageList(&marks);
    auto* view = dynamic_cast<QTreeView*>(WidgetOf(&m_list));
    auto darkColumns = [&] {
        const QImage image = view->header()->grab().toImage();
        std::vector<int> columns;
        // Inside the heading, away from its frame.
        for (int x = 3; x < view->header()->sectionSize(0) - 4; ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                if (qGray(image.pixel(x, y)) < 40) {
                    columns.push_back(x);
                    // One dark pixel is enough, so each column is listed once and the list stays
                    // in ascending order.
                    break;
                }
        return columns;
    };
    const std::vector<int> plain = darkColumns();
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    // The present format is read first so that adding the image flags keeps the flags already
    // there.
    ASSERT_TRUE(header->GetItem(0, &item));
    EXPECT_EQ(item.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT), 0);
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = 1;
    ASSERT_TRUE(header->SetItem(0, &item));
    const std::vector<int> marked = darkColumns();
    // The text stays where it was; the mark adds dark columns to the right of it.
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.front(), plain.front());
    // If the text ends at column 40, the mark must reach at least column 43; a slight shift of the
    // text would not do.
    EXPECT_GT(marked.back(), plain.back() + 2);

    QHeaderView* heading = view->header();
    // The middle of the section is well away from its edges, where a press could start a resize
    // instead of a click.
    Tap(heading->viewport(), QPoint(heading->sectionSize(0) / 2, heading->height() / 2));
    EXPECT_NE(std::find(m_host.m_codes.begin(), m_host.m_codes.end(), HDN_ITEMCLICKW), m_host.m_codes.end());
}

// Changes the parent's answer twice and checks that the tree takes it up, first after the item's
// data is set and then after a repaint.
TEST_F(ReportListTest, ACallbackItemShowsAButtonExactlyWhileItsParentSaysItHasChildren)
{
    bool hasChildren = true;
    m_host.m_answer = [&](NMHDR* header) -> LRESULT {
        if (header->code == TVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            // The mask says which fields the tree wants filled, so the child flag is written only
            // when asked for.
            if (info->item.mask & TVIF_CHILDREN)
                info->item.cChildren = hasChildren ? 1 : 0;
        }
        return 0;
    };
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<WCHAR*>(u"folder");
    // This value tells the tree to ask the parent for the child flag instead of storing one.
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.lParam = 7;
    HTREEITEM item = m_tree.InsertItem(&insert);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(m_tree.ItemHasChildren(item));
    hasChildren = false;
    m_tree.SetItemData(item, 0);
    EXPECT_FALSE(m_tree.ItemHasChildren(item));
    hasChildren = true;
    // Drawing the item asks again.
    WidgetOf(&m_tree)->grab();
    EXPECT_TRUE(m_tree.ItemHasChildren(item));
}

// Sends the expand message twice, first with a parent that refuses and then with one that agrees.
TEST_F(ReportListTest, TvmExpandTellsTheParentFirstWhichMayRefuse)
{
    HTREEITEM item = m_tree.InsertItem(u"folder", 0, 0);
    m_tree.InsertItem(u"child", 0, 0, item);
    // A nonzero answer to the expanding notification forbids the change, and 0 lets it go on.
    LRESULT refuse = 1;
    std::vector<UINT> actions;
    m_host.m_answer = [&](NMHDR* header) -> LRESULT {
        if (header->code != TVN_ITEMEXPANDINGW)
            return 0;
        actions.push_back(reinterpret_cast<NMTREEVIEWW*>(header)->action);
        return refuse;
    };
    EXPECT_FALSE(m_tree.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)));
    EXPECT_FALSE(m_tree.IsExpanded(item));
    refuse = 0;
    EXPECT_TRUE(m_tree.SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)));
    EXPECT_TRUE(m_tree.IsExpanded(item));
    // The refused attempt was announced as well, so both requests appear here.
    EXPECT_EQ(actions, (std::vector<UINT>{TVE_EXPAND, TVE_EXPAND}));
    // Expand is the program's own and tells nobody.
    m_tree.Expand(item, TVE_COLLAPSE);
    EXPECT_FALSE(m_tree.IsExpanded(item));
    // The collapse through Expand added no third entry.
    EXPECT_EQ(actions.size(), 2u);
}

} // namespace
