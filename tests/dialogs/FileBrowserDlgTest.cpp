/*
 * Drives the file browser dialog, and the Open Database dialog's Browse button, by taps and keys
 * on their Qt widgets, over a small folder tree made for each test. RunBrowser shows the dialog
 * and hands the test's action a Browser, which finds the controls and offers the usual moves: open
 * a folder, tap a file, press a button, accept or cancel. Actions mostly copy what they see into
 * local variables, which are checked once the dialog has closed. View, sort order and last folder
 * live in a profile that the fixture clears around each test, but that dialogs run within one test
 * share.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "TempDir.h"
#include "WindowTesting.h"
#include "dialogs/FileBrowserDlg.h"
#include "dialogs/OpenDatabaseDlg.h"
#include "platform/classlib/CommandBar.h"
#include "platform/classlib/HeaderCtrl.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/TreeCtrl.h"
#include "platform/classlib/WinApp.h"
#include "platform/kernel/FileName.h"
#include "platform/kernel/LocaleInfo.h"
#include "platform/kernel/WideString.h"
#include "res/Resource.h"
#include "format/DateFormatter.h"

#include <gtest/gtest.h>

namespace {

// The open file browser as a test drives it: its widgets and the controls' window objects.
struct Browser {
    // All of these are borrowed from the open dialog and dangle once it closes, so whatever a test
    // wants to check later has to be copied out before.
    QWidget* window = nullptr;
    QWidget* client = nullptr; // the dialog's own surface
    QTreeWidget* tree = nullptr;
    QTreeView* list = nullptr;
    CTreeCtrl* folders = nullptr;
    CListCtrl* files = nullptr;

    explicit Browser(QWidget* modal) : window(modal)
    {
        // A control that is missing or of another kind gives null here instead of a wrong cast.
        tree = dynamic_cast<QTreeWidget*>(ControlById(modal, IDC_FOLDER_TREE));
        list = dynamic_cast<QTreeView*>(ControlById(modal, IDC_FILE_LIST));
        client = tree ? tree->parentWidget() : nullptr;
        folders = dynamic_cast<CTreeCtrl*>(HostBase::WndOf(tree));
        files = dynamic_cast<CListCtrl*>(HostBase::WndOf(list));
    }

    // The child of item with the text, or null.
    QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& text) const
    {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == text)
                return item->child(i);
        return nullptr;
    }
    // Expands the folders of path one by one, as taps on their buttons do, and selects the last.
    QTreeWidgetItem* Open(const std::string& path)
    {
        QTreeWidgetItem* item = tree->topLevelItem(0);
        tree->expandItem(item);
        // Walking an absolute path yields "/" first, and an empty part after a trailing slash.
        // Neither is an item to look for: the root is already in hand.
        for (const auto& part : std::filesystem::path(path)) {
            if (part == "/" || part.empty())
                continue;
            // The name goes through the file name conversion and not a plain UTF-8 one, so that a
            // folder whose bytes are not UTF-8 is spelled as the tree spells it.
            item = Child(item, ToQString(FileNameToUtf16(part.native())));
            if (!item)
                return nullptr;
            // A folder gets its child items only when it is expanded, so it must be expanded
            // before the next part can be looked up. A part the tree does not show, such as a
            // hidden folder, ends the walk with null and leaves the selection alone.
            tree->expandItem(item);
        }
        Pump();
        // Selecting is what fills the file list. The pump after it lets that happen, so the list
        // is ready when Open returns.
        tree->setCurrentItem(item);
        Pump();
        return item;
    }
    // The file list's column texts, row by row.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < files->GetItemCount(); ++row)
            texts.push_back(Utf16ToUtf8(files->GetItemText(row, column)));
        return texts;
    }
    // Taps the row with the name, as the stylus does.
    void TapFile(const std::string& name)
    {
        for (int row = 0; row < files->GetItemCount(); ++row)
            if (Utf16ToUtf8(files->GetItemText(row, 0)) == name) {
                // A row outside the viewport has a rectangle outside it too, and a tap there would
                // miss; the row is scrolled into view first and its rectangle taken afterwards.
                list->scrollTo(list->model()->index(row, 0));
                Pump();
                const QRect cell = list->visualRect(list->model()->index(row, 0));
                Tap(list->viewport(), cell.center());
                return;
            }
        // ADD_FAILURE marks the test as failed without stopping it, so the action still runs on
        // and closes the dialog.
        ADD_FAILURE() << "no file " << name;
    }
    void PressOk() { QTest::mouseClick(ButtonByText(window, "OK"), Qt::LeftButton); }
    // Presses the toolbar button of the command.
    void Press(UINT command)
    {
        // Toolbar buttons are found by the command number in their "command" property, so the
        // search depends neither on their order nor on a label.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->property("command").toUInt() == command)
                QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }
    void Cancel() { QTest::keyClick(window, Qt::Key_Escape); }
    // The path of the selected folder, as the tree's items spell it ("/" for the root).
    std::string SelectedFolder() const
    {
        // Built from the selected item upwards, each name put in front: "x/", then "tmp/x/", then
        // "/tmp/x/". The root's own text is left out, so the result has one leading slash, and it
        // ends in a slash like the folders the dialog returns. With nothing selected it is "/"
        // too.
        std::string path;
        for (QTreeWidgetItem* item = tree->currentItem(); item && item->parent(); item = item->parent())
            path = Utf16ToUtf8(FromQString(item->text(0))) + "/" + path;
        return "/" + path;
    }
};

int RunBrowser(CFileBrowserDlg& dialog, const std::function<void(Browser& browser)>& action)
{
    // The Browser is made only when the dialog is up, as its controls cannot be found before. The
    // result is the one the dialog was closed with.
    return RunDialog(dialog, [&](QWidget* window) {
        Browser browser(window);
        action(browser);
    });
}

// A folder tree for the tests: files of known sizes and times, hidden entries, subfolders.
class FileBrowserDlgTest : public ::testing::Test {
protected:
    // Cleared here as well, so that nothing a test stored stays behind for whatever runs next.
    void TearDown() override { ClearProfile(); }
    void SetUp() override
    {
        // The browser keeps its view, order and folder in the profile: each test starts afresh.
        ClearProfile();
        // The key decides where the application's profile is kept, so it is set before any dialog
        // reads or stores something.
        m_app.SetRegistryKey(u"Varnhold");
        // Sizes and names sit on edges: 1024 is the last size shown in plain bytes and 1025 the
        // first shown in K, and the capital C would come before a and b if case counted. The dot
        // names must show up nowhere.
        WriteFileBytes(m_dir.File("b-1024.sdf"), std::string(1024, 'x'));
        WriteFileBytes(m_dir.File("a-1025.sdf"), std::string(1025, 'x'));
        WriteFileBytes(m_dir.File("C-small.txt"), "abc");
        WriteFileBytes(m_dir.File(".hidden.sdf"), "h");
        std::filesystem::create_directory(m_dir.File("folder"));
        std::filesystem::create_directory(m_dir.File(".hiddenfolder"));
        WriteFileBytes(m_dir.File("folder/inside.sdf"), "i");
        // The times come last, since writing a file sets its time to now. Oldest to newest is C,
        // b, a, as is smallest to largest.
        SetTime("b-1024.sdf", 1000000000);
        SetTime("a-1025.sdf", 1100000000);
        SetTime("C-small.txt", 900000000);
    }

    void SetTime(const std::string& name, long long seconds)
    {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        // The access and modification times are both set. A failing ASSERT leaves only this
        // helper; the test itself goes on with the wrong time.
        ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.File(name).c_str(), times, 0), 0);
    }

    CWinApp m_app{u"quillory"}; // holds the profile
    TempDir m_dir;
};

TEST_F(FileBrowserDlgTest, ListsTheVisibleFilesOfTheSelectedFolderOnly)
{
    CFileBrowserDlg dialog;
    std::vector<std::string> names;
    std::vector<std::string> subfolders;
    RunBrowser(dialog, [&](Browser& browser) {
        QTreeWidgetItem* folder = browser.Open(m_dir.path());
        // Inside the lambda an ASSERT returns from the lambda only, and the checks after
        // RunBrowser still run, on whatever was copied by then.
        ASSERT_NE(folder, nullptr);
        names = browser.Column(0);
        for (int i = 0; i < folder->childCount(); ++i)
            subfolders.push_back(folder->child(i)->text(0).toStdString());
        browser.Cancel();
    });
    EXPECT_EQ(names, (std::vector<std::string>{"a-1025.sdf", "b-1024.sdf", "C-small.txt"}));
    EXPECT_EQ(subfolders, std::vector<std::string>{"folder"});
}

TEST_F(FileBrowserDlgTest, ANameCutInTheFileListShowsWholeInATooltip)
{
    // Long enough to be cut by the name column, while s.sdf in the same folder is not.
    const std::string longName = "inventory-of-the-northern-warehouse-as-counted-in-march.sdf";
    std::filesystem::create_directory(m_dir.File("names"));
    WriteFileBytes(m_dir.File("names/" + longName), "l");
    WriteFileBytes(m_dir.File("names/s.sdf"), "s");
    CFileBrowserDlg dialog;
    std::vector<std::pair<std::string, QString>> tips; // file name, its tip
    RunBrowser(dialog, [&](Browser& browser) {
        ASSERT_NE(browser.Open(m_dir.File("names")), nullptr);
        for (int row = 0; row < browser.files->GetItemCount(); ++row) {
            // The tip is asked for at the middle of the name cell, in the viewport's coordinates,
            // which is what visualRect returns.
            const QRect cell = browser.list->visualRect(browser.list->model()->index(row, 0));
            tips.emplace_back(Utf16ToUtf8(browser.files->GetItemText(row, 0)),
                              ToolTipAt(browser.list->viewport(), cell.center()));
        }
        browser.Cancel();
    });
    // The name that fits must have no tip at all, so a tip that merely repeats the cell is a
    // failure.
    EXPECT_EQ(tips,
              (std::vector<std::pair<std::string, QString>>{{longName, QString::fromStdString(longName)},
                                                            {"s.sdf", QString()}}));
}

TEST_F(FileBrowserDlgTest, TheTreeStartsAtTheRootAndNeverShowsDotEntries)
{
    CFileBrowserDlg dialog;
    std::string rootText;
    std::vector<std::string> top;
    RunBrowser(dialog, [&](Browser& browser) {
        QTreeWidgetItem* root = browser.tree->topLevelItem(0);
        rootText = root->text(0).toStdString();
        for (int i = 0; i < root->childCount(); ++i)
            top.push_back(root->child(i)->text(0).toStdString());
        browser.Cancel();
    });
    EXPECT_EQ(rootText, "/");
    // This counts on a /tmp folder at the root of the system the test runs on.
    EXPECT_NE(std::find(top.begin(), top.end(), "tmp"), top.end());
    // Not only the two special entries are barred: no folder whose name begins with a dot may
    // appear.
    for (const std::string& name : top) {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_NE(name.front(), '.') << name;
    }
}

// No fixture is needed, as FormatSize is called without a dialog and touches no file.
TEST(FileBrowserDlgSizes, SizeTexts)
{
    struct Case {
        const char* name;
        ULONGLONG size;
        std::u16string text;
    };
    // Up to 1024 the size is in bytes, up to 1048576 in K, above that in M, with the fraction
    // dropped and no larger unit. So 1025 / 1024 gives 1K, and 5000000 / 1048576, about 4.77,
    // gives 4M. The last case, taken in 32 bits, would be 1 byte and show "1".
    const std::vector<Case> cases = {
        {"empty", 0, u"0"},
        {"one KiB", 1024, u"1024"},
        {"a byte more", 1025, u"1K"},
        {"one MiB", 1048576, u"1024K"},
        {"a byte more than a MiB", 1048577, u"1M"},
        {"five million", 5000000, u"4M"},
        {"five GiB", 5368709120ull, u"5120M"},
        {"4 GiB and a byte", 4294967297ull, u"4096M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(CFileBrowserDlg::FormatSize(c.size)), Utf16ToUtf8(c.text)) << c.name;
}

TEST_F(FileBrowserDlgTest, SizesAndDatesOfRealFiles)
{
    {
        const int fd = ::open(m_dir.File("huge.sdf").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing 5 GiB, which on a file system with sparse
        // files costs next to no space.
        ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);
        ::close(fd);
    }
    WriteFileBytes(m_dir.File("mega.sdf"), std::string(1048577, 'x'));
    // Noon local time, so the date is the same in every time zone the test may run in.
    std::tm noon{};
    // tm counts years from 1900 and months from 0, so this is 29 February 2004, a leap day.
    noon.tm_year = 2004 - 1900;
    noon.tm_mon = 1;
    noon.tm_mday = 29;
    noon.tm_hour = 12;
    // -1 leaves it to mktime to find out whether daylight saving time was in force; a fixed 0 or 1
    // could move the hour.
    noon.tm_isdst = -1;
    SetTime("a-1025.sdf", static_cast<long long>(std::mktime(&noon)));

    CDateFormatter expected;
    expected.SetFromTimestamp(DBTIMESTAMP{2004, 2, 29, 12, 0, 0, 0});
    // The expected text is made with the user's own short date picture, so the test does not
    // depend on the locale of the machine.
    const std::u16string picture = ReadUserLocaleInfo().shortDate;
    expected.Format(picture.c_str());

    CFileBrowserDlg dialog;
    std::vector<std::string> names;
    std::vector<std::string> sizes;
    std::vector<std::string> dates;
    RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        names = browser.Column(0);
        sizes = browser.Column(1);
        dates = browser.Column(2);
        browser.Cancel();
    });
    // Adding the two files keeps the order by name, so row 0 is the file whose time was set, and
    // the sizes below line up with these names.
    EXPECT_EQ(names, (std::vector<std::string>{"a-1025.sdf", "b-1024.sdf", "C-small.txt", "huge.sdf", "mega.sdf"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"1K", "1024", "3", "5120M", "1M"}));
    ASSERT_EQ(dates.size(), 5u);
    EXPECT_EQ(dates[0], Utf16ToUtf8(expected.GetText()));
    // Two empty texts would be equal as well, so the date must also be there.
    EXPECT_FALSE(dates[0].empty());
}

// The heading marks as the header holds them: the image of each heading, 0 when it shows none.
std::vector<int> SortMarks(Browser& browser)
{
    CHeaderCtrl* header = browser.files->GetHeaderCtrl();
    std::vector<int> marks;
    for (int i = 0; i < header->GetItemCount(); ++i) {
        HDITEMW item{};
        // Both bits are needed: the format flags say whether an image is shown, the image number
        // says which.
        item.mask = HDI_FORMAT | HDI_IMAGE;
        header->GetItem(i, &item);
        // The image number counts only if the heading is marked as having an image to the right of
        // its text; otherwise it may hold anything and is reported as 0.
        marks.push_back((item.fmt & HDF_IMAGE) && (item.fmt & HDF_BITMAP_ON_RIGHT) ? item.iImage : 0);
    }
    return marks;
}

void TapHeading(Browser& browser, int column)
{
    QHeaderView* header = browser.list->header();
    // The middle of the section, away from its edges, where a press would start resizing the
    // column. A section at 100 that is 60 wide is tapped at 130.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    Tap(header->viewport(), QPoint(x, header->height() / 2));
}

TEST_F(FileBrowserDlgTest, TapsOnHeadingsToggleTheOrderAndMoveTheMark)
{
    // marks has one number per column: 0 for no mark, 1 for ascending, 2 for descending. The steps
    // run in one dialog, each from the order the step before left.
    struct Step {
        const char* name;
        int column; // the heading tapped; -1 for none
        std::vector<std::string> names;
        std::vector<int> marks;
    };
    // A tap on the sorted column turns its order round; a tap on another column starts that one
    // ascending, whatever the order was, and takes the mark away from the old one.
    const std::vector<Step> steps = {
        {"at the start: by name, ascending, without regard to case",
         -1,
         {"a-1025.sdf", "b-1024.sdf", "C-small.txt"},
         {1, 0, 0}},
        {"Name again: descending", 0, {"C-small.txt", "b-1024.sdf", "a-1025.sdf"}, {2, 0, 0}},
        {"Name a third time: ascending", 0, {"a-1025.sdf", "b-1024.sdf", "C-small.txt"}, {1, 0, 0}},
        {"Size: ascending", 1, {"C-small.txt", "b-1024.sdf", "a-1025.sdf"}, {0, 1, 0}},
        {"Size again: descending", 1, {"a-1025.sdf", "b-1024.sdf", "C-small.txt"}, {0, 2, 0}},
        {"Date: oldest first", 2, {"C-small.txt", "b-1024.sdf", "a-1025.sdf"}, {0, 0, 1}},
        {"Date again: newest first", 2, {"a-1025.sdf", "b-1024.sdf", "C-small.txt"}, {0, 0, 2}},
    };
    CFileBrowserDlg dialog;
    RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        for (const Step& step : steps) {
            if (step.column >= 0)
                TapHeading(browser, step.column);
            EXPECT_EQ(browser.Column(0), step.names) << step.name;
            EXPECT_EQ(SortMarks(browser), step.marks) << step.name;
        }
        browser.Cancel();
    });
}

TEST_F(FileBrowserDlgTest, TheChosenFileStaysChosenAndSelectedWhenTheListIsSorted)
{
    CFileBrowserDlg dialog;
    std::string selected;
    const int result = RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        browser.TapFile("b-1024.sdf");
        TapHeading(browser, 1);
        TapHeading(browser, 1);
        // A search from -1 begins before the first row, so row 0 is looked at too. The selection
        // is read after both sorts and before OK closes the dialog.
        selected = Utf16ToUtf8(browser.files->GetItemText(browser.files->GetNextItem(-1, LVNI_SELECTED), 0));
        browser.PressOk();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(selected, "b-1024.sdf");
    EXPECT_EQ(Utf16ToUtf8(dialog.m_strFile), "b-1024.sdf");
}

TEST_F(FileBrowserDlgTest, SizesSortAsWhole64BitNumbers)
{
    {
        const int fd = ::open(m_dir.File("huge.sdf").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 4 GiB and 2 bytes: its low 32 bits alone would make it the smallest file.
        ASSERT_EQ(::ftruncate(fd, 4294967298LL), 0);
        ::close(fd);
    }
    CFileBrowserDlg dialog;
    std::vector<std::string> names;
    RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        // One tap on another heading sorts ascending, so the sizes must come as 3, 1024, 1025 and
        // 4294967298.
        TapHeading(browser, 1);
        names = browser.Column(0);
        browser.Cancel();
    });
    EXPECT_EQ(names, (std::vector<std::string>{"C-small.txt", "b-1024.sdf", "a-1025.sdf", "huge.sdf"}));
}

TEST_F(FileBrowserDlgTest, TheSortColumnIsTinted)
{
    const QColor tint(224, 224, 255);
    const QColor white(255, 255, 255);
    CFileBrowserDlg dialog;
    RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        // The last row is not selected, so its cells show their own background.
        const int row = browser.files->GetItemCount() - 1;
        // The view is grabbed anew at each call, since the tap on the heading repaints it. The
        // pixel lies one in from the cell's corner, where the background shows and no text is
        // drawn.
        auto background = [&](int column) {
            const QRect cell = browser.list->visualRect(browser.list->model()->index(row, column));
            const QImage image = browser.list->viewport()->grab().toImage();
            return QColor(image.pixel(cell.left() + 1, cell.top() + 1));
        };
        EXPECT_EQ(background(0), tint);
        EXPECT_EQ(background(1), white);
        EXPECT_EQ(background(2), white);
        TapHeading(browser, 1);
        EXPECT_EQ(background(0), white);
        EXPECT_EQ(background(1), tint);
        EXPECT_EQ(background(2), white);
        browser.Cancel();
    });
}

TEST_F(FileBrowserDlgTest, TheFilterListsOnlyMatchingFilesAndItsCancelKeepsTheList)
{
    // typed is what replaces the pattern in the filter dialog before OK is pressed there.
    struct Case {
        const char* name;
        const char* typed; // null: the filter dialog is cancelled
        std::vector<std::string> names;
    };
    // A pattern is compared with bare file names, so one with a slash matches none, and the empty
    // pattern matches none either. Brackets stand for a set of characters: [ab]* takes the names
    // that begin with a or b.
    const std::vector<Case> cases = {
        {"cancelled", nullptr, {"a-1025.sdf", "b-1024.sdf", "C-small.txt"}},
        {"text files", "*.txt", {"C-small.txt"}},
        {"brackets are a pattern", "[ab]*", {"a-1025.sdf", "b-1024.sdf"}},
        {"shell characters match nothing here", "$(touch x)*", {}},
        {"a slash names no file", "../*", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        CFileBrowserDlg dialog;
        std::string shown;
        std::vector<std::string> names;
        RunBrowser(dialog, [&](Browser& browser) {
            browser.Open(m_dir.path());
            // The filter dialog runs inside the button press further down and blocks it, so the
            // action that answers it has to be in place first.
            WhenModalOpens([&](QWidget* filter) {
                Pump();
                auto* field = qobject_cast<QLineEdit*>(ControlById(filter, IDC_FILTER));
                // Read before anything is typed. Each run must offer "*" again although the run
                // before may have used another pattern: the filter is not remembered.
                shown = field->text().toStdString();
                if (!c.typed) {
                    QTest::keyClick(filter, Qt::Key_Escape);
                    return;
                }
                // The old pattern is deleted explicitly, as in the empty case no key follows that
                // would replace the selected text.
                field->selectAll();
                field->del();
                QTest::keyClicks(field, c.typed);
                QTest::mouseClick(ButtonByText(filter, "OK"), Qt::LeftButton);
            });
            browser.Press(ID_VIEW_FILTER);
            names = browser.Column(0);
            browser.Cancel();
        });
        EXPECT_EQ(shown, "*") << c.name;
        EXPECT_EQ(names, c.names) << c.name;
        // x is the file that the touch pattern would make if a shell ran it in this folder.
        EXPECT_EQ(SnapshotFolder(m_dir.path()).count("x"), 0u) << c.name;
    }
}

TEST_F(FileBrowserDlgTest, TheViewButtonsAreOneRadioGroupAndLeavingFoldersOnlyRefillsTheList)
{
    CFileBrowserDlg dialog;
    RunBrowser(dialog, [&](Browser& browser) {
        CWnd* bar = nullptr;
        // The toolbar is found by the class of the window object behind a widget and asked by
        // message, so the check reads the control's own state and not only how the buttons look.
        for (QWidget* child : browser.window->findChildren<QWidget*>())
            if (CWnd* wnd = HostBase::WndOf(child); wnd && dynamic_cast<CCommandBar*>(wnd))
                bar = wnd;
        ASSERT_NE(bar, nullptr);
        auto checked = [&] {
            // The order is both, folders, files. Exactly one may be true, and the whole vector is
            // compared each time, so a second checked button is noticed.
            return std::vector<bool>{bar->SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_BOTH) != 0,
                                     bar->SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_FOLDERS) != 0,
                                     bar->SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_FILES) != 0};
        };
        QTreeWidgetItem* top = browser.Open(m_dir.path());
        EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
        EXPECT_TRUE(browser.tree->isVisible() && browser.list->isVisible());

        browser.Press(ID_VIEW_FOLDERS);
        EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
        EXPECT_TRUE(browser.tree->isVisible());
        EXPECT_FALSE(browser.list->isVisible());
        // The tree takes both panes' room.
        EXPECT_EQ(browser.tree->geometry().bottom(), browser.client->height() - 1);
        // The folder is changed while the list is hidden. The list must show the new folder's file
        // once it comes back, and not the files it held when it was hidden.
        browser.tree->setCurrentItem(browser.Child(top, "folder"));
        Pump();

        browser.Press(ID_VIEW_BOTH);
        EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
        EXPECT_TRUE(browser.tree->isVisible() && browser.list->isVisible());
        EXPECT_EQ(browser.Column(0), std::vector<std::string>{"inside.sdf"});

        browser.Press(ID_VIEW_FILES);
        EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
        EXPECT_FALSE(browser.tree->isVisible());
        EXPECT_TRUE(browser.list->isVisible());
        // The files alone start at 23, where the tree starts in the other views, so no gap is left
        // in its place.
        EXPECT_EQ(browser.list->geometry().top(), 23);
        EXPECT_EQ(browser.Column(0), std::vector<std::string>{"inside.sdf"});

        // Pressing the checked button again keeps it checked.
        browser.Press(ID_VIEW_FILES);
        EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
        browser.Cancel();
    });
}

TEST_F(FileBrowserDlgTest, OkReturnsTheFolderAndTheTappedFile)
{
    CFileBrowserDlg dialog;
    const int result = RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        browser.TapFile("b-1024.sdf");
        browser.PressOk();
    });
    EXPECT_EQ(result, IDOK);
    // The folder comes back with its trailing slash, so folder and file can be joined as they are.
    EXPECT_EQ(Utf16ToUtf8(dialog.m_strFolder), m_dir.path() + "/");
    EXPECT_EQ(Utf16ToUtf8(dialog.m_strFile), "b-1024.sdf");
}

TEST_F(FileBrowserDlgTest, AFileHighlightedWithTheKeyboardOrTappedTwiceIsTheChoice)
{
    struct Case {
        const char* name;
        std::function<void(Browser&)> choose;
    };
    // Both ways aim at row 1 and not row 0, so a choice that fell back on the first row would be
    // told apart.
    const std::vector<Case> cases = {
        {"keyboard and Enter",
         [](Browser& browser) {
             browser.list->setFocus();
             // Home and then Down ends on row 1 whichever row was current before.
             QTest::keyClick(browser.list, Qt::Key_Home);
             QTest::keyClick(browser.list, Qt::Key_Down);
             Pump();
             QTest::keyClick(browser.list, Qt::Key_Return);
         }},
        {"double tap",
         [](Browser& browser) {
             const QRect cell = browser.list->visualRect(browser.list->model()->index(1, 0));
             QTest::mouseDClick(browser.list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         }},
    };
    for (const Case& c : cases) {
        CFileBrowserDlg dialog;
        std::string second;
        const int result = RunBrowser(dialog, [&](Browser& browser) {
            browser.Open(m_dir.path());
            // The name is taken before the choice, because the choice is expected to close the
            // dialog.
            second = Utf16ToUtf8(browser.files->GetItemText(1, 0));
            c.choose(browser);
            Pump();
            // If the choice did not close the dialog, it is cancelled here, and the test fails on
            // the result instead of waiting in a dialog that nobody answers.
            if (browser.window->isVisible())
                browser.Cancel();
        });
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_EQ(Utf16ToUtf8(dialog.m_strFile), second) << c.name;
    }
}

TEST_F(FileBrowserDlgTest, OkWithoutAChosenFileWarnsAndStaysOpen)
{
    // before brings the browser into a state in which no file is chosen, though in some cases one
    // was a moment earlier.
    struct Case {
        const char* name;
        std::function<void(Browser&)> before;
    };
    const std::vector<Case> cases = {
        {"nothing tapped", [](Browser&) {}},
        {"a second tap that leaves no row selected",
         [](Browser& browser) {
             browser.TapFile("a-1025.sdf");
             const QRect cell = browser.list->visualRect(browser.list->model()->index(0, 0));
             // A click with Ctrl on the one selected row takes the selection away, so no row is
             // left selected although a file had been tapped.
             QTest::mouseClick(browser.list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
             Pump();
         }},
        {"a choice, then another folder",
         [this](Browser& browser) {
             browser.TapFile("a-1025.sdf");
             // Opening another folder refills the list, and the choice made in the old folder must
             // not survive, or OK would join its name to the new folder.
             browser.Open(m_dir.File("folder"));
         }},
        {"a choice, then a refill by the filter",
         [](Browser& browser) {
             browser.TapFile("a-1025.sdf");
             // The filter is accepted unchanged, so the same files are listed again; the refill
             // alone is enough to drop the choice.
             WhenModalOpens([](QWidget* filter) {
                 Pump();
                 QTest::mouseClick(ButtonByText(filter, "OK"), Qt::LeftButton);
             });
             browser.Press(ID_VIEW_FILTER);
         }},
    };
    for (const Case& c : cases) {
        CFileBrowserDlg dialog;
        MessageBoxSeen seen;
        bool stayedOpen = false;
        const int result = RunBrowser(dialog, [&](Browser& browser) {
            browser.Open(m_dir.path());
            c.before(browser);
            // The message box opens while OK is being pressed and holds up that call, so the
            // answer must be arranged before.
            AcceptNextMessageBox(seen);
            browser.PressOk();
            Pump();
            // Looked at before the Cancel below. IDCANCEL as the result then comes from that
            // Cancel, which shows that OK had not ended the dialog.
            stayedOpen = browser.window->isVisible();
            browser.Cancel();
        });
        EXPECT_EQ(result, IDCANCEL) << c.name;
        EXPECT_TRUE(stayedOpen) << c.name;
        EXPECT_TRUE(seen.seen) << c.name;
        EXPECT_EQ(seen.text, "You must select a file.") << c.name;
        EXPECT_EQ(seen.caption, "Warning") << c.name;
        // The box carries the error icon although its caption says "Warning".
        EXPECT_TRUE(seen.errorIcon) << c.name;
    }
}

TEST_F(FileBrowserDlgTest, HostileNamesAreShownAndReturnedExactly)
{
    // The names hold a line break, quotes, shell characters, a Latin-1 byte that is not valid
    // UTF-8 and a leading UTF-8 byte order mark. That last literal is split because a hex escape
    // takes in all the hex digits that follow: the b of "bom" would become part of \xBF.
    const std::vector<std::string> names = {
        "with space.sdf",
        "quote\"and'apostrophe",
        "new\nline",
        "caf\xE9 latin-1",
        "\xEF\xBB\xBF"
        "bom first",
        "semi;colon$(x)`y`",
    };
    for (const std::string& name : names)
        WriteFileBytes(m_dir.File(name), name);
    // A folder whose name is not UTF-8 either, with a file in it.
    const std::string folder = "dir \xFF\x80 \"x\"\n";
    std::filesystem::create_directory(m_dir.File(folder));
    WriteFileBytes(m_dir.File(folder + "/inside"), "inside");
    struct Case {
        std::string folder;
        std::string name;
    };
    // The files of the first cases lie straight in the test folder; the last case puts a plain
    // name into the oddly named folder, so folder and file names are both put to the test.
    std::vector<Case> cases;
    for (const std::string& name : names)
        cases.push_back({m_dir.path(), name});
    cases.push_back({m_dir.File(folder), "inside"});
    for (const Case& c : cases) {
        CFileBrowserDlg dialog;
        const int result = RunBrowser(dialog, [&](Browser& browser) {
            ASSERT_NE(browser.Open(c.folder), nullptr);
            // The list is searched by the text it shows, so the bytes go through the same file
            // name conversion that the list uses.
            browser.TapFile(Utf16ToUtf8(FileNameToUtf16(c.name)));
            browser.PressOk();
        });
        ASSERT_EQ(result, IDOK) << c.name;
        // FileNameToBytes has to undo FileNameToUtf16 byte for byte, also for names that are not
        // UTF-8; a lost or replaced byte would give a path to no file.
        const std::string path = FileNameToBytes(dialog.m_strFolder + dialog.m_strFile);
        EXPECT_EQ(path, c.folder + "/" + c.name);
        // Each file contains its own name, so reading it back shows that the path leads to the
        // very file that was tapped.
        EXPECT_EQ(ReadFileBytes(path), c.name);
    }
}

TEST_F(FileBrowserDlgTest, AFolderWithoutSubfoldersOrThatCannotBeReadLosesItsExpandButton)
{
    std::filesystem::create_directory(m_dir.File("vanishing"));
    // The link's target does not exist, so asking for the file behind it fails, yet the entry
    // itself is there.
    std::filesystem::create_symlink(m_dir.File("nowhere"), m_dir.File("dangling link"));
    CFileBrowserDlg dialog;
    RunBrowser(dialog, [&](Browser& browser) {
        QTreeWidgetItem* top = browser.Open(m_dir.path());
        QTreeWidgetItem* folder = browser.Child(top, "folder");
        QTreeWidgetItem* vanishing = browser.Child(top, "vanishing");
        ASSERT_TRUE(folder && vanishing);
        auto button = [&](QTreeWidgetItem* item) {
            // The tree's items serve as the control's handles, hence the cast. ItemHasChildren
            // tells whether an item has an expand button, which is not the same as having child
            // items.
            return browser.folders->ItemHasChildren(reinterpret_cast<HTREEITEM>(item)) != FALSE;
        };
        // Neither folder has subfolders, but both have a button at first: a folder is read only
        // when it is expanded, and the button goes if nothing is found then.
        EXPECT_TRUE(button(folder));
        EXPECT_TRUE(button(vanishing));
        browser.tree->expandItem(folder);
        Pump();
        EXPECT_FALSE(button(folder));
        // Removed after the tree has listed it, so expanding it meets a folder that cannot be read
        // any more.
        std::filesystem::remove(m_dir.File("vanishing"));
        browser.tree->expandItem(vanishing);
        Pump();
        EXPECT_FALSE(button(vanishing));
        EXPECT_EQ(vanishing->childCount(), 0);
        browser.tree->setCurrentItem(vanishing);
        Pump();
        // Selecting the removed folder must give an empty list and not leave the files of the
        // folder before.
        EXPECT_EQ(browser.files->GetItemCount(), 0);
        // The link that leads nowhere is listed as an empty file of its folder.
        browser.tree->setCurrentItem(top);
        Pump();
        const std::vector<std::string> names = browser.Column(0);
        EXPECT_NE(std::find(names.begin(), names.end(), "dangling link"), names.end());
        browser.Cancel();
    });
}

TEST_F(FileBrowserDlgTest, DraggingTheSplitLineMovesBothPanesAndStopsShortOfEmptyingOne)
{
    CFileBrowserDlg dialog;
    RunBrowser(dialog, [&](Browser& browser) {
        browser.Open(m_dir.path());
        const QRect tree = browser.tree->geometry();
        const QRect list = browser.list->geometry();
        EXPECT_EQ(tree.top(), 23);
        // bottom() is the last row inside, so 1 is added for the edge. The tree covers 23 to 151
        // and the list begins at 159, which leaves the 7 rows from 152 to 158 for the split line.
        EXPECT_EQ(tree.bottom() + 1, 152);
        EXPECT_EQ(list.top(), 159);

        // 155 is the middle of the split line. The drag ends at 175, so the line moves by 20.
        Press(browser.client, QPoint(100, 155));
        Move(browser.client, QPoint(100, 165));
        Move(browser.client, QPoint(100, 175));
        Release(browser.client, QPoint(100, 175));
        // What the tree gains the list loses, and the list's top goes from 159 to 179.
        EXPECT_EQ(browser.tree->geometry().height(), tree.height() + 20);
        EXPECT_EQ(browser.list->geometry().height(), list.height() - 20);
        EXPECT_EQ(browser.list->geometry().top(), 179);
        const QImage surface = browser.client->grab().toImage();
        // The line now covers 172 to 178. Its first and last rows are black edges, and the middle
        // at 175 is not black.
        EXPECT_EQ(QColor(surface.pixel(100, 172)), QColor(0, 0, 0));
        EXPECT_EQ(QColor(surface.pixel(100, 178)), QColor(0, 0, 0));
        EXPECT_NE(QColor(surface.pixel(100, 175)), QColor(0, 0, 0));

        // Far past the caption strip, then far past the bottom edge: each pane keeps some height.
        Press(browser.client, QPoint(100, 175));
        // The button stays down between the two moves, so the same drag goes from one limit to the
        // other, and the line must follow again after it has been held at the top.
        Move(browser.client, QPoint(100, -300));
        EXPECT_GE(browser.tree->geometry().height(), 20);
        EXPECT_EQ(browser.tree->geometry().top(), 23);
        Move(browser.client, QPoint(100, 2000));
        Release(browser.client, QPoint(100, 2000));
        EXPECT_GE(browser.list->geometry().height(), 20);
        // However far the line is dragged, the list must still end at the lower edge of the
        // client.
        EXPECT_EQ(browser.list->geometry().bottom(), browser.client->height() - 1);
        browser.Cancel();
    });
}

TEST_F(FileBrowserDlgTest, TheTreeOpensAtTheFolderAskedForElseTheLastOneUsedElseTheCurrentOne)
{
    const std::string here = std::filesystem::current_path().native();
    struct Case {
        const char* name;
        std::string start;    // the caller's start folder
        std::string expected; // the folder selected when the browser shows
    };
    // The last folder used is the one a file was chosen in, by the case before.
    const std::vector<Case> cases = {
        {"nothing remembered: the current folder", "", here + "/"},
        {"a folder asked for", m_dir.File("folder") + "/", m_dir.File("folder") + "/"},
        {"a folder that is not there: as far as it is", m_dir.File("gone/deeper") + "/", m_dir.path() + "/"},
        {"the folder of the file chosen last", "", m_dir.path() + "/"},
    };
    // The cases share one profile and depend on their order: the first needs it empty, the last
    // needs what the third stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileBrowserDlg dialog;
        dialog.m_strStartFolder = Utf8ToUtf16(c.start);
        std::string selected;
        std::vector<std::string> listed;
        RunBrowser(dialog, [&](Browser& browser) {
            // Read at once, without opening a folder, since the folder chosen by the dialog itself
            // is what is being checked.
            selected = browser.SelectedFolder();
            listed = browser.Column(0);
            // The last two cases come here. The third chooses a file in this folder, and the
            // fourth, which names no start folder, must then begin in it.
            if (selected == m_dir.path() + "/") {
                browser.TapFile("a-1025.sdf");
                browser.PressOk();
            } else {
                browser.Cancel();
            }
        });
        EXPECT_EQ(selected, c.expected);
        if (c.expected == m_dir.File("folder") + "/") {
            // The list must be filled for the start folder right away, not only after a tap in the
            // tree.
            EXPECT_EQ(listed, std::vector<std::string>{"inside.sdf"});
        }
    }
}

TEST_F(FileBrowserDlgTest, TheViewAndTheOrderAreKeptForTheNextRun)
{
    {
        CFileBrowserDlg dialog;
        RunBrowser(dialog, [&](Browser& browser) {
            browser.Press(ID_VIEW_FILES);
            // Size, then Size again: by size, largest first.
            for (int tap = 0; tap < 2; ++tap) {
                QHeaderView* header = browser.list->header();
                // 5 pixels into the Size heading is enough to hit it. Each tap is pumped before
                // the next, so the second one turns round an order already in force.
                Tap(header->viewport(), QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
                Pump();
            }
            // The run ends with Cancel, so view and order have to be kept without OK being
            // pressed.
            browser.Cancel();
        });
    }
    CFileBrowserDlg dialog;
    // The second run starts with the tree hidden, so the folder is given to it and not opened
    // through the tree.
    dialog.m_strStartFolder = Utf8ToUtf16(m_dir.path() + "/");
    bool treeShown = true;
    bool filesChecked = false;
    std::vector<std::string> names;
    RunBrowser(dialog, [&](Browser& browser) {
        treeShown = browser.tree->isVisible();
        for (QAbstractButton* button : browser.window->findChildren<QAbstractButton*>())
            if (button->property("command").toUInt() == ID_VIEW_FILES)
                filesChecked = button->isChecked();
        names = browser.Column(0);
        browser.Cancel();
    });
    EXPECT_FALSE(treeShown);
    EXPECT_TRUE(filesChecked);
    EXPECT_EQ(names, (std::vector<std::string>{"a-1025.sdf", "b-1024.sdf", "C-small.txt"}));
}

// The Open Database dialog's Browse button with a file browser that answers as act decides.
class BrowseTest : public FileBrowserDlgTest {
protected:
    QLineEdit* FileName(QWidget* window) { return qobject_cast<QLineEdit*>(ControlById(window, IDC_FILE_NAME)); }
    void Browse(QWidget* window, std::function<void(Browser&)> act)
    {
        // act is copied into the lambda, which runs later, when the browser opens. It is
        // registered before the click, because the click does not return until the browser has
        // closed.
        WhenModalOpens([act](QWidget* modal) {
            Pump();
            Browser browser(modal);
            act(browser);
        });
        QTest::mouseClick(qobject_cast<QAbstractButton*>(ControlById(window, IDC_BROWSE)), Qt::LeftButton);
        Pump();
    }
};

TEST_F(BrowseTest, CancelKeepsTheTypedTextAndEachChoiceReplacesIt)
{
    COpenDatabaseDlg dialog;
    std::string afterCancel;
    std::string afterFirst;
    std::string filter;
    std::vector<std::string> listed;
    // Registered before DoModal below, which does not return until this action has closed the
    // dialog. The browser is opened three times in it, one after the other.
    WhenModalOpens([&](QWidget* window) {
        Pump();
        QTest::keyClicks(FileName(window), "typed.sdf");
        Browse(window, [](Browser& browser) { browser.Cancel(); });
        // Cancelling the browser must leave the typed name as it was.
        afterCancel = FileName(window)->text().toStdString();
        Browse(window, [&](Browser& browser) {
            browser.Open(m_dir.path());
            listed = browser.Column(0);
            browser.TapFile("b-1024.sdf");
            browser.PressOk();
        });
        afterFirst = FileName(window)->text().toStdString();
        Browse(window, [&](Browser& browser) {
            browser.Open(m_dir.File("folder"));
            browser.TapFile("inside.sdf");
            browser.PressOk();
        });
        QTest::mouseClick(ButtonByText(window, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ClearModalActions();
    EXPECT_EQ(afterCancel, "typed.sdf");
    // C-small.txt is missing: opened from here the browser lists only names of database files,
    // unlike the browser run on its own.
    EXPECT_EQ(listed, (std::vector<std::string>{"a-1025.sdf", "b-1024.sdf"}));
    EXPECT_EQ(afterFirst, m_dir.File("b-1024.sdf"));
    // The dialog returns the last choice, with folder and file joined to one path.
    EXPECT_EQ(Utf16ToUtf8(dialog.m_strFileName), m_dir.File("folder/inside.sdf"));
    EXPECT_EQ(dialog.m_strPassword, u"");
}

TEST_F(BrowseTest, BrowseOpensAtTheFolderOfTheTypedNameAndListsTheNamesOfDatabaseFiles)
{
    std::filesystem::create_directory(m_dir.File("kinds"));
    // The names are judged by their extension without regard to case, so y.SQLITE3 is listed;
    // notes.txt is not, and neither is "db", which has no extension.
    for (const char* name : {"v.sdf", "w.db3", "x.sqlite", "y.SQLITE3", "z.db", "notes.txt", "db"})
        WriteFileBytes(m_dir.File("kinds/") + name, "k");
    COpenDatabaseDlg dialog;
    std::string selected;
    std::vector<std::string> listed;
    WhenModalOpens([&](QWidget* window) {
        Pump();
        // new.sdf does not exist. Only the folder part of the typed name decides where the browser
        // opens.
        QTest::keyClicks(FileName(window), QString::fromStdString(m_dir.File("kinds/new.sdf")));
        Browse(window, [&](Browser& browser) {
            selected = browser.SelectedFolder();
            listed = browser.Column(0);
            browser.Cancel();
        });
        // Nothing was chosen, so the dialog is closed with Escape; its result is not part of the
        // test.
        QTest::keyClick(window, Qt::Key_Escape);
    });
    dialog.DoModal();
    ClearModalActions();
    EXPECT_EQ(selected, m_dir.File("kinds") + "/");
    EXPECT_EQ(listed, (std::vector<std::string>{"v.sdf", "w.db3", "x.sqlite", "y.SQLITE3", "z.db"}));
}

} // namespace
