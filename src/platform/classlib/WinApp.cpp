#include "platform/classlib/WinApp.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include "platform/classlib/CmdUI.h"
#include "platform/classlib/CommandLine.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/RecentFileList.h"
#include "platform/classlib/qt/QtHost.h"

namespace {

CWinApp* g_pApp = nullptr;
bool g_bIdleUpdatePending = false;
QEventLoop* g_pRunLoop = nullptr; // the loop of Run while it runs

// While the toolkit starts, its messages are held back: when its platform cannot start (a display
// that is not there, a platform name it does not know) it ends the run with a fatal message and an
// abort, and the user gets one line instead of the toolkit's four and a core. Nothing of the user's is
// open yet, so the run ends there with _exit: no destructor may run inside the half-made application.
class CToolkitStartMessages {
public:
    CToolkitStartMessages() { s_previous = qInstallMessageHandler(&CToolkitStartMessages::Hold); }
    // Once the toolkit has started, what it said goes on as it would have gone without us.
    ~CToolkitStartMessages()
    {
        qInstallMessageHandler(s_previous);
        std::vector<Held> held;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            held.swap(s_held);
        }
        for (const Held& message : held) {
            const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                             message.category.constData());
            if (s_previous)
                s_previous(message.type, context, message.text);
        }
    }
    CToolkitStartMessages(const CToolkitStartMessages&) = delete;
    CToolkitStartMessages& operator=(const CToolkitStartMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray file; // copies: the context's strings are not ours to keep
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        if (type == QtFatalMsg) {
            const QByteArray reason = Reason(text).toLocal8Bit();
            std::fprintf(stderr, "quillory: cannot open a window: %s\n", reason.constData());
            std::fflush(stderr);
            _exit(1);
        }
        s_held.push_back({type, context.file, context.line, context.function, context.category, text});
    }

    // The platform's own first word says what went wrong ("could not connect to display :77"); the
    // fatal message that follows it only says that no platform started and lists them.
    static QString Reason(const QString& fatalText)
    {
        QString reason = fatalText;
        for (const Held& message : s_held) {
            if (message.category.startsWith("qt.qpa.")) {
                reason = message.text;
                break;
            }
        }
        return reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<Held> s_held;
};

QString Key(const WCHAR* section, const WCHAR* entry)
{
    return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

} // namespace

CWinApp::CWinApp(const WCHAR* appName)
{
    if (appName)
        m_strAppName = appName;
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::StartUp()
{
    return TRUE;
}

int CWinApp::ShutDown()
{
    return 0;
}

int CWinApp::Run()
{
    if (!m_pMainWnd || !QCoreApplication::instance())
        return 0;
    QEventLoop loop;
    g_pRunLoop = &loop;
    const int exitCode = loop.exec();
    g_pRunLoop = nullptr;
    return exitCode;
}

void CWinApp::SetRegistryKey(const WCHAR* key)
{
    m_strRegistryKey = key ? key : u"";
}

const std::u16string& CWinApp::GetAppName()
{
    if (m_strAppName.empty() && QCoreApplication::instance())
        m_strAppName = FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    return m_strAppName;
}

int CWinApp::GetProfileInt(const WCHAR* section, const WCHAR* entry, int defaultValue)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, ToQString(m_strRegistryKey),
                       ToQString(GetAppName()));
    const QVariant value = settings.value(Key(section, entry));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return defaultValue;
    // Stored as 32-bit numbers: larger values wrap as the registry's DWORDs do.
    return static_cast<int>(static_cast<std::uint32_t>(number));
}

BOOL CWinApp::WriteProfileInt(const WCHAR* section, const WCHAR* entry, int value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, ToQString(m_strRegistryKey),
                       ToQString(GetAppName()));
    settings.setValue(Key(section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::u16string CWinApp::GetProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* defaultValue)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, ToQString(m_strRegistryKey),
                       ToQString(GetAppName()));
    const QVariant value = settings.value(Key(section, entry));
    if (!value.isValid())
        return defaultValue ? std::u16string(defaultValue) : std::u16string();
    return FromQString(value.toString());
}

BOOL CWinApp::WriteProfileString(const WCHAR* section, const WCHAR* entry, const WCHAR* value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, ToQString(m_strRegistryKey),
                       ToQString(GetAppName()));
    if (value)
        settings.setValue(Key(section, entry), ToQString(value));
    else
        settings.remove(Key(section, entry));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    m_pRecentFileList = std::make_unique<CRecentFileList>(u"Recent File List", static_cast<int>(maxMRU));
    m_pRecentFileList->ReadList(*this);
}

