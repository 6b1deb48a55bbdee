/*
 * Implements an editable drop-down list on QComboBox. CComboBox turns most calls into CB_
 * messages, which ComboWidget::DefaultProc answers on the Qt widget; GetLBText reads the widget
 * directly. The user's picks and typing travel the other way, as CBN_ notifications to the parent.
 * Without a window the message wrappers send nothing and return CB_ERR, or 0 for the count.
 */
#include "platform/classlib/ComboBox.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/WidgetFactory.h"

namespace {

class ComboWidget : public HostWidget<QComboBox> {
public:
    ComboWidget(DWORD style, QWidget* parent) : HostWidget<QComboBox>(parent), m_bSorted((style & CBS_SORT) != 0)
    {
        setEditable(true);
        // With Qt's default policy, Enter in the field would add the typed text as a new entry.
        setInsertPolicy(QComboBox::NoInsert);
        setMaxVisibleItems(8);
        // The field keeps typed text as it is: no completion from the entries.
        setCompleter(nullptr);
        // Qt emits activated and textEdited for user actions only, so changes made from code send
        // the parent no notification.
        QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this,
                         [this](int) { NotifyParentCommand(*this, CBN_SELCHANGE); });
        QObject::connect(lineEdit(), &QLineEdit::textEdited, this,
                         [this] { NotifyParentCommand(*this, CBN_EDITCHANGE); });
    }
    QString Text() const override { return currentText(); }
    void SetText(const QString& value) override
    {
        // Dropping the index first means CB_GETCURSEL reports no selection after free text is set,
        // even if that text equals an entry.
        setCurrentIndex(-1);
        setEditText(value);
    }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case CB_ADDSTRING: return Add(ToQString(reinterpret_cast<const WCHAR*>(lParam)));
        case CB_GETCOUNT: return count();
        case CB_GETCURSEL:
            // Typing does not move Qt's index, so the field is compared too: entry "abc" edited to
            // "abcd" counts as no selection.
            return currentIndex() < 0 || currentText() != itemText(currentIndex()) ? CB_ERR : currentIndex();
        case CB_SETCURSEL: {
            const int entry = static_cast<int>(wParam);
            if (entry < 0 || entry >= count()) {
                setCurrentIndex(-1);
                return CB_ERR;
            }
            setCurrentIndex(entry);
            // Writing the text as well makes the field show the entry even if it was already
            // current and the user had typed over it.
            setEditText(itemText(entry));
            return entry;
        }
        case CB_FINDSTRINGEXACT:
            return Find(static_cast<int>(wParam), ToQString(reinterpret_cast<const WCHAR*>(lParam)), true);
        case CB_SELECTSTRING: {
            const int entry = Find(static_cast<int>(wParam), ToQString(reinterpret_cast<const WCHAR*>(lParam)), false);
            if (entry != CB_ERR) {
                setCurrentIndex(entry);
                setEditText(itemText(entry));
            }
            return entry;
        }
        default: return HostWidget<QComboBox>::DefaultProc(message, wParam, lParam);
        }
    }

private:
    int Add(const QString& text)
    {
        int position = count();
        if (m_bSorted) {
            position = 0;
            // An equal entry is stepped over, so a new "b" lands after an existing "B"; between
            // "a" and "c" it stops at position 1.
            while (position < count() && QString::compare(itemText(position), text, Qt::CaseInsensitive) <= 0)
                ++position;
        }
        // Adding an entry leaves what the field shows alone.
        const QString shown = currentText();
        const int selected = currentIndex();
        insertItem(position, text);
        // An insertion at or before the selected entry moves it down by one: with entry 2
        // selected, inserting at 1 makes it 3, inserting at 3 leaves it 2. Qt selects the first
        // entry put into an empty list, and restoring -1 undoes that.
        setCurrentIndex(selected >= position && selected >= 0 ? selected + 1 : selected);
        setEditText(shown);
        return position;
    }
    // Entries after start, wrapping round to the first, as the device's combo searches.
    int Find(int start, const QString& text, bool exact) const
    {
        const int total = count();
        for (int step = 1; step <= total; ++step) {
            // With 3 entries, start -1 visits 0, 1, 2 and start 1 visits 2, 0, 1, so the start
            // entry itself is tried last. Adding total keeps the dividend from going negative for
            // -1, and an empty list does not enter the loop, so nothing is divided by zero.
            const int entry = (start + step + total) % total;
            const QString item = itemText(entry);
            const bool match = exact ? QString::compare(item, text, Qt::CaseInsensitive) == 0
                                     : item.startsWith(text, Qt::CaseInsensitive);
            if (match)
                return entry;
        }
        return CB_ERR;
    }

    bool m_bSorted;
};

} // namespace

HostBase* CreateComboWidget(DWORD style, QWidget* parent)
{
    return new ComboWidget(style, parent);
}

CComboBox::CComboBox() = default;

CComboBox::~CComboBox()
{
    DestroyWindow();
}

int CComboBox::AddString(const WCHAR* text)
{
    return GetSafeHwnd() ? static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))) : CB_ERR;
}

int CComboBox::GetCount() const
{
    return GetSafeHwnd() ? static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT)) : 0;
}

int CComboBox::GetCurSel() const
{
    return GetSafeHwnd() ? static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL)) : CB_ERR;
}

int CComboBox::SetCurSel(int entry)
{
    return GetSafeHwnd() ? static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(entry))) : CB_ERR;
}

int CComboBox::FindStringExact(int start, const WCHAR* text) const
{
    return GetSafeHwnd() ? static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(
                               CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)))
                         : CB_ERR;
}

int CComboBox::SelectString(int start, const WCHAR* prefix)
{
    return GetSafeHwnd()
        ? static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix)))
        : CB_ERR;
}

std::u16string CComboBox::GetLBText(int entry) const
{
    // The cast of a null widget, or of one that is no combo box, gives null and so an empty text.
    auto* combo = dynamic_cast<QComboBox*>(WndAccess::Widget(this));
    if (!combo || entry < 0 || entry >= combo->count())
        return {};
    return FromQString(combo->itemText(entry));
}
