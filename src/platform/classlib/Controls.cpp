// The plain windows and the simple controls (edit, button, check box, static), and the choice of
// carrying widget by window class.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/QtResources.h"
#include "platform/classlib/qt/WidgetFactory.h"
#include "platform/classlib/WndClass.h"

namespace {

// A window of a registered class: paints nothing itself unless its class has a background brush.
class PlainWidget : public HostWidget<QWidget> {
public:
    // The brush is copied into the palette, so the widget does not need the handle after
    // construction. With a null brush automatic filling stays off. Mouse tracking makes moves
    // arrive even when no button is held.
    PlainWidget(QWidget* parent, HBRUSH background) : HostWidget<QWidget>(parent)
    {
        setMouseTracking(true);
        if (background) {
            QPalette palette = this->palette();
            palette.setBrush(QPalette::Window, background->brush);
            setPalette(palette);
            setAutoFillBackground(true);
        }
    }
};

// A bordered edit (WS_BORDER) has the device's flat line of one pixel all round. The style's
// sunken frame would do instead, but its lower and right edges are white and vanish on a white
// page, so the box looks cut off there.
class EditWidget : public HostWidget<QLineEdit> {
public:
    EditWidget(DWORD style, QWidget* parent) : HostWidget<QLineEdit>(parent), m_bBorder((style & WS_BORDER) != 0)
    {
        if (style & ES_PASSWORD)
            setEchoMode(QLineEdit::Password);
        setFrame(false);
        if (m_bBorder)
            setTextMargins(2, 1, 2, 1);
        QObject::connect(this, &QLineEdit::textEdited, this, [this] { NotifyParentCommand(*this, EN_CHANGE); });
    }
    QString Text() const override { return text(); }
    void SetText(const QString& value) override { setText(value); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        HostWidget<QLineEdit>::paintEvent(event);
        if (!m_bBorder)
            return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void focusInEvent(QFocusEvent* event) override
    {
        HostWidget<QLineEdit>::focusInEvent(event);
        NotifyParentCommand(*this, EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        HostWidget<QLineEdit>::focusOutEvent(event);
        NotifyParentCommand(*this, EN_KILLFOCUS);
    }

private:
    bool m_bBorder;
};

// An edit of several lines (ES_MULTILINE), bordered as a single-line one; ES_READONLY shows text
// that cannot be changed. EN_VSCROLL tells the parent each time its lines scroll.
class MultiLineEditWidget : public HostWidget<QPlainTextEdit> {
public:
    MultiLineEditWidget(DWORD style, QWidget* parent) : HostWidget<QPlainTextEdit>(parent)
    {
        if (style & WS_BORDER) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
        } else {
            setFrameStyle(QFrame::NoFrame);
        }
        // A read-only edit still moves its caret by the keys and scrolls with it.
        if (style & ES_READONLY) {
            setReadOnly(true);
            setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_bSetting)
                NotifyParentCommand(*this, EN_CHANGE);
        });
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                         [this] { NotifyParentCommand(*this, EN_VSCROLL); });
    }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case EM_SETSEL: {
            QTextCursor cursor = textCursor();
            const int end = static_cast<int>(document()->characterCount()) - 1;
            const auto clamped = [end](LPARAM position) {
                return position < 0 || position > end ? end : static_cast<int>(position);
            };
            cursor.setPosition(clamped(static_cast<LPARAM>(static_cast<int>(wParam))));
            cursor.setPosition(clamped(lParam), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            return 0;
        }
        case EM_SCROLLCARET: ensureCursorVisible(); return 0;
        case EM_CHARFROMPOS: {
            const QPoint point(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                               static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            return cursorForPosition(point).position();
        }
        default: return HostWidget<QPlainTextEdit>::DefaultProc(message, wParam, lParam);
        }
    }
    QWidget* ClientWidget() override { return viewport(); }
    QString Text() const override { return toPlainText(); }
    void SetText(const QString& value) override
    {
        m_bSetting = true;
        setPlainText(value);
        m_bSetting = false;
    }

private:
    bool m_bSetting = false; // text set by the program, not typed
};

