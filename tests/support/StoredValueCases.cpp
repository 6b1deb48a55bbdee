/*
 * Keeps one list of stored values and builds both sides of a check from it. CreateStoredValueTable
 * turns the cases into a table of one row with a column per case, and EngineCells has SQLite read
 * that row back and say what each cell must be. The two meet only through the index of a case,
 * which gives the column its name, so the list must keep the same order for both and the file must
 * have been created from the same list before it is read.
 */
#include "StoredValueCases.h"

#include "platform/kernel/WideString.h"
#include "FixtureDb.h"

namespace {

using S = StoredShown;

// The text as an SQL string literal in UTF-8, with each quote inside it doubled: it's becomes
// 'it''s'. Going byte by byte is enough, because no byte of a longer UTF-8 sequence can equal the
// quote.
std::string SqlText(const std::u16string& text)
{
    std::string quoted = "'";
    for (char c : Utf16ToUtf8(text)) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::string Column(std::size_t i)
{
    return "c" + std::to_string(i);
}

} // namespace

const std::vector<StoredValueCase>& StoredValueCases()
{
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // declared type also sets SQLite's column affinity, which can change a value before it is
    // stored: '49.9' in decimal is stored as a real and '50.00' as the integer 50, while '1_Ceres'
    // in INTEGER_OR_TEXT stays text. In the last case hex writes two digits for each of 300 zero
    // bytes and replace turns each pair into one x; 259 of the 300 remain, as the cell's last
    // place is for the terminating zero.
    static const std::vector<StoredValueCase> cases = {
        // Values that fit show through their column's type.
        {"an integer in INT", "INT", "42", u"42", S::AsTyped},
        {"an integral real in INT", "INT", "3.0", u"3", S::AsTyped},
        {"1 in boolean", "boolean", "1", u"True", S::AsTyped},
        {"0 in BOOL", "BOOL", "0", u"False", S::AsTyped},
        {"255 in TINYINT", "TINYINT", "255", u"255", S::AsTyped},
        {"a REAL through the double", "REAL", "0.1234565", u"0.123456", S::AsTyped},
        {"a REAL of 1e300", "REAL", "1e300", u"1e+300", S::AsTyped},
        {"a FLOAT4", "FLOAT4", "0.1", u"0.1", S::AsTyped},
        {"50 in Django's plain decimal", "decimal", "'50.00'", u"50", S::AsTyped},
        {"Rails' decimal(12,2) padded to its scale", "decimal(12,2)", "1234.5", u"1234.50", S::AsTyped},
        {"as many decimals as the scale", "DECIMAL(12,2)", "-49.99", u"-49.99", S::AsTyped},
        {"money rounded to its four decimals", "MONEY", "1.23456", u"1.2346", S::AsTyped},
        {"a timestamp text", "DATETIME", "'2024-01-02 03:04:05'", u"2024-01-02 03:04:05", S::AsTyped},
        {"Unix seconds in DATETIME", "DATETIME", "1700000000", u"2023-11-14 22:13:20", S::AsTyped},
        {"a date text", "DATE", "'2024-02-29'", u"2024-02-29", S::AsTyped},
        {"a GUID text", "GUID", "'00112233-4455-6677-8899-aabbccddeeff'", u"{00112233-4455-6677-8899-AABBCCDDEEFF}",
         S::AsTyped},

        // Text that the column's type cannot hold shows as text.
        {"proj.db's INTEGER_OR_TEXT code", "INTEGER_OR_TEXT", "'1_Ceres'", u"1_Ceres", S::AsStoredText},
        {"proj.db's longer code", "INTEGER_OR_TEXT", "'IGNF_NTFG_TO_EPSG_4326'", u"IGNF_NTFG_TO_EPSG_4326",
         S::AsStoredText},
        {"brewtarget's 'true' in boolean", "boolean", "'true'", u"true", S::AsStoredText},
        {"brewtarget's 'false' in boolean", "boolean", "'false'", u"false", S::AsStoredText},
        {"liferea's node type in INTEGER", "INTEGER", "'folder'", u"folder", S::AsStoredText},
        {"an FTS4 shadow table's end_block", "INTEGER", "'0 24'", u"0 24", S::AsStoredText},
        {"a word in DATE", "DATE", "'yesterday'", u"yesterday", S::AsStoredText},
        {"an impossible date in DATE", "DATE", "'2024-02-30'", u"2024-02-30", S::AsStoredText},
        {"a word in DATETIME", "DATETIME", "'soon'", u"soon", S::AsStoredText},
        {"text that is no GUID", "UNIQUEIDENTIFIER", "'not a guid'", u"not a guid", S::AsStoredText},
        {"text in NUMERIC", "NUMERIC(10,2)", "'n/a'", u"n/a", S::AsStoredText},
        {"text in MONEY", "MONEY", "'abc'", u"abc", S::AsStoredText},
        {"text of every width in SMALLINT", "SMALLINT", "'Gr\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80'", u"Gré 日😀",
         S::AsStoredText},
        {"text with a tab in INT", "INT", "'a' || char(9) || 'b'", u"a\tb", S::AsStoredText},

        // Integers beyond their type's range show in decimal.
        {"an sqlar mtime after 2038 in INT", "INT", "2208988800", u"2208988800", S::AsStoredText},
        {"a 64-bit value in INT", "INT", "9223372036854775807", u"9223372036854775807", S::AsStoredText},
        {"300 in TINYINT", "TINYINT", "300", u"300", S::AsStoredText},
        {"-1 in TINYINT", "TINYINT", "-1", u"-1", S::AsStoredText},
        {"70000 in SMALLINT", "SMALLINT", "70000", u"70000", S::AsStoredText},
        {"epoch milliseconds in DATETIME", "DATETIME", "1700000000000", u"1700000000000", S::AsStoredText},
        {"an integer beyond NUMERIC's precision", "NUMERIC(5,0)", "123456", u"123456", S::AsStoredText},

        // Reals that the type cannot hold show in the shortest form that reads back as the same double.
        {"a real in INT", "INT", "3.5", u"3.5", S::AsStoredReal},
        {"a real that fifteen digits do not hold", "INT", "0.1 + 0.2", u"0.30000000000000004", S::AsStoredReal},
        {"a real beyond INT", "INT", "1e300", u"1e+300", S::AsStoredReal},
        {"a real beyond a 4-byte float", "FLOAT4", "1e300", u"1e+300", S::AsStoredReal},
        {"a fraction in BOOL", "BOOLEAN", "0.5", u"0.5", S::AsStoredReal},
        {"Django's 49.9 in decimal", "decimal", "'49.9'", u"49.9", S::AsStoredReal},
        {"Django's -0.5 in decimal", "decimal", "'-0.5'", u"-0.5", S::AsStoredReal},
        {"Django's 0.4 in decimal", "decimal", "'0.4'", u"0.4", S::AsStoredReal},
        {"more decimals than decimal(12,2)", "decimal(12,2)", "0.125", u"0.125", S::AsStoredReal},
        {"a tiny real in NUMERIC", "NUMERIC(10,2)", "5e-324", u"5e-324", S::AsStoredReal},
        {"a real beyond money", "MONEY", "1e300", u"1e+300", S::AsStoredReal},
        {"a real no date in DATETIME", "DATETIME", "1e300", u"1e+300", S::AsStoredReal},

        // Blobs show as the blobs they are.
        {"a blob in INT", "INT", "x'00ff'", u"(binary)", S::AsBlob},
        {"a blob of text bytes in decimal", "decimal", "CAST('12' AS BLOB)", u"(binary)", S::AsBlob},
        {"a blob that is no GUID", "GUID", "x'0102'", u"(binary)", S::AsBlob},
        {"a blob in DATE", "DATE", "x'41'", u"(binary)", S::AsBlob},

        // Text cut to the cell and NUL characters, as text columns show them.
        {"text holding a NUL in INT", "INT", "'a' || char(0) || 'b'", u"a b", S::AsCutText},
        {"300 characters in INT", "INT", "replace(hex(zeroblob(300)), '00', 'x')", std::u16string(259, u'x'),
         S::AsCutText},
    };
    return cases;
}

void CreateStoredValueTable(const std::string& path)
{
    const auto& cases = StoredValueCases();
    std::string columns, values;
    // Both lists grow in the same pass, because the INSERT names no columns and its values are
    // matched by position: value i must land in column c<i>.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        columns += (i ? ", " : "") + Column(i) + " " + cases[i].declared;
        values += (i ? ", " : "") + cases[i].sql;
    }
    CreateDatabase(path, "CREATE TABLE stored (" + columns + "); INSERT INTO stored VALUES (" + values + ");");
}

