#pragma once

#include <cstddef>

#include "platform/classlib/GdiObject.h"

// A bitmap loaded from the program's resources. Owns its handle.
class CBitmap : public CGdiObject<HBITMAP> {
public:
    // Loads bitmap resource id; FALSE when there is none.
    BOOL LoadBitmap(UINT id);
    // Decodes the bytes of a picture file (PNG, JPEG, GIF, BMP, and what else the image plugins
    // read) that the caller holds. FALSE when they are no picture, or one whose pixels would take
    // more than kMostPictureBytes.
    BOOL LoadFromFileBytes(const void* bytes, std::size_t size);

    // The most memory a decoded picture may take.
    static constexpr int kMostPictureBytes = 64 * 1024 * 1024;
};
