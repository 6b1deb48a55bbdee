#pragma once

#include <memory>

#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

class CBrush;
class CFont;
class CPen;
class QPainter;

// A device context: draws text, lines, rectangles and pattern blocks onto a window with the pen,
// brush and font selected into it. A context starts with a black one-pixel pen, a white brush, the
// system font, black text, an opaque white text background and the current position at 0, 0. The
// concrete contexts are CPaintDC (inside a paint), CClientDC and CWindowDC (outside a paint: what
// they draw lasts until that area of the window is next painted).
class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Select a drawing object; each returns the handle selected before, for selecting it back.
    HFONT SelectObject(HFONT font);
    HPEN SelectObject(HPEN pen);
    HBRUSH SelectObject(HBRUSH brush);
    HFONT SelectObject(CFont* font);
    HPEN SelectObject(CPen* pen);
    HBRUSH SelectObject(CBrush* brush);

    // Returns the colour set before.
    COLORREF SetTextColor(COLORREF color);

    // Draws count characters of text (-1: up to the zero) in rect with the DT_* format; clipped to
    // rect unless DT_NOCLIP. With DT_CALCRECT nothing is drawn and rect gets the text's extent.
    // Returns the text's height in pixels.
    int DrawText(const WCHAR* text, int count, RECT* rect, UINT format);

    // Moves the current position; returns the previous one.
    POINT MoveTo(int x, int y);
    // A line from the current position to x, y, without the end point, which becomes the current
    // position.
    BOOL LineTo(int x, int y);
    // The rectangle filled with the brush and outlined with the pen, right and bottom exclusive.
    BOOL Rectangle(int left, int top, int right, int bottom);
    // Fills the block with the brush: PATCOPY copies it, PATINVERT exclusive-ors it with what is
    // there (twice restores the picture), DSTINVERT inverts what is there.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    // LOGPIXELSX, LOGPIXELSY: the screen's logical dots per inch.
    int GetDeviceCaps(int index) const;

    // The brush of alternating pixels used to draw drag feedback; owned by the class library.
    static CBrush* GetHalftoneBrush();

    // Inside the class library: the painter this context draws with (may be null: draws nothing).
    QPainter* Painter() const;

protected:
    // Gives the context its painter; owned when owned is true. origin: where the window's 0, 0 is.
    void SetPainter(QPainter* painter, bool owned);

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

// Draws the source rectangle of the bitmap into the destination rectangle of dc, leaving out the
// pixels of the transparent colour.
BOOL TransparentImage(CDC& dc, int x, int y, int cx, int cy, HBITMAP source, int xSource, int ySource, int cxSource,
                      int cySource, COLORREF transparent);
