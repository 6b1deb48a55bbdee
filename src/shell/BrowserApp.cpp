#include "shell/BrowserApp.h"

#include "platform/com/Com.h"
#include "res/Resource.h"
#include "shell/AboutBox.h"
#include "shell/MainFrame.h"

CBrowserApp::CBrowserApp() : CWinApp(nullptr)
{
}

BOOL CBrowserApp::StartUp()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetRegistryKey(u"Varnhold");
    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, FWS_ADDTOTITLE, nullptr, nullptr)) {
        // No window, so nothing would ever end the run: stop here instead.
        m_pMainWnd = nullptr;
        delete frame;
        return FALSE;
    }
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    return TRUE;
}

int CBrowserApp::ShutDown()
{
    CoUninitialize();
    return CWinApp::ShutDown();
}

BOOL CBrowserApp::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CBrowserApp> kCommands[] = {
        {ID_APP_ABOUT, CN_COMMAND, &CBrowserApp::OnAppAbout},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CWinApp::OnCommandMap(id, code, extra, handlerInfo);
}

void CBrowserApp::OnAppAbout()
{
    CAboutBox about;
    about.DoModal();
}
