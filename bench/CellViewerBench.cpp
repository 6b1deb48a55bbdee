// The cell viewer on the offscreen platform, opened on the values of table t of FILE: id 1 holds a
// text of about 300 MB in body, id 2 a blob of about 300 MB in data, id 3 a short text in body.
// Prints the time from asking for the cell to the viewer holding what it shows, against the sqlite3
// command line reading the first piece of the same value, and beside it the time for the short text. With --memory: how much the process's peak memory grew from the viewer on the short text
// to the viewer on the long values, each scrolled through twenty screens.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include "BenchSupport.h"
#include "WindowTesting.h"
#include "platform/com/Com.h"
#include "platform/kernel/Utf8Codec.h"
#include "db/DbConnection.h"
#include "db/DeclaredTypes.h"
#include "db/TableCursor.h"
#include "res/Resource.h"
#include "tableview/GridReader.h"
#include "tableview/windows/CellViewerDlg.h"

namespace {

constexpr int kRuns = 5;
// The list columns of body and data, and the rows (from 0) of the values.
constexpr int kBodyColumn = 1;
constexpr int kDataColumn = 2;
constexpr int kLongTextRow = 0;
constexpr int kLongBlobRow = 1;
constexpr int kShortTextRow = 2;

struct Viewer {
    CDbConnection connection;
    CTableCursor cursor;
    CGridReader reader;
    std::vector<CDeclaredColumn> columns;
};

bool Open(Viewer& viewer, const std::string& file)
{
    HRESULT opened = E_FAIL;
    return SUCCEEDED(viewer.connection.Open(Utf8ToUtf16(file).c_str(), nullptr, FALSE)) &&
        SUCCEEDED(viewer.connection.OpenSession()) &&
        SUCCEEDED(viewer.reader.OpenTable(viewer.connection.GetSession(), u"t", viewer.cursor, &opened)) &&
        opened == S_OK && ReadDeclaredTypes(viewer.connection.GetSession(), u"t", viewer.columns) == S_OK;
}

// Runs the viewer on row 0, column 0; while it is shown, work gets it and its window.
void WithViewer(Viewer& viewer, const std::function<void(CCellViewerDlg&, QWidget*)>& work)
{
    CCellViewerDlg dialog(viewer.reader, [&viewer] { return viewer.reader.GetRowCount(); }, viewer.columns, 0, 0);
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window) {
            window->resize(240, 320);
            QApplication::processEvents();
            work(dialog, window);
            window->close();
        }
    });
    dialog.DoModal();
}

std::string Sql(int id, const char* column)
{
    return std::string("SELECT length(substr(") + column + ", 1, 32768)) FROM t WHERE id = " + std::to_string(id);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillory-cell-viewer-bench [--memory] FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool memory = std::string(argv[1]) == "--memory";
    const std::string file = argv[argc - 1];
    return RunWithWindows(argc, argv, "offscreen", [&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Viewer viewer;
        if (!Open(viewer, file)) {
            std::fprintf(stderr, "cannot open table t of %s\n", file.c_str());
            return 1;
        }
        int failures = 0;
        WithViewer(viewer, [&](CCellViewerDlg& dialog, QWidget* window) {
            if (memory) {
                dialog.ShowCell(kShortTextRow, kBodyColumn);
                QApplication::processEvents();
                const long before = PeakResidentKb();
                dialog.ShowCell(kLongTextRow, kBodyColumn);
                QApplication::processEvents();
                auto* text = qobject_cast<QPlainTextEdit*>(ControlById(window, IDC_CELL_TEXT));
                for (int step = 0; text && step < 20; ++step) {
                    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
                    QApplication::processEvents();
                }
                dialog.ShowCell(kLongBlobRow, kDataColumn);
                QApplication::processEvents();
                auto* hex = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_CELL_HEX));
                for (int step = 0; hex && step < 20; ++step) {
                    hex->verticalScrollBar()->setValue(hex->verticalScrollBar()->maximum() / 20 * step);
                    QApplication::processEvents();
                }
                const long grown = PeakResidentKb() - before;
                std::printf("viewer peak memory: short text %ld kB, then the long values shown and scrolled: grew by "
                            "%ld kB (goal <= 20 MB)\n", before, grown);
                if (grown > 20 * 1024)
                    ++failures;
                return;
            }
            const auto show = [&](int row, int column) {
                // Until the viewer's first screen is painted, with what it read for it.
                return MedianSeconds(kRuns, [&] {
                    dialog.ShowCell(row, column);
                    QApplication::processEvents();
                    window->repaint();
                });
            };
            const double shortText = show(kShortTextRow, kBodyColumn);
            struct Case {
                const char* what;
                int row;
                int column;
                int id;
                const char* sqlColumn;
            };
            const Case cases[] = {{"300 MB text", kLongTextRow, kBodyColumn, 1, "body"},
                                  {"300 MB blob", kLongBlobRow, kDataColumn, 2, "data"}};
            for (const Case& c : cases) {
                const double ours = show(c.row, c.column);
                const double cli = MedianCommandSeconds(kRuns, {"sqlite3", "-readonly", file, Sql(c.id, c.sqlColumn)});
                ReportRatio(std::string("viewer opens on a ") + c.what + " (s)", ours, cli, 0.2 / std::max(cli, 1e-6));
                std::printf("  %s: %.1f ms (goal <= 200 ms), holding %zu bytes of it; a short text: %.2f ms\n", c.what,
                            ours * 1000, dialog.GetHeldValueBytes(), shortText * 1000);
                if (ours > 0.2)
                    ++failures;
            }
        });
        CoUninitialize();
        return failures == 0 ? 0 : 3;
    });
}
