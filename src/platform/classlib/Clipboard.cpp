#include "platform/classlib/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

BOOL AfxSetClipboardText(std::u16string_view text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return FALSE;
    clipboard->setText(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
    return TRUE;
}

std::u16string AfxGetClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    const QString text = clipboard->text();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}
