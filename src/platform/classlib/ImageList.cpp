/*
 * Keeps equal-sized pictures behind an image list handle that controls can read without the
 * CImageList object. Both ways of creating a list end in the first Create, which allocates the
 * record; the strip version then cuts its bitmap into pictures, and Add appends single icons.
 * Attach and Detach move the handle between objects, and the one holding it at destruction deletes
 * it.
 */
#include "platform/classlib/ImageList.h"

#include <memory>
#include <vector>

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtResources.h"

struct IMAGELIST__ {
    int cx;
    int cy;
    // Each image has its own allocation, so an HICON from ImageOf stays valid while the vector
    // grows. It still belongs to the list.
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
    const Picture strip = LoadResourceBitmap(bitmapId);
    const int height = strip.image.height();
    if (strip.image.isNull() || strip.image.width() < cx)
        return FALSE;
    // Whole images only: a strip 70 pixels wide with cx 16 gives 4, and the last 6 pixels are left
    // out.
    const int count = strip.image.width() / cx;
    if (!Create(cx, height, ILC_MASK, count, grow))
        return FALSE;
    const Picture pictures = strip.WithoutColour(mask);
    for (int i = 0; i < count; ++i)
        m_hImageList->images.push_back(std::make_unique<HICON__>(HICON__{pictures.Copy(i * cx, 0, cx, height)}));
    return TRUE;
}

int CImageList::Add(HICON icon)
{
    if (!m_hImageList || !icon)
        return -1;
    // Works on a copy, so scaling leaves the caller's icon as it was. In a 16 by 16 list, image
    // becomes 16 by 16 and image2x, when present, 32 by 32.
    Picture picture = icon->picture;
    const QSize size(m_hImageList->cx, m_hImageList->cy);
    if (picture.image.size() != size) {
        picture.image = picture.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!picture.image2x.isNull())
            picture.image2x = picture.image2x.scaled(2 * size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_hImageList->images.push_back(std::make_unique<HICON__>(HICON__{std::move(picture)}));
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
