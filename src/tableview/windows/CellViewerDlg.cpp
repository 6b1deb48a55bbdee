/*
 * Shows one stored value in a dialog and moves from cell to cell. ShowCell is the centre: it drops
 * what was held of the last value, makes a new source, reads the shape, fills the control that
 * suits the storage class and lays the dialog out again. Later reads go through that same source,
 * as the text view scrolls or the hex list asks for lines. When such a read reports that the row
 * changed, the cell is shown again from its start. Whatever uses m_shape depends on m_hrShape
 * being S_OK.
 */
#include "tableview/windows/CellViewerDlg.h"

#include <algorithm>

#include "platform/classlib/Accelerators.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/DC.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/NumberText.h"
#include "platform/classlib/Rect.h"
#include "platform/kernel/Utf8Codec.h"
#include "res/Resource.h"
#include "tableview/CellPieces.h"
#include "tableview/CopyText.h"
#include "tableview/GridReader.h"
#include "tableview/TextWindow.h"
#include "tableview/ValueFacts.h"

namespace {

// The facts take two lines under the caption strip, the note one line at the bottom; pixels.
constexpr int kFactsHeight = 30;
constexpr int kNoteHeight = 16;
constexpr int kMargin = 4;
// Room beside a hex column's text, pixels: the list's margins on both sides.
constexpr int kHexColumnRoom = 10;
// The notification the viewer posts itself, as from the hex view, when a hex line it read came from
// a row that changed: the value is read again once the paint that found it is over.
constexpr int kReadAgainCode = 1;

// The longest the window waits for one read of a value through the page's reader.
constexpr std::chrono::milliseconds kMostReadWait{2000};

// The bytes of a number's value.
constexpr std::uint64_t kNumberBytes = 8;
// Bytes a picture's file is read in.
constexpr std::size_t kPictureReadBytes = 1024 * 1024;

std::u16string BytesText(std::uint64_t bytes)
{
    return AfxFormatCount(static_cast<long long>(bytes)) + (bytes == 1 ? u" byte" : u" bytes");
}

// How wide a hex column must be for text in font, in pixels. The list places each character at a
// whole pixel, so a character may take up to a pixel more than the font measures it.
int HexColumnWidth(CFont& font, const std::u16string& text)
{
    CDC dc;
    HFONT previous = dc.SelectObject(&font);
    RECT extent{0, 0, 0, 0};
    // DT_CALCRECT only measures: it fills extent and draws nothing.
    dc.DrawText(text.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(previous);
    // One extra pixel for each character, then the margins: 8 characters measured at 56 pixels
    // give 56 + 8 + 10 = 74.
    return extent.right - extent.left + static_cast<int>(text.size()) + kHexColumnRoom;
}

LOGFONTW HexLogFont()
{
    LOGFONTW logFont{};
    logFont.lfHeight = -11;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    const char16_t face[] = u"DejaVu Sans Mono";
    // The array's end takes in the terminating zero, so the name arrives terminated: 17
    // characters, within the 32 that lfFaceName holds.
    std::copy(std::begin(face), std::end(face), logFont.lfFaceName);
    return logFont;
}

} // namespace

CCellViewerDlg::CCellViewerDlg(CGridReader& reader, std::function<int()> rowCount, std::vector<CDeclaredColumn> columns,
                               int row, int column, CWnd* parent)
    : CPpcDialog(IDD_CELLVIEWER, parent), m_reader(reader), m_rowCount(std::move(rowCount)), m_columns(std::move(columns)),
      m_nRow(row), m_nColumn(column)
{
    m_nMenuBarId = IDR_CELLVIEWER;
    m_strCaption = u"Cell";
    // The font is made here, before there is a window, because OnInitDialog both hands it to the
    // list and measures the columns with it.
    const LOGFONTW logFont = HexLogFont();
    m_hexFont.CreateFontIndirect(&logFont);
}

CCellViewerDlg::~CCellViewerDlg()
{
    m_hexFont.DeleteObject();
}

void CCellViewerDlg::ExchangeData(CDataExchange* exchange)
{
    CPpcDialog::ExchangeData(exchange);
    DDX_Control(exchange, IDC_CELL_HEX, m_hexList);
}

BOOL CCellViewerDlg::OnInitDialog()
{
    // Comes first, as the lines below need m_hexList bound to its control, which ExchangeData
    // does.
    CPpcDialog::OnInitDialog();
    AfxLoadAccelerators(this, IDR_CELLVIEWER);
    m_hexList.SetFont(&m_hexFont, TRUE);
    if (CHeaderCtrl* header = m_hexList.GetHeaderCtrl())
        header->SetFont(&m_hexFont, TRUE);
    // Each column as wide as its longest text, the offset's of a value under 4 GiB.
    const std::string line(kHexLineBytes, 'x');
    // The measured texts are 8, 23 and 8 characters long (eight pairs of digits and seven spaces
    // make the 23). In a fixed-pitch font their letters do not matter, only their length.
    m_hexList.InsertColumn(0, u"Offset", LVCFMT_LEFT, HexColumnWidth(m_hexFont, HexOffsetText(0)));
    m_hexList.InsertColumn(1, u"Bytes", LVCFMT_LEFT, HexColumnWidth(m_hexFont, HexBytesText(line, kHexLineBytes)));
    m_hexList.InsertColumn(2, u"Text", LVCFMT_LEFT, HexColumnWidth(m_hexFont, HexCharactersText(line)));
    ShowCell(m_nRow, m_nColumn);
    return TRUE;
}

void CCellViewerDlg::ShowCell(int row, int column)
{
    m_nRow = row;
    m_nColumn = column;
    // Goes before m_pSource is replaced, since the text window keeps a reference to the source.
    // With m_pText null, any scroll notice from emptying the text view below is also ignored by
    // OnTextScrolled.
    m_pText.reset();
    m_hexBytes.clear();
    // Zero lines marks the hex buffer as holding nothing; otherwise ReadHexLines would take a
    // range held from the last value for one of the new value.
    m_nHexLines = 0;
    m_picture.DeleteObject();
    m_bPicture = false;
    m_pSource = CellValueSource(m_reader, row, column, kMostReadWait);
    // Has to precede every ReadPiece and ReadReal on this source. If it fails, m_shape says
    // nothing about the cell, which is why FactsText, Layout and OnEditCopy test m_hrShape first.
    m_hrShape = m_pSource->ReadShape(m_shape);

    const std::u16string name =
        column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[column].name : std::u16string();
    m_strCaption = u"Row " + AfxFormatCount(static_cast<long long>(row) + 1) + u": " + name;
    SetTitle(m_strCaption);
    if (CWnd* facts = GetDlgItem(IDC_CELL_FACTS))
        facts->SetWindowText(FactsText().c_str());
    SetNote(u"");
    if (CWnd* text = GetDlgItem(IDC_CELL_TEXT))
        text->SetWindowText(u"");
    if (CWnd* value = GetDlgItem(IDC_CELL_VALUE))
        value->SetWindowText(u"");
    m_hexList.SetItemCount(0);
    if (CWnd* picture = GetDlgItem(IDC_CELL_PICTURE))
        picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0);

