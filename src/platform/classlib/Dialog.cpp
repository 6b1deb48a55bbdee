#include "platform/classlib/Dialog.h"

#include <cmath>

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QRawFont>
#include <QVBoxLayout>

#include "platform/classlib/DC.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/qt/WidgetFactory.h"
#include "platform/classlib/WinApp.h"

// The modal window around a dialog: the dialog's own window above, its command bar below. Escape
// and the window's close box are the dialog's Cancel, Enter its OK.
class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog* dialog, QWidget* owner) : QDialog(owner), m_pDialog(dialog)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Cuts the link to the dialog object. deleteLater leaves this window alive until the event
    // loop runs, by which time the object may be gone.
    void Detach() { m_pDialog = nullptr; }

    // Covers the owner's window from now on, wherever the window manager or the user puts it: at
    // start-up the owner may not have its place on the screen yet when the dialog comes up.
    void CoverOwner()
    {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner)
            return;
        owner->installEventFilter(this);
        setGeometry(owner->geometry());
    }

    // Does not close anything itself: the window goes only when the command's handler calls
    // EndDialog, so a dialog can refuse to cancel.
    void reject() override
    {
        if (m_pDialog)
            m_pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == parentWidget() &&
            isVisible())
            setGeometry(parentWidget()->geometry());
        return QDialog::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_pDialog) {
            m_pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        reject();
    }

private:
    CDialog* m_pDialog;
};

namespace {

// Dialog units to pixels through the font's average character width and height.
struct BaseUnits {
    int x;
    int y;
    // Four horizontal units make one character width and eight vertical units one height; the
    // added half divisor rounds. With x 6 and y 13, 50 units across give 302 / 4 = 75 pixels and
    // 14 units down give 186 / 8 = 23.
    int ToX(int units) const { return (units * x + 2) / 4; }
    int ToY(int units) const { return (units * y + 4) / 8; }
};

int BigEndian16(const QByteArray& table, int offset)
{
    // The unsigned casts stop bytes of 0x80 and above from being sign-extended. The caller must
    // make sure that offset + 1 lies inside the table.
    return (static_cast<unsigned char>(table[offset]) << 8) | static_cast<unsigned char>(table[offset + 1]);
}

// The font's cell height as the device measures it: its Windows ascent and descent, each rounded.
// Qt measures from other tables of the font, which makes Tahoma two pixels shorter.
int CellHeight(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    // The sizes cover the last bytes read below: 76 + 2 in one table and 18 + 2 in the other. A
    // font without them falls back to Qt's height.
    if (os2.size() >= 78 && head.size() >= 20) {
        const int unitsPerEm = BigEndian16(head, 18);
        if (unitsPerEm > 0) {
            const double scale = raw.pixelSize() / unitsPerEm;
            // Rounding each part matters: at 11 pixels and 2048 units per em, 1950 and 450 become
            // 10 and 2, so 12, while rounding their sum would give 13.
            return static_cast<int>(std::lround(BigEndian16(os2, 74) * scale) +
                                    std::lround(BigEndian16(os2, 76) * scale));
        }
    }
    return QFontMetrics(font).height();
}

BaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing the width of 52 letters by 26 gives twice the average, and (n + 1) / 2 rounds the
    // half up: 286 gives 11, then 6.
    return BaseUnits{(width / 26 + 1) / 2, CellHeight(font)};
}

} // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
    // The window is still here if CreateFromTemplate failed after making it, since DoModal then
    // returns without releasing it.
    if (m_pWindow) {
        m_pWindow->Detach();
        m_pWindow->deleteLater();
        m_pWindow = nullptr;
    }
}

