#pragma once

#include "platform/classlib/WinDef.h"

class CWnd;

// What a window asks of the soft input panel.
enum SIPSTATE : int {
    SIP_UP = 0,        // raise the panel
    SIP_DOWN = 1,      // lower it
    SIP_FORCEDOWN = 2, // lower it even while a text field has the focus
    SIP_UNCHANGED = 3, // leave it
};

// Asks for the input panel to be raised or lowered for the window; remembers the request.
BOOL SHSipPreference(CWnd* wnd, SIPSTATE state);

// The last request made, SIP_UNCHANGED before any; and how many requests there were.
SIPSTATE SipLastRequest();
int SipRequestCount();
