/*
 * Runs one search at a time over the table's rows and shows its progress in a line at the bottom
 * of the page. Start tries a search on a thread of its own and falls back to steps posted to the
 * window's thread; both report to OnStep, which alone decides whether to go on, show the row found
 * or say why there is none. Each posted message carries the search's serial and a weak pointer to
 * this object, so late ones are dropped. Show is the single place where the state changes, and it
 * keeps button, layout and drawing in line with it.
 */
#include "tableview/windows/TableFind.h"

#include <algorithm>
#include <vector>

#include "platform/classlib/DC.h"
#include "platform/classlib/Brush.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/NumberText.h"
#include "platform/classlib/Pen.h"
#include "platform/classlib/Rect.h"
#include "platform/classlib/WindowThread.h"
#include "res/Resource.h"
#include "tableview/BackgroundFind.h"
#include "tableview/windows/FindDlg.h"
#include "tableview/windows/TablePage.h"

namespace {

constexpr int kMargin = 4;         // pixels between the line's text and its edges
constexpr int kCancelWidth = 56;   // pixels
constexpr int kProgressHeight = 2; // pixels of the bar along the line's top
constexpr COLORREF kLineColor = RGB(255, 255, 255);
constexpr COLORREF kProgressColor = RGB(0, 0, 128);
constexpr COLORREF kRuleColor = RGB(0, 0, 0);

} // namespace

CTableFind::CTableFind(CTablePage& page) : m_page(page), m_pAlive(std::make_shared<CTableFind*>(this))
{
}

CTableFind::~CTableFind()
{
    // From here the weak pointers in messages already posted no longer lock, so those messages do
    // nothing when they arrive after destruction.
    m_pAlive.reset();
    m_pSearch.reset();
}

void CTableFind::SetTable(IOpenRowset** session, const std::u16string& fileName, const std::u16string& tableName)
{
    m_session = session;
    m_strFileName = fileName;
    m_strTableName = tableName;
}

void CTableFind::Find()
{
    CDataGrid& grid = m_page.GetGrid();
    const CColumnBinder* rows = grid.GetReader().GetBinder();
    // Without a binder the table is not open, so there are no headings to offer.
    if (!rows)
        return;
    std::vector<std::u16string> columns;
    const CColumnBinder& binder = *rows;
    // Ordinal 0 is the bookmark column and is skipped: a column count of 4 gives ordinals 1 to 3.
    // A column without a heading still adds an empty entry, since leaving it out would shift the
    // ordinals of those after it.
    for (DBORDINAL ordinal = 1; ordinal < binder.GetColumnCount(); ++ordinal) {
        DBORDINAL index = 0;
        const WCHAR* heading = nullptr;
        if (binder.GetColumnIndex(ordinal, index))
            heading = binder.GetColumn(index).pwszName;
        columns.push_back(heading ? heading : u"");
    }
    CFindDlg dialog(std::move(columns), &m_page);
    dialog.m_strText = m_strText;
    dialog.m_nOrdinal = m_nOrdinal;
    if (dialog.DoModal() != IDOK)
        return;
    // A new search includes the current row itself, unlike FindAgain. Without a current row, -1 is
    // raised to 0.
    Start(dialog.m_strText, dialog.m_nOrdinal, false, std::max(grid.GetNextItem(-1, LVNI_FOCUSED), 0));
}

void CTableFind::FindAgain(bool backward)
{
    if (m_strText.empty()) {
        Find();
        return;
    }
    // With row 5 current, the search goes on from 6, or from 4 backward. Row 0 backward gives -1,
    // which Start answers with "Not found" at once.
    const int current = m_page.GetGrid().GetNextItem(-1, LVNI_FOCUSED);
    // Without a current row the search starts at the first row (backward: nothing is before it).
    const long long from = current < 0 ? (backward ? -1 : 0) : current + (backward ? -1 : 1);
    Start(m_strText, m_nOrdinal, backward, from);
}

