#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QRegion>
#include <QScrollBar>
#include <QTest>

#include "WindowTesting.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/WndClass.h"
#include "platform/controls/ListViewNotify.h"

#include <gtest/gtest.h>

namespace {

// The owner of an owner-data list: every cell's text names its row and column.
class Owner : public CWnd {
protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        *result = 0;
        if (header->code == NM_DBLCLK) {
            const auto* tap = reinterpret_cast<const NMITEMACTIVATE*>(header);
            m_doubleTaps.push_back({tap->iItem, tap->iSubItem});
            return TRUE;
        }
        if (header->code == LVN_GETINFOTIPW) {
            // The value column has a tip of its own; the others keep the list's.
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
            ++m_nTipsAsked;
            if (tip->iSubItem == 1) {
                const std::u16string text = u"seven times " + Number(tip->iItem);
                std::copy(text.begin(), text.end(), tip->pszText);
                tip->pszText[text.size()] = 0;
            }
            return TRUE;
        }
        if (header->code != LVN_GETDISPINFOW)
            return TRUE;
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
        const int row = info->item.iItem;
        std::u16string text;
        switch (info->item.iSubItem) {
        case 0: text = u"row " + Number(row); break;
        case 1: text = Number(row * 7); break;
        default: text = u"a note on row " + Number(row) + u" that is too long for its cell"; break;
        }
        text.resize(std::min<std::size_t>(text.size(), info->item.cchTextMax - 1));
        std::copy(text.begin(), text.end(), info->item.pszText);
        info->item.pszText[text.size()] = 0;
        return TRUE;
    }

public:
    std::vector<std::pair<int, int>> m_doubleTaps; // row and column of each NM_DBLCLK
    int m_nTipsAsked = 0;                          // LVN_GETINFOTIPW notifications

private:
    static std::u16string Number(int value)
    {
        const std::string digits = std::to_string(value);
        // Decimal digits and the minus sign are ASCII, so widening them one by one gives valid
        // UTF-16.
        return std::u16string(digits.begin(), digits.end());
    }
};

// Gathers what the viewport was asked to paint.
class PaintedArea : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on; true would swallow the paint and leave the viewport
        // stale.
        return false;
    }
};

