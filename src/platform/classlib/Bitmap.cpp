#include "platform/classlib/Bitmap.h"

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtResources.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    Picture picture = LoadResourceBitmap(id);
    if (picture.image.isNull())
        return FALSE;
    Attach(new HBITMAP__{std::move(picture)});
    return TRUE;
}
