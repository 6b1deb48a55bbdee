#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "ConnectionGate.h"
#include "FixtureDb.h"
#include "ProfileFixture.h"
#include "TempDir.h"
#include "WindowTesting.h"
#include "platform/com/Com.h"
#include "platform/kernel/Utf8Codec.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "res/Resource.h"
#include "tableview/GridReader.h"
#include "tableview/PageReader.h"
#include "tableview/TextWindow.h"
#include "tableview/windows/CellViewerDlg.h"
#include "tableview/windows/TablePage.h"

#include <gtest/gtest.h>

namespace {

// A 16 by 12 picture of one colour, as a PNG file's bytes in hex.
std::string PngHex(QColor colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex().toStdString();
}

// Lines "line 00001 of the long text" to 20,000: about 540 KB, many pieces of the text view.
constexpr int kLongLines = 20000;
constexpr const char* kLongText =
    "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000)"
    " SELECT group_concat(printf('line %05d of the long text', i), char(10)) FROM c)";

// A value of every storage class; a column whose name its heading cuts.
std::string Values()
{
    return std::string("CREATE TABLE v (name TEXT, body NTEXT, data BLOB, n INT, r REAL, d DATETIME,"
                       " a_column_name_far_too_long_for_its_heading TEXT);"
                       "INSERT INTO v VALUES ('short', ") +
        kLongText + ", x'" + PngHex(Qt::red) +
        "', 42, 0.1, '2024-01-02 03:04:05.678', 'x'),"
        "  (NULL, 'x', x'00FF10', 9223372036854775807, 6378137.123456789, NULL, 'y'),"
        "  ('tab' || char(9) || 'and' || char(10) || 'line', NULL, randomblob(1000000), NULL, 1e300, '2024-01-02', 'z');"
        "CREATE TABLE many (id INTEGER PRIMARY KEY);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT INTO many SELECT i FROM n;";
}
constexpr int kRows = 3;
constexpr const char* kColumns[] = {"name", "body", "data", "n", "r", "d", "a_column_name_far_too_long_for_its_heading"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

std::u16string Clipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

QString Text(QWidget* window, UINT id)
{
    QWidget* control = ControlById(window, id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return edit->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return QString();
}

class CellViewerTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ProfileFixture::SetUp();
        // A page's rows are looked at as soon as it shows, however slow the machine.
        CPageReader::SetWindowWaitForTesting(std::chrono::minutes(1));
        m_path = m_dir.File("values.db");
        CreateDatabase(m_path, Values());
        ASSERT_EQ(m_connection->Open(Utf8ToUtf16(m_path).c_str(), nullptr, FALSE), S_OK);
        ASSERT_EQ(m_connection->OpenSession(), S_OK);
    }
    void TearDown() override
    {
        m_cursor.Close();
        m_connection.reset();
        Pump();
        ASSERT_TRUE(CPageReader::WaitForAbandonedReaders(std::chrono::minutes(1)));
        CPageReader::SetWindowWaitForTesting(std::chrono::milliseconds(0));
        CoUninitialize();
        ProfileFixture::TearDown();
    }

    // Runs the viewer over the table's rows on row and column; action must not close it.
    void RunViewer(int row, int column, const std::function<void(CCellViewerDlg&, QWidget*)>& action)
    {
        ASSERT_EQ(m_reader.OpenTable(m_connection->GetSession(), u"v", m_cursor), S_OK);
        std::vector<CDeclaredColumn> columns;
        ASSERT_EQ(ReadDeclaredTypes(m_connection->GetSession(), u"v", columns), S_OK);
        CCellViewerDlg viewer(m_reader, [] { return kRows; }, columns, row, column);
        RunDialog(viewer, [&](QWidget* window) {
            action(viewer, window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }

    // The engine's own text of a value, as Copy writes it: a blob in hex (quote()'s digits), any
    // other value CAST(... AS TEXT); empty for a null.
    std::u16string EngineCopy(int row, const char* column) const
    {
        const std::string c = std::string("\"") + column + "\"";
        return Utf8ToUtf16(QueryRow(m_path, "SELECT CASE typeof(" + c + ") WHEN 'blob' THEN substr(quote(" + c +
                                                "), 3, length(quote(" + c + ")) - 3) ELSE CAST(" + c +
                                                " AS TEXT) END FROM v WHERE rowid = " + std::to_string(row + 1))
                               .at(0));
    }
    // Bytes from offset (from 0) of the long text, as the engine cuts them.
    std::string LongTextPart(std::uint64_t offset, std::uint64_t length) const
    {
        return QueryRow(m_path, "SELECT substr(body, " + std::to_string(offset + 1) + ", " + std::to_string(length) +
                                    ") FROM v WHERE rowid = 1")
            .at(0);
    }

    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<CDbConnection> m_connection = std::make_unique<CDbConnection>();
    CTableCursor m_cursor;
    CGridReader m_reader;
};

// What the viewer shows of each storage class: the facts line, and the value in the control made
// for it, whole and exact.
TEST_F(CellViewerTest, ShowsEachStorageClassWholeAndExactly)
{
    struct Case {
        const char* name;
        int row;
        int column;
        const char* facts;      // the facts line, whole
        UINT control;           // where the value shows
        const char* value;      // the value shown there
    };
    const Case cases[] = {
        {"short text", 0, 0, "name  TEXT\ntext, 5 bytes", IDC_CELL_TEXT, "short"},
        {"text with a tab and a line break", 2, 0, "name  TEXT\ntext, 12 bytes", IDC_CELL_TEXT, "tab\tand\nline"},
        {"a date as stored", 0, 5, "d  DATETIME\ntext, 23 bytes", IDC_CELL_TEXT, "2024-01-02 03:04:05.678"},
        {"integer", 0, 3, "n  INT\ninteger, 8 bytes", IDC_CELL_VALUE, "42"},
        {"the largest integer", 1, 3, "n  INT\ninteger, 8 bytes", IDC_CELL_VALUE, "9223372036854775807"},
        {"a real the grid rounds", 1, 4, "r  REAL\nreal, 8 bytes", IDC_CELL_VALUE,
         "6378137.123456789\nThe grid shows 6.37814e+06"},
        {"a real the grid shows as it is", 0, 4, "r  REAL\nreal, 8 bytes", IDC_CELL_VALUE, "0.1"},
        {"a huge real", 2, 4, "r  REAL\nreal, 8 bytes", IDC_CELL_VALUE, "1e+300"},
        {"null", 2, 1, "body  NTEXT\nnull", IDC_CELL_VALUE, "NULL"},
    };
    RunViewer(0, 0, [&](CCellViewerDlg& viewer, QWidget* window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            viewer.ShowCell(c.row, c.column);
            Pump();
            EXPECT_EQ(Text(window, IDC_CELL_FACTS).toStdString(), c.facts);
            EXPECT_EQ(Text(window, c.control).toStdString(), c.value);
            EXPECT_TRUE(ControlById(window, c.control)->isVisible());
            const UINT others[] = {IDC_CELL_TEXT, IDC_CELL_VALUE, IDC_CELL_HEX, IDC_CELL_PICTURE};
            for (UINT other : others) {
                if (other != c.control) {
                    EXPECT_FALSE(ControlById(window, other)->isVisible()) << other;
                }
            }
        }
    });
}

// A blob shows as hex lines with their offsets; one whose bytes are a picture shows the picture too.
TEST_F(CellViewerTest, ShowsABlobInHexAndAPictureAsAPicture)
{
    RunViewer(1, 2, [&](CCellViewerDlg& viewer, QWidget* window) {
        EXPECT_EQ(Text(window, IDC_CELL_FACTS).toStdString(), "data  BLOB\nblob, 3 bytes");
        auto* hex = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_CELL_HEX));
        ASSERT_NE(hex, nullptr);
        EXPECT_TRUE(hex->isVisible());
        ASSERT_EQ(hex->model()->rowCount(), 1);
        EXPECT_EQ(hex->model()->index(0, 0).data().toString().toStdString(), "00000000");
        EXPECT_EQ(hex->model()->index(0, 1).data().toString().toStdString(), "00 FF 10" + std::string(15, ' '));
        EXPECT_EQ(hex->model()->index(0, 2).data().toString().toStdString(), "...");
        EXPECT_FALSE(viewer.ShowsPicture());
        EXPECT_FALSE(ControlById(window, IDC_CELL_PICTURE)->isVisible());

        viewer.ShowCell(0, 2);
        Pump();
        EXPECT_TRUE(viewer.ShowsPicture());
        QWidget* picture = ControlById(window, IDC_CELL_PICTURE);
        ASSERT_TRUE(picture->isVisible());
        const QImage shown = picture->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
        EXPECT_EQ(hex->model()->index(0, 1).data().toString().left(11).toStdString(), "89 50 4E 47");
        EXPECT_EQ(hex->model()->index(1, 0).data().toString().toStdString(), "00000008");
    });
}

// A long blob shows as many hex lines as it has, read a screen at a time as they are drawn.
TEST_F(CellViewerTest, ReadsALongBlobAScreenAtATime)
{
    RunViewer(2, 2, [&](CCellViewerDlg& viewer, QWidget* window) {
        EXPECT_EQ(Text(window, IDC_CELL_FACTS).toStdString(), "data  BLOB\nblob, 1,000,000 bytes");
        auto* hex = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_CELL_HEX));
        ASSERT_NE(hex, nullptr);
        ASSERT_EQ(hex->model()->rowCount(), 125000);
        // Each column is wide enough for its texts, as the list draws them.
        auto* header = hex->findChild<QHeaderView*>();
        ASSERT_NE(header, nullptr);
        const QFontMetrics metrics(hex->font());
        for (int column = 0; column < 3; ++column)
            EXPECT_GE(header->sectionSize(column) - 6, metrics.horizontalAdvance(hex->model()->index(0, column).data().toString()))
                << column;
        const std::size_t screenBytes = CCellViewerDlg::kHexLineBytes * 200;
        EXPECT_LE(viewer.GetHeldValueBytes(), screenBytes);
        for (int top : {125000 - 1, 62500, 0, 99999}) {
            SCOPED_TRACE("line " + std::to_string(top));
            hex->verticalScrollBar()->setValue(top);
            hex->viewport()->repaint();
            Pump();
            EXPECT_LE(viewer.GetHeldValueBytes(), screenBytes);
            const int line = std::min(top, hex->model()->rowCount() - 1);
            const std::string shown = hex->model()->index(line, 1).data().toString().remove(' ').toStdString();
            const std::string stored = QueryRow(m_path, "SELECT hex(substr(data, " + std::to_string(line * 8 + 1) +
                                                            ", 8)) FROM v WHERE rowid = 3").at(0);
            EXPECT_EQ(shown, stored);
            EXPECT_EQ(hex->model()->index(line, 0).data().toString().toStdString(),
                      QString::asprintf("%08X", line * 8).toStdString());
        }
    });
}

