#pragma once

#include "platform/classlib/DC.h"

class CWnd;
class QPainter;
class WindowSurface;

// A context of a window's client area outside a paint. What it draws shows at once and lasts
// until that area is next painted. A hidden window draws nothing.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    CClientDC(CWnd* wnd, bool wholeWindow);

private:
    WindowSurface* m_pSurface = nullptr; // owned; null when drawing through a paint's painter
    QPainter* m_pShared = nullptr;       // the painter of a paint of the same window; not owned
};
