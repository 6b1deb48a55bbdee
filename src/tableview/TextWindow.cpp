/*
 * Keeps a run of neighbouring pieces of a long UTF-8 text decoded for display, with m_first as the
 * index of the front piece. Open starts at piece 0; ReadNext and ReadPrevious add a piece at one
 * end and drop one at the other when the window is too long. They read before changing the window,
 * so a failed read leaves it as it was. ReadPieceText cuts at character boundaries, so joined
 * pieces neither lose nor repeat a character.
 */
#include "tableview/TextWindow.h"

#include <algorithm>
#include <string_view>

#include "platform/kernel/Utf8Codec.h"
#include "tableview/ValuePieceSource.h"

namespace {

// A UTF-8 character has at most three bytes after its first.
constexpr std::size_t kMostContinuationBytes = 3;

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The text of bytes as the viewer shows it. afterCR: the byte before them was a CR, whose line
// break an LF first among them belongs to.
std::u16string ShownText(std::string_view bytes, bool afterCR)
{
    const std::u16string decoded = Utf8ToUtf16(bytes);
    std::u16string shown;
    shown.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i];
        if (c == u'\n' && i == 0 && afterCR)
            continue;
        if (c == u'\r') {
            // The LF that follows adds the break for both; a lone CR, or one ending the piece,
            // becomes an LF itself.
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                continue;
            shown += u'\n';
        } else if (c == u'\n' || c == u'\t') {
            shown += c;
        } else if (c < 0x20) {
            // Maps to the Unicode control pictures, so 0x01 shows as U+2401.
            shown += static_cast<char16_t>(0x2400 + c);
        } else if (c == 0x7F) {
            shown += u'\u2421';
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

HRESULT CTextWindow::Open()
{
    m_pieces.clear();
    m_first = 0;
    std::u16string text;
    const HRESULT hr = ReadPieceText(0, text);
    if (FAILED(hr))
        return hr;
    m_pieces.push_back(std::move(text));
    return S_OK;
}

HRESULT CTextWindow::ReadNext(std::size_t& droppedChars)
{
    droppedChars = 0;
    if (!HasMoreAfter())
        return S_FALSE;
    std::u16string text;
    const HRESULT hr = ReadPieceText(m_first + m_pieces.size(), text);
    if (FAILED(hr))
        return hr;
    m_pieces.push_back(std::move(text));
    if (m_pieces.size() > kWindowPieces) {
        // Counted in shown UTF-16 units, the amount by which positions in Text() move down.
        droppedChars = m_pieces.front().size();
        m_pieces.pop_front();
        ++m_first;
    }
    return S_OK;
}

HRESULT CTextWindow::ReadPrevious(std::size_t& addedChars)
{
    addedChars = 0;
    if (!HasMoreBefore())
        return S_FALSE;
    std::u16string text;
    const HRESULT hr = ReadPieceText(m_first - 1, text);
    if (FAILED(hr))
        return hr;
    addedChars = text.size();
    m_pieces.push_front(std::move(text));
    --m_first;
    // Dropping the last piece moves no position before it, so only addedChars is reported.
    if (m_pieces.size() > kWindowPieces)
        m_pieces.pop_back();
    return S_OK;
}

std::u16string CTextWindow::Text() const
{
    std::u16string text;
    text.reserve(HeldCharacters());
    for (const std::u16string& piece : m_pieces)
        text += piece;
    return text;
}

std::size_t CTextWindow::HeldCharacters() const
{
    std::size_t characters = 0;
    for (const std::u16string& piece : m_pieces)
        characters += piece.size();
    return characters;
}

HRESULT CTextWindow::ReadPieceText(std::uint64_t index, std::u16string& text)
{
    // The byte before the piece tells a CR LF cut between two pieces; the bytes after its end
    // finish its last character.
    const std::uint64_t start = PieceStart(index);
    const std::size_t before = index > 0 ? 1 : 0;
    std::string raw;
    const HRESULT hr = m_source.ReadPiece(start - before, before + kPieceBytes + kMostContinuationBytes, raw);
    if (FAILED(hr))
        return hr;
    std::size_t begin = std::min(before, raw.size());
    // These bytes end a character that the previous piece has already taken whole. If a three-byte
    // character starts on that piece's last byte, its end moves on by 2 and begin here skips the
    // same 2.
    if (index > 0)
        while (begin < raw.size() && begin < before + kMostContinuationBytes && IsContinuation(raw[begin]))
            ++begin;
    std::size_t end = std::min(raw.size(), before + kPieceBytes);
    while (end < raw.size() && end < before + kPieceBytes + kMostContinuationBytes && IsContinuation(raw[end]))
        ++end;
    // When begin equals a before of 1, raw holds at least one byte, so raw[0] exists.
    const bool afterCR = begin == before && before > 0 && raw[0] == '\r';
    text = ShownText(std::string_view(raw).substr(begin, std::max(begin, end) - begin), afterCR);
    return S_OK;
}
