/*
 * Creates and frees solid brushes, releasing the previous handle first and deleting only a handle
 * that is not stock.
 */
#include "platform/classlib/Brush.h"

#include "platform/classlib/qt/QtGdi.h"

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    DeleteObject();
    m_hBrush = new HBRUSH__{QBrush(ToQColor(color))};
    m_bStock = false;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    if (!m_hBrush)
        return FALSE;
    if (!m_bStock)
        delete m_hBrush;
    m_hBrush = nullptr;
    m_bStock = false;
    return TRUE;
}
