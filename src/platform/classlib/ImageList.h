#pragma once

#include "platform/classlib/WinDef.h"

// A list of same-sized images, addressed by position, for the items of tree and list controls and
// the headings of a list. The images live in an image list handle; the object attached to a handle
// owns it and frees it when it goes, unless it let go of it first (Detach). Controls keep the
// handle, so a list must outlive the controls it was given to.
class CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx by cy pixel images (ILC_MASK: with transparent parts); initial and grow
    // are the capacities the list reserves. FALSE for a size below 1 or when a list is attached.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The images of bitmap resource bitmapId, each cx pixels wide and as high as the bitmap, side by
    // side; pixels of colour mask are transparent. FALSE when the bitmap is missing or narrower
    // than cx, or when a list is attached.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Appends the icon, scaled to the list's size; returns its position, or -1.
    int Add(HICON icon);

    // The attached list's handle, or null.
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Takes ownership of a list (FALSE when one is attached already or the handle is null).
    BOOL Attach(HIMAGELIST imageList);
    // Gives up the attached list without freeing it; returns it.
    HIMAGELIST Detach();

    // What a control reads from a handle: the image at index (null when there is none) and the size.
    static HICON ImageOf(HIMAGELIST imageList, int index);
    static SIZE SizeOf(HIMAGELIST imageList);

private:
    HIMAGELIST m_hImageList = nullptr; // owned
};
