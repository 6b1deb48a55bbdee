/*
 * Passes panel requests to Qt's input method, ignoring the window, and records each one in
 * process-wide state even when Qt has no input method or the request is SIP_UNCHANGED.
 */
#include "platform/pocketpc/InputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace {

SIPSTATE g_lastRequest = SIP_UNCHANGED;
int g_requestCount = 0;

} // namespace

BOOL SHSipPreference(CWnd*, SIPSTATE state)
{
    g_lastRequest = state;
    ++g_requestCount;
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        if (state == SIP_UP)
            input->show();
        else if (state == SIP_DOWN || state == SIP_FORCEDOWN)
            input->hide();
    }
    return TRUE;
}

SIPSTATE SipLastRequest()
{
    return g_lastRequest;
}

int SipRequestCount()
{
    return g_requestCount;
}
