#include "platform/classlib/ImageList.h"

#include <memory>
#include <vector>

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtResources.h"

struct IMAGELIST__ {
    int cx;
    int cy;
    std::vector<std::unique_ptr<HICON__>> images;
};

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    delete m_hImageList;
}

BOOL CImageList::Create(int cx, int cy, UINT, int initial, int)
{
    if (cx < 1 || cy < 1 || m_hImageList)
        return FALSE;
    m_hImageList = new IMAGELIST__{cx, cy, {}};
    m_hImageList->images.reserve(static_cast<std::size_t>(initial > 0 ? initial : 0));
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    if (m_hImageList || cx < 1)
        return FALSE;
    const QImage strip = LoadResourceBitmap(bitmapId);
    if (strip.isNull() || strip.width() < cx)
        return FALSE;
    const int count = strip.width() / cx;
    if (!Create(cx, strip.height(), ILC_MASK, count, grow))
        return FALSE;
    QImage pictures = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    for (int y = 0; y < pictures.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pictures.scanLine(y));
        for (int x = 0; x < pictures.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (transparent & 0x00FFFFFF))
                line[x] = 0;
    }
    for (int i = 0; i < count; ++i)
        m_hImageList->images.push_back(
            std::make_unique<HICON__>(HICON__{pictures.copy(i * cx, 0, cx, strip.height())}));
    return TRUE;
}

int CImageList::Add(HICON icon)
{
    if (!m_hImageList || !icon)
        return -1;
    QImage image = icon->image;
    if (image.width() != m_hImageList->cx || image.height() != m_hImageList->cy)
        image = image.scaled(m_hImageList->cx, m_hImageList->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_hImageList->images.push_back(std::make_unique<HICON__>(HICON__{image}));
    return static_cast<int>(m_hImageList->images.size()) - 1;
}

BOOL CImageList::Attach(HIMAGELIST imageList)
{
    if (m_hImageList || !imageList)
        return FALSE;
    m_hImageList = imageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST imageList = m_hImageList;
    m_hImageList = nullptr;
    return imageList;
}

HICON CImageList::ImageOf(HIMAGELIST imageList, int index)
{
    if (!imageList || index < 0 || index >= static_cast<int>(imageList->images.size()))
        return nullptr;
    return imageList->images[static_cast<std::size_t>(index)].get();
}

SIZE CImageList::SizeOf(HIMAGELIST imageList)
{
    return imageList ? SIZE{imageList->cx, imageList->cy} : SIZE{0, 0};
}
