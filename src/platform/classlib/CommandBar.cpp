#include "platform/classlib/CommandBar.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

#include "platform/classlib/CmdUI.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/QtResources.h"
#include "platform/classlib/ResourceTable.h"

namespace {

// Applies the owner's view of a command to an action or a button: its update handler if it has
// one, otherwise enabled exactly when some map has a handler for it.
template <class Item>
void UpdateItem(CWnd* owner, UINT command, Item* item)
{
    CCmdUI state(command);
    const bool handled = owner && owner->RouteCommand(command, CN_UPDATE_COMMAND_UI, &state, nullptr);
    bool enabled = true;
    if (handled && state.m_bEnableChanged) {
        enabled = state.m_bEnabled;
    } else if (owner) {
        CmdHandlerInfo info;
        enabled = owner->RouteCommand(command, CN_COMMAND, nullptr, &info) != FALSE;
    }
    item->setEnabled(enabled);
    if (handled && state.m_bCheckChanged) {
        item->setCheckable(true);
        item->setChecked(state.m_nCheck != 0);
    }
    if (handled && state.m_bVisibleChanged)
        item->setVisible(state.m_bVisible);
    if constexpr (std::is_same_v<Item, QAction>)
        if (handled && state.m_bTextChanged)
            item->setText(ToQString(state.m_strText));
}

// Where a bar's menu opens: below its item, or above it when the bar sits in the lower half of its
// window (a dialog's bar at the bottom), and always inside the screen.
QPoint MenuPosition(const QMenuBar* bar, const QMenu* menu)
{
    const QSize size = menu->sizeHint();
    const QWidget* window = bar->window();
    const QRect item = bar->actionGeometry(menu->menuAction());
    const QPoint top = bar->mapToGlobal(item.topLeft());
    const bool lowerHalf = bar->mapTo(window, QPoint(0, 0)).y() > window->height() / 2;
    QPoint position = lowerHalf ? top - QPoint(0, size.height()) : top + QPoint(0, item.height());
    if (const QScreen* screen = bar->screen()) {
        const QRect area = screen->availableGeometry();
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    return position;
}

// Puts a menu of the bar where MenuPosition says once the menu bar has shown it, wherever the menu
// bar itself would have put it.
class MenuPlacer : public QObject {
public:
    MenuPlacer(QMenuBar* bar, QMenu* menu) : QObject(menu), m_pBar(bar) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched))
                menu->move(MenuPosition(m_pBar, menu));
        return false;
    }

private:
    QMenuBar* m_pBar;
};

// Menu texts shown without their mnemonic marks and the dots of a command that asks more.
QString PlainText(const QAction* action)
{
    return action->iconText();
}

class CommandBarWidget : public HostWidget<QWidget> {
public:
    explicit CommandBarWidget(QWidget* parent) : HostWidget<QWidget>(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        // InsertButton computes its place from this stretch, so it must be in the layout before
        // any button.
        layout->addStretch(1);
        setAutoFillBackground(true);
        setFixedHeight(CCommandBar::kHeight);
    }

    QHBoxLayout* Layout() { return static_cast<QHBoxLayout*>(layout()); }

    // The bar's menus, made by the first InsertMenuBar. F10 opens the first, as Alt does; from
    // there Left and Right go from menu to menu.
    QMenuBar* Menus(int position)
    {
        if (!m_pMenus) {
            m_pMenus = new QMenuBar(this);
            m_pMenus->setNativeMenuBar(false);
            InsertButton(m_pMenus, position);
            auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
            f10->setContext(Qt::WindowShortcut);
            QObject::connect(f10, &QShortcut::activated, m_pMenus, [menus = m_pMenus] {
                const QList<QAction*> actions = menus->actions();
                if (!actions.isEmpty())
                    menus->setActiveAction(actions.first());
            });
        }
        return m_pMenus;
    }

