/*
 * Runs SQL text through SqlTokenizer and compares the result with token lists written out by hand.
 * Each entry of the case table pairs one input with the kinds and values it must give; the
 * parameterised test drains a tokenizer through Tokens and compares position by position. A
 * separate test draws its tokens directly, because it hands them on to IsKeyword.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "provider/SqlTokenizer.h"

namespace {

using Kind = SqlTokenizer::Kind;

struct Expected {
    Kind kind;
    std::string value;
};

// The End token stops the loop and is left out of the list, so expected lists never mention it. A
// tokenizer that failed to reach End would keep this loop running.
std::vector<Expected> Tokens(const std::string& sql)
{
    std::vector<Expected> tokens;
    SqlTokenizer tokenizer(sql);
    for (auto token = tokenizer.Next(); token.kind != Kind::End; token = tokenizer.Next())
        tokens.push_back({token.kind, token.value});
    return tokens;
}

struct TokenCase {
    const char* name;
    std::string sql;
    std::vector<Expected> tokens;
};

class SqlTokenizerCases : public testing::TestWithParam<TokenCase> {};

TEST_P(SqlTokenizerCases, SplitsAsTheEngineDoes)
{
    const TokenCase& c = GetParam();
    const auto tokens = Tokens(c.sql);
    // Fatal, because the loop below indexes c.tokens by the length of the other list.
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.sql;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, c.tokens[i].kind) << c.sql << " token " << i;
        EXPECT_EQ(tokens[i].value, c.tokens[i].value) << c.sql << " token " << i;
    }
}

// Quoted and String values lose their delimiters, and a doubled delimiter inside counts once:
// 'it''s' gives it's. Blob and Variable values keep theirs: x'0A0B' stays whole and :name keeps
// its colon.
const TokenCase kTokenCases[] = {
    {"BareWordsAndSymbols",
     "CREATE TABLE t(a, b)",
     {{Kind::Word, "CREATE"},
      {Kind::Word, "TABLE"},
      {Kind::Word, "t"},
      {Kind::Symbol, "("},
      {Kind::Word, "a"},
      {Kind::Symbol, ","},
      {Kind::Word, "b"},
      {Kind::Symbol, ")"}}},
    {"DoubleQuotedNameWithDoubledQuote", "\"say \"\"hi\"\"\"", {{Kind::Quoted, "say \"hi\""}}},
    {"BracketedNameKeepsQuotesAndSpaces", "[a \"b\" c]", {{Kind::Quoted, "a \"b\" c"}}},
    {"BackquotedNameWithDoubledBackquote", "`x``y`", {{Kind::Quoted, "x`y"}}},
    {"StringWithDoubledQuote", "'it''s'", {{Kind::String, "it's"}}},
    {"LineCommentIsSkipped", "a -- CONSTRAINT x\nb", {{Kind::Word, "a"}, {Kind::Word, "b"}}},
    {"BlockCommentIsSkipped", "a /* ) , ( */ b", {{Kind::Word, "a"}, {Kind::Word, "b"}}},
    {"UnterminatedBlockCommentRunsToTheEnd", "a /* b c", {{Kind::Word, "a"}}},
    {"UnterminatedQuoteRunsToTheEnd", "\"abc", {{Kind::Quoted, "abc"}}},
    {"CommentMarkersInsideQuotesAreText", "\"--x\" '/*y*/'", {{Kind::Quoted, "--x"}, {Kind::String, "/*y*/"}}},
    {"NonAsciiLettersMakeOneWord", "Größe_Ωmega", {{Kind::Word, "Größe_Ωmega"}}},
    {"NumbersStayWhole", "1.5e-3 0x1F 42", {{Kind::Number, "1.5e-3"}, {Kind::Number, "0x1F"}, {Kind::Number, "42"}}},
    {"BlobLiteral", "x'0A0B'", {{Kind::Blob, "x'0A0B'"}}},
    {"Parameters",
     "?1 :name @v $w",
     {{Kind::Variable, "?1"}, {Kind::Variable, ":name"}, {Kind::Variable, "@v"}, {Kind::Variable, "$w"}}},
    {"TwoCharacterOperators",
     "a||b<=c",
     {{Kind::Word, "a"}, {Kind::Symbol, "||"}, {Kind::Word, "b"}, {Kind::Symbol, "<="}, {Kind::Word, "c"}}},
    {"MinusThatIsNotAComment", "-1", {{Kind::Symbol, "-"}, {Kind::Number, "1"}}},
};

// The name field becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tokens, SqlTokenizerCases, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(SqlTokenizer, KeywordsMatchWithoutRegardToAsciiCaseAndOnlyWhenBare)
{
    SqlTokenizer tokenizer("constraint \"CONSTRAINT\" Constraints");
    const auto bare = tokenizer.Next();
    const auto quoted = tokenizer.Next();
    const auto longer = tokenizer.Next();
    EXPECT_TRUE(SqlTokenizer::IsKeyword(bare, "CONSTRAINT"));
    EXPECT_FALSE(SqlTokenizer::IsKeyword(quoted, "CONSTRAINT"));
    EXPECT_FALSE(SqlTokenizer::IsKeyword(longer, "CONSTRAINT"));
}

} // namespace