    if (m_hrShape != S_OK) {
        SetNote(u"The value could not be read.");
    } else if (m_shape.kind == CWholeValue::Kind::Text) {
        ShowText();
    } else if (m_shape.kind == CWholeValue::Kind::Blob) {
        ShowBlob();
    } else if (m_shape.kind == CWholeValue::Kind::Null) {
        if (CWnd* value = GetDlgItem(IDC_CELL_VALUE))
            value->SetWindowText(u"NULL");
    } else {
        ShowNumber();
    }
    // After the value is loaded, because the layout depends on m_bPicture, which ShowBlob sets.
    Relayout();
    Invalidate();
}

// Builds up to two lines. For a column height declared REAL that holds 1.5 they are "height  REAL"
// and "real, 8 bytes". The second is left out when the shape could not be read, and a null has no
// size.
std::u16string CCellViewerDlg::FactsText() const
{
    std::u16string facts;
    if (m_nColumn >= 0 && m_nColumn < static_cast<int>(m_columns.size())) {
        const CDeclaredColumn& column = m_columns[m_nColumn];
        facts = column.name + u"  " + (column.type.empty() ? std::u16string(u"(no declared type)") : column.type);
    }
    if (m_hrShape == S_OK) {
        facts += u"\n";
        facts += StorageClassName(m_shape.kind);
        // A number is the engine's 64-bit integer or double, whatever its text.
        if (m_shape.kind == CWholeValue::Kind::Integer || m_shape.kind == CWholeValue::Kind::Real)
            facts += u", " + BytesText(kNumberBytes);
        else if (m_shape.kind != CWholeValue::Kind::Null)
            facts += u", " + BytesText(m_shape.size);
    }
    return facts;
}

