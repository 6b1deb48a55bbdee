#include "platform/classlib/Bitmap.h"

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtResources.h"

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