// Builds one SELECT with a term per case, in the order of the cases, so that cell i of the result
// belongs to case i. A term whose check fails yields a text with the value found, which then
// differs from the expected cell and explains itself in the test's output.
std::vector<std::u16string> EngineCells(const std::string& path)
{
    const auto& cases = StoredValueCases();
    std::string select;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string c = Column(i);
        std::string term;
        switch (cases[i].shown) {
        case S::AsStoredText: term = "CAST(" + c + " AS TEXT)"; break;
        case S::AsStoredReal:
            // For 0.1 + 0.2 the cell 0.30000000000000004 casts back to the very double stored, so
            // the term gives the cell; 0.3 would cast to another double and give the message. The
            // typeof check is needed because SQLite finds the integer 3 equal to the real 3.0.
            term = "CASE WHEN typeof(" + c + ") = 'real' AND CAST(" + SqlText(cases[i].cell) + " AS REAL) = " + c +
                " THEN " + SqlText(cases[i].cell) + " ELSE 'not this real: ' || quote(" + c + ") END";
            break;
        case S::AsBlob:
            term = "CASE typeof(" + c + ") WHEN 'blob' THEN '(binary)' ELSE 'no blob: ' || quote(" + c + ") END";
            break;
        // The engine is not asked about the value in these two kinds: the term is the case's own
        // cell as a constant, which keeps the results aligned with the cases.
        case S::AsTyped:
        case S::AsCutText: term = SqlText(cases[i].cell); break;
        }
        select += (i ? ", " : "") + term;
    }
    std::vector<std::u16string> cells;
    for (const std::string& text : QueryRow(path, "SELECT " + select + " FROM stored"))
        cells.push_back(Utf8ToUtf16(text));
    return cells;
}
