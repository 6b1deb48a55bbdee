#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/com/ComTypes.h"

class CValuePieceSource;

// The part of a long text that a viewer shows: a few pieces in a row, read from the source as the
// view scrolls to an end of them, so what is held stays a few pieces whatever the text's length.
// Each piece begins and ends on a character, and shows as the viewer shows text: line breaks (LF,
// CR LF, CR) as line feeds, other control characters as their pictures (U+2400 on), bytes that are
// no UTF-8 as U+FFFD.
class CTextWindow {
public:
    static constexpr std::size_t kPieceBytes = 32 * 1024;
    static constexpr std::size_t kWindowPieces = 4;

    // source: the text's bytes (not owned; it outlives this); size: its length in bytes.
    CTextWindow(CValuePieceSource& source, std::uint64_t size) : m_source(source), m_size(size) {}

    // Reads the first piece; the window holds it alone.
    HRESULT Open();
    // Whether text lies after, or before, the window.
    bool HasMoreAfter() const { return EndByte() < m_size; }
    bool HasMoreBefore() const { return m_first > 0; }
    // Reads the piece after the window. A full window lets its first piece go: droppedChars is its
    // length in the text (0 when none went).
    HRESULT ReadNext(std::size_t& droppedChars);
    // Reads the piece before the window, letting the last one go when the window is full;
    // addedChars is the new piece's length in the text.
    HRESULT ReadPrevious(std::size_t& addedChars);

    // The window's text, its pieces one after another.
    std::u16string Text() const;
    // The bytes the window covers: from FirstByte up to EndByte, an end not included.
    std::uint64_t FirstByte() const { return PieceStart(m_first); }
    std::uint64_t EndByte() const { return m_pieces.empty() ? 0 : std::min(PieceStart(m_first + m_pieces.size()), m_size); }
    // Characters held, for a bound on memory.
    std::size_t HeldCharacters() const;

private:
    // Where piece index starts, roughly: the piece itself starts on the first character from there.
    static std::uint64_t PieceStart(std::uint64_t index) { return index * kPieceBytes; }
    HRESULT ReadPieceText(std::uint64_t index, std::u16string& text);

    CValuePieceSource& m_source;
    std::uint64_t m_size;
    std::uint64_t m_first = 0;          // the window's first piece
    std::deque<std::u16string> m_pieces; // the window's pieces as shown, at most kWindowPieces
};
