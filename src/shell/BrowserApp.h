#pragma once

#include <string>

#include "platform/classlib/WinApp.h"

// The application: COM is initialised for the run, the profile lives under "Varnhold", and the main
// frame is created from resource 128. A database file named on the command line opens once the
// frame shows.
class CBrowserApp : public CWinApp {
public:
    CBrowserApp();

    // "--help" and "--version" answer on standard output (0); an unknown option or a second file is
    // a usage error on standard error (2); otherwise the file, if any, is kept for StartUp (-1).
    // "--" ends the options, so a file whose name starts with "-" can be named after it. When the
    // environment names no display, the run ends there with a message on standard error (1).
    int ReadCommandLine() override;
    // Shows the frame, then opens the command line's file as the Open command does.
    BOOL StartUp() override;
    // A recent file or a file dropped on the frame opens as the command line's file does; FALSE when
    // it is not there.
    BOOL OpenDocumentFile(const WCHAR* fileName) override;
    // Uninitialises COM, then runs the base's exit hook.
    int ShutDown() override;

protected:
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnAppAbout();

private:
    std::u16string m_strStartFile; // the database named on the command line
    bool m_bStartFile = false;     // a database was named (even an empty name, which fails as Open does)
};
