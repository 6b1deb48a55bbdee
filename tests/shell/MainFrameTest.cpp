/*
 * Runs the main window as a user would meet it and checks its look, its menus and toolbar, its
 * focus and keys, its About box and the ways it closes. The tests reach the windows through
 * Frame(), Tree(), Properties() and View(), and the Qt widgets behind them through WidgetOf and
 * ClientOf, so a command given on one side can be checked on the other. Clicks and keys are sent
 * straight to a widget, and Pump() lets their effects arrive before they are read. Where a dialog
 * may open, its handler is set with WhenModalOpens before the input that would open it.
 */
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "FixtureDb.h"
#include "ShellTesting.h"
#include "TempDir.h"
#include "res/Resource.h"
#include "res/Resources.h"

namespace {

// The toolbar button of a command.
QToolButton* ToolButton(CMainFrame& frame, UINT command)
{
    // Buttons with text are passed over even if they carry the command. A button without the
    // property reads as command 0, so it cannot match a real one. With no match the result is
    // null, which only some callers check for.
    for (QToolButton* button : WidgetOf(&frame.GetCommandBar())->findChildren<QToolButton*>())
        if (button->property("command").toUInt() == command && button->text().isEmpty())
            return button;
    return nullptr;
}

class MainFrameTest : public AppTest {};

TEST_F(MainFrameTest, OpensTitledQuilloryAt240By320)
{
    // Qt's size() leaves out the window manager's border and title, so 240 by 320 is the window's
    // own area.
    QWidget* frame = WidgetOf(&Frame());
    EXPECT_EQ(frame->windowTitle().toStdString(), "Quillory");
    EXPECT_EQ(frame->size(), QSize(240, 320));
    EXPECT_TRUE(frame->isVisible());
}

// The window's icon is the desktop's: where the installed drawing is at least half covered, the
// window's form is opaque in the drawing's colour; elsewhere it is clear.
TEST_F(MainFrameTest, TheWindowIconIsTheInstalledIconsDrawing)
{
    const QIcon icon = WidgetOf(&Frame())->windowIcon();
    for (int size : {32, 64}) {
        SCOPED_TRACE(size);
        // With QUILLORY_SOURCE_DIR unset the path starts at /packaging, the image comes out null,
        // and the assertion below stops the test before any pixel is read.
        const QString installed =
            QString("%1/packaging/icons/%2/quillory.png").arg(qEnvironmentVariable("QUILLORY_SOURCE_DIR")).arg(size);
        const QImage drawing = QImage(installed).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawing.isNull()) << installed.toStdString();
        const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        // An icon may give a pixmap of another size than the one asked for. The sizes must agree
        // here, since the loop reads both images at the same places.
        ASSERT_EQ(shown.size(), drawing.size());
        int different = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb want = drawing.pixel(x, y);
                const QRgb got = shown.pixel(x, y);
                // A drawing's pixel 0x80FF0000 has alpha 128 and must be shown as 0xFFFF0000. With
                // alpha 127 it must be shown with alpha 0, whatever its colour. Each mismatch adds
                // 1 to the count.
                const bool opaque = qAlpha(want) >= 128;
                different += opaque ? got != (want | 0xFF000000u) : qAlpha(got) != 0;
            }
        EXPECT_EQ(different, 0);
    }
}

TEST_F(MainFrameTest, CommandBarHasFileAndViewMenusAndDataAndAboutButtons)
{
    struct Menu {
        const char* caption;
        std::vector<std::string> items;
    };
    // Each item with its mnemonic and the key that runs it; no file was opened yet, so the File menu
    // lists none (its separators collapse into one, as the menu shows them).
    const std::vector<Menu> menus = {
        {"File", {"&Open Ctrl+O", "", "E&xit"}},
        {"View", {"&About Quillory...", "", "&Properties", "&Split", "&Data", "", "&Font"}},
    };
    for (const Menu& expected : menus) {
        QMenu* menu = OpenMenu(QString::fromLatin1(expected.caption));
        ASSERT_NE(menu, nullptr) << expected.caption;
        std::vector<std::string> items;
        for (QAction* action : menu->actions()) {
            // A separator is recorded as an empty string, so an empty last entry means that one
            // was just taken and a further one is skipped. A separator ahead of the first item
            // would still be recorded and fail the comparison.
            if (!action->isVisible() || (action->isSeparator() && !items.empty() && items.back().empty()))
                continue;
            const QString key = action->shortcut().toString();
            // "&Open" with the key Ctrl+O becomes "&Open Ctrl+O", while an item without a key,
            // such as "E&xit", stays as it is.
            items.push_back(action->isSeparator() ? "" : (action->text() + (key.isEmpty() ? "" : " " + key)).toStdString());
        }
        EXPECT_EQ(items, expected.items) << expected.caption;
        menu->hide();
        Pump();
    }
    EXPECT_NE(ToolButton(Frame(), ID_VIEW_DATA), nullptr);
    EXPECT_NE(ToolButton(Frame(), ID_APP_ABOUT), nullptr);
}

