/*
 * Refills the application's argument list without the program name, skipping null entries; a
 * second call replaces the first list.
 */
#include "platform/classlib/CommandLine.h"

#include "platform/classlib/WinApp.h"
#include "platform/kernel/FileName.h"

void AfxSetArguments(CWinApp& app, int argc, char** argv)
{
    app.m_arguments.clear();
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i])
            app.m_arguments.push_back(FileNameToUtf16(argv[i]));
}

int CWinApp::ReadCommandLine()
{
    return -1;
}