    // Inserts before the stretch that keeps the adornments at the right end, or at position.
    void InsertButton(QWidget* button, int position = -1)
    {
        // The row holds buttons, the stretch, then adornments. With 3 buttons and 1 adornment it
        // has 5 items, so the stretch is at 5 - 1 - 1 = 3; a negative position, or one beyond
        // that, becomes 3.
        const int stretch = Layout()->count() - 1 - m_adornments;
        Layout()->insertWidget(position < 0 || position > stretch ? stretch : position, button);
    }
    void AddAdornment(QWidget* button)
    {
        Layout()->addWidget(button);
        // The count must follow each item added behind the stretch, or InsertButton would miss its
        // place.
        ++m_adornments;
    }

    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case TB_CHECKBUTTON:
            for (QToolButton* button : m_toolButtons)
                if (button->property("command").toUInt() == wParam) {
                    button->setCheckable(true);
                    button->setChecked(lParam != 0);
                    return TRUE;
                }
            return FALSE;
        case TB_ISBUTTONENABLED:
        case TB_ISBUTTONCHECKED:
            for (QToolButton* button : m_toolButtons)
                if (button->property("command").toUInt() == wParam)
                    return message == TB_ISBUTTONENABLED ? button->isEnabled() : button->isChecked();
            return FALSE;
        default: return HostWidget<QWidget>::DefaultProc(message, wParam, lParam);
        }
    }

    QMenuBar* m_pMenus = nullptr;            // the menus; owned by Qt
    std::vector<QToolButton*> m_toolButtons; // the toolbar buttons; owned by Qt
    int m_adornments = 0;
};

CommandBarWidget* BarWidget(const CWnd* bar)
{
    return dynamic_cast<CommandBarWidget*>(WndAccess::Widget(bar));
}

// The key of the accelerator for command, or an empty sequence.
QKeySequence AcceleratorKey(const std::vector<AcceleratorResource>* accelerators, UINT command)
{
    if (!accelerators)
        return QKeySequence();
    for (const AcceleratorResource& accelerator : *accelerators)
        if (accelerator.command == command)
            return QKeySequence(AcceleratorKeyCombination(accelerator));
    return QKeySequence();
}

void AddMenuItems(QMenu* menu, const std::vector<MenuItemResource>& items,
                  const std::vector<AcceleratorResource>* accelerators, CCommandBar* bar)
{
    for (const MenuItemResource& item : items) {
        if (!item.items.empty()) {
            AddMenuItems(menu->addMenu(ToQString(item.text)), item.items, accelerators, bar);
        } else if (item.command == 0) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(ToQString(item.text));
            action->setProperty("command", item.command);
            // The item shows its key; the key itself belongs to the window's accelerators, so here
            // it only works while the menu has the keyboard.
            action->setShortcut(AcceleratorKey(accelerators, item.command));
            action->setShortcutContext(Qt::WidgetShortcut);
            const UINT command = item.command;
            QObject::connect(action, &QAction::triggered, menu, [bar, command] {
                if (CWnd* owner = bar->GetOwner())
                    owner->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
            });
        }
    }
}

void UpdateMenu(QMenu* menu, CWnd* owner)
{
    for (QAction* action : menu->actions()) {
        // A submenu's entry gets no state of its own; the recursion updates the commands inside
        // it.
        if (action->menu())
            UpdateMenu(action->menu(), owner);
        else if (!action->isSeparator())
            UpdateItem(owner, action->property("command").toUInt(), action);
    }
}

// The text a toolbar button is known by: its command's item in the bar's menus, without the dots
// and the mnemonic; for a command no menu holds, the tip of the string of the command's id (the
// text after its line feed).
QString CommandText(const QWidget* bar, UINT command)
{
    for (QMenu* menu : bar->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->property("command").toUInt() == command)
                return PlainText(action);
    const ResourceTable& resources = AfxGetResourceTable();
    if (auto it = resources.strings.find(command); it != resources.strings.end())
        return ToQString(it->second.substr(it->second.find(u'\n') + 1));
    return QString();
}

} // namespace

HostBase* CreateCommandBarWidget(QWidget* parent)
{
    return new CommandBarWidget(parent);
}

CCommandBar::CCommandBar() = default;

CCommandBar::~CCommandBar()
{
    DestroyWindow();
}

BOOL CCommandBar::Create(CWnd* owner, DWORD style, UINT id)
{
    if (!owner || !CreateEx(0, u"CommandBar", nullptr, style | WS_CHILD, RECT{0, 0, 240, kHeight}, owner, id))
        return FALSE;
    m_pOwner = owner;
    return TRUE;
}

