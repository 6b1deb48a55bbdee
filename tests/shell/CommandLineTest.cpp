#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EncryptedFixtureDb.h"
#include "FixtureDb.h"
#include "RunProgram.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "platform/kernel/WideString.h"
#include "res/Resource.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace {

// Sets an environment variable (or removes it, for nullopt) for the life of the guard.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The program run as a user runs it, in a process of its own, where no display can be reached: the
// toolkit's platform is X11 and there is no X server to name, so a run that started the toolkit
// would fail instead of answering.
TEST(CommandLine, OptionsAnswerWithoutADisplayBeforeAnyWindow)
{
    ScopedEnv display("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string outStart; // what standard output starts with
        std::string err;      // standard error, whole
    };
    const std::string usageHint = "Try 'quillory --help' for more information.\n";
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: quillory [OPTION] [FILE]\n", ""},
        {{"-h"}, 0, "Usage: quillory [OPTION] [FILE]\n", ""},
        {{"some.sdf", "--help"}, 0, "Usage: quillory [OPTION] [FILE]\n", ""},
        {{"--version"}, 0, "Quillory 1.0.2\n", ""},
        {{"--frobnicate"}, 2, "", "quillory: unknown option '--frobnicate'\n" + usageHint},
        // The toolkit's own options are not the program's.
        {{"-platform", "offscreen"}, 2, "", "quillory: unknown option '-platform'\n" + usageHint},
        {{"one.sdf", "two.sdf"}, 2, "", "quillory: only one file can be opened; also given 'two.sdf'\n" + usageHint},
        {{"--", "--help", "x.sdf"}, 2, "", "quillory: only one file can be opened; also given 'x.sdf'\n" + usageHint},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {QUILLORY_PROGRAM};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = RunProgram(args);
        const std::string name = c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
        EXPECT_EQ(result.exitCode, c.exitCode) << name;
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << name;
        if (c.outStart.empty()) {
            EXPECT_EQ(result.out, "") << name;
        }
        EXPECT_EQ(result.err, c.err) << name;
    }
}

// The environment of a run that names no display: a text console, a service, ssh without X.
struct NoDisplayNamed {
    ScopedEnv display{"DISPLAY", std::nullopt};
    ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};
    ScopedEnv socket{"WAYLAND_SOCKET", std::nullopt};
    ScopedEnv session{"XDG_SESSION_TYPE", std::nullopt};
    ScopedEnv platform{"QT_QPA_PLATFORM", std::nullopt};
};

const char kNoDisplay[] = "quillory: cannot open a window: no display "
                          "(DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)\n";

// Without a display the toolkit would abort with its own message (and a core dump); the program says
// why it cannot start and ends with 1 before the toolkit starts, and no file is touched.
TEST(CommandLine, WithoutADisplayTheRunEndsWithAMessageAndTouchesNoFile)
{
    const NoDisplayNamed noDisplay;
    TempDir dir;
    const std::string database = dir.File("shop.sdf");
    CreateDatabase(database, "CREATE TABLE Orders (id INTEGER PRIMARY KEY);");
    WriteFileBytes(dir.File("damaged.sdf"), "SQLite format 3 but not a database");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"no file", {}, 1, kNoDisplay},
        {"a database", {database}, 1, kNoDisplay},
        {"a damaged file", {dir.File("damaged.sdf")}, 1, kNoDisplay},
        {"a missing file", {dir.File("missing.sdf")}, 1, kNoDisplay},
        // Usage errors are found first: they need no display either.
        {"two files",
         {database, database},
         2,
         "quillory: only one file can be opened; also given '" + database +
             "'\nTry 'quillory --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        const auto before = SnapshotFolder(dir.path());
        std::vector<std::string> args = {QUILLORY_PROGRAM};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = RunProgram(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(SnapshotFolder(dir.path()), before) << c.name;
    }
}

