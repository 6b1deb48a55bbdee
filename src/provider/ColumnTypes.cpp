#include "provider/ColumnTypes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Largest sizes a declared length can ask for: a string of this many characters or a byte value of
// this many bytes is as long as a column can hold.
constexpr DBLENGTH kMaxStringChars = 536870911;
constexpr DBLENGTH kMaxBytes = 2147483647;
constexpr DBLENGTH kDefaultStringChars = 1024;
// A DB_NUMERIC holds its magnitude in 16 bytes, which is enough for any number of 38 decimal
// digits.
constexpr BYTE kMaxPrecision = 38;
constexpr BYTE kDefaultPrecision = 18;

// What a first word of the type table says; the length, precision and scale come from the bracket.
enum class Length { None, Fixed, Variable, Numeric };

// The word must be in capitals, because EqualsNoCase folds only the declared text. The size and
// both flags apply as they stand unless a usable bracket overrides them.
struct TypeEntry {
    const char* word;
    DBTYPE type;
    DBLENGTH size;    // without a bracket (or for types that take none)
    bool fixedLength; // of the plain type
    bool isLong;      // of the plain type
    Length length;    // what a bracket means for this word
};

constexpr DBLENGTH kLong = kMaxBytes;

constexpr std::array<TypeEntry, 45> kTypeTable = {{
    {"BIT", DBTYPE_BOOL, 2, true, false, Length::None},
    {"BOOL", DBTYPE_BOOL, 2, true, false, Length::None},
    {"BOOLEAN", DBTYPE_BOOL, 2, true, false, Length::None},
    {"TINYINT", DBTYPE_UI1, 1, true, false, Length::None},
    {"SMALLINT", DBTYPE_I2, 2, true, false, Length::None},
    {"INT2", DBTYPE_I2, 2, true, false, Length::None},
    {"INT", DBTYPE_I4, 4, true, false, Length::None},
    {"INT4", DBTYPE_I4, 4, true, false, Length::None},
    {"MEDIUMINT", DBTYPE_I4, 4, true, false, Length::None},
    {"INTEGER", DBTYPE_I8, 8, true, false, Length::None},
    {"BIGINT", DBTYPE_I8, 8, true, false, Length::None},
    {"INT8", DBTYPE_I8, 8, true, false, Length::None},
    // SQLite keeps every REAL as an 8-byte double; only FLOAT4 asks for a 4-byte float.
    {"REAL", DBTYPE_R8, 8, true, false, Length::None},
    {"FLOAT4", DBTYPE_R4, 4, true, false, Length::None},
    {"FLOAT", DBTYPE_R8, 8, true, false, Length::None},
    {"DOUBLE", DBTYPE_R8, 8, true, false, Length::None},
    {"FLOAT8", DBTYPE_R8, 8, true, false, Length::None},
    {"MONEY", DBTYPE_CY, 8, true, false, Length::None},
    {"SMALLMONEY", DBTYPE_CY, 8, true, false, Length::None},
    {"NUMERIC", DBTYPE_NUMERIC, 19, true, false, Length::Numeric},
    {"DECIMAL", DBTYPE_NUMERIC, 19, true, false, Length::Numeric},
    {"DEC", DBTYPE_NUMERIC, 19, true, false, Length::Numeric},
    {"DATETIME", DBTYPE_DBTIMESTAMP, 16, true, false, Length::None},
    {"TIMESTAMP", DBTYPE_DBTIMESTAMP, 16, true, false, Length::None},
    {"SMALLDATETIME", DBTYPE_DBTIMESTAMP, 16, true, false, Length::None},
    {"DATETIME2", DBTYPE_DBTIMESTAMP, 16, true, false, Length::None},
    {"DATE", DBTYPE_DBDATE, 6, true, false, Length::None},
    {"TIME", DBTYPE_DBTIME, 6, true, false, Length::None},
    {"UNIQUEIDENTIFIER", DBTYPE_GUID, 16, true, false, Length::None},
    {"GUID", DBTYPE_GUID, 16, true, false, Length::None},
    {"UUID", DBTYPE_GUID, 16, true, false, Length::None},
    {"NCHAR", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Fixed},
    {"CHAR", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Fixed},
    {"CHARACTER", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Fixed},
    {"NVARCHAR", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Variable},
    {"VARCHAR", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Variable},
    {"TEXT", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Variable},
    {"CLOB", DBTYPE_WSTR, kDefaultStringChars, false, false, Length::Variable},
    {"NTEXT", DBTYPE_WSTR, kMaxStringChars, false, true, Length::None},
    {"BINARY", DBTYPE_BYTES, kLong, false, true, Length::Fixed},
    {"VARBINARY", DBTYPE_BYTES, kLong, false, true, Length::Variable},
    {"BLOB", DBTYPE_BYTES, kLong, false, true, Length::None},
    {"IMAGE", DBTYPE_BYTES, kLong, false, true, Length::None},
    {"GEOMETRY", DBTYPE_BYTES, kLong, false, true, Length::None},
    {"POINT", DBTYPE_BYTES, kLong, false, true, Length::None},
}};

