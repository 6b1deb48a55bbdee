#include <algorithm>
#include <string>

#include "platform/kernel/Utf8Codec.h"
#include "tableview/TextWindow.h"
#include "tableview/ValuePieceSource.h"

#include <gtest/gtest.h>

namespace {

// A text held whole, handing out pieces as a file's value would; it remembers the longest piece
// asked for.
class TextSource : public CValuePieceSource {
public:
    explicit TextSource(std::string text) : m_text(std::move(text)) {}
    HRESULT ReadShape(CPieceShape& shape) override
    {
        shape.kind = CWholeValue::Kind::Text;
        shape.size = m_text.size();
        return S_OK;
    }
    HRESULT ReadPiece(std::uint64_t offset, std::size_t length, std::string& piece) override
    {
        m_longest = std::max(m_longest, length);
        piece = offset < m_text.size() ? m_text.substr(static_cast<std::size_t>(offset), length) : std::string();
        return S_OK;
    }
    HRESULT ReadReal(double&) override { return E_UNEXPECTED; }

    std::string m_text;
    std::size_t m_longest = 0;
};

// The text that the window's pieces show, read from the first piece to the last.
std::u16string ReadAll(TextSource& source)
{
    CTextWindow window(source, source.m_text.size());
    EXPECT_EQ(window.Open(), S_OK);
    std::u16string shown = window.Text();
    std::size_t dropped = 0;
    std::size_t pieces = 1;
    while (window.HasMoreAfter()) {
        const std::u16string before = window.Text();
        EXPECT_EQ(window.ReadNext(dropped), S_OK);
        const std::u16string after = window.Text();
        // What stays is what was there, less the piece that went.
        EXPECT_EQ(before.substr(dropped), after.substr(0, before.size() - dropped));
        shown += after.substr(before.size() - dropped);
        EXPECT_LE(window.HeldCharacters(), CTextWindow::kWindowPieces * (CTextWindow::kPieceBytes + 3));
        ++pieces;
    }
    EXPECT_LE(source.m_longest, CTextWindow::kPieceBytes + 4) << "a piece read is bounded by the piece";
    EXPECT_EQ(pieces, (source.m_text.size() + CTextWindow::kPieceBytes - 1) / CTextWindow::kPieceBytes);
    return shown;
}

std::string Repeat(const std::string& unit, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += unit;
    return text;
}

// Read piece by piece, the text shows as it is stored: characters cut by a piece's end are whole,
// a CR LF cut by one is one line break, and control characters show as their pictures.
TEST(TextWindowTest, PiecesShowTheTextWholeWhereverTheyAreCut)
{
    const std::size_t piece = CTextWindow::kPieceBytes;
    struct Case {
        const char* name;
        std::string text;
        std::u16string shown;
    };
    const std::string euros = Repeat("\xE2\x82\xAC", 5 * piece);       // three bytes a character
    const std::string faces = Repeat("x\xF0\x9F\x98\x80", 5 * piece);  // four bytes, a surrogate pair
    const std::string crlfCut = std::string(piece - 1, 'a') + "\r\nb" + std::string(piece, 'c');
    const Case cases[] = {
        {"ASCII lines", Repeat("line\n", 3 * piece), Utf8ToUtf16(Repeat("line\n", 3 * piece))},
        {"three-byte characters", euros, Utf8ToUtf16(euros)},
        {"four-byte characters", faces, Utf8ToUtf16(faces)},
        {"a CR LF cut between pieces", crlfCut, Utf8ToUtf16(std::string(piece - 1, 'a') + "\nb" + std::string(piece, 'c'))},
        {"CR LF and a lone CR", "a\r\nb\rc\n", u"a\nb\nc\n"},
        {"control characters", std::string("a\0b\x01\x7F\t", 6), u"a\u2400b\u2401\u2421\t"},
        {"bytes that are no UTF-8", "a\xFF" "b\xC3", u"a\uFFFDb\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSource source(c.text);
        EXPECT_EQ(ReadAll(source), c.shown);
    }
}

// Scrolling back reads the pieces before the window, letting the last ones go, to the start.
TEST(TextWindowTest, ReadsBackToTheStart)
{
    TextSource source(Repeat("0123456789\n", 10 * CTextWindow::kPieceBytes));
    CTextWindow window(source, source.m_text.size());
    ASSERT_EQ(window.Open(), S_OK);
    const std::u16string first = window.Text();
    std::size_t moved = 0;
    while (window.HasMoreAfter())
        ASSERT_EQ(window.ReadNext(moved), S_OK);
    EXPECT_EQ(window.EndByte(), source.m_text.size());
    const std::size_t pieces = (source.m_text.size() + CTextWindow::kPieceBytes - 1) / CTextWindow::kPieceBytes;
    EXPECT_EQ(window.FirstByte(), (pieces - CTextWindow::kWindowPieces) * CTextWindow::kPieceBytes);
    while (window.HasMoreBefore()) {
        const std::u16string before = window.Text();
        ASSERT_EQ(window.ReadPrevious(moved), S_OK);
        EXPECT_EQ(window.Text().substr(moved, before.size() - CTextWindow::kPieceBytes),
                  before.substr(0, before.size() - CTextWindow::kPieceBytes));
    }
    EXPECT_EQ(window.FirstByte(), 0u);
    EXPECT_EQ(window.Text().substr(0, first.size()), first);
    EXPECT_EQ(window.ReadPrevious(moved), S_FALSE);
}

} // namespace
