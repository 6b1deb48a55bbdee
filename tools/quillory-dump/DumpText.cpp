#include "quillory-dump/DumpText.h"

#include "platform/kernel/WideString.h"

std::string EscapeText(std::u16string_view text)
{
    std::u16string escaped;
    escaped.reserve(text.size());
    for (char16_t ch : text) {
        switch (ch) {
        case u'\t': escaped += u"\\t"; break;
        case u'\n': escaped += u"\\n"; break;
        case u'\r': escaped += u"\\r"; break;
        case u'\\': escaped += u"\\\\"; break;
        default: escaped += ch; break;
        }
    }
    return Utf16ToUtf8(escaped);
}