void CCellViewerDlg::ShowText()
{
    m_pText = std::make_unique<CTextWindow>(*m_pSource, m_shape.size);
    if (FAILED(m_pText->Open())) {
        // Without a text window, later scrolling of the view reads nothing.
        m_pText.reset();
        SetNote(u"The value could not be read.");
        return;
    }
    if (CWnd* view = GetDlgItem(IDC_CELL_TEXT)) {
        // Setting the text can make the view report a scroll; the flag keeps OnTextScrolled from
        // reading another piece in answer to it.
        m_bMovingText = true;
        view->SetWindowText(m_pText->Text().c_str());
        m_bMovingText = false;
    }
    UpdateTextNote();
}

// Says which bytes are shown, or clears the note when the window covers the whole text.
void CCellViewerDlg::UpdateTextNote()
{
    if (!m_pText || (!m_pText->HasMoreBefore() && !m_pText->HasMoreAfter())) {
        SetNote(u"");
        return;
    }
    // FirstByte counts from 0 and EndByte is not included, so only the first needs 1 added. With
    // four pieces of 32768 bytes held of a 200000-byte text, the range is 1 to 131072; one piece
    // further on it is 32769 to 163840.
    SetNote(u"Bytes " + AfxFormatCount(static_cast<long long>(m_pText->FirstByte()) + 1) + u" to " +
            AfxFormatCount(static_cast<long long>(m_pText->EndByte())) + u" of " +
            AfxFormatCount(static_cast<long long>(m_shape.size)));
}

// Moves the window by one piece when the view stands at either end of the text it holds, then puts
// the reader's place back, as setting the text loses it. The end is tried before the start, so a
// view too short to scroll, at 0 with a limit of 0, reads onward first.
void CCellViewerDlg::OnTextScrolled()
{
    CWnd* view = GetDlgItem(IDC_CELL_TEXT);
    if (m_bMovingText || !m_pText || !view)
        return;
    const int position = view->GetScrollPos(SB_VERT);
    CRect client;
    view->GetClientRect(&client);
    // Stays S_FALSE when no piece was due, which matches none of the outcomes tested at the end,
    // so the note is left alone.
    HRESULT hr = S_FALSE;
    m_bMovingText = true;
    if (position >= view->GetScrollLimit(SB_VERT) && m_pText->HasMoreAfter()) {
        // The text at the bottom stays at the bottom while the pieces move under it.
        const auto bottom = static_cast<std::size_t>(view->SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(0, client.bottom - 1)));
        std::size_t dropped = 0;
        hr = m_pText->ReadNext(dropped);
        if (hr == S_OK) {
            view->SetWindowText(m_pText->Text().c_str());
            // Positions shift down by the characters dropped from the front: 130000 with 32768
            // dropped becomes 97232. The min keeps the unsigned difference from wrapping when the
            // character itself was dropped.
            const auto keep = static_cast<WPARAM>(bottom - std::min(bottom, dropped));
            view->SendMessage(EM_SETSEL, keep, static_cast<LPARAM>(keep));
            view->SendMessage(EM_SCROLLCARET);
        }
    } else if (position == 0 && m_pText->HasMoreBefore()) {
        // The text at the top stays at the top.
        const auto top = static_cast<std::size_t>(view->SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(0, 0)));
        std::size_t added = 0;
        hr = m_pText->ReadPrevious(added);
        if (hr == S_OK) {
            view->SetWindowText(m_pText->Text().c_str());
            view->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
            view->SendMessage(EM_SCROLLCARET);
            // The new piece goes in front, so the character that was at top is now added
            // characters further on.
            const auto keep = static_cast<WPARAM>(top + added);
            view->SendMessage(EM_SETSEL, keep, static_cast<LPARAM>(keep));
            view->SendMessage(EM_SCROLLCARET);
        }
    }
    m_bMovingText = false;
    // Tested before FAILED, which would take this code too and leave the view with text of the old
    // row.
    if (hr == DB_E_ROWSCHANGED) {
        OnReadAgain();
    } else if (FAILED(hr)) {
        SetNote(u"The rest of the value could not be read.");
    } else if (hr == S_OK) {
        UpdateTextNote();
    }
}

