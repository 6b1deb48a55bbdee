/*
 * Cuts, colour-keys and converts pictures made of an image and an optional double-size form,
 * treating both alike so they keep showing the same thing.
 */
#include <QPaintDevice>
#include <QPixmap>

#include "platform/classlib/qt/QtGdi.h"

namespace {

QImage ClearedOf(const QImage& image, QRgb key)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Alpha is left out of the comparison; a matching pixel becomes 0, fully transparent.
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
    }
    return result;
}

} // namespace

Picture Picture::Copy(int x, int y, int cx, int cy) const
{
    return Picture{image.copy(x, y, cx, cy), image2x.isNull() ? QImage() : image2x.copy(2 * x, 2 * y, 2 * cx, 2 * cy)};
}

Picture Picture::WithoutColour(COLORREF transparent) const
{
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    return Picture{ClearedOf(image, key), image2x.isNull() ? QImage() : ClearedOf(image2x, key)};
}

QIcon Picture::Icon() const
{
    QIcon icon(QPixmap::fromImage(image));
    if (!image2x.isNull())
        icon.addPixmap(QPixmap::fromImage(image2x));
    return icon;
}

QImage Picture::ForDevice(const QPaintDevice* device) const
{
    if (image2x.isNull() || !device || device->devicePixelRatioF() < 1.5)
        return image;
    // The ratio is set on a copy, leaving image2x as it was. With ratio 2 a 32-pixel image covers
    // 16 logical pixels, the same space as the normal form.
    QImage larger = image2x;
    larger.setDevicePixelRatio(2);
    return larger;
}
