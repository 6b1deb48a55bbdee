/*
 * Turns LOGFONTW descriptions into Qt fonts and lists the font families Qt knows.
 * CreateFontIndirect keeps a copy of the description beside the handle it makes, because
 * GetLogFont answers from that copy and not from the QFont. EnumFontFamiliesW goes the other way
 * and builds a description from each family name it reports.
 */
#include "platform/classlib/Font.h"

#include <cmath>
#include <utility>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QSet>

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"

namespace {

QFont MakeQFont(const LOGFONTW& logFont)
{
    QFont font;
    std::size_t length = 0;
    // A face name may fill the whole array without a terminator, so the scan is bounded by
    // LF_FACESIZE.
    while (length < LF_FACESIZE && logFont.lfFaceName[length])
        ++length;
    font.setFamily(ToQString(std::u16string(logFont.lfFaceName, length)));
    // Zero means no preference and becomes FW_NORMAL; other weights are clamped to 1 to 1000, the
    // range QFont accepts.
    const LONG weight = logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight;
    font.setWeight(static_cast<QFont::Weight>(weight < 1 ? 1 : (weight > 1000 ? 1000 : weight)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    if (logFont.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (logFont.lfQuality == ANTIALIASED_QUALITY || logFont.lfQuality == CLEARTYPE_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);
    // A negative height is the character height itself: -16 gives 16 pixels.
    if (logFont.lfHeight < 0) {
        font.setPixelSize(static_cast<int>(-logFont.lfHeight));
    } else if (logFont.lfHeight > 0) {
        // A cell height: the character height is what remains without the internal leading.
        font.setPixelSize(static_cast<int>(logFont.lfHeight));
        const QFontMetrics metrics(font);
        const int cell = metrics.ascent() + metrics.descent();
        if (cell > 0) {
            // Scales by the ratio of wanted to measured cell: for height 20, a font set to 20
            // pixels with a cell of 25 gives 20 * 20 / 25 = 16 pixels. The result is kept at 1 or
            // more.
            const double pixels = static_cast<double>(logFont.lfHeight) * logFont.lfHeight / cell;
            font.setPixelSize(static_cast<int>(std::lround(pixels < 1 ? 1 : pixels)));
        }
    } else {
        font.setPixelSize(12);
    }
    return font;
}

} // namespace

BOOL CFont::CreateFontIndirect(const LOGFONTW* logFont)
{
    if (!logFont)
        return FALSE;
    m_logFont = *logFont;
    Attach(new HFONT__{MakeQFont(*logFont)});
    return TRUE;
}

void CFont::Swap(CFont& other)
{
    // Handle and description move together, or GetLogFont would describe the other object's font.
    std::swap(m_hObject, other.m_hObject);
    std::swap(m_logFont, other.m_logFont);
}

BOOL CFont::GetLogFont(LOGFONTW* logFont) const
{
    if (!m_hObject || !logFont)
        return FALSE;
    *logFont = m_logFont;
    return TRUE;
}

int EnumFontFamiliesW(CDC&, const WCHAR* family, FONTENUMPROCW proc, LPARAM lParam)
{
    if (!proc)
        return 0;
    int result = 1;
    const QString wanted = ToQString(family);
    QSet<QString> seen;
    for (QString name : QFontDatabase::families()) {
        // A family that several foundries make comes once per foundry, as "Name [Foundry]"; the
        // face name is the family's alone, and a font made from it finds any foundry's.
        if (const qsizetype bracket = name.indexOf(QStringLiteral(" [")); bracket > 0 && name.endsWith(u']'))
            name.truncate(bracket);
        // The set is checked after the foundry is cut off, so a family made by two foundries is
        // reported once.
        if (seen.contains(name) || (family && name.compare(wanted, Qt::CaseInsensitive) != 0))
            continue;
        seen.insert(name);
        LOGFONTW logFont{};
        logFont.lfWeight = FW_NORMAL;
        const std::u16string face = FromQString(name);
        // Stops one short of LF_FACESIZE, so the last element of the zeroed array stays as the
        // terminator.
        for (std::size_t i = 0; i < face.size() && i + 1 < LF_FACESIZE; ++i)
            logFont.lfFaceName[i] = face[i];
        result = proc(&logFont, lParam);
        if (result == 0)
            break;
    }
    return result;
}
