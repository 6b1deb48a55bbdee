#include "platform/classlib/NumberText.h"

#include <QLocale>

#include "platform/classlib/qt/QtHost.h"

std::u16string AfxFormatCount(long long value)
{
    // The default locale is the system's (LC_ALL, LC_NUMERIC, LANG) unless the program set one.
    return FromQString(QLocale().toString(value));
}