// Builds an owner with a report list of 1000 virtual rows and keeps the Qt view behind the list,
// so that tests can drive its scroll bars and selection directly.
class OwnerDataListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_OVERLAPPED, RECT{0, 0, 240, 320}, nullptr, 0));
        // A height that leaves the last row cut, as a real screen does.
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL,
                                  RECT{0, 0, 240, 207}, &m_owner, 1));
        m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 80);
        m_list.InsertColumn(1, u"Value", LVCFMT_RIGHT, 60, 1);
        m_list.InsertColumn(2, u"Note", LVCFMT_LEFT, 180, 2);
        // An owner-data list is told only how many rows it has; their texts are asked for when
        // needed.
        m_list.SetItemCount(1000);
        m_owner.ShowWindow(SW_SHOW);
        Pump();
        m_pView = qobject_cast<QAbstractItemView*>(WidgetOf(&m_list));
        ASSERT_NE(m_pView, nullptr);
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        Pump();
    }

    QWidget* Viewport() { return m_pView->viewport(); }
    // Row top shown at the top, row selected the selected one, the columns scrolled by offset pixels,
    // all painted afresh.
    void Show(int top, int selected, int offset)
    {
        // The scroll position is set before the current row, since changing the current row may
        // scroll the view to reveal it. A row already wholly in view leaves the top where it was
        // put.
        m_pView->verticalScrollBar()->setValue(top);
        m_pView->horizontalScrollBar()->setValue(offset);
        m_pView->selectionModel()->setCurrentIndex(m_pView->model()->index(selected, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Viewport()->repaint();
        Pump();
    }

    Owner m_owner;
    CListCtrl m_list;
    QAbstractItemView* m_pView = nullptr;
};

// Compares the screen after each kind of step with a full repaint of the same state. Pixels that
// were moved wrongly, or rows that were left unpainted, show up as differing lines.
TEST_F(OwnerDataListTest, ALineOrAPageStepShowsWhatAFullPaintShows)
{
    // This counts whole rows: with a page of 10 and row 100 on top, rows 100 to 109 are whole and
    // row 110 is cut.
    const int page = m_list.GetCountPerPage();
    // With more than four whole rows in view, one row is less than a quarter of the viewport,
    // which the limit on small paints relies on.
    ASSERT_GT(page, 4);
    Show(100, 100, 0);
    // The row below the last whole one shows in part, as on a real screen.
    ASSERT_GT(m_pView->visualRect(m_pView->model()->index(100 + page, 0)).bottom(), Viewport()->height() - 1);
    struct Case {
        const char* name;
        std::function<void(QAbstractItemView*)> step;
        int selected; // the row selected before the step
        int top;      // the top row after it (from 100)
        bool small;   // only the uncovered rows are painted
    };
    const auto action = [](QAbstractSlider::SliderAction what) {
        // The action is captured by value because the returned function is called after this
        // helper has ended.
        return [what](QAbstractItemView* view) { view->verticalScrollBar()->triggerAction(what); };
    };
    const std::vector<Case> cases = {
        {"line down", action(QAbstractSlider::SliderSingleStepAdd), 102, 101, true},
        {"line up", action(QAbstractSlider::SliderSingleStepSub), 102, 99, true},
        {"page down", action(QAbstractSlider::SliderPageStepAdd), 102, 100 + page, false},
        {"page up", action(QAbstractSlider::SliderPageStepSub), 102, 100 - page, false},
        // The selection moves and the rows scroll in one step.
        {"Down on the last whole row", [](QAbstractItemView* view) { QTest::keyClick(view, Qt::Key_Down); },
         100 + page - 1, 101, false},
        {"Up on the top row", [](QAbstractItemView* view) { QTest::keyClick(view, Qt::Key_Up); }, 100, 99, false},
    };
    // The columns add up to 320 pixels in a list 240 wide, so there is room to scroll them by 30.
    for (const int offset : {0, 30}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (offset ? ", columns scrolled" : ""));
            Show(100, c.selected, offset);
            PaintedArea painted;
            Viewport()->installEventFilter(&painted);
            c.step(m_pView);
            Pump();
            // The filter comes off before the full repaint below, which would otherwise count as
            // part of the step.
            Viewport()->removeEventFilter(&painted);
            // A step that did not scroll as expected would make the image comparison meaningless,
            // so the test stops here.
            ASSERT_EQ(m_pView->verticalScrollBar()->value(), c.top);
            // This has to be grabbed before the repaint, which would cover up whatever the step
            // left wrong.
            const QImage stepped = ScreenImage(Viewport());
            Viewport()->repaint();
            Pump();
            const QImage full = ScreenImage(Viewport());
            ASSERT_EQ(stepped.size(), full.size());
            std::vector<int> wrongLines;
            // Both grabs have the same size and the same 32-bit format, so whole pixel lines can
            // be compared as bytes.
            for (int y = 0; y < full.height(); ++y)
                if (std::memcmp(stepped.constScanLine(y), full.constScanLine(y), full.bytesPerLine()) != 0)
                    wrongLines.push_back(y);
            EXPECT_TRUE(wrongLines.empty())
                << "first wrong pixel line " << wrongLines.front() << " of " << wrongLines.size();
            if (c.small) {
                EXPECT_LT(painted.painted.boundingRect().height(), Viewport()->height() / 4);
            }
        }
    }
}

TEST_F(OwnerDataListTest, TheTopRowIsCurrentFromTheStartAndAPageKeyMovesAWholePage)
{
    const int page = m_list.GetCountPerPage();
    ASSERT_GT(page, 4);
    m_pView->setFocus();
    Pump();
    struct Step {
        const char* name;
        Qt::Key key;
        int top;     // the top row after the key
        int current; // the current (and selected) row after it
    };
    const std::vector<Step> steps = {
        {"at the start", Qt::Key_unknown, 0, 0},
        {"Page Down", Qt::Key_PageDown, page, page},
        {"Page Down again", Qt::Key_PageDown, 2 * page, 2 * page},
        {"Down", Qt::Key_Down, 2 * page, 2 * page + 1},
        {"Page Up", Qt::Key_PageUp, page, page + 1},
        {"Page Up to the top", Qt::Key_PageUp, 0, 1},
        {"Page Up at the top", Qt::Key_PageUp, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.key != Qt::Key_unknown)
            QTest::keyClick(m_pView, step.key);
        Pump();
        EXPECT_EQ(m_pView->verticalScrollBar()->value(), step.top);
        EXPECT_EQ(m_pView->currentIndex().row(), step.current);
        EXPECT_TRUE(m_pView->selectionModel()->isRowSelected(step.current, QModelIndex()));
    }
    // The current row shows the focus: its line differs from the same row drawn without it.
    const QRect line(0, m_pView->visualRect(m_pView->currentIndex()).top(), Viewport()->width(), 4);
    const QImage focused = ScreenImage(Viewport()).copy(line);
    m_pView->clearFocus();
    Pump();
    EXPECT_NE(ScreenImage(Viewport()).copy(line), focused);
}

