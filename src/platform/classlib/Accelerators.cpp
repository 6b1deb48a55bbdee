#include "platform/classlib/Accelerators.h"

#include <QKeySequence>
#include <QShortcut>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/QtResources.h"

BOOL AfxLoadAccelerators(CWnd* window, UINT resourceId)
{
    QWidget* widget = window ? WndAccess::Widget(window) : nullptr;
    const ResourceTable& resources = AfxGetResourceTable();
    auto table = resources.accelerators.find(resourceId);
    if (!widget || table == resources.accelerators.end())
        return FALSE;
    for (const AcceleratorResource& accelerator : table->second) {
        auto* shortcut = new QShortcut(QKeySequence(AcceleratorKeyCombination(accelerator)), widget);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT command = accelerator.command;
        QObject::connect(shortcut, &QShortcut::activated, widget,
                         [window, command] { window->SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0); });
    }
    return TRUE;
}
