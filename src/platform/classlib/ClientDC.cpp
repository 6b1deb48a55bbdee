#include "platform/classlib/ClientDC.h"

#include "platform/classlib/QtHost.h"
#include "platform/classlib/WindowSurface.h"

CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd, false)
{
}

CClientDC::CClientDC(CWnd* wnd, bool wholeWindow)
{
    HostBase* host = WndAccess::Host(wnd);
    QWidget* target = host ? (wholeWindow ? host->Widget() : host->ClientWidget()) : nullptr;
    m_pSurface = new WindowSurface(target);
    SetPainter(m_pSurface->Painter(), false);
}

CClientDC::~CClientDC()
{
    SetPainter(nullptr, false);
    delete m_pSurface;
}
