/*
 * Loads a resource picture into an owned handle. The old handle is freed first, so a failed load
 * leaves the bitmap empty.
 */
#include "platform/classlib/Bitmap.h"

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtResources.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    Picture picture = LoadResourceBitmap(id);
    if (picture.image.isNull())
        return FALSE;
    m_hBitmap = new HBITMAP__{std::move(picture)};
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
