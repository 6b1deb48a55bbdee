// quillory-screenshot DATABASE OUTPUT.png [TABLE-PAGE.png]
//
// Starts Quillory on the offscreen platform, opens DATABASE with the Open command as a user does,
// drags the band down, expands the table "Orders" and its columns, selects the column
// "CustomerId", and saves what the main window shows. With a second picture, it then selects
// "Orders", runs View, Data and saves what the table page shows. tools/screenshot.sh runs it for the
// pictures in README.md.

#include <cstdio>
#include <string>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "WindowTesting.h"
#include "res/Resource.h"
#include "shell/BrowserApp.h"
#include "shell/MainFrame.h"

namespace {

HTREEITEM Child(CTreeCtrl& tree, HTREEITEM item, const std::u16string& text)
{
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == text)
            return child;
    return nullptr;
}

void TapItem(CTreeCtrl& tree, HTREEITEM item, bool onButton)
{
    auto* widget = qobject_cast<QTreeWidget*>(WidgetOf(&tree));
    const QRect rect = widget->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
    const QPoint point = onButton ? QPoint(rect.left() - widget->indentation() / 2, rect.center().y()) : rect.center();
    Tap(ClientOf(&tree), point);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fputs("usage: quillory-screenshot DATABASE OUTPUT.png [TABLE-PAGE.png]\n", stderr);
        return 2;
    }
    const std::string database = argv[1];
    const std::string output = argv[2];
    const std::string pageOutput = argc == 4 ? argv[3] : "";
    const int result = RunWithWindows(argc, argv, "offscreen", [&] {
        int shot = 1;
        CBrowserApp app;
        if (app.StartUp()) {
            auto* frame = static_cast<CMainFrame*>(app.m_pMainWnd);
            Pump();
            WhenModalOpens([&](QWidget* dialog) {
                QTest::keyClicks(qobject_cast<QLineEdit*>(ControlById(dialog, IDC_FILE_NAME)),
                                 QString::fromStdString(database));
                QTest::mouseClick(ButtonByText(dialog, QStringLiteral("OK")), Qt::LeftButton);
            });
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, 0), 0);
            Pump();
            // More room for the tree: the band dragged down, as the user would.
            CSchemaView& view = frame->GetView();
            const int band = view.GetSplitterRect().top + 3;
            Press(WidgetOf(&view), QPoint(120, band));
            Move(WidgetOf(&view), QPoint(120, band + 50));
            Release(WidgetOf(&view), QPoint(120, band + 50));
            CSchemaTree& tree = view.GetTree();
            HTREEITEM orders = Child(tree, tree.GetRootItem(), u"Orders");
            if (orders) {
                TapItem(tree, orders, true);
                HTREEITEM columns = Child(tree, orders, u"Columns");
                if (columns) {
                    TapItem(tree, columns, true);
                    if (HTREEITEM column = Child(tree, columns, u"CustomerId"))
                        TapItem(tree, column, false);
                }
            }
            Pump();
            bool saved = WidgetOf(frame)->grab().save(QString::fromStdString(output));
            if (saved && orders && !pageOutput.empty()) {
                bool pageSaved = false;
                TapItem(tree, orders, false);
                WhenModalOpens([&](QWidget* page) {
                    Pump();
                    pageSaved = page->grab().save(QString::fromStdString(pageOutput));
                    QTest::keyClick(page, Qt::Key_Escape);
                });
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_DATA, 0), 0);
                ClearModalActions();
                Pump();
                saved = pageSaved;
            }
            shot = saved && orders ? 0 : 1;
            frame->SendMessage(WM_CLOSE);
            Pump();
        }
        app.ShutDown();
        return shot;
    });
    if (result != 0)
        std::fputs("quillory-screenshot: could not open the database or save the picture\n", stderr);
    return result;
}