TEST_F(MainFrameTest, ToolbarButtonsAreNamedByTheirCommands)
{
    // A button's tip and its name for a screen reader are its command's menu text.
    EXPECT_EQ(ToolButton(Frame(), ID_VIEW_DATA)->toolTip().toStdString(), "Data");
    // The menu's "&About Quillory..." loses its mnemonic mark and its dots on the way to the tip.
    EXPECT_EQ(ToolButton(Frame(), ID_APP_ABOUT)->toolTip().toStdString(), "About Quillory");
    EXPECT_EQ(ToolButton(Frame(), ID_VIEW_DATA)->accessibleName().toStdString(), "Data");
    EXPECT_EQ(ToolButton(Frame(), ID_APP_ABOUT)->accessibleName().toStdString(), "About Quillory");
}

TEST_F(MainFrameTest, ShrunkAsFarAsItGoesTheFrameKeepsItsCommandBarAndALineOfEachPane)
{
    QWidget* frame = WidgetOf(&Frame());
    // Far below what the window can hold, so Qt stops at the window's minimum size, which is what
    // the checks below measure.
    frame->resize(10, 10);
    Pump();
    QWidget* bar = WidgetOf(&Frame().GetCommandBar());
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->isVisible()) {
            // QRect::right() is the last column inside the rectangle: in a bar 200 wide, a button
            // flush with the edge ends at 199.
            EXPECT_LE(button->geometry().right(), bar->width() - 1) << button->text().toStdString();
        }
    }
    const int line = QFontMetrics(frame->font()).height();
    EXPECT_GE(ClientOf(&Tree())->height(), line);
    EXPECT_GE(ClientOf(&Properties())->height(), line);
    // Without this, a window that refused to shrink at all would pass the checks above.
    EXPECT_LT(frame->height(), 320); // it still shrinks
    frame->resize(240, 320);
    Pump();
    EXPECT_EQ(frame->size(), QSize(240, 320));
}

TEST_F(MainFrameTest, StartsWithPropertiesCheckedAndDataDisabled)
{
    EXPECT_TRUE(MenuItemState("View", "Properties").checked);
    // No database is open yet, so no table can be selected and both ways to Data are off. About
    // needs no database.
    EXPECT_FALSE(MenuItemState("View", "Data").enabled);
    EXPECT_FALSE(ToolButton(Frame(), ID_VIEW_DATA)->isEnabled());
    EXPECT_TRUE(ToolButton(Frame(), ID_APP_ABOUT)->isEnabled());
}

TEST_F(MainFrameTest, PropertiesHidesAndShowsTheListWithItsCheckMark)
{
    // The same pointer is used after each toggle, so the command has to hide the list's widget and
    // keep it alive.
    QWidget* list = WidgetOf(&Properties());
    ASSERT_TRUE(list->isVisible());
    Choose("View", "Properties");
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(MenuItemState("View", "Properties").checked);
    // With the list hidden the tree takes the view's whole height; once the list is back, the tree
    // must be shorter than the view again.
    EXPECT_EQ(WidgetOf(&Tree())->height(), WidgetOf(&View())->height());

    Choose("View", "Properties");
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(MenuItemState("View", "Properties").checked);
    EXPECT_LT(WidgetOf(&Tree())->height(), WidgetOf(&View())->height());
}