// Only an environment that names no place for windows at all is refused before the toolkit starts;
// any platform, display or Wayland session named goes on to the toolkit, which has the last word.
TEST(CommandLine, ADisplayOrPlatformNamedGoesOnToTheToolkit)
{
    struct Case {
        const char* variable;
        const char* value;
        int result; // of ReadCommandLine: -1 goes on to the toolkit
    };
    const std::vector<Case> cases = {
        {"QT_QPA_PLATFORM", "offscreen", -1},
        {"DISPLAY", ":5", -1},
        {"WAYLAND_DISPLAY", "wayland-1", -1},
        {"WAYLAND_SOCKET", "7", -1},
        {"XDG_SESSION_TYPE", "wayland", -1},
        // Named but empty is not named.
        {"DISPLAY", "", 1},
        {"QT_QPA_PLATFORM", "", 1},
        {"XDG_SESSION_TYPE", "x11", 1},
    };
    for (const Case& c : cases) {
        const NoDisplayNamed noDisplay;
        const ScopedEnv named(c.variable, c.value);
        CBrowserApp app;
        app.m_arguments = {u"shop.sdf"};
        EXPECT_EQ(app.ReadCommandLine(), c.result) << c.variable << "=" << c.value;
    }
}

// A display or platform named that the toolkit cannot start: the toolkit's own messages and abort give
// way to one line and exit status 1, and the file given is not touched. A platform that starts still
// opens, and what the toolkit said while starting still reaches standard error.
TEST(CommandLine, APlatformThatCannotStartEndsWithOneLine)
{
    TempDir dir;
    const std::string database = dir.File("shop.sdf");
    CreateDatabase(database, "CREATE TABLE Orders (id INTEGER PRIMARY KEY);");
    const std::string cannot = "quillory: cannot open a window: ";
    struct Case {
        const char* platform;
        std::optional<std::string> display;
        int exitCode;       // 137: still running once its toolkit had started and passed errHas on, then ended
        std::string err;    // standard error, whole, when the run ends by itself
        std::string errHas; // else a line standard error must hold
    };
    // A display no server answers on this machine: one without a server's socket or lock.
    std::string absent;
    for (int n = 77; absent.empty(); ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            absent = ":" + std::to_string(n);
    const std::vector<Case> cases = {
        {"xcb", absent, 1, cannot + "could not connect to display " + absent + "\n", ""},
        {"xcb", std::nullopt, 1, cannot + "could not connect to display\n", ""},
        {"nosuchplatform", std::nullopt, 1,
         cannot + "Could not find the Qt platform plugin \"nosuchplatform\" in \"\"\n", ""},
        // Qt warns about the missing runtime folder while it starts.
        {"offscreen", std::nullopt, 137, "", "QStandardPaths: XDG_RUNTIME_DIR not set"},
    };
    for (const Case& c : cases) {
        const NoDisplayNamed noDisplay;
        const ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        const std::string name = std::string(c.platform) + " " + c.display.value_or("(no display)");
        const auto before = SnapshotFolder(dir.path());
        // A hang guard only: a run that ends by itself does so at once, one that goes on says so first.
        const ProgramResult result = RunProgramUntilItsErrorHas({QUILLORY_PROGRAM, database}, c.errHas, 120);
        EXPECT_EQ(result.exitCode, c.exitCode) << name;
        EXPECT_EQ(result.out, "") << name;
        if (c.errHas.empty()) {
            EXPECT_EQ(result.err, c.err) << name;
        } else {
            EXPECT_NE(result.err.find(c.errHas), std::string::npos) << name << ": " << result.err;
            EXPECT_EQ(result.err.find(cannot), std::string::npos) << name << ": " << result.err;
        }
        EXPECT_EQ(SnapshotFolder(dir.path()), before) << name;
    }
}

// A run started with a command line, on real windows: the arguments go to the application object as
// the class library hands them over, then the program starts as it always does.
class StartFileTest : public AppTest {
protected:
    void SetUp() override { ClearProfile(); }
    void TearDown() override
    {
        if (m_started)
            AppTest::TearDown();
        m_started = false;
    }

    void Start(const std::vector<std::string>& arguments)
    {
        m_app.m_arguments.clear();
        for (const std::string& argument : arguments)
            m_app.m_arguments.push_back(Utf8ToUtf16(argument));
        ASSERT_EQ(m_app.ReadCommandLine(), -1);
        m_started = true;
        ASSERT_TRUE(m_app.StartUp());
        m_pFrame = static_cast<CMainFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        Pump();
    }

    std::u16string RootText() { return Tree().GetRootItem() ? Tree().GetItemText(Tree().GetRootItem()) : u""; }

    TempDir m_dir;
    bool m_started = false;
};

TEST_F(StartFileTest, AFileOnTheCommandLineOpensAsTheOpenCommandOpensIt)
{
    const std::string path = m_dir.File("-shop.sdf");
    CreateDatabase(path, "CREATE TABLE Orders (id INTEGER PRIMARY KEY);");
    // After "--" a name may start with a dash.
    Start({"--", path});
    EXPECT_EQ(RootText(), Utf8ToUtf16(path));
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetRootItem()));
    EXPECT_NE(Child(Tree().GetRootItem(), u"Orders"), nullptr);
}

