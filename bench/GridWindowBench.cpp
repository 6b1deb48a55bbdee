// The real grid window on the offscreen platform: the table page opened on table t, then scrolled
// screen by screen through every row, each screen painted, against quillory-dump printing the same
// rows to /dev/null. With --memory: the peak memory after the page opened and showed its first,
// middle and last screens. With --steps: the time of each scroll step (a line, a page, a jump of the
// thumb to a random place) from the input to the painted screen, maximised at 1920 x 1080 and at
// the device's 240 x 320. With --first-screen: the time from opening the page maximised to its
// first screen painted whole, against sqlite3 printing the same rows. With --steps-while-finding
// FILE TEXT: the steps of --steps while the page's Find searches every column of t for TEXT beside
// the window's thread, started again whenever it ends. The page reads as the program's does, on a
// connection and a thread of its own, its count beside.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QAbstractSlider>
#include <QApplication>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTimer>

#include "BenchSupport.h"
#include "WindowTesting.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "res/Resource.h"
#include "tableview/windows/TablePage.h"

namespace {

constexpr int kRuns = 3;

// The device's screen.
const QSize kDeviceScreen(240, 320);

// Runs the page on table t of file, its window of the given size; while it is shown, work gets the
// grid's view and the page. False when the database or the table did not open.
bool WithPage(const std::string& file, const std::function<void(QAbstractItemView*, CTablePage&)>& work,
              QSize size = kDeviceScreen)
{
    CDbConnection connection;
    if (FAILED(connection.Open(Utf8ToUtf16(file).c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
        return false;
    CTablePage page(connection.GetSession(), u"t", nullptr, &connection);
    page.SetCaption(u"t");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window) {
            window->resize(size);
            QApplication::processEvents();
        }
        // The whole table is what is measured: its count is in first.
        while (!page.IsCounted() && (page.IsOpening() || page.GetGrid().GetReader().IsAttached()))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QAbstractItemView* grid = window ? window->findChild<QAbstractItemView*>() : nullptr;
        if (grid && page.IsCounted() && grid->model()->rowCount() > 0) {
            shown = true;
            work(grid, page);
        }
        page.EndDialog(IDCANCEL);
    });
    page.DoModal();
    return shown;
}

// Whether every cell of the screen is drawn from its row, none as being read.
bool ScreenRead(QAbstractItemView* grid)
{
    const QRect area = grid->viewport()->rect();
    const int first = grid->indexAt(area.topLeft()).row();
    int last = grid->indexAt(QPoint(0, area.bottom())).row();
    if (last < 0)
        last = grid->model()->rowCount() - 1;
    for (int row = std::max(first, 0); row <= last; ++row)
        if (grid->model()->data(grid->model()->index(row, 0)).toString() == "...")
            return false;
    return true;
}

// Shows the screen whose top row is top, painted now with every row read.
void ShowScreen(QAbstractItemView* grid, int top)
{
    grid->verticalScrollBar()->setValue(top);
    grid->viewport()->repaint();
    while (!ScreenRead(grid)) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        grid->viewport()->repaint();
    }
}