TEST_F(MainFrameTest, DataIsEnabledExactlyWhileATableIsSelected)
{
    TempDir dir;
    const std::string path = dir.File("shop.db");
    CreateDatabase(path, "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total REAL);");
    OpenDatabase(path);
    HTREEITEM root = Tree().GetRootItem();
    ASSERT_NE(root, nullptr);
    HTREEITEM orders = Child(root, u"Orders");
    ASSERT_NE(orders, nullptr);

    struct Case {
        const char* name;
        // A function, so that the lookup waits until its case runs: the vector is filled before
        // the two expansions below, and a table not yet expanded has only a "*" child.
        std::function<HTREEITEM()> item;
        bool enabled;
    };
    // The table comes twice, so the command is seen going on, then off, then on again.
    const std::vector<Case> cases = {
        {"root", [&] { return root; }, false},
        {"table", [&] { return orders; }, true},
        {"columns group", [&] { return Child(orders, u"Columns"); }, false},
        {"column", [&] { return Child(Child(orders, u"Columns"), u"total"); }, false},
        {"table again", [&] { return orders; }, true},
    };
    // From the outside in: the Columns group can be found only once its table has been expanded.
    ExpandItem(orders);
    ExpandItem(Child(orders, u"Columns"));
    for (const Case& c : cases) {
        HTREEITEM item = c.item();
        ASSERT_NE(item, nullptr) << c.name;
        TapItem(item);
        EXPECT_EQ(ToolButton(Frame(), ID_VIEW_DATA)->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(MenuItemState("View", "Data").enabled, c.enabled) << c.name;
    }
}

TEST_F(MainFrameTest, AboutBoxOpensBeforeAnyDatabaseAndClosesLeavingTheFrame)
{
    std::string caption;
    std::string version;
    // The handler runs while the box is open and closes it with OK. It only notes what it saw; the
    // checks come afterwards, and both strings are still empty if no box opened.
    WhenModalOpens([&](QWidget* about) {
        caption = about->windowTitle().toStdString();
        for (QLabel* label : about->findChildren<QLabel*>())
            if (label->text().startsWith("Quillory"))
                version = label->text().toStdString();
        QTest::mouseClick(ButtonByText(about, "OK"), Qt::LeftButton);
    });
    QTest::mouseClick(ToolButton(Frame(), ID_APP_ABOUT), Qt::LeftButton);
    Pump();
    EXPECT_EQ(caption, "About Quillory");
    EXPECT_EQ(version, "Quillory Version 1.0.2");
    EXPECT_TRUE(WidgetOf(&Frame())->isVisible());
    // An empty tree shows that the box came up with no database behind it.
    EXPECT_EQ(Tree().GetCount(), 0u);
}

TEST_F(MainFrameTest, AboutBoxCoversTheFrameExactlyWhereverTheFrameIs)
{
    QWidget* frame = WidgetOf(&Frame());
    // Odd and even places, so that no rounding of a centre can hide.
    for (const QPoint place : {frame->pos(), QPoint(13, 6), QPoint(100, 41)}) {
        frame->move(place);
        Pump();
        // Stays a null rectangle if no box opens, which then fails the comparison below.
        QRect covered;
        WhenModalOpens([&](QWidget* about) {
            // frameGeometry() counts the window manager's border, as it does for the frame below,
            // so whole windows are compared.
            covered = about->frameGeometry();
            QTest::mouseClick(ButtonByText(about, "OK"), Qt::LeftButton);
        });
        QTest::mouseClick(ToolButton(Frame(), ID_APP_ABOUT), Qt::LeftButton);
        Pump();
        // A handler that met no box must not wait on into the next place's turn.
        ClearModalActions();
        // As the device's full-screen dialogs do: no pixel of the frame shows beside it.
        EXPECT_EQ(covered, frame->frameGeometry()) << place.x() << ", " << place.y();
    }
}

TEST_F(MainFrameTest, CtrlORunsOpenWhicheverPaneHasTheFocus)
{
    // The casts give both panes one type, which the braced list needs for its element type to be
    // deduced.
    for (CWnd* pane : {static_cast<CWnd*>(&Tree()), static_cast<CWnd*>(&Properties())}) {
        pane->SetFocus();
        bool opened = false;
        WhenModalOpens([&](QWidget* dialog) {
            // The file name control tells the Open dialog from any other window, and Escape then
            // closes it with nothing opened.
            opened = ControlById(dialog, IDC_FILE_NAME) != nullptr;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(WidgetOf(pane), Qt::Key_O, Qt::ControlModifier);
        Pump();
        EXPECT_TRUE(opened);
        ClearModalActions();
    }
}

TEST_F(MainFrameTest, AcceleratorsWithoutHandlersDoNothing)
{
    for (Qt::Key key : {Qt::Key_N, Qt::Key_S, Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V}) {
        bool modal = false;
        // Closing whatever opens lets the test go on to its check, where an unexpected window is
        // reported with its key.
        WhenModalOpens([&](QWidget* window) {
            modal = true;
            window->close();
        });
        QTest::keyClick(WidgetOf(&Tree()), key, Qt::ControlModifier);
        Pump();
        ClearModalActions();
        EXPECT_FALSE(modal) << key;
        // The frame must still be the main window, so none of these keys may have closed it
        // either.
        EXPECT_EQ(m_app.m_pMainWnd, &Frame()) << key;
    }
}

// Every key of the main window's accelerators leads to a command that the window or the
// application handles; a key that leads nowhere would only look broken.
TEST_F(MainFrameTest, EveryAcceleratorLeadsToAHandledCommand)
{
    for (const AcceleratorResource& key : ProgramResources().accelerators.at(IDR_MAINFRAME)) {
        CmdHandlerInfo handler{};
        // A key added to the table without a handler fails here, and the message gives its key
        // code.
        EXPECT_TRUE(Frame().RouteCommand(key.command, CN_COMMAND, nullptr, &handler)) << "key " << key.key;
    }
}

TEST_F(MainFrameTest, FocusGoesToTheListWhenShownElseToTheTree)
{
    // The frame passes the focus on to a pane. The list is shown at the start and gets it; once
    // Properties has hidden the list, the tree does.
    Frame().SetFocus();
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), &Properties());
    Choose("View", "Properties");
    Frame().SetFocus();
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), &Tree());
}