TEST_F(StartFileTest, AFileThatDoesNotOpenIsReportedAsTheOpenCommandReportsIt)
{
    WriteFileBytes(m_dir.File("damaged.sdf"), "SQLite format 3 but not really a database at all, just text");
    struct Case {
        const char* name;
        std::string fileName;
        std::string reason; // the message's second line, with its line break
    };
    const std::vector<Case> cases = {
        {"missing file", m_dir.File("missing.sdf"), "\nThe file does not exist."},
        {"not a database", m_dir.File("damaged.sdf"), "\nThe file is not a database file."},
        {"folder", m_dir.path(), "\nThe name is a folder's, not a file's."},
        {"empty name", "", ""},
    };
    for (const Case& c : cases) {
        const auto before = SnapshotFolder(m_dir.path());
        MessageBoxSeen seen;
        AcceptNextMessageBox(seen);
        Start({c.fileName});
        EXPECT_TRUE(seen.seen) << c.name;
        EXPECT_EQ(seen.text, "Cannot open database file: " + c.fileName + c.reason) << c.name;
        EXPECT_EQ(seen.caption, "Error") << c.name;
        EXPECT_TRUE(seen.errorIcon) << c.name;
        EXPECT_EQ(Tree().GetCount(), 0u) << c.name;
        EXPECT_EQ(SnapshotFolder(m_dir.path()), before) << c.name;
        ClearModalActions();
        TearDown();
    }
}

TEST_F(StartFileTest, AnEncryptedFileAsksForItsPasswordWithTheNameFilledIn)
{
    const std::string path = m_dir.File("secret.sdf");
    CreateEncryptedDatabase(path, "open sesame", "CREATE TABLE Vault (id INTEGER PRIMARY KEY);");
    struct Case {
        const char* name;
        const char* password; // typed before OK; null: Cancel is tapped
        std::u16string root;  // the tree's root afterwards
        std::string message;  // the error box that follows, if any
    };
    const std::vector<Case> cases = {
        {"right password", "open sesame", Utf8ToUtf16(path), ""},
        {"wrong password", "guess", u"",
         "Cannot open database file: " + path + "\nThe password is wrong, or the file is encrypted in a way Quillory does not read."},
        {"cancelled", nullptr, u"", ""},
    };
    for (const Case& c : cases) {
        QString nameShown;
        bool passwordEmpty = false;
        WhenModalOpens([&](QWidget* dialog) {
            auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FILE_NAME));
            auto* secret = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_PASSWORD));
            nameShown = name ? name->text() : QString();
            passwordEmpty = secret && secret->text().isEmpty();
            if (c.password && secret) {
                QTest::keyClicks(secret, QString::fromUtf8(c.password));
                QTest::mouseClick(ButtonByText(dialog, QStringLiteral("OK")), Qt::LeftButton);
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        MessageBoxSeen seen;
        bool dialogBack = false;
        if (!c.message.empty()) {
            AcceptNextMessageBox(seen);
            // The refusal brings the dialog back with the name; it is cancelled then.
            WhenModalOpens([&](QWidget* dialog) {
                auto* name = qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FILE_NAME));
                dialogBack = name && name->text().toStdString() == path;
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
        }
        Start({path});
        EXPECT_EQ(dialogBack, !c.message.empty()) << c.name;
        EXPECT_EQ(nameShown.toStdString(), path) << c.name;
        EXPECT_TRUE(passwordEmpty) << c.name;
        EXPECT_EQ(RootText(), c.root) << c.name;
        EXPECT_EQ(seen.seen, !c.message.empty()) << c.name;
        EXPECT_EQ(seen.text, c.message) << c.name;
        if (!c.root.empty()) {
            EXPECT_NE(Child(Tree().GetRootItem(), u"Vault"), nullptr) << c.name;
        }
        ClearModalActions();
        TearDown();
    }
}

} // namespace