// A long text shows its start at once and reads on in pieces as it is scrolled, to its end and back
// to its start, holding a few pieces at any time; what was on the screen stays there as pieces come
// and go.
TEST_F(CellViewerTest, ReadsALongTextInPiecesAsItIsScrolled)
{
    const std::uint64_t size = std::stoull(QueryRow(m_path, "SELECT length(body) FROM v WHERE rowid = 1").at(0));
    const std::size_t heldBound = CTextWindow::kWindowPieces * (CTextWindow::kPieceBytes + 4) * sizeof(char16_t) +
        CCellViewerDlg::kHexLineBytes * 256;
    RunViewer(0, 1, [&](CCellViewerDlg& viewer, QWidget* window) {
        auto* view = qobject_cast<QPlainTextEdit*>(ControlById(window, IDC_CELL_TEXT));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->toPlainText().startsWith("line 00001 of the long text\nline 00002"));
        EXPECT_LT(static_cast<std::uint64_t>(view->toPlainText().size()), size);
        EXPECT_EQ(Text(window, IDC_CELL_NOTE).toStdString(), "Bytes 1 to 32,768 of " + QLocale().toString(size).toStdString())
            << "the note tells where the text shown lies";
        // The keys that page through a text page through it; the arrows are the viewer's moves.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_PageDown);
        Pump();
        EXPECT_GT(view->verticalScrollBar()->value(), 0);
        EXPECT_EQ(viewer.GetRow(), 0);
        // Down to the end: the line at the bottom of the screen stays there while pieces come and go.
        int shifts = 0;
        for (; shifts < 100; ++shifts) {
            QScrollBar* bar = view->verticalScrollBar();
            const QString before = view->toPlainText();
            const QString lastLine = before.mid(before.lastIndexOf('\n') + 1);
            bar->setValue(bar->maximum());
            Pump();
            if (view->toPlainText() == before)
                break;
            // The bottom line may show only in part below it.
            const int bottom = view->viewport()->height() - 2;
            const int line = view->fontMetrics().height();
            const auto lineAt = [view](int y) { return view->cursorForPosition(QPoint(1, y)).block().text(); };
            EXPECT_TRUE(lineAt(bottom).startsWith(lastLine) || lineAt(bottom - line).startsWith(lastLine)) << shifts;
            EXPECT_LE(viewer.GetHeldValueBytes(), heldBound);
        }
        EXPECT_GT(shifts, static_cast<int>(size / CTextWindow::kPieceBytes) - 2);
        EXPECT_TRUE(view->toPlainText().endsWith(QString::asprintf("line %05d of the long text", kLongLines)));
        // The text shown is the value's, byte for byte where it lies.
        const std::string shownEnd = view->toPlainText().right(1000).toStdString();
        EXPECT_EQ(shownEnd, LongTextPart(size - 1000, 1000));
        // Back up to the start: the line at the top stays there.
        for (int back = 0; back < 100; ++back) {
            QScrollBar* bar = view->verticalScrollBar();
            const QString before = view->toPlainText();
            const QString firstLine = before.left(before.indexOf('\n'));
            bar->setValue(0);
            Pump();
            if (view->toPlainText() == before)
                break;
            EXPECT_TRUE(view->cursorForPosition(QPoint(1, 1)).block().text().endsWith(firstLine)) << back;
            EXPECT_LE(viewer.GetHeldValueBytes(), heldBound);
        }
        EXPECT_TRUE(view->toPlainText().startsWith("line 00001 of the long text\n"));
    });
}

