// The program on an X server with a window manager, as a desktop user runs it: Xvfb and openbox
// are started by this program itself, and the tests are skipped where either is missing.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "EncryptedFixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "res/Resource.h"

#include <QApplication>

namespace {

std::string g_missing; // why the tests cannot run here; empty when they can

// Starts program with arguments in a process of its own; its id, or -1.
pid_t Start(const char* program, std::initializer_list<const char*> arguments, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    if (keepFd < 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
    }
    execvp(program, argv.data());
    _exit(127);
}

bool Found(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Xvfb on a display it picks itself; the display's name, or empty.
std::string StartServer(pid_t& server)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const std::string fd = std::to_string(pipeFds[1]);
    server = Start("Xvfb", {"-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp"}, pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Serves events until done says so or the time has passed (the manager works on its own time, and
// starts up with the first test). The default is a guard only: the manager is another process, which a
// loaded machine may keep waiting.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QTest::qWait(20);
    return done();
}

// Whether the manager decorates windows: a window shown before it was running is never managed,
// so the probe is shown again until the manager has come up. Both waits are guards, long enough for
// a loaded machine, where a manager slow to come up would otherwise skip the tests.
bool ManagerRuns()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QWidget probe;
        probe.resize(40, 40);
        probe.show();
        if (WaitFor([&probe] { return probe.frameGeometry().top() < probe.geometry().top(); }, 2000))
            return true;
    }
    return false;
}

class WindowManagerTest : public AppTest {
protected:
    void SetUp() override
    {
        if (!g_missing.empty())
            GTEST_SKIP() << g_missing;
        AppTest::SetUp();
        QWidget* frame = WidgetOf(&Frame());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // Decorated: the manager has put a title bar above the client area.
        ASSERT_TRUE(WaitFor([frame] { return frame->frameGeometry().top() < frame->geometry().top(); }))
            << "the window manager did not decorate the frame";
    }
};

TEST_F(WindowManagerTest, TheFramesTitleBarIsOnTheScreen)
{
    QWidget* frame = WidgetOf(&Frame());
    EXPECT_GE(frame->frameGeometry().top(), 0);
    EXPECT_GE(frame->frameGeometry().left(), 0);
    EXPECT_EQ(frame->size(), QSize(240, 320));
}

TEST_F(WindowManagerTest, AModalPageCoversTheFrameWhereverItIs)
{
    QWidget* frame = WidgetOf(&Frame());
    // Where the manager put it, then moved by the user.
    for (const QPoint shift : {QPoint(0, 0), QPoint(100, 60)}) {
        SCOPED_TRACE(shift.x());
        if (!shift.isNull()) {
            const QRect before = frame->geometry();
            frame->move(frame->frameGeometry().topLeft() + shift);
            WaitFor([&] { return frame->geometry() != before; });
        }
        const QRect client = frame->geometry();
        QRect page;
        WhenModalOpens([&](QWidget* modal) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
            WaitFor([&] { return modal->geometry() == client; });
            page = modal->geometry();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        Choose("File", "Open");
        ClearModalActions();
        EXPECT_EQ(page, client);
    }
}

// quillory ENCRYPTED.sdf: the frame shows, and the Open Database dialog comes up before the manager
// has given the frame its place.
TEST(WindowManagerStartTest, TheStartFilesPasswordDialogCoversTheFrameWithTheFocusOnThePassword)
{
    if (!g_missing.empty())
        GTEST_SKIP() << g_missing;
    TempDir dir;
    const std::string path = dir.File("secret.sdf");
    CreateEncryptedDatabase(path, "pass", "CREATE TABLE t (x);");
    ClearProfile();
    CBrowserApp app;
    app.m_arguments = {std::u16string(path.begin(), path.end())};
    ASSERT_EQ(app.ReadCommandLine(), -1);
    QRect page;
    QRect client;
    bool passwordFocused = false;
    WhenModalOpens([&](QWidget* modal) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
        QWidget* frame = WidgetOf(app.m_pMainWnd);
        WaitFor([&] {
            return frame->frameGeometry().top() < frame->geometry().top() && modal->geometry() == frame->geometry();
        }, 5000);
        page = modal->geometry();
        client = frame->geometry();
        passwordFocused = QApplication::focusWidget() == ControlById(modal, IDC_PASSWORD);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    ASSERT_TRUE(app.StartUp());
    ClearModalActions();
    EXPECT_EQ(page, client);
    EXPECT_TRUE(passwordFocused);
    if (app.m_pMainWnd)
        app.m_pMainWnd->SendMessage(WM_CLOSE);
    Pump();
    app.ShutDown();
}

} // namespace

int main(int argc, char** argv)
{
    pid_t server = -1;
    pid_t manager = -1;
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    if (listing) {
        g_missing = "listing only";
    } else if (!Found("Xvfb") || !Found("openbox")) {
        g_missing = "Xvfb or openbox is not installed (Debian packages xvfb and openbox)";
    } else {
        const std::string display = StartServer(server);
        if (display.empty())
            g_missing = "Xvfb did not start";
        else
            setenv("DISPLAY", display.c_str(), 1);
    }
    // Without a display the application still has to exist for the skipped tests.
    const int result = RunWithWindows(argc, argv, g_missing.empty() ? "xcb" : "offscreen", [&] {
        // The manager starts inside the run's own folders, so no configuration of the user's applies.
        if (g_missing.empty()) {
            manager = Start("openbox", {"--sm-disable"});
            if (!ManagerRuns())
                g_missing = "openbox did not manage the windows of this display";
        }
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
    Stop(manager);
    Stop(server);
    return result;
}