void CTableFind::Start(const std::u16string& text, DBORDINAL ordinal, bool backward, long long from)
{
    // Cancel must leave m_strText alone, because FindAgain passes that very string as text.
    Cancel();
    m_strText = text;
    m_nOrdinal = ordinal;
    m_bBackward = backward;
    // Cancel has raised the serial once already, so the first search runs as 2. The number is
    // fixed in a local for the messages to carry.
    const std::uint64_t serial = ++m_serial;
    // This test has to come before the cast below: DBCOUNTITEM is unsigned, and -1 would become a
    // huge row number.
    if (from < 0) {
        m_nReached = 0;
        Show(State::NotFound);
        return;
    }
    m_nReached = static_cast<DBCOUNTITEM>(from);
    Show(State::Running);
    if (!m_strFileName.empty()) {
        m_pSearch = std::make_unique<CBackgroundFind>();
        CBackgroundFind::Request request{m_strFileName, m_strTableName, text, ordinal, backward, m_nReached};
        const std::weak_ptr<CTableFind*> alive = m_pAlive;
        // The callback touches no member and only posts. The pointer is locked on the window's
        // thread, where this object is also destroyed, so it cannot go away between the lock and
        // the call.
        if (m_pSearch->Start(request, [alive, serial](HRESULT result, DBCOUNTITEM row) {
                AfxPostToWindowThread([alive, serial, result, row] {
                    if (const std::shared_ptr<CTableFind*> find = alive.lock())
                        (*find)->OnStep(serial, result, row);
                });
            }))
            return;
        m_pSearch.reset();
    }
    // A file opened with a password is searched on the window's own connection, a short step at a
    // time.
    const HRESULT hr = m_here.Start(m_session, m_strTableName, text, ordinal, backward, m_nReached, true);
    // A failed start takes the same way as a failed step, so the finder is closed and the line
    // reports it.
    if (FAILED(hr)) {
        OnStep(serial, hr, m_nReached);
        return;
    }
    PostStepHere(serial);
}

void CTableFind::PostStepHere(std::uint64_t serial)
{
    // Each step is a message of its own, which lets painting and the Cancel button get their turn
    // in between.
    const std::weak_ptr<CTableFind*> alive = m_pAlive;
    AfxPostToWindowThread([alive, serial] {
        if (const std::shared_ptr<CTableFind*> find = alive.lock())
            (*find)->StepHere(serial);
    });
}

void CTableFind::StepHere(std::uint64_t serial)
{
    if (serial != m_serial || m_state != State::Running)
        return;
    // Starts from the last row reached, so OnStep gets a defined row whatever the step returns.
    DBCOUNTITEM row = m_nReached;
    const HRESULT hr = m_here.Step(&row);
    OnStep(serial, hr, row);
    if (hr == DB_S_STOPLIMITREACHED)
        PostStepHere(serial);
}

void CTableFind::OnStep(std::uint64_t serial, HRESULT result, DBCOUNTITEM row)
{
    if (serial != m_serial || m_state != State::Running)
        return;
    m_nReached = row;
    if (result == DB_S_STOPLIMITREACHED) {
        InvalidateLine();
        return;
    }
    // The posted message, not the search's own callback, gets here, so the search can be released
    // at this point.
    m_pSearch.reset();
    m_here.Close();
    if (result == S_OK) {
        // Hiding the line first gives the grid its full height back before the row is scrolled
        // into view. Rows count from 0 here and from 1 there: row 41 is passed as 42.
        Show(State::Hidden);
        m_page.GoToRowNumber(static_cast<long long>(row) + 1);
        return;
    }
    Show(result == DB_S_ENDOFROWSET ? State::NotFound : State::Failed);
}

void CTableFind::Cancel()
{
    ++m_serial;
    // Its thread ends alone after the step under way; nothing it reports from now on is taken.
    m_pSearch.reset();
    m_here.Close();
    Show(State::Hidden);
}

void CTableFind::OnRowChanged()
{
    // A running search keeps its line, since moving about in the list does not affect it.
    if (m_state == State::NotFound || m_state == State::Failed)
        Show(State::Hidden);
}