// A text the file changes while it is read on is read again from its start, never joined from two
// versions of the value.
TEST_F(CellViewerTest, ATextChangedWhileItIsReadIsReadAgain)
{
    RunViewer(0, 1, [&](CCellViewerDlg&, QWidget* window) {
        auto* view = qobject_cast<QPlainTextEdit*>(ControlById(window, IDC_CELL_TEXT));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->toPlainText().startsWith("line 00001"));
        ExecSql(m_path, "UPDATE v SET body = 'changed ' || body WHERE rowid = 1");
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        Pump();
        EXPECT_TRUE(view->toPlainText().startsWith("changed line 00001"));
        EXPECT_EQ(Text(window, IDC_CELL_NOTE).toStdString(), "The file changed; the value was read again.");
    });
}

// A blob the file changes while its hex lines are read is read again, its lines all of one version.
TEST_F(CellViewerTest, ABlobChangedWhileItIsReadIsReadAgain)
{
    RunViewer(2, 2, [&](CCellViewerDlg&, QWidget* window) {
        auto* hex = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_CELL_HEX));
        ASSERT_NE(hex, nullptr);
        ASSERT_EQ(hex->model()->rowCount(), 125000);
        ExecSql(m_path, "UPDATE v SET data = x'0102030405060708090A' WHERE rowid = 3");
        hex->verticalScrollBar()->setValue(60000);
        hex->viewport()->repaint();
        Pump();
        EXPECT_EQ(Text(window, IDC_CELL_NOTE).toStdString(), "The file changed; the value was read again.");
        EXPECT_EQ(Text(window, IDC_CELL_FACTS).toStdString(), "data  BLOB\nblob, 10 bytes");
        ASSERT_EQ(hex->model()->rowCount(), 2);
        EXPECT_EQ(hex->model()->index(1, 1).data().toString().left(5).toStdString(), "09 0A");
    });
}

