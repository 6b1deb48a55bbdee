#pragma once

#include <memory>
#include <vector>

#include "platform/classlib/WinDef.h"

// A list of same-sized images, addressed by position, for the items of tree and list controls.
class CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx by cy pixel images (ILC_MASK: with transparent parts); initial and grow
    // are the capacities the list reserves. FALSE for a size below 1.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Appends the icon, scaled to the list's size; returns its position, or -1.
    int Add(HICON icon);
    int GetImageCount() const;
    BOOL DeleteImageList();
    // The image at position index, or null; owned by the list.
    HICON GetImage(int index) const;
    // Width and height of the images.
    SIZE GetImageSize() const { return SIZE{m_cx, m_cy}; }

private:
    struct Images;
    std::unique_ptr<Images> m_pImages; // null until Create
    int m_cx = 0;
    int m_cy = 0;
};