class PushButtonWidget : public HostWidget<QPushButton> {
public:
    PushButtonWidget(DWORD style, QWidget* parent) : HostWidget<QPushButton>(parent)
    {
        // Enter is the dialog's OK, not the button that happens to have the focus.
        setAutoDefault((style & 0xF) == BS_DEFPUSHBUTTON);
        QObject::connect(this, &QPushButton::clicked, this, [this] { NotifyParentCommand(*this, BN_CLICKED); });
    }
    QString Text() const override { return text(); }
    void SetText(const QString& value) override { setText(value); }
};

class CheckBoxWidget : public HostWidget<QCheckBox> {
public:
    explicit CheckBoxWidget(QWidget* parent) : HostWidget<QCheckBox>(parent)
    {
        QObject::connect(this, &QCheckBox::clicked, this, [this] { NotifyParentCommand(*this, BN_CLICKED); });
    }
    QString Text() const override { return text(); }
    void SetText(const QString& value) override { setText(value); }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case BM_GETCHECK: return isChecked() ? BST_CHECKED : BST_UNCHECKED;
        // setChecked does not emit clicked, so a state set by the program sends no BN_CLICKED. A
        // value other than BST_CHECKED clears the box.
        case BM_SETCHECK: setChecked(wParam == BST_CHECKED); return 0;
        default: return HostWidget<QCheckBox>::DefaultProc(message, wParam, lParam);
        }
    }
};

class StaticWidget : public HostWidget<QLabel> {
public:
    StaticWidget(DWORD style, QWidget* parent)
        : HostWidget<QLabel>(parent), m_bIcon((style & 0x1F) == SS_ICON), m_bBitmap((style & 0x1F) == SS_BITMAP)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWordWrap(!m_bIcon && !m_bBitmap);
    }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != STM_SETIMAGE || !m_bBitmap || wParam != IMAGE_BITMAP)
            return HostWidget<QLabel>::DefaultProc(message, wParam, lParam);
        HBITMAP previous = m_hBitmap;
        m_hBitmap = reinterpret_cast<HBITMAP>(lParam);
        update();
        return reinterpret_cast<LRESULT>(previous);
    }

protected:
    // A bitmap static draws its picture as large as fits whole, centred; never larger than it is,
    // so a small picture keeps its pixels sharp.
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_bBitmap) {
            HostWidget<QLabel>::paintEvent(event);
            return;
        }
        if (!m_hBitmap || m_hBitmap->picture.image.isNull())
            return;
        const QImage& image = m_hBitmap->picture.image;
        QSize size = image.size();
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
    QString Text() const override { return m_bIcon ? QString() : text(); }
    void SetText(const QString& value) override
    {
        if (!m_bIcon) {
            setText(value);
            return;
        }
        // An icon static's text is the icon's id.
        const Picture icon = LoadResourceIcon(value.toUInt());
        if (!icon.image.isNull())
            setPixmap(QPixmap::fromImage(icon.ForDevice(this)));
    }

private:
    bool m_bIcon;
    bool m_bBitmap;
    HBITMAP m_hBitmap = nullptr; // the picture of STM_SETIMAGE; not owned
};

} // namespace

HostBase* CreateHostWidget(const WCHAR* className, DWORD style, QWidget* parent)
{
    if (!className)
        return nullptr;
    const std::u16string name(className);
    HostBase* host = nullptr;
    if (name == u"#32770") {
        host = new PlainWidget(parent, nullptr);
        host->Widget()->setAutoFillBackground(true);
    } else if (name == u"CommandBar") {
        host = CreateCommandBarWidget(parent);
    } else if (name == u"SysTreeView32") {
        host = CreateTreeWidget(style, parent);
    } else if (name == u"SysListView32") {
        host = CreateListWidget(style, parent);
    } else if (name == u"Edit") {
        if (style & ES_MULTILINE)
            host = new MultiLineEditWidget(style, parent);
        else
            host = new EditWidget(style, parent);
    } else if (name == u"ComboBox") {
        host = CreateComboWidget(style, parent);
    } else if (name == u"Button") {
        if ((style & 0xF) == BS_AUTOCHECKBOX)
            host = new CheckBoxWidget(parent);
        else
            host = new PushButtonWidget(style, parent);
    } else if (name == u"Static") {
        host = new StaticWidget(style, parent);
    } else {
        WNDCLASSW windowClass{};
        if (!GetClassInfo(nullptr, className, &windowClass))
            return nullptr;
        host = new PlainWidget(parent, windowClass.hbrBackground);
    }
    host->Widget()->hide();
    return host;
}