void CWinApp::AddToRecentFileList(const WCHAR* pathName)
{
    if (!m_pRecentFileList || !pathName)
        return;
    // Another run may have changed the list meanwhile: its files stay, behind this one.
    m_pRecentFileList->ReadList(*this);
    m_pRecentFileList->Add(pathName);
    m_pRecentFileList->WriteList(*this);
}

BOOL CWinApp::OpenDocumentFile(const WCHAR*)
{
    return TRUE;
}

void CWinApp::OnOpenRecentFile(UINT id)
{
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    const std::u16string path = (*m_pRecentFileList)[index];
    if (path.empty() || OpenDocumentFile(path.c_str()))
        return;
    m_pRecentFileList->ReadList(*this);
    for (int i = 0; i < m_pRecentFileList->GetCount(); ++i)
        if ((*m_pRecentFileList)[i] == path)
            m_pRecentFileList->Remove(i--);
    m_pRecentFileList->WriteList(*this);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI)
{
    const int index = static_cast<int>(cmdUI->m_nID - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetCount()) {
        cmdUI->Show(FALSE);
        return;
    }
    // The number is the item's mnemonic; an "&" of the name is shown as itself.
    std::u16string text = u"&" + std::u16string(1, static_cast<char16_t>(u'1' + index)) + u" ";
    for (char16_t c : m_pRecentFileList->GetDisplayName(index)) {
        text += c;
        if (c == u'&')
            text += c;
    }
    cmdUI->SetText(text.c_str());
    cmdUI->Show(TRUE);
    cmdUI->Enable(TRUE);
}

void CWinApp::OnIdleUpdate()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        frame->OnUpdateCmdUI();
}

BOOL CWinApp::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    if (m_pRecentFileList && id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + m_pRecentFileList->GetSize()) {
        if (code == CN_UPDATE_COMMAND_UI) {
            OnUpdateRecentFileMenu(static_cast<CCmdUI*>(extra));
            return TRUE;
        }
        if (code != CN_COMMAND)
            return FALSE;
        if (handlerInfo)
            handlerInfo->pTarget = this;
        else
            OnOpenRecentFile(id);
        return TRUE;
    }
    static constexpr CommandMapEntry<CWinApp> kCommands[] = {
        {ID_APP_EXIT, CN_COMMAND, &CWinApp::OnAppExit},
    };
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CCmdTarget::OnCommandMap(id, code, extra, handlerInfo);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

void AfxPostQuitMessage(int exitCode)
{
    // Only the loop of Run ends; outside Run (a test driving the windows) there is nothing to end.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [exitCode] {
                if (g_pRunLoop)
                    g_pRunLoop->exit(exitCode);
            },
            Qt::QueuedConnection);
}

void AfxRequestIdleUpdate()
{
    if (g_bIdleUpdatePending || !QCoreApplication::instance())
        return;
    g_bIdleUpdatePending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        g_bIdleUpdatePending = false;
        if (g_pApp)
            g_pApp->OnIdleUpdate();
    });
}

void AfxInitPlatform()
{
    AfxInstallAccessibility();
    // Tahoma is the device's face; Debian's fonts-wine has it where fontconfig does not look. Its
    // bold file is left out: only its small embedded bitmaps are bold, its outlines draw thin, and
    // without it Qt emboldens the regular face.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFileInfo::exists(tahoma))
        QFontDatabase::addApplicationFont(tahoma);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    QApplication::setPalette(palette);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    AfxSetArguments(*app, argc, argv);
    if (const int exitCode = app->ReadCommandLine(); exitCode >= 0)
        return exitCode;
    // The arguments are the program's: the toolkit takes its settings from the environment only.
    int toolkitArgc = argc > 0 ? 1 : 0;
    std::optional<CToolkitStartMessages> startMessages(std::in_place);
    QApplication application(toolkitArgc, argv);
    startMessages.reset();
    AfxInitPlatform();
    app->GetAppName();
    int exitCode = 0;
    if (app->StartUp())
        exitCode = app->Run();
    const int shutDownCode = app->ShutDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode != 0 ? exitCode : shutDownCode;
}