// A real is read as a double and written in its shortest exact form; an integer is shown as the
// engine's own text. An early return leaves the value control empty, as ShowCell made it.
void CCellViewerDlg::ShowNumber()
{
    std::u16string text;
    if (m_shape.kind == CWholeValue::Kind::Real) {
        double value = 0;
        if (m_pSource->ReadReal(value) != S_OK) {
            SetNote(u"The value could not be read.");
            return;
        }
        text = ExactRealText(value);
    } else {
        std::string bytes;
        if (m_pSource->ReadPiece(0, static_cast<std::size_t>(m_shape.size), bytes) != S_OK) {
            SetNote(u"The value could not be read.");
            return;
        }
        text = Utf8ToUtf16(bytes);
    }
    const std::u16string grid = GridCellText(m_reader, m_nRow, m_nColumn, true);
    // The grid's text is added only when it differs: for a real 2.345678 that the grid has as
    // 2.35, a second line gives the 2.35.
    if (!grid.empty() && grid != text)
        text += u"\nThe grid shows " + grid;
    if (CWnd* value = GetDlgItem(IDC_CELL_VALUE))
        value->SetWindowText(text.c_str());
}

void CCellViewerDlg::ShowBlob()
{
    // Rounds up so that a last, partly filled line counts: 20 bytes make (20 + 7) / 8 = 3 lines,
    // and an empty blob makes none.
    const std::uint64_t lines = (m_shape.size + kHexLineBytes - 1) / kHexLineBytes;
    // Only the count is set, held to the largest int; the list asks for the bytes later, through
    // OnNotify.
    m_hexList.SetItemCount(static_cast<int>(std::min<std::uint64_t>(lines, 0x7FFFFFFF)));
    m_bPicture = LoadPicture();
    if (m_bPicture)
        if (CWnd* picture = GetDlgItem(IDC_CELL_PICTURE))
            picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.GetSafeHandle()));
}

// Checks the size, then the first 12 bytes, and only then reads the whole file, so a blob that is
// no picture costs one small read. A false result puts up no note: the hex lines still show the
// value.
bool CCellViewerDlg::LoadPicture()
{
    if (m_shape.size > kMostPictureBytes || m_shape.size < kPictureSignatureBytes)
        return false;
    std::string bytes;
    if (m_pSource->ReadPiece(0, kPictureSignatureBytes, bytes) != S_OK || !StartsAsPicture(bytes))
        return false;
    // The file is held only while it is decoded.
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(m_shape.size));
    std::string piece;
    while (bytes.size() < m_shape.size) {
        // An empty piece before the expected size means the value ended early; without this test
        // the loop would never finish. A file of 2.5 MiB takes three reads, the last one half
        // full.
        if (m_pSource->ReadPiece(bytes.size(), kPictureReadBytes, piece) != S_OK || piece.empty())
            return false;
        bytes += piece;
    }
    return m_picture.LoadFromFileBytes(bytes.data(), bytes.size()) != FALSE;
}

