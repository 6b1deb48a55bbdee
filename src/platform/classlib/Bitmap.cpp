#include "platform/classlib/Bitmap.h"

#include "platform/classlib/QtGdi.h"
#include "platform/classlib/QtResources.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    QImage image = LoadResourceBitmap(id);
    if (image.isNull())
        return FALSE;
    m_hBitmap = new HBITMAP__{image};
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_hBitmap)
        return FALSE;
    delete m_hBitmap;
    m_hBitmap = nullptr;
    return TRUE;
}

SIZE CBitmap::GetBitmapDimension() const
{
    if (!m_hBitmap)
        return SIZE{0, 0};
    return SIZE{m_hBitmap->image.width(), m_hBitmap->image.height()};
}
