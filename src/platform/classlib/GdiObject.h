#pragma once

#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

// What the pen, brush, bitmap and font objects share: the one handle each owns, deleted by
// DeleteObject, by the destructor or when the object makes another.
template <class Handle>
class CGdiObject {
public:
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Deletes the object's handle; FALSE when there was none.
    BOOL DeleteObject();
    // The handle, or null; owned by this object.
    Handle GetSafeHandle() const { return m_hObject; }
    operator Handle() const { return m_hObject; }

protected:
    CGdiObject() = default;
    ~CGdiObject() { DeleteObject(); }

    // Deletes the handle held and takes handle in its place.
    void Attach(Handle handle)
    {
        DeleteObject();
        m_hObject = handle;
    }

    Handle m_hObject = nullptr; // owned
};

// Defined once, in the class library, where the handles' types are complete.
extern template class CGdiObject<HBITMAP>;
extern template class CGdiObject<HBRUSH>;
extern template class CGdiObject<HFONT>;
extern template class CGdiObject<HPEN>;

// A stock object: WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT.
// Owned by the class library; never deleted.
void* GetStockObject(int index);