TEST_F(OwnerDataListTest, ANewCountKeepsTheCurrentRowAndTheRowsScrolledTo)
{
    // The current row scrolled away from, as a drag of the thumb leaves it.
    Show(300, 310, 0);
    m_pView->verticalScrollBar()->setValue(500);
    m_list.SetItemCount(2000);
    Pump();
    EXPECT_EQ(m_pView->currentIndex().row(), 310);
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 500);
    // Fewer rows than the current one's number: the last row is current.
    m_list.SetItemCount(100);
    Pump();
    EXPECT_EQ(m_pView->currentIndex().row(), 99);
}

// A count given with LVSICF_NOSCROLL adds or takes away rows at the end: the current cell (its
// column too), the selection and where the rows are scrolled to stay, as far as the rows left allow.
TEST_F(OwnerDataListTest, ACountThatKeepsItsPlaceKeepsTheCurrentCell)
{
    Show(300, 310, 0);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, m_pView->visualRect(m_pView->model()->index(310, 2)).center());
    Pump();
    ASSERT_EQ(m_list.GetCurrentColumn(), 2);
    m_pView->verticalScrollBar()->setValue(500);
    for (int count : {2000, 1500, 5000000}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(m_list.SetItemCount(count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL));
        Pump();
        EXPECT_EQ(m_list.GetItemCount(), count);
        EXPECT_EQ(m_pView->currentIndex().row(), 310);
        EXPECT_EQ(m_list.GetCurrentColumn(), 2);
        EXPECT_TRUE(m_pView->selectionModel()->isRowSelected(310, QModelIndex()));
        EXPECT_EQ(m_pView->verticalScrollBar()->value(), 500);
        EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), count - m_list.GetCountPerPage());
    }
    ASSERT_TRUE(m_list.SetItemCount(200, LVSICF_NOSCROLL));
    Pump();
    EXPECT_EQ(m_list.GetItemCount(), 200);
    EXPECT_EQ(m_pView->verticalScrollBar()->maximum(), 200 - m_list.GetCountPerPage());
    EXPECT_EQ(m_pView->verticalScrollBar()->value(), 200 - m_list.GetCountPerPage());
    ASSERT_TRUE(m_list.SetItemCount(0, LVSICF_NOSCROLL));
    Pump();
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_FALSE(m_pView->currentIndex().isValid());
}

// Resting the pointer on a cell shows the text its column cuts, or the tip its owner gives; a cell
// shown whole has none. A double tap tells the owner the cell.
TEST_F(OwnerDataListTest, TipsShowCutTextsOrTheOwnersAndADoubleTapIsTold)
{
    // Painting and scrolling ask for no tip: only a pointer at rest does.
    Show(0, 0, 0);
    Show(500, 510, 40);
    QTest::keyClick(m_pView, Qt::Key_PageDown);
    Pump();
    Show(0, 0, 0);
    EXPECT_EQ(m_owner.m_nTipsAsked, 0);

    const auto tipAt = [this](int row, int column) {
        return ToolTipAt(Viewport(), m_pView->visualRect(m_pView->model()->index(row, column)).center()).toStdString();
    };
    EXPECT_EQ(tipAt(3, 0), "");
    EXPECT_EQ(tipAt(3, 1), "seven times 3");
    EXPECT_EQ(tipAt(3, 2), "a note on row 3 that is too long for its cell");
    EXPECT_EQ(ToolTipAt(Viewport(), QPoint(2, Viewport()->height() + 50)).toStdString(), "");

    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, m_pView->visualRect(m_pView->model()->index(2, 1)).center());
    Pump();
    EXPECT_EQ(m_owner.m_doubleTaps, (std::vector<std::pair<int, int>>{{2, 1}}));
}

} // namespace
