// The ways in beside File, Open: the recent files of the File menu, a file dropped on the window,
// and the window's title naming what is open.

#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "FixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "platform/kernel/WideString.h"

namespace {

// The first line of a failed open's message names the file; the second, where there is one, says
// why, as File, Open says it.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class OpeningFilesTest : public AppTest {
protected:
    // The recent files' items of the File menu as it shows them, top to bottom.
    std::vector<std::string> RecentItems()
    {
        std::vector<std::string> items;
        QMenu* menu = OpenMenu("File");
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return items;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator() && action->text().size() > 1 &&
                action->text()[0] == QLatin1Char('&') && action->text()[1].isDigit())
                items.push_back(action->text().toStdString());
        menu->hide();
        Pump();
        return items;
    }
    // Chooses the recent file item that begins with "&number ".
    void ChooseRecent(int number)
    {
        QMenu* menu = OpenMenu("File");
        ASSERT_NE(menu, nullptr);
        const QString prefix = QStringLiteral("&%1 ").arg(number);
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->text().startsWith(prefix)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                Pump();
                return;
            }
        FAIL() << "no recent file " << number;
    }
    // Drags data over the middle of the tree and drops it there, as a file manager does through the
    // window system: the window finds the widget that takes drops. Whether the drag was accepted.
    bool Drop(QMimeData* data)
    {
        QWindow* window = WidgetOf(&Frame())->windowHandle();
        const QPoint point = ClientOf(&Tree())->mapTo(WidgetOf(&Frame()), ClientOf(&Tree())->rect().center());
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        Pump();
        return drop.isAccepted();
    }
    bool DropFile(const std::string& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return Drop(&data);
    }
    std::string Title() { return WidgetOf(&Frame())->windowTitle().toStdString(); }
    std::u16string RootText() { return Tree().GetRootItem() ? Tree().GetItemText(Tree().GetRootItem()) : u""; }

    TempDir m_dir;
};

TEST_F(OpeningFilesTest, TheFileMenuListsTheLastEightFilesOpenedNewestFirstEachOnce)
{
    std::vector<std::string> paths;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
        paths.push_back(m_dir.File(std::string(name) + ".db"));
        CreateDatabase(paths.back(), "CREATE TABLE t (x);");
        OpenDatabase(paths.back());
    }
    OpenDatabase(paths[4]); // e again
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 e.db", "&2 i.db", "&3 h.db", "&4 g.db", "&5 f.db",
                                                        "&6 d.db", "&7 c.db", "&8 b.db"}));
    // The list is the profile's, as full paths, for the next run.
    EXPECT_EQ(m_app.GetProfileString(u"Recent File List", u"File1"), Utf8ToUtf16(paths[4]));
    EXPECT_EQ(m_app.GetProfileString(u"Recent File List", u"File8"), Utf8ToUtf16(paths[1]));
}

TEST_F(OpeningFilesTest, TwoFilesOfOneNameShowTheirFolders)
{
    std::filesystem::create_directory(m_dir.File("north"));
    std::filesystem::create_directory(m_dir.File("south"));
    for (const char* folder : {"north", "south"}) {
        CreateDatabase(m_dir.File(folder) + "/log.db", "CREATE TABLE t (x);");
        OpenDatabase(m_dir.File(folder) + "/log.db");
    }
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + m_dir.File("south") + "/log.db",
                                                        "&2 " + m_dir.File("north") + "/log.db"}));
}

TEST_F(OpeningFilesTest, ARecentFileOpensAndTheTitleNamesTheFileShown)
{
    EXPECT_EQ(Title(), "Quillory");
    const std::string first = m_dir.File("first.sdf");
    const std::string second = m_dir.File("second.sdf");
    CreateDatabase(first, "CREATE TABLE One (x);");
    CreateDatabase(second, "CREATE TABLE Two (x);");
    OpenDatabase(first);
    OpenDatabase(second);
    EXPECT_EQ(Title(), "second.sdf - Quillory");
    ChooseRecent(2);
    EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(first), u"One"}));
    EXPECT_EQ(Title(), "first.sdf - Quillory");
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 first.sdf", "&2 second.sdf"}));

    // A file that does not open leaves the title with the database still shown.
    MessageBoxSeen message;
    OpenDatabase(m_dir.File("nothing.sdf"), &message);
    EXPECT_TRUE(message.seen);
    EXPECT_EQ(Title(), "first.sdf - Quillory");
}

TEST_F(OpeningFilesTest, ARecentFileThatIsGoneIsDroppedWithAWord)
{
    const std::string kept = m_dir.File("kept.sdf");
    const std::string gone = m_dir.File("gone.sdf");
    CreateDatabase(gone, "CREATE TABLE Gone (x);");
    CreateDatabase(kept, "CREATE TABLE Kept (x);");
    OpenDatabase(gone);
    OpenDatabase(kept);
    std::filesystem::remove(gone);

    MessageBoxSeen message;
    AcceptNextMessageBox(message);
    ChooseRecent(2);
    ClearModalActions();
    ASSERT_TRUE(message.seen);
    EXPECT_EQ(FirstLine(message.text), "Cannot open database file: " + gone);
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 kept.sdf"}));
    EXPECT_EQ(m_app.GetProfileString(u"Recent File List", u"File2"), u"");
    EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(kept), u"Kept"}));
    EXPECT_EQ(Title(), "kept.sdf - Quillory");
}

TEST_F(OpeningFilesTest, AFileDroppedOnTheWindowOpensAsFileOpenWould)
{
    const std::string shown = m_dir.File("shown.db");
    CreateDatabase(shown, "CREATE TABLE Shown (x);");
    OpenDatabase(shown);
    const std::string dropped = m_dir.File("dropped.sqlite");
    CreateDatabase(dropped, "CREATE TABLE Dropped (x);");
    const std::string text = m_dir.File("notes.txt");
    WriteFileBytes(text, "not a database");
    std::filesystem::create_directory(m_dir.File("folder.db"));

    struct Case {
        const char* name;
        std::string path;
        std::string message; // empty: the file opens
    };
    // A bad drop says why and leaves the database shown; the file dropped is never changed.
    const std::vector<Case> cases = {
        {"a text file", text, "Cannot open database file: " + text},
        {"a folder", m_dir.File("folder.db"), "Cannot open database file: " + m_dir.File("folder.db")},
        {"a database", dropped, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string rootBefore = RootText();
        MessageBoxSeen message;
        if (!c.message.empty())
            AcceptNextMessageBox(message);
        EXPECT_TRUE(DropFile(c.path));
        ClearModalActions();
        if (c.message.empty()) {
            EXPECT_FALSE(message.seen);
            EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(c.path), u"Dropped"}));
            EXPECT_EQ(Title(), "dropped.sqlite - Quillory");
        } else {
            EXPECT_EQ(FirstLine(message.text), c.message);
            EXPECT_EQ(RootText(), rootBefore);
        }
    }
    EXPECT_EQ(ReadFileBytes(text), "not a database");

    // What is not a local file is not taken at all.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/shop.db"))});
    EXPECT_FALSE(Drop(&web));
    QMimeData words;
    words.setText(QStringLiteral("shop.db"));
    EXPECT_FALSE(Drop(&words));
    EXPECT_EQ(TopLevelTexts(), (std::vector<std::u16string>{Utf8ToUtf16(dropped), u"Dropped"}));
}

} // namespace
