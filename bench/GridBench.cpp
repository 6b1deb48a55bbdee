// The data grid's reading, as the table page runs it, against the sqlite3 command line on the same
// file: opening the page's rows, reading every screen, jumping to the last screen and to random ones.
// Every screen is read through a cache hint of 16 rows and every cell of it written into a
// 260-character buffer, as the list asks for it.
//
//   quillory-grid-bench FILE           the four time ratios
//   quillory-grid-bench --memory FILE  opens, reads every screen, jumps; prints peak memory (kB)
//   quillory-grid-bench --big FILE     a table too large to read whole: the ratios without the
//                                      reading of every screen, with fewer runs
//   quillory-grid-bench --big --memory FILE  opens and jumps; prints peak memory (kB)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/ListViewNotify.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "BenchSupport.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFullReadRuns = 3;
constexpr int kRandomJumps = 200;
constexpr const char16_t* kTable = u"t";

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The table page without its window: the connection, the cursor and the grid's reading half.
// Members go in reverse order: the grid, then the cursor, then the connection.
struct Page {
    CDbConnection connection;
    CTableCursor cursor;
    CGridReader grid;
    int columns = 0;
    double connectSeconds = 0; // opening the database and the session

    bool Open(const std::u16string& file)
    {
        const double start = Now();
        if (FAILED(connection.Open(file.c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
            return false;
        connectSeconds = Now() - start;
        if (FAILED(grid.OpenTable(connection.GetSession(), kTable, cursor)))
            return false;
        columns = static_cast<int>(cursor.GetBinder().GetColumnCount()) - 1;
        return true;
    }
};

// Keeps the written texts observable, so no cell write can be left out.
unsigned long g_checksum = 0;

// Where the time of the screens shown goes: reading rows into the cache, writing cells.
struct ScreenTimes {
    double hints = 0;
    double cells = 0;
};
ScreenTimes g_screenTimes;

// One screen as the list draws it: the hint, then every cell of every row asked for.
void ShowScreen(Page& page, int first)
{
    const int last = std::min(first + kScreenRows, page.grid.GetRowCount()) - 1;
    NMLVCACHEHINT hint = {};
    hint.iFrom = first;
    hint.iTo = last;
    const double start = Now();
    page.grid.OnCacheHint(hint);
    const double hinted = Now();
    g_screenTimes.hints += hinted - start;
    WCHAR text[kCellTextCapacity];
    NMLVDISPINFOW info = {};
    info.item.mask = LVIF_TEXT;
    info.item.pszText = text;
    info.item.cchTextMax = kCellTextCapacity;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < page.columns; ++column) {
            text[0] = 0;
            info.item.iItem = row;
            info.item.iSubItem = column;
            page.grid.OnGetDispInfo(info);
            g_checksum += text[0];
        }
    }
    g_screenTimes.cells += Now() - hinted;
}

int LastScreen(const Page& page)
{
    return std::max(page.grid.GetRowCount() - kScreenRows, 0);
}

// The first row of each of `count` screens chosen at random (a fixed seed, so every run jumps alike).
std::vector<int> RandomScreens(int rows, int count)
{
    std::mt19937 random(20041022);
    std::uniform_int_distribution<int> pick(0, std::max(rows - kScreenRows, 0));
    std::vector<int> firsts(static_cast<std::size_t>(count));
    for (int& first : firsts)
        first = pick(random);
    return firsts;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Every screen in order, every cell, against the command line printing the whole table.
void ReportWholeRead(const std::string& file)
{
    const std::u16string wideFile = Utf8ToUtf16(file);
    g_screenTimes = {};
    const double whole = MedianSeconds(kFullReadRuns, [&] {
        Page page;
        page.Open(wideFile);
        for (int first = 0; first < page.grid.GetRowCount(); first += kScreenRows)
            ShowScreen(page, first);
    });
    ReportRatio("every screen in order, every cell", whole,
                MedianCommandSeconds(kFullReadRuns, {"sqlite3", file, "select * from t"}), 1.0);
    std::printf("  of which, per read: cache hints (reading rows) %.2f ms, writing cells %.2f ms\n",
                g_screenTimes.hints * 1000 / kFullReadRuns, g_screenTimes.cells * 1000 / kFullReadRuns);
}

int RunRatios(const std::string& file, bool big)
{
    const std::u16string wideFile = Utf8ToUtf16(file);
    // Counting a table of a hundred million rows, and the reference's offset query there, take
    // seconds each.
    const int runs = big ? 3 : kRuns;
    int rows = 0;
    bool opened = true;

    std::vector<double> connects, tables, screens;
    const double open = MedianSeconds(runs, [&] {
        Page page;
        const double start = Now();
        opened = opened && page.Open(wideFile);
        const double tableOpened = Now();
        ShowScreen(page, 0);
        screens.push_back(Now() - tableOpened);
        connects.push_back(page.connectSeconds);
        tables.push_back(tableOpened - start - page.connectSeconds);
        rows = page.grid.GetRowCount();
    });
    if (!opened) {
        std::fprintf(stderr, "cannot open table t of %s\n", file.c_str());
        return 1;
    }
    std::printf("rows: %d\n", rows);
    ReportRatio("open, count, first screen (16 rows, every cell)", open,
                MedianCommandSeconds(runs, {"sqlite3", file, "select count(*) from t"}), 1.5);
    std::printf("  of which: database and session %.2f ms, table open and count %.2f ms, first screen %.2f ms\n",
                Median(connects) * 1000, Median(tables) * 1000, Median(screens) * 1000);

    if (!big)
        ReportWholeRead(file);

    // Only the jump is timed: a page freshly opened, showing its first screen.
    std::vector<double> lastJumps;
    for (int i = 0; i < runs; ++i) {
        Page page;
        page.Open(wideFile);
        ShowScreen(page, 0);
        lastJumps.push_back(MedianSeconds(1, [&] { ShowScreen(page, LastScreen(page)); }));
    }
    const std::string offsetQuery = "select * from t limit " + std::to_string(kScreenRows) + " offset " +
        std::to_string(std::max(rows - kScreenRows, 0));
    const double offset = MedianCommandSeconds(runs, {"sqlite3", file, offsetQuery});
    ReportRatio("from the first screen to the last", Median(lastJumps), offset, 0.5);

    std::vector<double> randomJumps;
    {
        Page page;
        page.Open(wideFile);
        ShowScreen(page, 0);
        for (int first : RandomScreens(rows, kRandomJumps))
            randomJumps.push_back(MedianSeconds(1, [&] { ShowScreen(page, first); }));
    }
    ReportRatio("median of 200 jumps to random screens", Median(randomJumps), offset, 0.1);
    std::printf("slowest random jump: %.2f ms (checksum %lu)\n",
                *std::max_element(randomJumps.begin(), randomJumps.end()) * 1000, g_checksum);
    return 0;
}

int RunMemory(const std::string& file, bool big)
{
    Page page;
    if (!page.Open(Utf8ToUtf16(file)))
        return 1;
    for (int first = 0; !big && first < page.grid.GetRowCount(); first += kScreenRows)
        ShowScreen(page, first);
    ShowScreen(page, 0);
    ShowScreen(page, LastScreen(page));
    for (int first : RandomScreens(page.grid.GetRowCount(), kRandomJumps))
        ShowScreen(page, first);
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool memory = false;
    bool big = false;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        if (std::strcmp(argv[arg], "--memory") == 0)
            memory = true;
        else if (std::strcmp(argv[arg], "--big") == 0)
            big = true;
        else
            break;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: quillory-grid-bench [--big] [--memory] FILE\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RegisterProvider();
    const int result = memory ? RunMemory(argv[arg], big) : RunRatios(argv[arg], big);
    CoUninitialize();
    return result;
}
