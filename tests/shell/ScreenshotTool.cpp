// quillory-screenshot DATABASE OUTPUT.png [TABLE-PAGE.png [LAYOUT.txt]]
//
// Starts Quillory on the offscreen platform, opens DATABASE with the Open command as a user does,
// drags the band down, expands the table "Orders" and its columns, selects the column
// "CustomerId", and saves what the main window shows. With a second picture, it then selects
// "Orders", runs View, Data and saves what the table page shows. tools/screenshot.sh runs it for the
// pictures in README.md. With a layout file, it also writes there where every widget of both windows
// is, in logical pixels, and where two pictures are drawn, for the test of denser screens.

#include <cstdio>
#include <fstream>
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

// One line per widget shown in window: "widget WINDOW CLASS X Y WIDTH HEIGHT", in the window's
// coordinates.
void DescribeWidgets(QWidget* window, const char* name, std::string& layout)
{
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        const QPoint corner = widget->mapTo(window, QPoint(0, 0));
        layout += std::string("widget ") + name + " " + widget->metaObject()->className() + " " +
            std::to_string(corner.x()) + " " + std::to_string(corner.y()) + " " + std::to_string(widget->width()) +
            " " + std::to_string(widget->height()) + "\n";
    }
}

// "picture NAME X Y WIDTH HEIGHT": a part of the main window where only a picture is drawn.
void DescribePicture(QWidget* window, const char* name, QWidget* widget, QRect area, std::string& layout)
{
    const QPoint corner = widget->mapTo(window, area.topLeft());
    layout += std::string("picture ") + name + " " + std::to_string(corner.x()) + " " + std::to_string(corner.y()) +
        " " + std::to_string(area.width()) + " " + std::to_string(area.height()) + "\n";
}

void DescribePictures(QWidget* window, CTreeCtrl& tree, std::string& layout)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->property("command").toUInt() == ID_APP_ABOUT)
            DescribePicture(window, "about-button", button, button->rect().adjusted(2, 2, -2, -2), layout);
    auto* widget = qobject_cast<QTreeWidget*>(WidgetOf(&tree));
    const QRect root = widget->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(tree.GetRootItem()));
    // The root's picture, left of its text.
    DescribePicture(window, "root-icon", widget->viewport(), QRect(root.left(), root.top(), 20, root.height()), layout);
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
    if (argc < 3 || argc > 5) {
        std::fputs("usage: quillory-screenshot DATABASE OUTPUT.png [TABLE-PAGE.png [LAYOUT.txt]]\n", stderr);
        return 2;
    }
    const std::string database = argv[1];
    const std::string output = argv[2];
    const std::string pageOutput = argc >= 4 ? argv[3] : "";
    const std::string layoutOutput = argc == 5 ? argv[4] : "";
    std::string layout;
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
            DescribeWidgets(WidgetOf(frame), "main", layout);
            DescribePictures(WidgetOf(frame), tree, layout);
            if (saved && orders && !pageOutput.empty()) {
                bool pageSaved = false;
                TapItem(tree, orders, false);
                WhenModalOpens([&](QWidget* page) {
                    Pump();
                    pageSaved = page->grab().save(QString::fromStdString(pageOutput));
                    DescribeWidgets(page, "page", layout);
                    QTest::keyClick(page, Qt::Key_Escape);
                });
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_DATA, 0), 0);
                ClearModalActions();
                Pump();
                saved = pageSaved;
            }
            if (saved && !layoutOutput.empty())
                saved = static_cast<bool>(std::ofstream(layoutOutput) << layout);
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
