#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Splits SQL text (UTF-8) into tokens as the engine's own tokenizer does: whitespace and comments
// (-- to the end of the line, /* */ possibly unterminated) are skipped; names may be bare or quoted
// with "", [], `` and strings with ''. Bytes from 0x80 up count as letters of a bare name, so names
// in any script come through whole.
class SqlTokenizer {
public:
    enum class Kind {
        End,      // no more text
        Word,     // a bare name or keyword
        Quoted,   // a name in "", [] or ``
        String,   // a '' literal
        Number,   // a numeric literal
        Blob,     // an x'' literal
        Variable, // a parameter: ?, ?NNN, :name, @name, $name
        Symbol,   // punctuation or an operator
    };

    struct Token {
        Kind kind = Kind::End;
        std::string_view text; // the token as written, pointing into the tokenizer's input
        // Word: the text as written; Quoted and String: the name or string with its quotes removed
        // and doubled quotes made single; other kinds: the text as written.
        std::string value;
    };

    // sql must outlive the tokenizer and its tokens' text.
    explicit SqlTokenizer(std::string_view sql) : m_sql(sql) {}

    // The next token, or one of kind End at the end of the text. An unterminated quote or string
    // runs to the end of the text.
    Token Next();

    // A bare word equal to keyword (ASCII letters compared without regard to case).
    static bool IsKeyword(const Token& token, std::string_view keyword);

private:
    void SkipSpaceAndComments();

    std::string_view m_sql;
    std::size_t m_pos = 0;
};