// The arrow keys move to the neighbouring cell and stop at the table's edges.
TEST_F(CellViewerTest, ArrowKeysMoveToTheNeighbouringCell)
{
    struct Move {
        Qt::Key key;
        int row;
        int column;
    };
    const Move moves[] = {
        {Qt::Key_Up, 0, 0},   {Qt::Key_Left, 0, 0},  {Qt::Key_Down, 1, 0}, {Qt::Key_Right, 1, 1},
        {Qt::Key_Right, 1, 2}, {Qt::Key_Down, 2, 2}, {Qt::Key_Down, 2, 2}, {Qt::Key_Left, 2, 1},
    };
    RunViewer(0, 0, [&](CCellViewerDlg& viewer, QWidget* window) {
        for (const Move& move : moves) {
            QTest::keyClick(window, move.key);
            Pump();
            EXPECT_EQ(viewer.GetRow(), move.row);
            EXPECT_EQ(viewer.GetColumn(), move.column);
        }
        EXPECT_EQ(window->windowTitle().toStdString(), "Row 3: body");
        EXPECT_EQ(Text(window, IDC_CELL_VALUE).toStdString(), "NULL");
        for (int column = 2; column < kColumnCount; ++column)
            QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        EXPECT_EQ(viewer.GetColumn(), kColumnCount - 1);
    });
}