void CTableFind::Show(State state)
{
    const bool wasShown = m_state != State::Hidden;
    // Set before the layout below, which asks GetLineHeight for the new height.
    m_state = state;
    if (!m_page.GetSafeHwnd())
        return;
    if (state == State::Running && !m_cancel.GetSafeHwnd()) {
        const RECT none{0, 0, kCancelWidth, kLineHeight - 4};
        m_cancel.Create(u"Button", u"Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, none, &m_page, IDC_FIND_CANCEL);
    }
    if (m_cancel.GetSafeHwnd())
        m_cancel.ShowWindow(state == State::Running ? SW_SHOW : SW_HIDE);
    // Start hides the line before it shows Running, so a newly made button always gets its place
    // here. Running to NotFound keeps the height and needs only a redraw.
    if (wasShown != (state != State::Hidden))
        m_page.LayOutFindLine();
    InvalidateLine();
}

RECT CTableFind::LineRect() const
{
    CRect client;
    m_page.GetClientRect(&client);
    return RECT{client.left, client.bottom - kLineHeight, client.right, client.bottom};
}

void CTableFind::InvalidateLine()
{
    if (!m_page.GetSafeHwnd())
        return;
    const RECT line = LineRect();
    m_page.InvalidateRect(&line, FALSE);
}

void CTableFind::LayOut(int cx, int cy)
{
    // In a client area of 240 by 268 the button lands at 182, 248 and is 56 by 18 pixels.
    if (m_cancel.GetSafeHwnd())
        m_cancel.MoveWindow(cx - kCancelWidth - kMargin / 2, cy - kLineHeight + 2, kCancelWidth, kLineHeight - 4, TRUE);
}

std::u16string CTableFind::GetLineText() const
{
    const std::u16string quoted = u"\u201C" + m_strText + u"\u201D";
    switch (m_state) {
    case State::Hidden: return {};
    case State::NotFound: return u"Not found: " + quoted;
    case State::Failed: return u"The search stopped: the table could not be read.";
    case State::Running: break;
    }
    const int rows = m_page.GetGrid().GetItemCount();
    const std::u16string count = m_page.IsCounted() ? AfxFormatCount(rows) : std::u16string(u"...");
    return u"Finding " + quoted + u": row " + AfxFormatCount(static_cast<long long>(m_nReached) + 1) + u" of " + count;
}

void CTableFind::Draw(CDC* dc, const RECT& client, CFont* font)
{
    if (m_state == State::Hidden)
        return;
    RECT line{client.left, client.bottom - kLineHeight, client.right, client.bottom};
    CBrush background(kLineColor);
    HBRUSH previousBrush = dc->SelectObject(&background);
    dc->PatBlt(line.left, line.top, line.right - line.left, line.bottom - line.top, PATCOPY);
    // How far the search got, along the line's top.
    const int rows = m_page.GetGrid().GetItemCount();
    if (m_state == State::Running && m_page.IsCounted() && rows > 0) {
        // Capped at 1 because the row reached can equal the row count, as when searching on from
        // the last row. Backward, the bar shows the part already passed from the end: row 25 of
        // 100 fills three quarters.
        const double done = std::min(1.0, static_cast<double>(m_nReached) / rows);
        const double share = m_bBackward ? 1.0 - done : done;
        CBrush bar(kProgressColor);
        dc->SelectObject(&bar);
        dc->PatBlt(line.left, line.top, static_cast<int>((line.right - line.left) * share), kProgressHeight, PATCOPY);
    }
    dc->SelectObject(previousBrush);
    CPen rule(PS_SOLID, 1, kRuleColor);
    HPEN previousPen = dc->SelectObject(&rule);
    dc->MoveTo(line.left, line.top);
    dc->LineTo(line.right, line.top);
    dc->SelectObject(previousPen);

    HFONT previousFont = dc->SelectObject(font);
    dc->SetTextColor(RGB(0, 0, 0));
    // At 240 pixels wide the text ends at 236, or at 176 while the button, which begins at 182, is
    // showing.
    RECT text{line.left + kMargin, line.top + kProgressHeight, line.right - kMargin, line.bottom};
    if (m_state == State::Running)
        text.right -= kCancelWidth + kMargin;
    const std::u16string said = GetLineText();
    dc->DrawText(said.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(previousFont);
}
