/*
 * Frees the Qt-backed handles that CGdiObject owns and supplies the shared stock objects. Owned
 * handles end in DeleteObject, while stock handles are static or kept for the whole run and must
 * not be attached to a CGdiObject, which would delete them.
 */
#include "platform/classlib/GdiObject.h"

#include <QApplication>

#include "platform/classlib/qt/QtGdi.h"

template <class Handle>
BOOL CGdiObject<Handle>::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    delete m_hObject;
    // Cleared so that a second call, such as the destructor's after an explicit one, returns FALSE
    // and does not delete twice.
    m_hObject = nullptr;
    return TRUE;
}

template class CGdiObject<HBITMAP>;
template class CGdiObject<HBRUSH>;
template class CGdiObject<HFONT>;
template class CGdiObject<HPEN>;

HFONT SystemFontHandle()
{
    // Kept for the whole run: Qt's fonts must not be destroyed after the application object.
    static HFONT__* systemFont = new HFONT__{QApplication::font()};
    return systemFont;
}

HPEN StockPen(int index)
{
    // Built at the first call and shared by later ones, so equal indexes give equal pointers.
    static HPEN__ black{QPen(Qt::black, 1)};
    static HPEN__ white{QPen(Qt::white, 1)};
    static HPEN__ none{QPen(Qt::NoPen)};
    switch (index) {
    case WHITE_PEN: return &white;
    case NULL_PEN: return &none;
    default: return &black;
    }
}

HBRUSH StockBrush(int index)
{
    static HBRUSH__ white{QBrush(Qt::white)};
    static HBRUSH__ black{QBrush(Qt::black)};
    static HBRUSH__ none{QBrush(Qt::NoBrush)};
    switch (index) {
    case BLACK_BRUSH: return &black;
    case NULL_BRUSH: return &none;
    default: return &white;
    }
}

void* GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: return StockPen(index);
    case SYSTEM_FONT: return SystemFontHandle();
    // The result is untyped, so the caller casts it to the handle type that matches the index; an
    // unknown index gives null.
    default: return nullptr;
    }
}