bool CDialog::CreateFromTemplate()
{
    const ResourceTable& resources = AfxGetResourceTable();
    auto found = resources.dialogs.find(m_nIDTemplate);
    if (found == resources.dialogs.end())
        return false;
    const DialogResource& dialog = found->second;

    CWnd* owner = m_pParentWnd;
    if (!owner && AfxGetApp())
        owner = AfxGetApp()->m_pMainWnd;
    QWidget* ownerWidget = WndAccess::Widget(owner);
    m_pWindow = new DialogWindow(this, ownerWidget ? ownerWidget->window() : nullptr);
    m_pWindow->setWindowTitle(ToQString(m_bTitleSet ? m_strTitle : dialog.caption));
    m_pWindow->setModal(true);

    LOGFONTW logFont{};
    CDC screen;
    logFont.lfHeight = -((dialog.fontPoints * screen.GetDeviceCaps(LOGPIXELSY) + 36) / 72);
    logFont.lfWeight = FW_NORMAL;
    for (std::size_t i = 0; i < dialog.fontName.size() && i + 1 < LF_FACESIZE; ++i)
        logFont.lfFaceName[i] = dialog.fontName[i];
    m_dialogFont.CreateFontIndirect(&logFont);
    const BaseUnits units = BaseUnitsOf(m_dialogFont.GetSafeHandle()->font);

    HostBase* host = CreateHostWidget(u"#32770", dialog.style, m_pWindow);
    if (!host)
        return false;
    host->m_dwStyle = dialog.style;
    WndAccess::Attach(this, host);
    QWidget* client = host->Widget();
    m_pWindow->layout()->addWidget(client);
    client->show();
    host->DefaultProc(WM_SETFONT, reinterpret_cast<WPARAM>(m_dialogFont.GetSafeHandle()), FALSE);

    QLabel* label = nullptr; // the static text before the next control
    for (const DialogItemResource& item : dialog.items) {
        HostBase* control = CreateHostWidget(item.className.c_str(), item.style, client);
        if (!control)
            continue;
        control->m_nID = item.id;
        control->m_dwStyle = item.style;
        auto object = std::make_unique<CWnd>();
        WndAccess::Attach(object.get(), control);
        control->DefaultProc(WM_SETFONT, reinterpret_cast<WPARAM>(m_dialogFont.GetSafeHandle()), FALSE);
        // A combo box's template height includes its dropped-down list; closed, it is one field high.
        const int height = item.className == u"ComboBox" ? control->Widget()->sizeHint().height() : units.ToY(item.cy);
        control->Widget()->setGeometry(units.ToX(item.x), units.ToY(item.y), units.ToX(item.cx), height);
        control->DefaultProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
        if (item.style & WS_DISABLED)
            control->Widget()->setEnabled(false);
        control->Widget()->setVisible((item.style & WS_VISIBLE) != 0);
        m_controls.push_back(std::move(object));
        // A static text labels the control that follows it in the template, as on the device: its
        // mnemonic moves the focus there, and a screen reader names the control by it.
        if (item.className == u"Static") {
            label = (item.style & 0xF) != SS_ICON ? qobject_cast<QLabel*>(control->Widget()) : nullptr;
        } else if (label) {
            label->setBuddy(control->Widget());
            label = nullptr;
        }
    }

    if (ownerWidget) {
        m_pWindow->CoverOwner();
    } else {
        m_pWindow->resize(units.ToX(dialog.cx), units.ToY(dialog.cy) + CCommandBar::kHeight);
    }
    return true;
}

