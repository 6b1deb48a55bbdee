/*
 * Checks the two steps from a typed row number to a grid row: parsing the text, then fitting the
 * number to the table's row count. Typed numbers count from 1 and rows from 0, and a number
 * outside a table that has rows goes to the nearest one instead of failing.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "tableview/RowNumber.h"

namespace {

// What the user types, and the row of a 1,000-row table it reaches; -1: no row number.
TEST(RowNumberTest, ATypedNumberNamesItsRowAndAnythingElseNone)
{
    struct Case {
        const char* name;
        std::u16string text;
        int row;
    };
    const Case cases[] = {
        {"zero is the first row", u"0", 0},
        {"one", u"1", 0},
        {"the middle", u"500", 499},
        {"the last", u"1000", 999},
        {"one past the end", u"1001", 999},
        {"too large for any integer", u"123456789012345678901234567890", 999},
        {"spaces around", u"  42\t", 41},
        {"leading zeros", u"007", 6},
        {"empty", u"", -1},
        {"spaces only", u"   ", -1},
        {"a sign", u"-5", -1},
        {"a plus", u"+5", -1},
        {"a fraction", u"4.5", -1},
        {"grouped", u"1,000", -1},
        {"letters", u"ten", -1},
        {"digits and letters", u"12a", -1},
        {"a space inside", u"1 2", -1},
        {"full-width digits", u"\uFF11\uFF12", -1},
    };
    for (const Case& c : cases) {
        // No text here can parse to this, since signs are refused, so a failed parse that wrote to
        // it would show.
        long long number = -7;
        const bool read = ParseRowNumber(c.text, number);
        EXPECT_EQ(read, c.row >= 0) << c.name;
        if (read)
            EXPECT_EQ(RowOfNumber(number, 1000), c.row) << c.name;
        else
            EXPECT_EQ(number, -7) << c.name << ": left as it was";
    }
}

TEST(RowNumberTest, TablesWithoutRowsOrWithOneHaveNoOtherRow)
{
    EXPECT_EQ(RowOfNumber(1, 0), -1);
    EXPECT_EQ(RowOfNumber(0, 0), -1);
    EXPECT_EQ(RowOfNumber(5, 1), 0);
    // The number must be held to the row count before it is narrowed: LLONG_MAX cut to an int is
    // -1, not the last row.
    EXPECT_EQ(RowOfNumber(LLONG_MAX, INT_MAX), INT_MAX - 1);
    EXPECT_EQ(RowOfNumber(INT_MAX, INT_MAX), INT_MAX - 1);
}

} // namespace
