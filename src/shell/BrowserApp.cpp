#include "shell/BrowserApp.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/com/Com.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/FilePath.h"
#include "res/Resource.h"
#include "shell/AboutBox.h"
#include "shell/MainFrame.h"

namespace {

constexpr char kUsage[] = "Usage: quillory [OPTION] [FILE]\n"
                          "Browse the tables of the SQLite database FILE; without FILE, open one with File, Open.\n"
                          "An encrypted FILE asks for its password.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n";
constexpr UINT kRecentFiles = 8; // files the File menu offers again

// QUILLORY_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
constexpr char kVersion[] = "Quillory " QUILLORY_VERSION "\n";
constexpr char kNoDisplay[] = "quillory: cannot open a window: no display "
                              "(DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)\n";

// A usage error: what is wrong, the way to the help, exit code 2.
int UsageError(std::string_view what, std::u16string_view argument)
{
    const std::string bytes = FileNameToBytes(argument);
    // The precision argument bounds what, because a string_view need not end in a null.
    std::fprintf(stderr, "quillory: %.*s '%s'\nTry 'quillory --help' for more information.\n",
                 static_cast<int>(what.size()), what.data(), bytes.c_str());
    return 2;
}

// Whether the environment names a place for windows: a platform chosen for the toolkit, an X display
// or a Wayland compositor (a Wayland session may leave its default socket unnamed). Without any of
// them the toolkit's own platforms can only fail to start.
bool DisplayNamed()
{
    // A variable that is set but empty counts as missing.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    // The null test comes first, as a string_view cannot be built from null.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return session && std::string_view(session) == "wayland";
}

} // namespace

CBrowserApp::CBrowserApp() : CWinApp(nullptr)
{
}

int CBrowserApp::ReadCommandLine()
{
    m_strStartFile.clear();
    m_bStartFile = false;
    bool options = true;
    for (const std::u16string& argument : m_arguments) {
        // The order of these tests matters. After "--" every argument is a file name: "-- -x.db"
        // opens "-x.db", while "-x.db" alone is an unknown option.
        if (options && argument == u"--") {
            options = false;
        } else if (options && (argument == u"--help" || argument == u"-h")) {
            // Answers at once, so later arguments go unchecked: "--help --bad" returns 0, but
            // "--bad --help" returns 2.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && argument == u"--version") {
            std::fputs(kVersion, stdout);
            return 0;
        } else if (options && argument.size() > 1 && argument[0] == u'-') {
            // A lone "-" has size 1 and so is taken as a file name.
            return UsageError("unknown option", argument);
        } else if (m_bStartFile) {
            // The flag is tested, not the string, so an empty first name still counts as the one
            // file.
            return UsageError("only one file can be opened; also given", argument);
        } else {
            m_strStartFile = argument;
            m_bStartFile = true;
        }
    }
    // Checked last, so that help, version and usage errors work without a display.
    if (!DisplayNamed()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    return -1;
}

BOOL CBrowserApp::StartUp()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetRegistryKey(u"Varnhold");
    LoadStdProfileSettings(kRecentFiles);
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
    if (m_bStartFile)
        frame->GetView().OpenStartFile(m_strStartFile);
    return TRUE;
}

BOOL CBrowserApp::OpenDocumentFile(const WCHAR* fileName)
{
    auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
    if (!frame)
        return TRUE;
    // Opened as File, Open opens a name typed into it, with the same messages; only a file that is
    // gone leaves the list.
    const bool there = PathExists(fileName);
    frame->GetView().OpenStartFile(fileName);
    return there ? TRUE : FALSE;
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
    // DoModal returns only once the box is closed, so a local object lives long enough.
    CAboutBox about;
    about.DoModal();
}