// The other geometry kinds of GeoPackage and SpatiaLite files, all stored as blobs.
constexpr std::array<const char*, 6> kGeometryWords = {"LINESTRING",      "POLYGON",      "MULTIPOINT",
                                                       "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION"};

char Upper(char c)
{
    // Only ASCII letters are folded, independent of the locale; other bytes pass through
    // unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The length of a bounds the loop, since a view need not end in a null, and the terminator of b
// stops it when a is longer. The last test rejects a mere prefix: "INT" against "INTEGER" ends
// with b[3] being 'E', not 0.
bool EqualsNoCase(std::string_view a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || Upper(a[i]) != b[i])
            return false;
    }
    return b[i] == 0;
}

// The word must be in capitals. It is also found inside longer words, so "POINTER" contains "INT".
bool ContainsNoCase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < word.size() && Upper(text[i + j]) == word[j])
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

bool IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The numbers of a "(n)" or "(p,s)" bracket. Each number saturates instead of overflowing.
struct Bracket {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> second;
};

// Reads an unsigned decimal number at pos; nullopt when there is no digit there.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    std::uint64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[pos] - '0');
        // The test comes before the multiplication, because value * 10 + digit fits only while
        // value is at most (UINT64_MAX - digit) / 10. Once saturated, value stays at the maximum,
        // and the loop still consumes the remaining digits so that pos ends after the number.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

void SkipSpaces(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
}

// Parses "(n)" or "(p, s)" with optional spaces starting at pos; nullopt for anything else.
std::optional<Bracket> ParseBracket(std::string_view text, std::size_t pos)
{
    // Here pos is a copy, so the caller's position does not move. "(10, 2)" gives 10 and 2, while
    // "(max)", "(10" and "(10,)" give nullopt.
    SkipSpaces(text, pos);
    if (pos >= text.size() || text[pos] != '(')
        return std::nullopt;
    ++pos;
    SkipSpaces(text, pos);
    Bracket bracket;
    auto first = ReadNumber(text, pos);
    if (!first)
        return std::nullopt;
    bracket.first = *first;
    SkipSpaces(text, pos);
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
        SkipSpaces(text, pos);
        bracket.second = ReadNumber(text, pos);
        if (!bracket.second)
            return std::nullopt;
        SkipSpaces(text, pos);
    }
    if (pos >= text.size() || text[pos] != ')')
        return std::nullopt;
    return bracket;
}

// The first "(n)" anywhere in the text, for the affinity fallback of string types.
std::optional<Bracket> FindBracket(std::string_view text)
{
    // A bracket that fails to parse does not end the search: in "(x)(20)" the second one is found.
    for (std::size_t pos = text.find('('); pos != std::string_view::npos; pos = text.find('(', pos + 1)) {
        if (auto bracket = ParseBracket(text, pos))
            return bracket;
    }
    return std::nullopt;
}

DBLENGTH ClampLength(std::uint64_t n, DBLENGTH maximum)
{
    // The comparison is made in 64 bits before the cast, so a huge length becomes the maximum
    // instead of losing its upper bits where DBLENGTH is narrower.
    return n > maximum ? maximum : static_cast<DBLENGTH>(n);
}

ColumnType StringType(DBLENGTH size, bool fixedLength)
{
    ColumnType t;
    t.type = DBTYPE_WSTR;
    t.size = size;
    t.fixedLength = fixedLength;
    return t;
}