TEST_F(MainFrameTest, PanesUseTheMainFontOfTheProfile)
{
    // The font is to come from the profile at start-up, so the application is closed, given the
    // new values and started again.
    Frame().SendMessage(WM_CLOSE);
    m_app.ShutDown();
    // By the LOGFONT rule a negative height is the character height in pixels, so -16 must give a
    // pixel size of 16. The weight 700 is bold. No face is written, so Tahoma has to remain.
    m_app.WriteProfileInt(u"MainFont", u"Height", -16);
    m_app.WriteProfileInt(u"MainFont", u"Weight", 700);
    ASSERT_TRUE(m_app.StartUp());
    // The restart made a new main window, so the fixture's pointer to the closed one is replaced
    // before the panes are asked for.
    m_pFrame = static_cast<CMainFrame*>(m_app.m_pMainWnd);
    Pump();
    for (QWidget* pane : {WidgetOf(&Tree()), WidgetOf(&Properties())}) {
        // QFontInfo tells which font is really in use, so a Tahoma replaced by another family is
        // noticed.
        const QFontInfo info(pane->font());
        EXPECT_EQ(info.pixelSize(), 16);
        EXPECT_TRUE(info.bold());
        EXPECT_EQ(info.family().toStdString(), "Tahoma");
    }
    EXPECT_EQ(View().GetLogFont().lfHeight, -16);
}

TEST_F(MainFrameTest, PanesStartInTahomaOfElevenPixels)
{
    // The counterpart of the test above, with no font written to the profile.
    for (QWidget* pane : {WidgetOf(&Tree()), WidgetOf(&Properties())}) {
        const QFontInfo info(pane->font());
        EXPECT_EQ(info.pixelSize(), 11);
        EXPECT_FALSE(info.bold());
        EXPECT_EQ(info.family().toStdString(), "Tahoma");
    }
}

TEST_F(MainFrameTest, ExitClosesTheFrame)
{
    Choose("File", "Exit");
    // Once the frame has closed there is no main window, and Frame() and its panes must not be
    // used after this point.
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}

TEST_F(MainFrameTest, CtrlQClosesTheFrame)
{
    QTest::keyClick(WidgetOf(&Tree()), Qt::Key_Q, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}

} // namespace
