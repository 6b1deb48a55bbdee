/*
 * Opens a painter on the host's client widget only during a paint event and while no other context
 * holds one; the host forgets it before it is released.
 */
#include "platform/classlib/PaintDC.h"

#include <QPainter>

#include "platform/classlib/qt/QtHost.h"

CPaintDC::CPaintDC(CWnd* wnd)
{
    HostBase* host = WndAccess::Host(wnd);
    if (host && host->m_pPaintEvent && !host->m_pPaintPainter) {
        auto* painter = new QPainter(host->ClientWidget());
        SetPainter(painter, true);
        host->m_pPaintPainter = painter;
        m_pHost = host;
    }
}

CPaintDC::~CPaintDC()
{
    if (m_pHost)
        m_pHost->m_pPaintPainter = nullptr;
    SetPainter(nullptr, false);
}