ColumnType FromEntry(const TypeEntry& entry, std::optional<Bracket> bracket)
{
    ColumnType t;
    t.type = entry.type;
    t.size = entry.size;
    t.fixedLength = entry.fixedLength;
    t.isLong = entry.isLong;
    // A length of 0 says nothing usable; the type is taken as declared without one.
    const bool hasLength = bracket && bracket->first > 0;
    switch (entry.length) {
    // A bracket is ignored for these words: INT(11) is still a 4-byte integer.
    case Length::None: break;
    case Length::Fixed:
    case Length::Variable:
        // A usable length also clears isLong. Plain VARBINARY is a long value of up to 2147483647
        // bytes, but VARBINARY(16) is 16 bytes and not long. CHAR(10) and VARCHAR(10) differ only
        // in fixedLength.
        if (hasLength) {
            t.size = ClampLength(bracket->first, entry.type == DBTYPE_WSTR ? kMaxStringChars : kMaxBytes);
            t.fixedLength = entry.length == Length::Fixed;
            t.isLong = false;
        }
        break;
    case Length::Numeric: {
        // These defaults stand when hasLength is false, which drops the scale too: NUMERIC(0,5)
        // gives precision 18 and scale 0.
        BYTE precision = kDefaultPrecision;
        BYTE scale = 0;
        if (hasLength) {
            // Precision is limited first because the scale is held to the result: NUMERIC(50,40)
            // becomes 38 and 38, and NUMERIC(10,2) stays as declared. Both limits come before the
            // cast to BYTE, which would turn 300 into 44.
            precision = static_cast<BYTE>(bracket->first > kMaxPrecision ? kMaxPrecision : bracket->first);
            if (bracket->second)
                scale = static_cast<BYTE>(*bracket->second > precision ? precision : *bracket->second);
        }
        t.precision = precision;
        t.scale = scale;
        break;
    }
    }
    return t;
}

// SQLite's affinity rules over the whole declared type, for a first word the table does not know.
ColumnType FromAffinity(std::string_view declared)
{
    // The order of these tests decides when several match. "FLOATING POINT" contains both "INT"
    // and "FLOA", and becomes DBTYPE_I8 because this test comes first.
    if (ContainsNoCase(declared, "INT")) {
        ColumnType t;
        t.type = DBTYPE_I8;
        t.size = 8;
        t.fixedLength = true;
        return t;
    }
    if (ContainsNoCase(declared, "CHAR") || ContainsNoCase(declared, "CLOB") || ContainsNoCase(declared, "TEXT")) {
        // The length may follow a later word, as in "LONG VARCHAR(20)", which gives 20 characters.
        // Strings found this way are marked as variable in length.
        auto bracket = FindBracket(declared);
        if (bracket && bracket->first > 0)
            return StringType(ClampLength(bracket->first, kMaxStringChars), false);
        return StringType(kDefaultStringChars, false);
    }
    if (ContainsNoCase(declared, "BLOB")) {
        ColumnType t;
        t.type = DBTYPE_BYTES;
        t.size = kLong;
        t.isLong = true;
        return t;
    }
    if (ContainsNoCase(declared, "REAL") || ContainsNoCase(declared, "FLOA") || ContainsNoCase(declared, "DOUB")) {
        ColumnType t;
        t.type = DBTYPE_R8;
        t.size = 8;
        t.fixedLength = true;
        return t;
    }
    // Text that matches no rule, such as "JSON", becomes a string of 1024 characters, where SQLite
    // itself would assign NUMERIC affinity.
    return StringType(kDefaultStringChars, false);
}

} // namespace

ColumnType MapDeclaredType(std::string_view declared)
{
    std::size_t pos = 0;
    SkipSpaces(declared, pos);
    const std::size_t wordStart = pos;
    while (pos < declared.size() && IsWordChar(declared[pos]))
        ++pos;
    const std::string_view word = declared.substr(wordStart, pos - wordStart);
    // An empty word with text after it, as in "(20)", is not caught here; it matches no table row
    // and ends in FromAffinity.
    if (word.empty() && pos >= declared.size())
        return StringType(kDefaultStringChars, false); // no declared type at all

    for (const TypeEntry& entry : kTypeTable) {
        // pos stands just after the first word, so "VARCHAR (20)" yields its length, and "DOUBLE
        // PRECISION" is taken as plain DOUBLE.
        if (EqualsNoCase(word, entry.word))
            return FromEntry(entry, ParseBracket(declared, pos));
    }
    for (const char* geometry : kGeometryWords) {
        // No bracket is passed on, so the last row's size and long flag apply unchanged.
        if (EqualsNoCase(word, geometry))
            return FromEntry(kTypeTable.back(), std::nullopt);
    }
    return FromAffinity(declared);
}
