#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/CmdTarget.h"
#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

class CCmdUI;
class CRecentFileList;
class CWnd;

// The application object: one per run, constructed before AfxWinMain. Its start-up hook creates
// the main window, Run serves messages until the main window is destroyed, and its exit hook runs
// last. It is also the last command target a frame routes to, and it holds the profile.
class CWinApp : public CCmdTarget {
public:
    // appName null: the application name is the executable's base name.
    explicit CWinApp(const WCHAR* appName = nullptr);
    ~CWinApp() override;

    // The start-up hook; FALSE ends the run at once. The base does nothing and returns TRUE.
    virtual BOOL StartUp();
    // The exit hook; returns the program's exit code (the base: 0).
    virtual int ShutDown();
    // Reads m_arguments. AfxWinMain calls it before the toolkit starts, so it runs without a display:
    // a result of 0 or more ends the run at once with that exit code, before any window opens; -1
    // goes on to StartUp. The base takes no arguments and returns -1.
    virtual int ReadCommandLine();
    // Serves messages until the main window is destroyed (at once when there is none); returns
    // the exit code passed to AfxPostQuitMessage.
    virtual int Run();

    // Puts the profile under the key (the organisation's name), then the application name, then the
    // section; each section is a group of an INI file in the user's configuration folder.
    void SetRegistryKey(const WCHAR* key);
    // A 32-bit signed value of the profile, or defaultValue when it is missing or not a number.
    int GetProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue);
    BOOL WriteProfileInt(const WCHAR* section, const WCHAR* entry, int value);
    // A string of the profile, or defaultValue when it is missing; the caller owns the copy.
    std::u16string GetProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* defaultValue = nullptr);
    BOOL WriteProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* value);

    // The application name (the executable's base name unless given).
    const std::u16string& GetAppName();

    // Keeps the last maxMRU files opened in the profile's section "Recent File List" and offers
    // them as the commands ID_FILE_MRU_FILE1 and on; after SetRegistryKey.
    void LoadStdProfileSettings(UINT maxMRU = 4);
    // Puts the file first in the recent file list (as a full path) and stores the list.
    void AddToRecentFileList(const WCHAR* pathName);
    // Opens a file chosen from the recent file list or dropped on the main window. FALSE when the
    // file is not there: a recent file list then drops it. The base opens nothing and returns TRUE.
    virtual BOOL OpenDocumentFile(const WCHAR* fileName);

    // Brings the main window's command bar up to date with the command-update handlers.
    virtual void OnIdleUpdate();

    CWnd* m_pMainWnd = nullptr;      // the main window; not owned (a frame deletes itself)
    std::u16string m_strAppName;     // see GetAppName
    std::u16string m_strRegistryKey; // the organisation of the profile
    int m_nCmdShow = SW_SHOWNORMAL;  // how the program was asked to show its main window
    // The program's arguments after its own name, as file names are held (UTF-16, without loss).
    // AfxWinMain sets them; the toolkit sees none of them.
    std::vector<std::u16string> m_arguments;
    std::unique_ptr<CRecentFileList> m_pRecentFileList; // null until LoadStdProfileSettings

protected:
    // The application's map: ID_APP_EXIT closes the main window; the recent files' commands open
    // them.
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;
    void OnAppExit();
    // Opens entry id - ID_FILE_MRU_FILE1 of the recent file list.
    void OnOpenRecentFile(UINT id);
    // A recent file's menu item shows its number and name; items without a file are hidden.
    void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
};

// The application object, or null.
CWinApp* AfxGetApp();
// Ends Run with the exit code once the current message is done.
void AfxPostQuitMessage(int exitCode);
// Asks for the command bars to be brought up to date once the current messages are done.
void AfxRequestIdleUpdate();

// Prepares the platform once a QApplication-like run exists: registers Tahoma, sets the look of the
// device (style, white backgrounds, the system font). Called by AfxWinMain and by test programs.
void AfxInitPlatform();
// The entry point: creates the toolkit's application, runs StartUp, Run and ShutDown of the
// application object and returns the exit code.
int AfxWinMain(int argc, char** argv);
