#include "tableview/CellTip.h"

#include <string>

#include "platform/kernel/Utf8Codec.h"
#include "tableview/CopyText.h"
#include "tableview/ValueFacts.h"
#include "tableview/ValuePieceSource.h"

namespace {

// Bytes read for a tip: enough for kCellTipCharacters of text in any script, or of a blob's hex.
constexpr std::size_t kTipBytes = 4 * kCellTipCharacters;

std::u16string Cut(std::u16string text, bool more)
{
    if (text.size() > kCellTipCharacters) {
        text.resize(kCellTipCharacters);
        more = true;
    }
    if (more)
        text += u'\u2026';
    return text;
}

} // namespace

std::u16string CellTipText(CValuePieceSource& source, std::u16string_view cellText)
{
    CPieceShape shape;
    if (source.ReadShape(shape) != S_OK || shape.kind == CWholeValue::Kind::Null)
        return {};
    std::u16string whole;
    bool more = false;
    if (shape.kind == CWholeValue::Kind::Real) {
        double value = 0;
        if (source.ReadReal(value) != S_OK)
            return {};
        whole = ExactRealText(value);
    } else {
        CWholeValue start;
        start.kind = shape.kind;
        if (source.ReadPiece(0, kTipBytes, start.bytes) != S_OK)
            return {};
        more = start.bytes.size() < shape.size;
        // A piece may end inside a character; its start is all the tip shows anyway.
        whole = CopyTextOf(start);
    }
    if (!more && whole == cellText)
        return {};
    return Cut(std::move(whole), more);
}
