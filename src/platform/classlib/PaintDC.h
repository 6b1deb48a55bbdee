#pragma once

#include "platform/classlib/DC.h"

class CWnd;
class HostBase;

// The context of a paint: constructed in a WM_PAINT handler (begin painting), it draws into the
// area being painted; its destruction ends the paint. Outside a paint it draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    HostBase* m_pHost = nullptr; // the window being painted; not owned
};
