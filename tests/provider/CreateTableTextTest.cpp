/*
 * Checks which constraint names are recovered from the text of a CREATE TABLE statement. Each case
 * pairs one statement with the expected primary key name and the list of foreign key names, and a
 * single parameterized test parses the text and compares both. An empty optional stands for a
 * constraint that has no name.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "provider/CreateTableText.h"

namespace {

using Name = std::optional<std::string>;

// An empty primaryKey covers both a table without a key and a key without a name; the two are not
// told apart.
struct TextCase {
    const char* name;
    std::string sql;
    Name primaryKey;
    // One entry for each foreign key, in the order of the text. Unnamed ones keep their place as
    // an empty entry, so that position still identifies the key.
    std::vector<Name> foreignKeys;
};

class CreateTableTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(CreateTableTextCases, FindsConstraintNames)
{
    const TextCase& c = GetParam();
    const CreateTableText text = ParseCreateTable(c.sql);
    // The statement is printed on failure, since the case name alone does not show the text that
    // was parsed.
    EXPECT_EQ(text.primaryKeyName, c.primaryKey) << c.sql;
    EXPECT_EQ(text.foreignKeyNames, c.foreignKeys) << c.sql;
}

// A name is used up by the constraint right after it: in "CONSTRAINT nn NOT NULL REFERENCES p", nn
// goes to NOT NULL and the reference stays unnamed. Doubled quotes inside a quoted name collapse
// to one, so 'it''s' gives it's.
const TextCase kTextCases[] = {
    {"NoConstraints", "CREATE TABLE t(a, b)", std::nullopt, {}},
    {"UnnamedKeyAndReference", "CREATE TABLE t(a INTEGER PRIMARY KEY, b REFERENCES p)", std::nullopt, {std::nullopt}},
    {"NamedColumnKey", "CREATE TABLE t(a INTEGER CONSTRAINT pk_t PRIMARY KEY, b)", Name("pk_t"), {}},
    {"NamedTableKey", "CREATE TABLE t(a, b, CONSTRAINT \"my key\" PRIMARY KEY (b, a))", Name("my key"), {}},
    {"ForeignKeysInDeclarationOrder",
     "CREATE TABLE t(a REFERENCES p, b CONSTRAINT second REFERENCES q(x), c,"
     " CONSTRAINT [third one] FOREIGN KEY (c) REFERENCES r(y), FOREIGN KEY (a, b) REFERENCES s)",
     std::nullopt,
     {std::nullopt, Name("second"), Name("third one"), std::nullopt}},
    {"NameBelongsOnlyToTheNextConstraint",
     "CREATE TABLE t(a CONSTRAINT nn NOT NULL REFERENCES p, b CONSTRAINT u UNIQUE PRIMARY KEY)",
     std::nullopt,
     {std::nullopt}},
    {"StringAsConstraintName", "CREATE TABLE t(a, CONSTRAINT 'it''s' PRIMARY KEY(a))", Name("it's"), {}},
    {"BackquotedNames", "CREATE TABLE `t`(`a` CONSTRAINT `k``1` PRIMARY KEY)", Name("k`1"), {}},
    {"CommentsHideKeywords",
     "CREATE TABLE t(a /* CONSTRAINT fake PRIMARY KEY */, -- REFERENCES nowhere\n"
     " b CONSTRAINT real REFERENCES p)",
     std::nullopt,
     {Name("real")}},
    {"KeywordsInsideParenthesesAreSkipped",
     "CREATE TABLE t(a CHECK (a <> 'CONSTRAINT x REFERENCES y'), b DEFAULT (1) CONSTRAINT f REFERENCES p"
     " ON DELETE SET NULL ON UPDATE SET DEFAULT NOT DEFERRABLE)",
     std::nullopt,
     {Name("f")}},
    {"QuotedColumnNamedLikeAKeyword",
     "CREATE TABLE t(\"primary\" INT, \"foreign\" REFERENCES p)",
     std::nullopt,
     {std::nullopt}},
    {"HostileNames",
     "CREATE TABLE \"a;b--c\"(\"x\"\"y\" INT CONSTRAINT \"k; DROP TABLE t;--\" PRIMARY KEY,"
     " [z]] REFERENCES \"p /* q */\")",
     Name("k; DROP TABLE t;--"),
     {std::nullopt}},
    {"NonAsciiNames",
     "CREATE TABLE Größe(ключ CONSTRAINT 主键 PRIMARY KEY, b CONSTRAINT Ωfk REFERENCES p)",
     Name("主键"),
     {Name("Ωfk")}},
    {"TableOptionsAfterTheColumns",
     "CREATE TABLE t(a INT CONSTRAINT k PRIMARY KEY) STRICT, WITHOUT ROWID",
     Name("k"),
     {}},
    // A virtual table's arguments belong to its module, whatever they look like.
    {"VirtualTableArgumentsAreNotRead",
     "CREATE VIRTUAL TABLE t USING m(a CONSTRAINT k PRIMARY KEY, b REFERENCES p)",
     std::nullopt,
     {}},
    {"AsSelectHasNoConstraints", "CREATE TABLE t AS SELECT 1 AS a", std::nullopt, {}},
    {"NotCreateTable", "SELECT 1", std::nullopt, {}},
};

// The case name becomes part of the test name, so it must be unique here and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, CreateTableTextCases, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
