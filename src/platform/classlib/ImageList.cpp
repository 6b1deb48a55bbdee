#include "platform/classlib/ImageList.h"

#include "platform/classlib/QtGdi.h"

struct CImageList::Images {
    std::vector<std::unique_ptr<HICON__>> images;
};

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT, int initial, int)
{
    if (cx < 1 || cy < 1)
        return FALSE;
    m_pImages = std::make_unique<Images>();
    m_pImages->images.reserve(static_cast<std::size_t>(initial > 0 ? initial : 0));
    m_cx = cx;
    m_cy = cy;
    return TRUE;
}

int CImageList::Add(HICON icon)
{
    if (!m_pImages || !icon)
        return -1;
    QImage image = icon->image;
    if (image.width() != m_cx || image.height() != m_cy)
        image = image.scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pImages->images.push_back(std::make_unique<HICON__>(HICON__{image}));
    return static_cast<int>(m_pImages->images.size()) - 1;
}

int CImageList::GetImageCount() const
{
    return m_pImages ? static_cast<int>(m_pImages->images.size()) : 0;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_pImages)
        return FALSE;
    m_pImages.reset();
    return TRUE;
}

HICON CImageList::GetImage(int index) const
{
    if (!m_pImages || index < 0 || index >= GetImageCount())
        return nullptr;
    return m_pImages->images[static_cast<std::size_t>(index)].get();
}
