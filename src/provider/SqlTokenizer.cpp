/*
 * Walks SQL text once from left to right, cutting off one token per call to Next. Each call first
 * skips whitespace and comments, then picks the token's kind from its first one or two characters
 * and moves m_pos past its end. The order of the tests matters, since digits and $ are also name
 * characters. Apart from m_pos there is no state between calls, and malformed text yields tokens
 * too, never an error.
 */
#include "provider/SqlTokenizer.h"

namespace {

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameChar(unsigned char c)
{
    // Digits and $ may continue a name, so this set alone does not tell how a token starts: Next
    // tests for numbers and variables before names.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$' || c >= 0x80;
}

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

} // namespace

void SqlTokenizer::SkipSpaceAndComments()
{
    // Loops because spaces and comments can follow each other in any order; it stops at the first
    // character that starts neither.
    while (m_pos < m_sql.size()) {
        const unsigned char c = static_cast<unsigned char>(m_sql[m_pos]);
        if (IsSpace(c)) {
            ++m_pos;
        } else if (c == '-' && m_pos + 1 < m_sql.size() && m_sql[m_pos + 1] == '-') {
            const std::size_t end = m_sql.find('\n', m_pos + 2);
            m_pos = end == std::string_view::npos ? m_sql.size() : end + 1;
        } else if (c == '/' && m_pos + 1 < m_sql.size() && m_sql[m_pos + 1] == '*') {
            const std::size_t end = m_sql.find("*/", m_pos + 2);
            m_pos = end == std::string_view::npos ? m_sql.size() : end + 2;
        } else {
            return;
        }
    }
}

SqlTokenizer::Token SqlTokenizer::Next()
{
    SkipSpaceAndComments();
    Token token;
    if (m_pos >= m_sql.size())
        return token;
    const std::size_t start = m_pos;
    const unsigned char c = static_cast<unsigned char>(m_sql[m_pos]);

    // A quoted name or string: the closing character doubled stands for itself, except in [].
    const auto quoted = [&](char close, bool doubles, Kind kind) {
        // Steps over the opening character; the loop then also consumes the closing one, if there
        // is one.
        ++m_pos;
        std::string value;
        while (m_pos < m_sql.size()) {
            const char d = m_sql[m_pos++];
            if (d == close) {
                // For 'it''s' the second quote is followed by another, so one quote is stored and
                // reading goes on, giving it's.
                if (doubles && m_pos < m_sql.size() && m_sql[m_pos] == close) {
                    value.push_back(close);
                    ++m_pos;
                    continue;
                }
                break;
            }
            value.push_back(d);
        }
        token.kind = kind;
        token.value = std::move(value);
    };

    if (c == '"') {
        quoted('"', true, Kind::Quoted);
    } else if (c == '`') {
        quoted('`', true, Kind::Quoted);
    } else if (c == '[') {
        quoted(']', false, Kind::Quoted);
    } else if (c == '\'') {
        quoted('\'', true, Kind::String);
    } else if ((c == 'x' || c == 'X') && m_pos + 1 < m_sql.size() && m_sql[m_pos + 1] == '\'') {
        // Steps over the x so that the lambda starts at the quote, as it expects.
        ++m_pos;
        quoted('\'', false, Kind::Blob);
        token.value.clear();
    } else if (IsDigit(c) ||
               (c == '.' && m_pos + 1 < m_sql.size() && IsDigit(static_cast<unsigned char>(m_sql[m_pos + 1])))) {
        // Digits, a fraction, an exponent, hex digits after 0x: enough to keep a number in one piece.
        while (m_pos < m_sql.size()) {
            const unsigned char d = static_cast<unsigned char>(m_sql[m_pos]);
            if (IsNameChar(d) || d == '.') {
                // Letters are taken along with digits, so 0x1F and 1.5e-3 each stay whole; a sign
                // is taken only right after an e or E.
                ++m_pos;
            } else if ((d == '+' || d == '-') && (m_sql[m_pos - 1] == 'e' || m_sql[m_pos - 1] == 'E')) {
                ++m_pos;
            } else {
                break;
            }
        }
        token.kind = Kind::Number;
    } else if (c == '?' || c == ':' || c == '@' || (c == '$' && m_pos + 1 < m_sql.size())) {
        ++m_pos;
        while (m_pos < m_sql.size() && IsNameChar(static_cast<unsigned char>(m_sql[m_pos])))
            ++m_pos;
        token.kind = Kind::Variable;
    } else if (IsNameChar(c)) {
        while (m_pos < m_sql.size() && IsNameChar(static_cast<unsigned char>(m_sql[m_pos])))
            ++m_pos;
        token.kind = Kind::Word;
    } else {
        // Two-character operators stay together; everything else is one character.
        static constexpr std::string_view kPairs[] = {"||", "<=", ">=", "==", "!=", "<>", "<<", ">>", "->"};
        std::size_t length = 1;
        // substr shortens itself at the end of the text, so a last single character matches no
        // pair and keeps length 1.
        for (std::string_view pair : kPairs)
            if (m_sql.substr(m_pos, 2) == pair)
                length = 2;
        if (length == 2 && m_sql.substr(m_pos, 3) == "->>")
            length = 3;
        m_pos += length;
        token.kind = Kind::Symbol;
    }
    // text covers the source from the first character, quotes included, which is why it can differ
    // from value.
    token.text = m_sql.substr(start, m_pos - start);
    if (token.kind != Kind::Quoted && token.kind != Kind::String)
        token.value = std::string(token.text);
    return token;
}

bool SqlTokenizer::IsKeyword(const Token& token, std::string_view keyword)
{
    // Equal sizes are checked first, which keeps both indexes below in range. A quoted name is
    // never a keyword, even when its letters match.
    if (token.kind != Kind::Word || token.text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (FoldAscii(token.text[i]) != FoldAscii(keyword[i]))
            return false;
    return true;
}
