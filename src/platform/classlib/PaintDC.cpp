#include "platform/classlib/PaintDC.h"

#include <QPainter>

#include "platform/classlib/QtHost.h"

CPaintDC::CPaintDC(CWnd* wnd)
{
    HostBase* host = WndAccess::Host(wnd);
    if (host && host->m_pPaintEvent)
        SetPainter(new QPainter(host->ClientWidget()), true);
}

CPaintDC::~CPaintDC()
{
    SetPainter(nullptr, false);
}
