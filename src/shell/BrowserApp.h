#pragma once

#include "platform/classlib/WinApp.h"

// The application: COM is initialised for the run, the profile lives under "Varnhold", and the main
// frame is created from resource 128.
class CBrowserApp : public CWinApp {
public:
    CBrowserApp();

    BOOL StartUp() override;
    // Uninitialises COM, then runs the base's exit hook.
    int ShutDown() override;

protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnAppAbout();
};