// The viewer opened before the page's count is in moves on to the rows the count finds.
TEST_F(CellViewerTest, MovesReachTheRowsCountedWhileTheViewerIsOpen)
{
    // The page's reader opens its connection; the count's is held.
    ConnectionGate gate(1);
    ASSERT_TRUE(gate.added());
    CTablePage page(m_connection->GetSession(), u"many", nullptr, m_connection.get());
    page.SetCaption(u"many");
    RunDialog(page, [&](QWidget* window) {
        // The count goes on whatever this finds, so the page can end.
        const ConnectionGate::ReleaseOnExit release(gate);
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
        ASSERT_NE(grid, nullptr);
        ASSERT_FALSE(page.IsCounted());
        ASSERT_EQ(grid->model()->rowCount(), 64);
        page.GoToRowNumber(64);
        QString title;
        WhenModalOpens([&](QWidget* viewer) {
            Pump();
            gate.Release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return page.IsCounted(); }, 60000));
            QTest::keyClick(viewer, Qt::Key_Down);
            Pump();
            title = viewer->windowTitle();
            QTest::keyClick(viewer, Qt::Key_Escape);
        });
        QTest::keyClick(window, Qt::Key_Return);
        Pump();
        ClearModalActions();
        EXPECT_TRUE(page.IsCounted());
        EXPECT_EQ(title.toStdString(), "Row 65: id");
        EXPECT_EQ(grid->currentIndex().row(), 64);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// Copy copies the whole value of each kind as the engine writes it: text and numbers as their text,
// a blob in hex, nothing for a null.
TEST_F(CellViewerTest, CopyCopiesTheWholeValueAsTheEngineWritesIt)
{
    RunViewer(0, 0, [&](CCellViewerDlg& viewer, QWidget* window) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumnCount; ++column) {
                SCOPED_TRACE(std::string(kColumns[column]) + " of row " + std::to_string(row + 1));
                viewer.ShowCell(row, column);
                QGuiApplication::clipboard()->setText("before");
                QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
                Pump();
                EXPECT_EQ(Clipboard(), EngineCopy(row, kColumns[column]));
            }
        }
    });
}

