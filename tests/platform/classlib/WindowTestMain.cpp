// The main of the window test programs: the offscreen platform at 96 dpi, a profile of their own,
// the program's resources and the provider.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "provider/Provider.h"
#include "res/Resources.h"
#include "WindowTesting.h"

namespace {

std::string g_profileFolder;

// The offscreen platform says, for every window shown, what a real screen would do that it does
// not; those lines say nothing about the program.
void QuietPlatform(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

const std::string& ProfileFolder()
{
    return g_profileFolder;
}

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillory-ui-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    g_profileFolder = pattern + "/config";
    std::filesystem::create_directories(g_profileFolder);
    std::filesystem::create_directories(pattern + "/runtime");
    std::filesystem::permissions(pattern + "/runtime", std::filesystem::perms::owner_all);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("XDG_CONFIG_HOME", g_profileFolder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);

    qInstallMessageHandler(QuietPlatform);
    int result = 0;
    {
        QApplication application(argc, argv);
        AfxInitPlatform();
        AfxSetResourceTable(&ProgramResources());
        RegisterProvider();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        ClearModalActions();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
    return result;
}
