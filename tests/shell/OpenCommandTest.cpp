/*
 * Opens databases through File, Open and checks the tree, the property list, the error messages
 * and the release of what was opened. Tests about contents make real SQLite files in a temporary
 * folder. Tests about failures and release order put a recording provider in place instead, which
 * logs its calls and fails at the step named in its failures map. OpenDatabase runs the dialog
 * with a given name, and a MessageBoxSeen passed along collects what the error box showed.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "FixtureDb.h"
#include "RecordingProvider.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace {

class OpenCommandTest : public AppTest {
protected:
    // Googletest runs TearDown before it destroys the fixture's members, so the application is
    // shut down while this folder's object still exists.
    TempDir m_dir;
};

TEST_F(OpenCommandTest, OpenShowsTheTablesUnderARootNamedAfterTheFile)
{
    const std::string path = m_dir.File("shop.sdf");
    CreateDatabase(path,
                   "CREATE TABLE Orders (id INTEGER PRIMARY KEY); CREATE TABLE Customers (id INT);"
                   "CREATE VIEW V AS SELECT * FROM Orders;");
    OpenDatabase(path);
    // Orders is created before Customers but listed after it, so the order is not that of
    // creation. The root bears the full path, not just the file's name.
    EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(path), u"Customers", u"Orders", u"V"}));
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetRootItem()));
}

TEST_F(OpenCommandTest, CancelChangesNothingAndCallsNoProvider)
{
    rec::ScopedRecordingProvider provider;
    WhenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    Choose("File", "Open");
    // No event at all: the provider may be called only after a name has been accepted.
    EXPECT_TRUE(rec::Rec().events.empty());
    EXPECT_EQ(Tree().GetCount(), 0u);
}

// Each refusal says why on a second line where the user can act on it, and brings the dialog back
// with the name as typed.
TEST_F(OpenCommandTest, FailuresAreReportedAndThePreviousDatabaseStaysBrowsable)
{
    const std::string good = m_dir.File("good.sdf");
    CreateDatabase(good, "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total REAL);");
    const std::string damaged = m_dir.File("damaged.sdf");
    // A real SQLite header has a zero byte after the "3". Here a space follows, so the file only
    // looks like a database for its first fifteen characters.
    WriteFileBytes(damaged, "SQLite format 3 but not really a database at all, just text");
    // Never created: it fails as the missing file does, but with a message long enough to test how
    // the box fits its text.
    const std::string longPath = m_dir.File("field-survey-archive-north-east-region-station_readings_backup.sdf");
    struct Case {
        const char* name;
        std::string fileName;
        std::string message;
    };
    // The empty name is the one case without a second line, so its message ends right after the
    // colon and space.
    const std::vector<Case> cases = {
        {"missing file", m_dir.File("missing.sdf"),
         "Cannot open database file: " + m_dir.File("missing.sdf") + "\nThe file does not exist."},
        {"not a database", damaged, "Cannot open database file: " + damaged + "\nThe file is not a database file."},
        {"empty name", "", "Cannot open database file: "},
        {"folder", m_dir.path(), "Cannot open database file: " + m_dir.path() + "\nThe name is a folder's, not a file's."},
        {"long missing path", longPath, "Cannot open database file: " + longPath + "\nThe file does not exist."},
    };
    // Opened first, so that every refusal below has a database to leave in place.
    OpenDatabase(good);
    for (const Case& c : cases) {
        // SQLite can create a file that it is asked to open, so the folder is compared before and
        // after: a refused name must leave no new or changed file behind.
        const auto before = SnapshotFolder(m_dir.path());
        MessageBoxSeen seen;
        OpenDatabase(c.fileName, &seen);
        EXPECT_TRUE(seen.seen) << c.name;
        EXPECT_EQ(seen.text, c.message) << c.name;
        EXPECT_EQ(seen.caption, "Error") << c.name;
        EXPECT_TRUE(seen.errorIcon) << c.name;
        EXPECT_EQ(seen.fitFault, "") << c.name;
        EXPECT_TRUE(m_dialogBack) << c.name;
        EXPECT_EQ(m_nameShownAgain, c.fileName) << c.name;
        EXPECT_EQ(SnapshotFolder(m_dir.path()), before) << c.name;

        // The tree still shows the first database, and its tables still read through its session.
        EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(good), u"Orders"})) << c.name;
    }
    // The names checked above would stay in the tree even with a dead session. Reading the columns
    // needs a live one, so this catches a refusal that closed the first database.
    HTREEITEM orders = Child(Tree().GetRootItem(), u"Orders");
    ExpandItem(orders);
    EXPECT_NE(Child(orders, u"Columns"), nullptr);
}

// A provider that says why a file did not open gets its reason shown on a second line; any other
// failure keeps the first line alone.
TEST_F(OpenCommandTest, TheCauseOfAFailedOpenIsSaidOnASecondLine)
{
    struct Case {
        const char* name;
        HRESULT initialized;
        std::string reason; // the second line, empty for none
    };
    // One row for each cause that has its own sentence, then E_FAIL for the failures that have
    // none.
    const std::vector<Case> cases = {
        {"missing", STG_E_FILENOTFOUND, "The file does not exist."},
        {"unreadable", STG_E_ACCESSDENIED, "The file cannot be read: permission denied."},
        {"folder", DB_E_FILEISFOLDER, "The name is a folder's, not a file's."},
        {"no database", STG_E_INVALIDHEADER, "The file is not a database file."},
        {"damaged", STG_E_DOCFILECORRUPT, "The database file is damaged."},
        {"held", STG_E_LOCKVIOLATION, "The file is in use by another program."},
        {"left mid-change", DB_E_INTERRUPTEDCHANGE,
         "A program stopped in the middle of changing the file. Open it once with that program, or with sqlite3, "
         "to finish the change."},
        {"no password", DB_SEC_E_AUTH_FAILED, "The file is encrypted, and no password was given."},
        {"wrong password", DB_SEC_E_WRONGKEY,
         "The password is wrong, or the file is encrypted in a way Quillory does not read."},
        {"no cause given", E_FAIL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that each one starts with its own recorder and sets its own
        // failure.
        rec::ScopedRecordingProvider provider;
        // The failure comes from Initialize, so the name needs no file behind it.
        rec::Rec().failures["Initialize"] = c.initialized;
        MessageBoxSeen seen;
        OpenDatabase("recorded.sdf", &seen);
        EXPECT_TRUE(seen.seen);
        // STG_E_FILENOTFOUND gives the first line, a line break and "The file does not exist.";
        // E_FAIL gives a text that ends at "recorded.sdf".
        EXPECT_EQ(seen.text, "Cannot open database file: recorded.sdf" + (c.reason.empty() ? "" : "\n" + c.reason));
        EXPECT_EQ(seen.caption, "Error");
        ClearModalActions();
    }
}

TEST_F(OpenCommandTest, SessionFailureIsReported)
{
    rec::ScopedRecordingProvider provider;
    // Initialize succeeds here and the next step fails, which has a message of its own that does
    // not name the file.
    rec::Rec().failures["CreateSession"] = E_FAIL;
    MessageBoxSeen seen;
    OpenDatabase("recorded.sdf", &seen);
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Failed to open session.");
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_TRUE(seen.errorIcon);
    // A data source without a session is not enough: nothing of it may appear in the tree.
    EXPECT_EQ(Tree().GetCount(), 0u);
}

TEST_F(OpenCommandTest, OpeningAnotherDatabaseReplacesTheTreeAndClearsTheSelection)
{
    const std::string first = m_dir.File("first.sdf");
    const std::string second = m_dir.File("second.sdf");
    CreateDatabase(first, "CREATE TABLE Alpha (a INT);");
    CreateDatabase(second, "CREATE TABLE Beta (b INT);");
    OpenDatabase(first);
    // Selecting a table turns Data on and fills the list, so that the checks after the second open
    // see a real change.
    TapItem(Child(Tree().GetRootItem(), u"Alpha"));
    ASSERT_EQ(Properties().GetItemCount(), 3); // Name, Kind, Definition
    ASSERT_TRUE(MenuItemState("View", "Data").enabled);

    OpenDatabase(second);
    EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(second), u"Beta"}));
    // The new root is the current item: the list shows the new file's rows, and no table is selected.
    ASSERT_GT(Properties().GetItemCount(), 0);
    // Column 0 holds a row's label and column 1 its value; the root's first value is the file's
    // path.
    EXPECT_EQ(Properties().GetItemText(0, 1), Utf8ToUtf16(second));
    EXPECT_FALSE(MenuItemState("View", "Data").enabled);
}

TEST_F(OpenCommandTest, AfterTheTreeWasScrolledTheNewRootOpensInView)
{
    const std::string many = m_dir.File("many.sdf");
    const std::string other = m_dir.File("other.sdf");
    std::string sql;
    // Sixty lines of at least 11 pixels come to 660 or more, well over the window's 320, so the
    // tree has to scroll.
    for (int i = 0; i < 60; ++i)
        sql += "CREATE TABLE t" + std::to_string(i) + " (a INT);";
    CreateDatabase(many, sql);
    CreateDatabase(other, sql); // as long, so the old position would still be a place in it
    OpenDatabase(many);
    auto* tree = qobject_cast<QAbstractScrollArea*>(WidgetOf(&Tree()));
    ASSERT_NE(tree, nullptr);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    Pump();
    // If everything fitted, the maximum would be 0, nothing would have moved and the checks below
    // would prove nothing.
    ASSERT_GT(tree->verticalScrollBar()->value(), 0);

    OpenDatabase(other);
    Pump();
    RECT root{};
    // TRUE asks for the rectangle of the item's text alone, in the tree's client coordinates.
    ASSERT_TRUE(Tree().GetItemRect(Tree().GetRootItem(), &root, TRUE));
    EXPECT_GE(root.top, 0);
    EXPECT_LE(root.bottom, ClientOf(&Tree())->height());
    // And the screen shows it: the root's line has ink.
    const QImage screen = ScreenImage(ClientOf(&Tree()));
    int ink = 0;
    // The rectangle is cut to the image, so that no pixel outside it is read. Each pixel darker
    // than mid-grey adds 1.
    for (int y = std::max(0, static_cast<int>(root.top)); y < std::min(screen.height(), static_cast<int>(root.bottom));
         ++y)
        for (int x = root.left; x < std::min(screen.width(), static_cast<int>(root.right)); ++x)
            ink += qGray(screen.pixel(x, y)) < 128;
    EXPECT_GT(ink, 10);
}

TEST_F(OpenCommandTest, ANameCutInTheTreeOrThePropertyListShowsWholeInATooltip)
{
    const std::string path = m_dir.File("tips.sdf");
    // 56 letters, meant to be too wide for both the tree and the value column of a 240 pixel
    // window.
    const std::u16string longName = u"CustomerOrderHistoryArchivedBeforeTheMigrationOfLastYear";
    CreateDatabase(path, "CREATE TABLE " + Utf16ToUtf8(longName) + " (a INT); CREATE TABLE Orders (a INT);");
    OpenDatabase(path);
    auto* list = qobject_cast<QAbstractItemView*>(WidgetOf(&Properties()));
    ASSERT_NE(list, nullptr);
    struct Case {
        const char* name;
        std::u16string table;
        QString tip; // of the table's item and of its name's value; empty: no tip
    };
    const std::vector<Case> cases = {
        {"long name", longName, QString::fromStdU16String(longName)},
        {"short name", u"Orders", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTREEITEM item = Child(Tree().GetRootItem(), c.table);
        ASSERT_NE(item, nullptr);
        RECT rect;
        ASSERT_TRUE(Tree().GetItemRect(item, &rect, TRUE));
        // Four pixels in from the left is still on the text when the name runs out of sight; the
        // middle of a long rectangle could lie outside the pane.
        EXPECT_EQ(ToolTipAt(ClientOf(&Tree()), QPoint(rect.left + 4, (rect.top + rect.bottom) / 2)), c.tip);

        TapItem(item);
        ASSERT_EQ(Properties().GetItemCount(), 3); // Name, Kind, Definition
        const QRect label = list->visualRect(list->model()->index(0, 0));
        const QRect value = list->visualRect(list->model()->index(0, 1));
        // Whether a tip shows is decided for each cell: the label has none even when the value
        // beside it is cut.
        EXPECT_EQ(ToolTipAt(list->viewport(), label.center()), QString()) << "the label \"Name\" fits";
        EXPECT_EQ(ToolTipAt(list->viewport(), QPoint(value.left() + 4, value.center().y())), c.tip);
    }
    // Where there is no item there is no tip.
    EXPECT_EQ(ToolTipAt(list->viewport(), QPoint(4, list->viewport()->height() - 2)), QString());
}

TEST_F(OpenCommandTest, OpeningTheSameFileAgainReadsItsTablesAfresh)
{
    const std::string path = m_dir.File("same.sdf");
    CreateDatabase(path, "CREATE TABLE T (a INT);");
    OpenDatabase(path);
    HTREEITEM table = Child(Tree().GetRootItem(), u"T");
    // Expanded first, so that columns or an open state carried over from the first reading would
    // show up below.
    ExpandItem(table);
    ASSERT_NE(Child(table, u"Columns"), nullptr);

    OpenDatabase(path);
    // The second open replaces the tree's items, so the old handle is no longer good and the table
    // is looked up again.
    table = Child(Tree().GetRootItem(), u"T");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(Tree().IsExpanded(table));
    // The "*" child stands in for a table's contents until it is expanded, so finding it shows
    // that nothing was kept.
    EXPECT_EQ(Tree().GetItemText(Tree().GetChildItem(table)), u"*");
}

TEST_F(OpenCommandTest, ExitReleasesTheSessionThenTheDataSourceBeforeComGoes)
{
    rec::ScopedRecordingProvider provider;
    // One table row is enough for the open to succeed and for the tree to fill.
    rec::Rec().tables = rec::RowsetFixture{rec::TablesColumns(), {rec::TableRow(u"T")}};
    OpenDatabase("recorded.sdf");
    ASSERT_EQ(Tree().GetItemText(Tree().GetRootItem()), u"recorded.sdf");
    // Drops the events of opening, so that only what Exit causes is examined.
    rec::Rec().events.clear();

    Choose("File", "Exit");
    ASSERT_EQ(m_app.m_pMainWnd, nullptr);
    const std::vector<std::string> destroyed = rec::EventsStartingWith({"destroy session", "destroy data source"});
    ASSERT_EQ(destroyed.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests how the event begins. The
    // session comes first because it was made from the data source.
    EXPECT_EQ(destroyed[0].rfind("destroy session", 0), 0u);
    EXPECT_EQ(destroyed[1].rfind("destroy data source", 0), 0u);
    // Counts the provider's objects still alive, so one kept by a forgotten reference fails here.
    EXPECT_EQ(rec::Rec().liveObjects, 0);
    // COM is still initialised while the provider's objects go: a further initialisation only
    // counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // An S_FALSE result counts as an initialisation too and has to be paired, or COM would stay up
    // after ShutDown and the last check would get S_FALSE.
    CoUninitialize();

    m_app.ShutDown();
    // S_OK means that this call was the first on the thread, so ShutDown has given back the
    // application's own initialisation.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // TearDown shuts down once more, which takes this initialisation back.
}

} // namespace
