#include "MixedTable.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/kernel/WideString.h"

namespace {

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string Printf(const char* format, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string Quoted(const std::u16string& text)
{
    std::string out = "'";
    for (char c : Utf16ToUtf8(text)) {
        out.push_back(c);
        // A quote inside an SQL string is written twice: it's becomes 'it''s'.
        if (c == '\'')
            out.push_back('\'');
    }
    return out + "'";
}

// One cell: its SQL literal and the text the grid shows for it.
struct Value {
    std::string sql;
    std::u16string text;
};

const Value kNull = {"NULL", u"(null)"};

// The name column is NVARCHAR(12): longer names arrive cut to 12 characters.
Value Name(int r)
{
    if (r % 7 == 3)
        return kNull;
    // The null test comes first, so row 38, which meets both conditions, is NULL. Row 5 stores
    // long-name-of-row-5 and shows long-name-of.
    if (r % 11 == 5) {
        const std::u16string name = u"long-name-of-row-" + Ascii(std::to_string(r));
        return {Quoted(name), name.substr(0, 12)};
    }
    if (r % 17 == 2) {
        const std::u16string name = u"a\tb\nc\\d\re";
        return {Quoted(name), name};
    }
    // Five characters precede the number, so up to seven digits fit the column uncut.
    const std::u16string name = u"r\u00e9 \u4e16 " + Ascii(std::to_string(r));
    return {Quoted(name), name};
}

Value Amount(int r)
{
    if (r % 5 == 0)
        return kNull;
    const double amount = r * 0.5 - 20;
    // Row 42 gives 1.0 in the SQL and 1 in the grid, since %g drops trailing zeros.
    return {Printf("%.1f", amount), Ascii(Printf("%g", amount))};
}

Value Integer(long long n)
{
    return {std::to_string(n), Ascii(std::to_string(n))};
}

// Money is held in ten-thousandths and shown through a double.
Value Price(int r)
{
    const double price = r * 1.25 - 100;
    const long long cy = std::llround(price * 10000);
    return {Printf("%.2f", price), Ascii(Printf("%g", static_cast<double>(cy) * 0.0001))};
}

// NUMERIC(10,2): always two decimals.
Value Number(int r)
{
    const long long cents = r * 25LL * (r % 2 ? -1 : 1);
    const long long magnitude = cents < 0 ? -cents : cents;
    // The sign is printed apart because integer division loses it: row 1 has -25 cents, and -25 /
    // 100 is 0, yet the text must be -0.25.
    const std::string text = Printf("%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return {text, Ascii(text)};
}

// Timestamps on the 24-hour clock.
Value Created(int r)
{
    // Days stop at 28 so that every month has them: row 30 is 2005-07-03 06:30:30.
    const std::string text =
        Printf("%04d-%02d-%02d %02d:%02d:%02d", 2000 + r % 25, 1 + r % 12, 1 + r % 28, r % 24, r * 7 % 60, r * 13 % 60);
    return {"'" + text + "'", Ascii(text)};
}

Value Day(int r)
{
    const std::string text = Printf("%04d-%02d-%02d", 1990 + r % 30, 1 + r % 12, 1 + r % 28);
    return {"'" + text + "'", Ascii(text)};
}

Value Time(int r)
{
    const std::string text = Printf("%02d:%02d:%02d", r % 24, r * 11 % 60, r * 17 % 60);
    return {"'" + text + "'", Ascii(text)};
}

// Stored in lower case without braces; shown in upper case with them.
Value Guid(int r)
{
    if (r % 4 == 0)
        return kNull;
    // Unsigned multiplication wraps at 32 bits, so the product fits the eight hex digits of the
    // first group.
    const unsigned first = static_cast<unsigned>(r) * 2654435761u;
    const std::string stored = Printf("%08x-0000-4abc-8def-%012x", first, r);
    return {"'" + stored + "'", Ascii(Printf("{%08X-0000-4ABC-8DEF-%012X}", first, r))};
}

// An INT column as programs fill it, with values its type cannot hold: text codes (of lengths that
// differ from row to row, so row copies differ in size too), integers beyond 32 bits, reals with a
// fraction. Each shows as it is stored.
Value Code(int r)
{
    switch (r % 4) {
    case 0: return Integer(r);
    case 1: {
        const std::string code = "EPSG_" + std::string(static_cast<std::size_t>(r % 5), 'x') + std::to_string(r);
        return {"'" + code + "'", Ascii(code)};
    }
    case 2: return Integer(r * 10000000000LL + r);
    default: return {std::to_string(r) + ".5", Ascii(std::to_string(r) + ".5")};
    }
}

Value Fixed(bool null, const char* sql, const char16_t* text)
{
    return null ? kNull : Value{sql, text};
}

} // namespace

MixedTable BuildMixedTable(int rows)
{
    MixedTable table;
    table.headings = {u"id",      u"name", u"amount", u"qty", u"small", u"tiny", u"flag", u"price", u"num",
                      u"created", u"day",  u"tm",     u"g",   u"bin",   u"data", u"note", u"code"};
    table.sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, name NVARCHAR(12), amount FLOAT, qty INT, small SMALLINT, "
                "tiny TINYINT, flag BIT, price MONEY, num NUMERIC(10,2), created DATETIME, day DATE, tm TIME, "
                "g GUID, bin VARBINARY(8), data BLOB, note NTEXT, code INT);\nBEGIN;\n";
    for (int r = 0; r < rows; ++r) {
        const Value values[] = {
            Integer(r + 1),
            Name(r),
            Amount(r),
            Integer(r * 37LL - 5000),
            Integer(r - 150),
            Integer(r % 256),
            r % 2 ? Value{"1", u"True"} : Value{"0", u"False"},
            Price(r),
            Number(r),
            Created(r),
            Day(r),
            Time(r),
            Guid(r),
            Fixed(r % 9 == 0, "X'0102'", u"(binary)"),
            Fixed(r % 2 == 1, "X'DEADBEEF'", u"(blob)"),
            Fixed(r % 3 == 1, "'a long note'", u"(blob)"),
            Code(r),
        };
        std::string sql = "INSERT INTO t VALUES (";
        std::vector<std::u16string> texts;
        for (const Value& value : values) {
            if (!texts.empty())
                sql += ", ";
            sql += value.sql;
            texts.push_back(value.text);
        }
        table.sql += sql + ");\n";
        table.texts.push_back(std::move(texts));
    }
    table.sql += "COMMIT;\n";
    return table;
}
