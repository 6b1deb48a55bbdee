// The real grid window on the offscreen platform: the table page opened on table t, then scrolled
// screen by screen through every row, each screen painted, against quillory-dump printing the same
// rows to /dev/null. With --memory: the peak memory after the page opened and showed its first,
// middle and last screens.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTimer>

#include "BenchSupport.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/WinApp.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "provider/Provider.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "tableview/TablePage.h"

namespace {

constexpr int kRuns = 3;

// Runs the page on table t of file; while it is shown, work gets the grid's view. False when the
// database or the table did not open.
bool WithPage(const std::string& file, const std::function<void(QAbstractItemView*)>& work)
{
    CDbConnection connection;
    if (FAILED(connection.Open(Utf8ToUtf16(file).c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
        return false;
    CTablePage page(connection.GetSession(), u"t");
    page.SetCaption(u"t");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        // The device's screen.
        if (window) {
            window->resize(240, 320);
            QApplication::processEvents();
        }
        QAbstractItemView* grid = window ? window->findChild<QAbstractItemView*>() : nullptr;
        if (grid && grid->model()->rowCount() > 0) {
            shown = true;
            work(grid);
        }
        page.EndDialog(IDCANCEL);
    });
    page.DoModal();
    return shown;
}

// Shows the screen whose top row is top, painted now.
void ShowScreen(QAbstractItemView* grid, int top)
{
    grid->verticalScrollBar()->setValue(top);
    grid->viewport()->repaint();
}

int RunRatio(const std::string& file, const std::string& dump)
{
    int rows = 0;
    int screens = 0;
    bool opened = true;
    bool painted = false;
    const double ours = MedianSeconds(kRuns, [&] {
        opened = WithPage(file,
                          [&](QAbstractItemView* grid) {
                              rows = grid->model()->rowCount();
                              QScrollBar* bar = grid->verticalScrollBar();
                              const int step = std::max(1, bar->pageStep());
                              screens = 0;
                              for (int top = 0; top < bar->maximum(); top += step, ++screens)
                                  ShowScreen(grid, top);
                              ShowScreen(grid, bar->maximum());
                              ++screens;
                              // The last screen was painted, so its rows were read.
                              const QModelIndex last = grid->model()->index(rows - 1, 0);
                              painted = !grid->model()->data(last).toString().isEmpty();
                          }) &&
            opened;
    });
    if (!opened) {
        std::fprintf(stderr, "cannot open table t of %s\n", file.c_str());
        return 1;
    }
    if (!painted) {
        std::fprintf(stderr, "the grid did not paint its rows\n");
        return 1;
    }
    std::printf("rows: %d, screens of %d rows: %d\n", rows, rows / std::max(1, screens), screens);
    ReportRatio("grid window: open, then every screen painted", ours,
                MedianCommandSeconds(kRuns, {dump, "--rows", "t", file}), 1.5, "quillory-dump");
    return 0;
}

int RunMemory(const std::string& file)
{
    const bool opened = WithPage(file, [](QAbstractItemView* grid) {
        QScrollBar* bar = grid->verticalScrollBar();
        for (int top : {0, bar->maximum() / 2, bar->maximum()})
            ShowScreen(grid, top);
    });
    if (!opened)
        return 1;
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

// The page at the middle of the table with one row selected, grabbed to a PNG file: what a user
// sees, for a look at the drawing.
int RunPicture(const std::string& file, const std::string& picture)
{
    bool saved = false;
    const bool opened = WithPage(file, [&](QAbstractItemView* grid) {
        QScrollBar* bar = grid->verticalScrollBar();
        ShowScreen(grid, bar->maximum() / 2);
        grid->selectionModel()->select(grid->model()->index(bar->maximum() / 2 + 2, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        saved = grid->window()->grab().save(QString::fromStdString(picture));
    });
    return opened && saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool memory = argc == 3 && std::string(argv[1]) == "--memory";
    const bool picture = argc == 4 && std::string(argv[1]) == "--picture";
    if (!memory && !picture && argc != 3) {
        std::fprintf(stderr,
                     "usage: quillory-grid-window-bench FILE QUILLORY-DUMP | --memory FILE | --picture FILE PNG\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication application(argc, argv);
    AfxInitPlatform();
    AfxSetResourceTable(&ProgramResources());
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RegisterProvider();
    const int result = picture ? RunPicture(argv[2], argv[3])
        : memory               ? RunMemory(argv[2])
                               : RunRatio(argv[1], argv[2]);
    CoUninitialize();
    return result;
}
