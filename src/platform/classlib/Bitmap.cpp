#include "platform/classlib/Bitmap.h"

#include <climits>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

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

BOOL CBitmap::LoadFromFileBytes(const void* bytes, std::size_t size)
{
    DeleteObject();
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return FALSE;
    // The reader reads the caller's bytes where they are.
    const QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kMostPictureBytes / (1024 * 1024));
    QImage image = reader.read();
    if (image.isNull())
        return FALSE;
    Attach(new HBITMAP__{Picture{std::move(image), QImage()}});
    return TRUE;
}
