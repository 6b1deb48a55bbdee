#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/ListCtrl.h"
#include "db/DeclaredTypes.h"
#include "presentation/PpcDialog.h"
#include "tableview/ValuePieceSource.h"

class CGridReader;
class CTextWindow;

// The whole stored value of one cell of a table page, over the page: the column's name and declared
// type, the value's storage class and size, and the value itself. Text shows in a read-only view
// that reads it a few pieces at a time as it is scrolled; a number exactly, beside the grid's text
// when that differs; a blob as hex lines read as they are shown, above them its picture when its
// bytes are one; a null as NULL. The arrow keys move to the neighbouring cell; Copy copies the
// whole value.
class CCellViewerDlg : public CPpcDialog {
public:
    // Lines of the hex view hold this many bytes, which fit the device's screen.
    static constexpr std::size_t kHexLineBytes = 8;
    // A blob up to this long is tried as a picture; a longer one is shown in hex only.
    static constexpr std::uint64_t kMostPictureBytes = 16 * 1024 * 1024;
    // Copy copies values up to this long; a longer one would take the clipboard several times over.
    static constexpr std::uint64_t kMostCopyBytes = 16 * 1024 * 1024;

    // reader: the page's grid reader (not owned; it outlives the viewer); rowCount: the rows of the
    // list now, asked again at each move (a count may arrive while the viewer is open); columns:
    // each list column's name and declared type; row, column: the cell shown first.
    CCellViewerDlg(CGridReader& reader, std::function<int()> rowCount, std::vector<CDeclaredColumn> columns, int row,
                   int column, CWnd* parent = nullptr);
    ~CCellViewerDlg() override;

    BOOL OnInitDialog() override;
    // Shows the cell of row and column (within the list), its value read anew.
    void ShowCell(int row, int column);
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    // Bytes of the value the viewer holds now (the text's pieces, the hex lines on the screen), for
    // the bound that reading in pieces keeps.
    std::size_t GetHeldValueBytes() const;
    // Whether the blob shown is shown as a picture.
    bool ShowsPicture() const { return m_bPicture; }

    // Copies the whole value: text as it is, a blob as hex, a number as the engine's text.
    void OnEditCopy();
    void OnCellUp();
    void OnCellDown();
    void OnCellLeft();
    void OnCellRight();

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The text view scrolled: at an end of the pieces it holds, it reads the next ones.
    void OnTextScrolled();
    // The row changed since the value's shape was read: shows the cell read anew, and says so.
    void OnReadAgain();

private:
    // Places the controls in a client area of cx by cy pixels, as the value shown needs them.
    void Layout(int cx, int cy);
    void Relayout();
    // What the line under the caption says: the column, its declared type, the class and size.
    std::u16string FactsText() const;
    void ShowText();
    void ShowNumber();
    void ShowBlob();
    // Tries the blob's bytes as a picture; true when they are one.
    bool LoadPicture();
    // The note under the value: where the text shown lies in the whole, or what went wrong.
    void SetNote(const std::u16string& note);
    void UpdateTextNote();
    // Reads the hex lines first to last into m_hexBytes, unless they are there already.
    void ReadHexLines(int first, int last);
    void OnHexText(NMLVDISPINFOW& info);

    CGridReader& m_reader; // not owned
    std::function<int()> m_rowCount;
    std::vector<CDeclaredColumn> m_columns;
    int m_nRow;
    int m_nColumn;
    std::unique_ptr<CValuePieceSource> m_pSource;
    HRESULT m_hrShape = E_FAIL; // the result of reading the shown value's shape
    CPieceShape m_shape;
    std::unique_ptr<CTextWindow> m_pText; // the text's pieces shown, for text
    bool m_bMovingText = false;           // the text view is being refilled: its scrolling is the viewer's own
    CListCtrl m_hexList;
    std::string m_hexBytes; // the bytes of the hex lines last hinted
    int m_nHexFirstLine = 0; // the first of those lines, and how many were asked for
    int m_nHexLines = 0;
    CBitmap m_picture;
    bool m_bPicture = false;
    CFont m_hexFont;
};