void CCellViewerDlg::ReadHexLines(int first, int last)
{
    if (m_nHexLines > 0 && first >= m_nHexFirstLine && last < m_nHexFirstLine + m_nHexLines)
        return;
    // The range is recorded before the read and kept even if it fails, so asking for the same
    // lines again neither repeats the read nor posts another notice.
    m_nHexFirstLine = first;
    m_nHexLines = last - first + 1;
    const std::uint64_t offset = static_cast<std::uint64_t>(first) * kHexLineBytes;
    const std::size_t length = static_cast<std::size_t>(m_nHexLines) * kHexLineBytes;
    const HRESULT hr = m_pSource ? m_pSource->ReadPiece(offset, length, m_hexBytes) : E_UNEXPECTED;
    if (hr == S_OK)
        return;
    // With an empty buffer OnHexText finds no bytes for these lines and leaves their texts empty.
    m_hexBytes.clear();
    if (hr == DB_E_ROWSCHANGED)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CELL_HEX, kReadAgainCode), reinterpret_cast<LPARAM>(&m_hexList));
    else
        SetNote(u"Some of the value could not be read.");
}

void CCellViewerDlg::OnHexText(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;
    // Terminated at once, so that the early return below leaves an empty text.
    item.pszText[0] = 0;
    // Normally the cache hint has read this line already. A line outside the held range is read
    // alone and replaces the buffer.
    ReadHexLines(item.iItem, item.iItem);
    const std::size_t at = static_cast<std::size_t>(item.iItem - m_nHexFirstLine) * kHexLineBytes;
    if (at >= m_hexBytes.size())
        return;
    const std::string_view bytes = std::string_view(m_hexBytes).substr(at, kHexLineBytes);
    std::u16string text;
    if (item.iSubItem == 0)
        text = HexOffsetText(static_cast<std::uint64_t>(item.iItem) * kHexLineBytes);
    else if (item.iSubItem == 1)
        text = HexBytesText(bytes, kHexLineBytes);
    else
        text = HexCharactersText(bytes);
    // Cut to leave room for the terminator: a 23-character text in a buffer of 16 keeps 15.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), item.pszText);
    item.pszText[length] = 0;
}

std::size_t CCellViewerDlg::GetHeldValueBytes() const
{
    // Text counts as held, two bytes for each UTF-16 unit, not as stored. The decoded picture is
    // not counted.
    return (m_pText ? m_pText->HeldCharacters() * sizeof(char16_t) : 0) + m_hexBytes.size();
}

void CCellViewerDlg::OnReadAgain()
{
    // The file changed under the viewer: the value is read again from its start rather than joined
    // from two versions.
    ShowCell(m_nRow, m_nColumn);
    // Set after ShowCell, which clears the note.
    SetNote(u"The file changed; the value was read again.");
}

void CCellViewerDlg::SetNote(const std::u16string& note)
{
    if (CWnd* line = GetDlgItem(IDC_CELL_NOTE))
        line->SetWindowText(note.c_str());
}

void CCellViewerDlg::OnEditCopy()
{
    if (m_hrShape != S_OK || !m_pSource)
        return;
    // Compares the stored bytes, and does so before reading any; a value of exactly the limit is
    // still copied.
    if (m_shape.size > kMostCopyBytes) {
        SetNote(u"Too long to copy: " + BytesText(m_shape.size) + u".");
        return;
    }
    CWholeValue value;
    value.kind = m_shape.kind;
    // A value that cannot be read leaves the clipboard as it was rather than put another there.
    if (m_pSource->ReadPiece(0, static_cast<std::size_t>(m_shape.size), value.bytes) != S_OK ||
        value.bytes.size() != m_shape.size)
        return;
    AfxSetClipboardText(CopyTextOf(value));
}

void CCellViewerDlg::OnCellUp()
{
    if (m_nRow > 0)
        ShowCell(m_nRow - 1, m_nColumn);
}

void CCellViewerDlg::OnCellDown()
{
    // The count is asked for at each move, as it can grow while the dialog is open. With 10 rows,
    // row 9 is the last and the key does nothing there.
    if (m_nRow + 1 < m_rowCount())
        ShowCell(m_nRow + 1, m_nColumn);
}

void CCellViewerDlg::OnCellLeft()
{
    if (m_nColumn > 0)
        ShowCell(m_nRow, m_nColumn - 1);
}

void CCellViewerDlg::OnCellRight()
{
    if (m_nColumn + 1 < static_cast<int>(m_columns.size()))
        ShowCell(m_nRow, m_nColumn + 1);
}