int RunRatio(const std::string& file, const std::string& dump)
{
    int rows = 0;
    int screens = 0;
    bool opened = true;
    bool painted = false;
    const double ours = MedianSeconds(kRuns, [&] {
        opened = WithPage(file,
                          [&](QAbstractItemView* grid, CTablePage&) {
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
    const bool opened = WithPage(file, [](QAbstractItemView* grid, CTablePage&) {
        QScrollBar* bar = grid->verticalScrollBar();
        for (int top : {0, bar->maximum() / 2, bar->maximum()})
            ShowScreen(grid, top);
    });
    if (!opened)
        return 1;
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

// Counts the paints of a widget, so that a step is known to have reached the screen.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The 50th and 99th percentile and the maximum of the times, in ms, with their number; then the same
// of the main thread's processor time in those steps, which leaves out the waits of a busy machine.
struct StepTimes {
    std::vector<double> wall;
    std::vector<double> processor;
};

void ReportSteps(const char* what, StepTimes times, int unpainted)
{
    const auto percentiles = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        const auto at = [&](double fraction) {
            return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))] * 1000;
        };
        return std::array<double, 3>{at(0.5), at(0.99), values.back() * 1000};
    };
    const auto wall = percentiles(times.wall);
    const auto processor = percentiles(times.processor);
    std::printf("  %-30s 50th %6.2f ms  99th %6.2f ms  max %6.2f ms  (%zu steps%s)  goal: 99th < 8 ms  %s\n", what,
                wall[0], wall[1], wall[2], times.wall.size(), unpainted ? ", SOME NOT PAINTED" : "",
                wall[1] < 8 ? "met" : "NOT MET");
    std::printf("  %-30s 50th %6.2f ms  99th %6.2f ms  max %6.2f ms  (processor time of the same steps)\n", "",
                processor[0], processor[1], processor[2]);
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Each step as the user makes it: the input reaches the scroll bar (an arrow's line, a click
// beside the thumb for a page, the thumb dragged to a place), then the events run until the screen
// is painted. With a text, the page's Find searches for it all the while.
int RunSteps(const std::string& file, const std::u16string& findText = {})
{
    constexpr int kLineSteps = 600;
    constexpr int kPageSteps = 300;
    constexpr int kJumps = 200;
    for (const QSize size : {QSize(1920, 1080), kDeviceScreen}) {
        const bool opened = WithPage(
            file,
            [&](QAbstractItemView* grid, CTablePage& page) {
                int searches = 0;
                const auto keepFinding = [&] {
                    if (!findText.empty() && !page.GetFind().IsRunning()) {
                        page.GetFind().Start(findText, 0, false, 0);
                        ++searches;
                    }
                };
                keepFinding();
                PaintCounter counter;
                grid->viewport()->installEventFilter(&counter);
                QScrollBar* bar = grid->verticalScrollBar();
                int unpainted = 0;
                const auto step = [&](StepTimes& times, const std::function<void()>& input) {
                    keepFinding();
                    const int paints = counter.paints;
                    const auto start = std::chrono::steady_clock::now();
                    const double processorStart = ThreadSeconds();
                    input();
                    QApplication::processEvents();
                    // Rows still being read are painted when they arrive: that paint ends the step.
                    while (!ScreenRead(grid))
                        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                    times.processor.push_back(ThreadSeconds() - processorStart);
                    times.wall.push_back(took.count());
                    unpainted += counter.paints == paints;
                };
                const QRect area = grid->viewport()->rect();
                const QModelIndex topLeft = grid->indexAt(area.topLeft());
                const QModelIndex bottomRight = grid->indexAt(area.bottomRight() - QPoint(1, 1));
                std::printf("%d x %d: %d rows and %d columns on the screen, %d rows\n", grid->window()->width(),
                            grid->window()->height(), bottomRight.row() - topLeft.row() + 1,
                            bottomRight.column() - topLeft.column() + 1, grid->model()->rowCount());

                StepTimes lines, pages, repaints, jumps;
                bar->setValue(0);
                QApplication::processEvents();
                for (int i = 0; i < kLineSteps; ++i)
                    step(lines, [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
                ReportSteps("line", lines, unpainted);
                unpainted = 0;
                for (int i = 0; i < kPageSteps; ++i)
                    step(pages, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
                ReportSteps("page", pages, unpainted);
                unpainted = 0;
                // The same screen painted again: its rows are read already, so this is the drawing alone.
                for (int i = 0; i < kPageSteps; ++i)
                    step(repaints, [&] { grid->viewport()->repaint(); });
                ReportSteps("page again, rows read (paint)", repaints, unpainted);
                unpainted = 0;
                std::mt19937 random(20041022);
                std::uniform_int_distribution<int> pick(0, bar->maximum());
                for (int i = 0; i < kJumps; ++i) {
                    const int place = pick(random);
                    step(jumps, [&] {
                        bar->setSliderDown(true);
                        bar->setSliderPosition(place);
                        bar->setSliderDown(false);
                    });
                }
                ReportSteps("thumb to a random place", jumps, unpainted);
                grid->viewport()->removeEventFilter(&counter);
                if (!findText.empty())
                    std::printf("  searches started meanwhile: %d, the last still running: %s\n", searches,
                                page.GetFind().IsRunning() ? "yes" : "no");
            },
            size);
        if (!opened)
            return 1;
    }
    return 0;
}

// From the Data command to the first screen painted whole, the page maximised at 1920 x 1080 (the
// frame was maximised before the page opened), against sqlite3 printing the same rows and columns.
int RunFirstScreen(const std::string& file)
{
    int rows = 0;
    int columns = 0;
    bool read = true;
    const QSize maximised(1920, 1080);
    const double ours = MedianSeconds(kRuns * 3, [&] {
        CDbConnection connection;
        if (FAILED(connection.Open(Utf8ToUtf16(file).c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession())) {
            read = false;
            return;
        }
        CTablePage page(connection.GetSession(), u"t", nullptr, &connection);
        page.SetCaption(u"t");
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            QAbstractItemView* grid = window ? window->findChild<QAbstractItemView*>() : nullptr;
            if (!grid) {
                read = false;
            } else {
                window->resize(maximised);
                QApplication::processEvents();
                grid->viewport()->repaint();
                while (grid->model()->rowCount() == 0 || !ScreenRead(grid)) {
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                    grid->viewport()->repaint();
                }
                const QRect area = grid->viewport()->rect();
                const int last = grid->indexAt(QPoint(0, area.bottom())).row();
                rows = last >= 0 ? last + 1 : grid->model()->rowCount();
                columns = grid->model()->columnCount();
            }
            page.EndDialog(IDCANCEL);
        });
        page.DoModal();
    });
    if (!read || rows <= 0) {
        std::fprintf(stderr, "cannot open table t of %s\n", file.c_str());
        return 1;
    }
    const double sqlite =
        MedianCommandSeconds(kRuns * 3, {"sqlite3", file, "select * from t limit " + std::to_string(rows)});
    std::printf("  %-50s ours %8.2f ms  sqlite3 %8.2f ms  ratio %6.2f  goal: ours < 50 ms  %s\n",
                "grid window: open maximised, first screen painted", ours * 1000, sqlite * 1000,
                sqlite > 0 ? ours / sqlite : 0.0, ours < 0.05 ? "met" : "NOT MET");
    std::printf("  (%d rows of %d columns at %d x %d)\n", rows, columns, maximised.width(), maximised.height());
    return 0;
}

// The page at the middle of the table with one row selected, grabbed to a PNG file: what a user
// sees, for a look at the drawing.
int RunPicture(const std::string& file, const std::string& picture)
{
    bool saved = false;
    const bool opened = WithPage(file, [&](QAbstractItemView* grid, CTablePage&) {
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
    const bool steps = argc == 3 && std::string(argv[1]) == "--steps";
    const bool firstScreen = argc == 3 && std::string(argv[1]) == "--first-screen";
    const bool picture = argc == 4 && std::string(argv[1]) == "--picture";
    const bool finding = argc == 4 && std::string(argv[1]) == "--steps-while-finding";
    if (!memory && !steps && !firstScreen && !picture && !finding && argc != 3) {
        std::fprintf(stderr,
                     "usage: quillory-grid-window-bench FILE QUILLORY-DUMP | --memory FILE | --steps FILE | "
                     "--first-screen FILE | --steps-while-finding FILE TEXT | --picture FILE PNG\n");
        return 2;
    }
    // The windows as the tests set them up: a settings folder of the run's own, not the user's.
    return RunWithWindows(argc, argv, "offscreen", [&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const int result = picture ? RunPicture(argv[2], argv[3])
            : finding              ? RunSteps(argv[2], Utf8ToUtf16(argv[3]))
            : memory               ? RunMemory(argv[2])
            : steps                ? RunSteps(argv[2])
            : firstScreen          ? RunFirstScreen(argv[2])
                                   : RunRatio(argv[1], argv[2]);
        CoUninitialize();
        return result;
    });
}