BOOL CCommandBar::InsertMenuBar(UINT menuBarId, UINT buttonPosition)
{
    CommandBarWidget* widget = BarWidget(this);
    const ResourceTable& resources = AfxGetResourceTable();
    auto bar = resources.menuBars.find(menuBarId);
    if (!widget || bar == resources.menuBars.end())
        return FALSE;
    auto menu = resources.menus.find(bar->second.menu);
    if (menu == resources.menus.end())
        return FALSE;
    const int position = buttonPosition == 0xFFFF ? -1 : static_cast<int>(buttonPosition);
    QMenuBar* menus = widget->Menus(position);
    auto accelerators = resources.accelerators.find(bar->second.menu);
    const std::vector<AcceleratorResource>* keys =
        accelerators != resources.accelerators.end() ? &accelerators->second : nullptr;
    for (const MenuBarButtonResource& button : bar->second.buttons) {
        if (button.subMenu < 0 || button.subMenu >= static_cast<int>(menu->second.popups.size()))
            continue;
        const MenuItemResource& popup = menu->second.popups[static_cast<std::size_t>(button.subMenu)];
        auto caption = resources.strings.find(button.captionString);
        QMenu* qmenu =
            menus->addMenu(caption != resources.strings.end() ? ToQString(caption->second) : ToQString(popup.text));
        qmenu->menuAction()->setProperty("command", button.command);
        qmenu->setToolTipsVisible(true);
        AddMenuItems(qmenu, popup.items, keys, this);
        new MenuPlacer(menus, qmenu);
        // However the menu opens (a tap, Alt, F10, a mnemonic), the owner's handlers decide first
        // what it shows.
        QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [this, qmenu] { UpdateMenu(qmenu, m_pOwner); });
    }
    return TRUE;
}

BOOL CCommandBar::AddAdornments(DWORD flags)
{
    CommandBarWidget* widget = BarWidget(this);
    if (!widget)
        return FALSE;
    if (flags & CMDBAR_OK) {
        auto* ok = new QToolButton(widget);
        ok->setText(QStringLiteral("OK"));
        // Drawn as a button at all times, so that it does not read as plain text.
        ok->setAutoRaise(false);
        ok->setProperty("command", IDOK);
        QObject::connect(ok, &QToolButton::clicked, ok, [this] {
            // The owner receives what a pushed IDOK button would send, so its ordinary OK handling
            // applies.
            if (m_pOwner)
                m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        widget->AddAdornment(ok);
    }
    return TRUE;
}

BOOL CCommandBar::LoadToolBar(UINT id)
{
    CommandBarWidget* widget = BarWidget(this);
    const ResourceTable& resources = AfxGetResourceTable();
    auto toolBar = resources.toolBars.find(id);
    if (!widget || toolBar == resources.toolBars.end())
        return FALSE;
    const Picture strip = LoadResourceBitmap(toolBar->second.bitmap);
    int image = 0;
    for (UINT command : toolBar->second.buttons) {
        if (command == 0) {
            auto* separator = new QFrame(widget);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            separator->setFixedWidth(8);
            widget->InsertButton(separator);
            continue;
        }
        auto* button = new QToolButton(widget);
        const Picture picture =
            strip.Copy(image * toolBar->second.imageWidth, 0, toolBar->second.imageWidth, toolBar->second.imageHeight);
        ++image;
        button->setIcon(picture.Icon());
        button->setIconSize(QSize(toolBar->second.imageWidth, toolBar->second.imageHeight));
        button->setAutoRaise(true);
        button->setProperty("command", command);
        // A picture alone says nothing to a screen reader: the button is named as its tip is.
        const QString text = CommandText(widget, command);
        button->setToolTip(text);
        button->setAccessibleName(text);
        QObject::connect(button, &QToolButton::clicked, button, [this, command] {
            if (m_pOwner)
                m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        });
        widget->InsertButton(button);
        widget->m_toolButtons.push_back(button);
    }
    UpdateButtons();
    return TRUE;
}

void CCommandBar::UpdateButtons()
{
    CommandBarWidget* widget = BarWidget(this);
    if (!widget)
        return;
    for (QToolButton* button : widget->m_toolButtons)
        UpdateItem(m_pOwner, button->property("command").toUInt(), button);
}
