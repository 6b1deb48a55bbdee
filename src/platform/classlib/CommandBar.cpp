/*
 * Builds a bar of menu buttons, toolbar buttons and an OK button from resource tables, laid out in
 * one Qt row. Each chosen command goes to the owner as WM_COMMAND. Enabled and checked states come
 * back from the owner's command maps through UpdateItem: a menu asks each time its button opens
 * it, the toolbar buttons when loaded and whenever UpdateButtons is called. Create must succeed
 * first, since the filling methods return FALSE without a widget. Menus go in before the toolbar
 * if its buttons are to take their tool tips from the menu texts.
 */
#include "platform/classlib/CommandBar.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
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
        // Passing a record makes the maps only report a handler, so the command is looked up and
        // not run. This also serves a command whose update handler set a check mark but did not
        // call Enable.
        CmdHandlerInfo info;
        enabled = owner->RouteCommand(command, CN_COMMAND, nullptr, &info) != FALSE;
    }
    item->setEnabled(enabled);
    // An item is made checkable here only if its handler called SetCheck, so a plain command does
    // not start to toggle when clicked.
    if (handled && state.m_bCheckChanged) {
        item->setCheckable(true);
        item->setChecked(state.m_nCheck != 0);
    }
}

// Where a bar's menu opens: below its button, or above it when the bar sits in the lower half of its
// window (a dialog's bar at the bottom), and always inside the screen.
QPoint MenuPosition(const QWidget* button, const QMenu* menu)
{
    const QSize size = menu->sizeHint();
    const QWidget* window = button->window();
    const QPoint top = button->mapToGlobal(QPoint(0, 0));
    const bool lowerHalf = button->mapTo(window, QPoint(0, 0)).y() > window->height() / 2;
    QPoint position = lowerHalf ? top - QPoint(0, size.height()) : top + QPoint(0, button->height());
    if (const QScreen* screen = button->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 239, a
        // menu 100 wide may start at 140 at most. The max keeps the upper bound from falling below
        // the lower one, which std::clamp forbids; a menu wider than the screen starts at its left
        // edge.
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    return position;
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
        case TB_SETTOOLTIPS: {
            // wParam is the number of strings and lParam their array; a null array leaves the
            // earlier texts as they were.
            auto* texts = reinterpret_cast<WCHAR**>(lParam);
            if (!texts)
                return FALSE;
            m_toolTips.clear();
            for (WPARAM i = 0; i < wParam; ++i)
                m_toolTips.push_back(ToQString(texts[i]));
            return TRUE;
        }
        case TB_CHECKBUTTON:
            for (QToolButton* button : m_toolButtons)
                if (button->property("command").toUInt() == wParam) {
                    // Qt ignores setChecked on a button that is not checkable, so this has to come
                    // first.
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
            // A command without a toolbar button gives the same answer as a disabled or unchecked
            // one.
            return FALSE;
        default: return HostWidget<QWidget>::DefaultProc(message, wParam, lParam);
        }
    }

    std::vector<QToolButton*> m_toolButtons; // the toolbar buttons; owned by Qt
    std::vector<QString> m_toolTips;         // what TB_SETTOOLTIPS gave
    int m_adornments = 0;
};

CommandBarWidget* BarWidget(const CWnd* bar)
{
    return dynamic_cast<CommandBarWidget*>(WndAccess::Widget(bar));
}

// Builds a menu recursively. An item with children becomes a submenu and its own command is not
// used; a childless item with command 0 becomes a separator.
void AddMenuItems(QMenu* menu, const std::vector<MenuItemResource>& items, CCommandBar* bar)
{
    for (const MenuItemResource& item : items) {
        if (!item.items.empty()) {
            AddMenuItems(menu->addMenu(ToQString(item.text)), item.items, bar);
        } else if (item.command == 0) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(ToQString(item.text));
            action->setProperty("command", item.command);
            const UINT command = item.command;
            // The menu is the connection's context, so the connection ends with it. The owner is
            // asked for when the item is chosen, not when the menu is built.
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

// The text a toolbar button is known by: its command's item in the bar's menus, without the dots.
QString CommandText(const QWidget* bar, UINT command)
{
    // The search covers nested children, so submenus are included, and the first match wins:
    // "Open..." gives "Open". A command in no menu gives an empty text.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->property("command").toUInt() == command) {
                QString text = action->text();
                if (text.endsWith(QLatin1String("...")))
                    text.chop(3);
                return text;
            }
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
    // The low 16 bits of a window style belong to the control itself; the high ones are general
    // window styles.
    m_dwBarStyle = style & 0xFFFF;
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
    // 0xFFFF asks for the end of the buttons and is passed on as -1. A real position advances with
    // each button to keep the resource's order: from 2, three buttons land at 2, 3 and 4.
    int position = buttonPosition == 0xFFFF ? -1 : static_cast<int>(buttonPosition);
    for (const MenuBarButtonResource& button : bar->second.buttons) {
        // A button whose popup index is out of range is left out; the rest still load and no
        // position is used up.
        if (button.subMenu < 0 || button.subMenu >= static_cast<int>(menu->second.popups.size()))
            continue;
        const MenuItemResource& popup = menu->second.popups[static_cast<std::size_t>(button.subMenu)];
        auto* toolButton = new QToolButton(widget);
        auto caption = resources.strings.find(button.captionString);
        toolButton->setText(caption != resources.strings.end() ? ToQString(caption->second) : ToQString(popup.text));
        toolButton->setAutoRaise(true);
        toolButton->setProperty("command", button.command);
        // As the button's child, the menu is deleted with it and can be found from the bar by
        // CommandText.
        auto* qmenu = new QMenu(toolButton);
        AddMenuItems(qmenu, popup.items, this);
        // The menu opens without a loop of its own; the owner's handlers decide what it shows.
        QObject::connect(toolButton, &QToolButton::clicked, toolButton, [this, toolButton, qmenu] {
            UpdateMenu(qmenu, m_pOwner);
            qmenu->popup(MenuPosition(toolButton, qmenu));
        });
        widget->InsertButton(toolButton, position);
        if (position >= 0)
            ++position;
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
        // Separators have no picture in the strip, so only real buttons advance the index: for
        // commands 5, 0, 7 and images 16 wide, command 7 is cut at x = 16, not 32.
        ++image;
        button->setIcon(picture.Icon());
        button->setIconSize(QSize(toolBar->second.imageWidth, toolBar->second.imageHeight));
        button->setAutoRaise(true);
        button->setProperty("command", command);
        button->setToolTip(CommandText(widget, command));
        QObject::connect(button, &QToolButton::clicked, button, [this, command] {
            if (m_pOwner)
                m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        });
        widget->InsertButton(button);
        // UpdateButtons and the TB_ messages work on this list alone, so menu buttons and OK are
        // not touched by them.
        widget->m_toolButtons.push_back(button);
    }
    // Sets the states at once, so that a command without a handler does not first appear enabled.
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
