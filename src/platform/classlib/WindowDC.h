#pragma once

#include "platform/classlib/ClientDC.h"

// A context of the whole window outside a paint, from its top left corner.
class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* wnd) : CClientDC(wnd, true) {}
};