// The viewer opens from the table page on the current cell: Enter, a double tap, or View Cell in the
// View menu. The row it was left on is the page's current row afterwards.
TEST_F(CellViewerTest, OpensFromThePageOnTheCurrentCell)
{
    // As the program opens it: read through a page reader of its own.
    CTablePage page(m_connection->GetSession(), u"v", nullptr, m_connection.get());
    page.SetCaption(u"v");
    RunDialog(page, [&](QWidget* window) {
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
        ASSERT_NE(grid, nullptr);
        const auto cellCentre = [grid](int row, int column) { return grid->visualRect(grid->model()->index(row, column)).center(); };
        // Each opening readies what it needs first (a tap, the menu), then opens with one step.
        struct Opening {
            const char* name;
            std::function<void()> ready;
            std::function<void()> open;
            const char* title;
        };
        QAction* viewCell = nullptr;
        const Opening openings[] = {
            {"a double tap", [] {},
             [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 3)); }, "Row 2: n"},
            {"Enter", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 4)); },
             [&] { QTest::keyClick(window, Qt::Key_Return); }, "Row 1: r"},
            {"the View menu",
             [&] {
                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
                 QMenu* menu = OpenBarMenu(window, "View");
                 ASSERT_NE(menu, nullptr);
                 for (QAction* action : menu->actions())
                     if (action->text().remove('&') == "View Cell")
                         viewCell = action;
                 menu->close();
                 Pump();
                 ASSERT_NE(viewCell, nullptr);
                 EXPECT_TRUE(viewCell->isEnabled());
             },
             [&] { viewCell->trigger(); }, "Row 3: name"},
        };
        for (const Opening& opening : openings) {
            SCOPED_TRACE(opening.name);
            opening.ready();
            Pump();
            QString title;
            bool opened = false;
            WhenModalOpens([&](QWidget* viewer) {
                Pump();
                opened = true;
                title = viewer->windowTitle();
                QTest::keyClick(viewer, Qt::Key_Up);
                QTest::keyClick(viewer, Qt::Key_Escape);
            });
            opening.open();
            Pump();
            ClearModalActions();
            EXPECT_TRUE(opened);
            EXPECT_EQ(title.toStdString(), opening.title);
        }
        // Left on row 2 (the third opening began on row 3 and went up).
        EXPECT_EQ(grid->currentIndex().row(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// Resting the pointer on a cell whose text is not the whole stored value shows the value in a tip,
// cut after a few hundred characters; a cell that shows its whole value has none. A heading its
// column cuts shows whole.
TEST_F(CellViewerTest, TipsShowTheStoredValueWhereTheCellDoesNot)
{
    struct Case {
        const char* name;
        int row;
        int column;
        std::string tip;
    };
    const std::string longStart = "line 00001 of the long text\nline 00002 of the long text\n";
    const Case cases[] = {
        {"whole text", 0, 0, ""},
        {"a long text", 0, 1, "(starts with the text)"},
        {"a picture's bytes", 0, 2, "(the hex)"},
        {"a whole integer", 0, 3, ""},
        {"a real the grid rounds", 1, 4, "6378137.123456789"},
        {"a real shown whole", 0, 4, ""},
        {"a time with its fraction", 0, 5, "2024-01-02 03:04:05.678"},
        {"a date the grid gives a time", 2, 5, "2024-01-02"},
        {"a text with a line break, whole", 2, 0, ""},
        {"null", 2, 1, ""},
    };
    // As the program opens it: read through a page reader of its own.
    CTablePage page(m_connection->GetSession(), u"v", nullptr, m_connection.get());
    page.SetCaption(u"v");
    RunDialog(page, [&](QWidget* window) {
        auto* grid = qobject_cast<QAbstractItemView*>(ControlById(window, IDC_TABLE_GRID));
        ASSERT_NE(grid, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QModelIndex index = grid->model()->index(c.row, c.column);
            grid->scrollTo(index);
            auto* header = grid->findChild<QHeaderView*>();
            grid->horizontalScrollBar()->setValue(header->sectionPosition(c.column));
            Pump();
            const std::string tip = ToolTipAt(grid->viewport(), grid->visualRect(index).center()).toStdString();
            if (c.tip == "(starts with the text)") {
                EXPECT_EQ(tip.substr(0, longStart.size()), longStart);
                EXPECT_EQ(Utf8ToUtf16(tip).size(), 301u);
                EXPECT_EQ(tip.substr(tip.size() - 3), "\u2026");
            } else if (c.tip == "(the hex)") {
                EXPECT_EQ(Utf8ToUtf16(tip), EngineCopy(c.row, kColumns[c.column]));
            } else {
                EXPECT_EQ(tip, c.tip);
            }
        }
        auto* header = grid->findChild<QHeaderView*>();
        ASSERT_NE(header, nullptr);
        const auto headingTip = [header](int section) {
            return ToolTipAt(header->viewport(), QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2))
                .toStdString();
        };
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        Pump();
        EXPECT_EQ(headingTip(kColumnCount - 1), kColumns[kColumnCount - 1]);
        grid->horizontalScrollBar()->setValue(0);
        Pump();
        EXPECT_EQ(headingTip(0), "");
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

} // namespace
