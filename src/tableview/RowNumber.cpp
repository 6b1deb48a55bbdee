/*
 * Turns a typed row number into a row index in two steps: ParseRowNumber reads the digits without
 * knowing the table, and RowOfNumber then fits the result to the row count.
 */
#include "tableview/RowNumber.h"

#include <climits>

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0';
}

} // namespace

bool ParseRowNumber(std::u16string_view text, long long& number)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        // Testing before multiplying avoids signed overflow, and once value is LLONG_MAX further
        // digits leave it there.
        value = value > (LLONG_MAX - digit) / 10 ? LLONG_MAX : value * 10 + digit;
    }
    number = value;
    return true;
}

int RowOfNumber(long long number, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    if (number <= 1)
        return 0;
    // The cast cannot truncate, since number is below rowCount here.
    return number >= rowCount ? rowCount - 1 : static_cast<int>(number - 1);
}
