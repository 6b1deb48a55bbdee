/*
 * Gives drawing code a painter for a window. During a paint of the same client area it borrows the
 * running painter; otherwise it opens a surface of its own, and the destructor undoes whichever
 * was done.
 */
#include "platform/classlib/ClientDC.h"

#include <QPainter>

#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/WindowSurface.h"

CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd, false)
{
}

CClientDC::CClientDC(CWnd* wnd, bool wholeWindow)
{
    HostBase* host = WndAccess::Host(wnd);
    QWidget* target = host ? (wholeWindow ? host->Widget() : host->ClientWidget()) : nullptr;
    if (host && host->m_pPaintPainter && target == host->ClientWidget()) {
        // Inside a paint of the same window the paint's painter is the way onto the surface.
        m_pShared = host->m_pPaintPainter;
        m_pShared->save();
        m_pShared->setClipping(false);
        m_pSurface = nullptr;
        SetPainter(m_pShared, false);
        return;
    }
    m_pSurface = new WindowSurface(target);
    SetPainter(m_pSurface->Painter(), false);
}

CClientDC::~CClientDC()
{
    // The painter is detached first, so the base class does not keep one whose surface is about to
    // be deleted.
    SetPainter(nullptr, false);
    if (m_pShared)
        m_pShared->restore();
    delete m_pSurface;
}
