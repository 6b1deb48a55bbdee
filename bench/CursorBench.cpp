// Counting and skipping through the table cursor, against the sqlite3 command line on the same file.
//
//   quillory-cursor-bench FILE           ratios of counting and of reaching the last row
//   quillory-cursor-bench --memory FILE  opens, counts, reaches the last row, prints peak memory (kB)

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/Provider.h"
#include "BenchSupport.h"

namespace {

constexpr int kRuns = 5;
constexpr const char16_t* kTable = u"t";

struct OpenTable {
    CDbConnection connection;
    CTableCursor cursor;
    DBCOUNTITEM count = 0;

    bool Open(const std::u16string& file)
    {
        if (FAILED(connection.Open(file.c_str(), nullptr, FALSE)) || FAILED(connection.OpenSession()))
            return false;
        return SUCCEEDED(OpenTableForPage(connection.GetSession(), kTable, cursor, count));
    }
};

int RunRatios(const std::string& file)
{
    const std::u16string wideFile = Utf8ToUtf16(file);
    DBCOUNTITEM rows = 0;
    const double ours = MedianSeconds(kRuns, [&] {
        OpenTable table;
        if (!table.Open(wideFile))
            std::fprintf(stderr, "cannot open %s\n", file.c_str());
        rows = table.count;
    });
    const double reference = MedianCommandSeconds(kRuns, {"sqlite3", file, "select count(*) from t"});
    std::printf("rows: %llu\n", static_cast<unsigned long long>(rows));
    ReportRatio("open and count (CountRows)", ours, reference, 1.5);

    if (rows < 2)
        return 0;
    // A fresh cursor each run, standing on row 0 after its count, so nothing remembered from an
    // earlier jump helps; only the restart and the skip are timed.
    double jump = 0;
    std::vector<double> jumps;
    for (int i = 0; i < kRuns; ++i) {
        OpenTable table;
        table.Open(wideFile);
        jumps.push_back(MedianSeconds(1, [&] {
            table.cursor.MoveFirst();
            table.cursor.MoveNext(static_cast<DBROWOFFSET>(rows - 2));
        }));
    }
    std::sort(jumps.begin(), jumps.end());
    jump = jumps[jumps.size() / 2];
    const std::string offsetQuery = "select * from t limit 1 offset " + std::to_string(rows - 1);
    ReportRatio("restart and skip to the last row", jump, MedianCommandSeconds(kRuns, {"sqlite3", file, offsetQuery}),
                0.5);
    return 0;
}

int RunMemory(const std::string& file)
{
    OpenTable table;
    if (!table.Open(Utf8ToUtf16(file)))
        return 1;
    table.cursor.MoveFirst();
    if (table.count > 1)
        table.cursor.MoveNext(static_cast<DBROWOFFSET>(table.count - 2));
    std::printf("%ld\n", PeakResidentKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool memory = argc == 3 && std::strcmp(argv[1], "--memory") == 0;
    if (argc != 2 && !memory) {
        std::fprintf(stderr, "usage: quillory-cursor-bench [--memory] FILE\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    RegisterProvider();
    const int result = memory ? RunMemory(argv[2]) : RunRatios(argv[1]);
    CoUninitialize();
    return result;
}