void CCellViewerDlg::Relayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
}

// Stacks facts, value and note from top to bottom. Before the first ShowCell, or after a failed
// shape read, the text, hex, picture and value controls are all hidden, and just the facts and the
// note show.
void CCellViewerDlg::Layout(int cx, int cy)
{
    const int top = m_nCaptionHeight + 2;
    const int valueTop = top + kFactsHeight;
    // In a window too low for all parts the value gets no height, rather than a negative one.
    const int valueBottom = std::max(valueTop, cy - kNoteHeight);
    const auto place = [this](UINT id, bool shown, int x, int y, int width, int height) {
        CWnd* control = GetDlgItem(static_cast<int>(id));
        if (!control)
            return;
        control->MoveWindow(x, y, std::max(width, 0), std::max(height, 0), TRUE);
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    const bool read = m_hrShape == S_OK;
    const bool text = read && m_shape.kind == CWholeValue::Kind::Text;
    const bool blob = read && m_shape.kind == CWholeValue::Kind::Blob;
    // The picture takes the upper half and the hex list the rest. With cy 268 and a caption of 24,
    // the value runs from 56 to 252, the picture is 98 high and the hex lines start at 154.
    const int pictureHeight = m_bPicture ? (valueBottom - valueTop) / 2 : 0;
    place(IDC_CELL_FACTS, true, kMargin, top, cx - 2 * kMargin, kFactsHeight);
    place(IDC_CELL_TEXT, text, 0, valueTop, cx, valueBottom - valueTop);
    place(IDC_CELL_PICTURE, m_bPicture, 0, valueTop, cx, pictureHeight);
    place(IDC_CELL_HEX, blob, 0, valueTop + pictureHeight, cx, valueBottom - valueTop - pictureHeight);
    // What is neither text nor blob, so numbers and NULL.
    place(IDC_CELL_VALUE, read && !text && !blob, kMargin, valueTop, cx - 2 * kMargin, valueBottom - valueTop);
    place(IDC_CELL_NOTE, true, kMargin, valueBottom, cx - 2 * kMargin, kNoteHeight);
}

BOOL CCellViewerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->hwndFrom == &m_hexList) {
        if (header->code == LVN_GETDISPINFOW) {
            OnHexText(*reinterpret_cast<NMLVDISPINFOW*>(header));
            *result = 0;
            return TRUE;
        }
        if (header->code == LVN_ODCACHEHINT) {
            const auto& hint = *reinterpret_cast<const NMLVCACHEHINT*>(header);
            // Reads the whole hinted range, both ends included, in one piece, so that the
            // line-by-line requests that follow are served from the buffer.
            ReadHexLines(hint.iFrom, hint.iTo);
            *result = 0;
            return TRUE;
        }
    }
    return CPpcDialog::OnNotify(wParam, lParam, result);
}

BOOL CCellViewerDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SIZE) {
        // The default handling runs first, so the placing done by Layout is the one that stays.
        Default();
        Layout(LOWORD(lParam), HIWORD(lParam));
        *result = 0;
        return TRUE;
    }
    return CPpcDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CCellViewerDlg::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CCellViewerDlg> kCommands[] = {
        {ID_EDIT_COPY, CN_COMMAND, &CCellViewerDlg::OnEditCopy},
        {ID_CELL_UP, CN_COMMAND, &CCellViewerDlg::OnCellUp},
        {ID_CELL_DOWN, CN_COMMAND, &CCellViewerDlg::OnCellDown},
        {ID_CELL_LEFT, CN_COMMAND, &CCellViewerDlg::OnCellLeft},
        {ID_CELL_RIGHT, CN_COMMAND, &CCellViewerDlg::OnCellRight},
        {IDC_CELL_TEXT, EN_VSCROLL, &CCellViewerDlg::OnTextScrolled},
        {IDC_CELL_HEX, kReadAgainCode, &CCellViewerDlg::OnReadAgain},
    };
    // This dialog's own entries are tried first; the base class sees only what they did not
    // handle.
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CPpcDialog::OnCommandMap(id, code, extra, handlerInfo);
}
