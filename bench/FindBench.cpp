// Find in the engine against the sqlite3 command line's own search on the same file.
//
//   quillory-find-bench FILE TEXT [VIEW]   FILE's table t (rowid order) with the column c; TEXT near
//                                          its end; with VIEW, that view of t searched instead
//
// Ours: a connection opened, the search started at row 0 and stepped until it found the row, as the
// table page's search does beside the window's thread. The reference: sqlite3 running "select rowid
// from t where instr(lower(c), lower('TEXT')) limit 1" for the column c (the third of id, n, c), and
// the same test over every column, joined with OR, for a search of every column.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/RowFinder.h"
#include "provider/Provider.h"
#include "BenchSupport.h"

namespace {

constexpr int kRuns = 5;

// The row the search found, or -1; steps counts the steps it took.
long long FindRow(const std::u16string& file, const std::u16string& table, const std::u16string& text,
                  DBORDINAL ordinal, int* steps)
{
    CDbConnection connection;
    if (FAILED(connection.Open(file.c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
        return -1;
    CRowFinder finder;
    if (FAILED(finder.Start(connection.GetSession(), table, text, ordinal, false, 0)))
        return -1;
    DBCOUNTITEM row = 0;
    HRESULT hr;
    *steps = 0;
    do {
        hr = finder.Step(&row);
        ++*steps;
    } while (hr == DB_S_STOPLIMITREACHED);
    return hr == S_OK ? static_cast<long long>(row) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: quillory-find-bench FILE TEXT [VIEW]\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RegisterProvider();
    const std::string file = argv[1];
    const std::string text = argv[2];
    const std::u16string wideFile = Utf8ToUtf16(file);
    const std::u16string wideText = Utf8ToUtf16(text);

    std::string quoted;
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const auto holds = [&](const char* column) {
        return std::string("instr(lower(") + column + "), lower('" + quoted + "'))";
    };
    struct Case {
        const char* what;
        DBORDINAL ordinal;
        std::string where;
    };
    // A view has no rowid: the reference selects a constant from it, and the view's columns are id, c.
    const std::string view = argc == 4 ? argv[3] : "";
    const std::u16string table = view.empty() ? u"t" : Utf8ToUtf16(view);
    const std::string select = view.empty() ? "select rowid from t" : "select 1 from \"" + view + "\"";
    std::vector<Case> cases;
    if (view.empty()) {
        cases = {{"find near the end, column c", 3, holds("c")},
                 {"find near the end, every column", 0, holds("id") + " or " + holds("n") + " or " + holds("c")}};
    } else {
        cases = {{"find near the end of a view, column c", 2, holds("c")}};
    }
    for (const Case& c : cases) {
        long long row = -1;
        int steps = 0;
        const double ours = MedianSeconds(kRuns, [&] { row = FindRow(wideFile, table, wideText, c.ordinal, &steps); });
        const double reference =
            MedianCommandSeconds(kRuns, {"sqlite3", file, select + " where " + c.where + " limit 1"});
        std::printf("%s: row %lld in %d steps\n", c.what, row, steps);
        ReportRatio(c.what, ours, reference, 1.5);
    }
    CoUninitialize();
    return 0;
}