int CDialog::DoModal()
{
    if (GetSafeHwnd() || !CreateFromTemplate()) {
        DestroyWindow();
        return -1;
    }
    // Both are set before WM_INITDIALOG, because its handler may already call EndDialog. The
    // window is then not shown and the loop is not entered.
    m_nResult = IDCANCEL;
    m_bEnded = false;
    // A handler that returns FALSE has placed the focus itself, so the first tab stop does not
    // take it.
    const bool focusFirst = SendMessage(WM_INITDIALOG) != FALSE;
    // The tab order is the template's order.
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (const auto& control : m_controls) {
        QWidget* widget = WndAccess::Widget(control->GetSafeHwnd() ? control.get() : nullptr);
        HostBase* host = widget ? HostBase::FromWidget(widget) : nullptr;
        if (!host || !(host->m_dwStyle & WS_TABSTOP))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
        if (!first)
            first = widget;
    }
    if (!m_bEnded) {
        m_pWindow->show();
        if (focusFirst && first)
            first->setFocus(Qt::TabFocusReason);
        m_pWindow->exec();
    }
    const int result = m_nResult;
    // The owner takes the keyboard back, as it does when a device's dialog goes.
    if (QWidget* owner = m_pWindow->parentWidget())
        owner->activateWindow();
    m_commandBar.DestroyWindow();
    DestroyWindow();
    m_pWindow->Detach();
    m_pWindow->hide();
    m_pWindow->deleteLater();
    m_pWindow = nullptr;
    m_controls.clear();
    // The font goes after the controls, which were given its handle.
    m_dialogFont.DeleteObject();
    return result;
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = true;
    // Before the window is shown there is no loop to end, so the stored result and flag are enough
    // for DoModal.
    if (m_pWindow && m_pWindow->isVisible())
        m_pWindow->done(result);
}

// The result tells only whether the dialog has a window; ExchangeData reports nothing back.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!GetSafeHwnd())
        return FALSE;
    CDataExchange exchange(this, saveAndValidate);
    ExchangeData(&exchange);
    return TRUE;
}

void CDialog::KeepControlsOutOf(const RECT& area)
{
    constexpr int kGap = 2;
    QWidget* client = WndAccess::Widget(this);
    if (!client)
        return;
    const QRect kept(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // The client's own children: the template's controls, whichever object took them over.
    for (QWidget* widget : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Controls that start at or beyond the gap are left alone, since their new width would be
        // zero or less. With the area's left at 200, a control at x 10 becomes 188 wide and ends
        // at 198.
        if (!widget->geometry().intersects(kept) || widget->x() >= kept.left() - kGap)
            continue;
        widget->resize(kept.left() - kGap - widget->x(), widget->height());
    }
}

void CDialog::SetTitle(const std::u16string& title)
{
    m_strTitle = title;
    // A separate flag lets an empty title replace the template's caption too, when set before
    // DoModal.
    m_bTitleSet = true;
    if (m_pWindow)
        m_pWindow->setWindowTitle(ToQString(title));
}

CCommandBar* CDialog::GetCommandBar()
{
    return m_commandBar.GetSafeHwnd() ? &m_commandBar : nullptr;
}

BOOL CDialog::OnInitDialog()
{
    if (!m_commandBar.GetSafeHwnd() && m_commandBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_TOOLBAR)) {
        m_commandBar.AddAdornments(CMDBAR_OK);
        // The bar belongs below the dialog's client area, not inside it.
        if (QWidget* bar = WndAccess::Widget(&m_commandBar); bar && m_pWindow)
            m_pWindow->layout()->addWidget(bar);
    }
    // The dialog has its final size while it initialises, as on the device, so a dialog that lays
    // its controls out from its client rectangle gets the one it is shown with.
    if (m_pWindow)
        m_pWindow->layout()->activate();
    // The controls are filled last, once the bar exists and the layout has its size. The TRUE
    // returned here lets DoModal focus the first tab stop.
    UpdateData(FALSE);
    return TRUE;
}

// The base has no members to exchange, so UpdateData on a plain CDialog moves nothing and still
// succeeds.
void CDialog::ExchangeData(CDataExchange*)
{
}

void CDialog::OnOK()
{
    // The members must be read while the controls still exist, so this comes before EndDialog.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo)
{
    static constexpr CommandMapEntry<CDialog> kCommands[] = {
        {IDOK, CN_COMMAND, &CDialog::OnOK},
        {IDCANCEL, CN_COMMAND, &CDialog::OnCancel},
    };
    // The dialog's own table is tried first; CWnd is asked only when that does not take the
    // command.
    return RouteCommandMap(this, kCommands, id, code, extra, handlerInfo) ||
        CWnd::OnCommandMap(id, code, extra, handlerInfo);
}
