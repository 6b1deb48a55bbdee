// The main window on the offscreen platform with a file of many tables: the file opened as one named
// on the command line opens, until its table list shows, then the last table expanded until its columns, indexes
// and keys show, each against the sqlite3 command line doing the same on the same file (`.tables`,
// and the pragmas the tree reads for that table), whole processes in the reference's case. Both
// include the engine's reading of the schema, which grows with the file.
//
//   quillory-schema-window-bench FILE...
//
// With --memory FILE: the peak memory, in kB, after the file opened and its last table expanded.
//
//   quillory-schema-window-bench --memory FILE

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTreeWidgetItem>

#include "BenchSupport.h"
#include "WindowTesting.h"
#include "platform/kernel/WideString.h"
#include "schema/windows/SchemaTree.h"
#include "shell/BrowserApp.h"
#include "shell/MainFrame.h"

namespace {

constexpr int kRuns = 3;
constexpr double kOpenGoal = 4.0;
constexpr double kExpandGoal = 3.0;

void Pump()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct WindowTimes {
    double open = -1;      // seconds from opening the file to the table list shown
    double expand = -1;    // seconds from expanding the last table to its items shown
    std::string lastTable; // UTF-8
};

WindowTimes OpenAndExpandLast(const std::string& file)
{
    WindowTimes times;
    CBrowserApp app;
    if (!app.StartUp())
        return times;
    Pump();
    auto* frame = static_cast<CMainFrame*>(app.m_pMainWnd);
    // The window is up: from here on the time is the file's, as the command line's file opens.
    const double start = Now();
    frame->GetView().OpenStartFile(Utf8ToUtf16(file));
    Pump();
    const double opened = Now();
    CSchemaTree& tree = frame->GetView().GetTree();
    auto* root = reinterpret_cast<QTreeWidgetItem*>(tree.GetRootItem());
    if (root && root->childCount() > 0) {
        auto* last = root->child(root->childCount() - 1);
        times.lastTable = Utf16ToUtf8(tree.GetItemText(reinterpret_cast<HTREEITEM>(last)));
        const double expanding = Now();
        // As a tap on its button does: the tree's own Expand tells no one.
        last->setExpanded(true);
        Pump();
        const double expanded = Now();
        // The placeholder gives way to the groups of the table's items.
        if (last->childCount() > 1) {
            times.open = opened - start;
            times.expand = expanded - expanding;
        }
    }
    frame->SendMessage(WM_CLOSE);
    Pump();
    app.ShutDown();
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Opens each file and expands its last table, kRuns times, and reports the medians against the
// command line; false when a file did not open or had no table to expand.
bool MeasureFiles(int argc, char** argv)
{
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        std::vector<double> opens, expands;
        std::string last;
        for (int run = 0; run < kRuns; ++run) {
            const WindowTimes times = OpenAndExpandLast(file);
            if (times.open < 0) {
                std::printf("%s: could not open the file or expand its last table\n", file.c_str());
                failed = true;
                break;
            }
            opens.push_back(times.open);
            expands.push_back(times.expand);
            last = times.lastTable;
        }
        if (opens.size() != kRuns)
            continue;
        // The table's name is quoted as an SQL string, as the pragmas take it.
        std::string quoted = "'";
        for (char c : last)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        quoted += "'";
        const std::string pragmas = "PRAGMA main.table_xinfo(" + quoted + "); PRAGMA main.index_list(" + quoted +
            "); PRAGMA main.foreign_key_list(" + quoted + ");";
        const double tables = MedianCommandSeconds(kRuns, {"sqlite3", file, ".tables"});
        const double table = MedianCommandSeconds(kRuns, {"sqlite3", file, pragmas});
        const std::string name = file.substr(file.rfind('/') + 1);
        ReportRatio("window: open " + name + " (" + std::to_string(kRuns) + " runs)", Median(opens), tables, kOpenGoal,
                    "sqlite3 .tables");
        ReportRatio("window: expand its last table (" + std::to_string(kRuns) + " runs)", Median(expands), table,
                    kExpandGoal, "sqlite3 pragmas");
    }
    return !failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillory-schema-window-bench FILE... | --memory FILE\n");
        return 2;
    }
    const bool memory = argc == 3 && std::string(argv[1]) == "--memory";
    // The windows as the tests set them up: a settings folder of the run's own, not the user's.
    return RunWithWindows(argc, argv, "offscreen", [&] {
        if (!memory)
            return MeasureFiles(argc, argv) ? 0 : 1;
        if (OpenAndExpandLast(argv[2]).open < 0)
            return 1;
        std::printf("%ld\n", PeakResidentKb());
        return 0;
    });
}
