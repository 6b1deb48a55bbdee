/*
 * Pins down how MapDeclaredType turns the declared type text of a column into an OLE DB type with
 * its size, flags, precision and scale. Each test holds a table of TypeCase rows and passes them
 * one by one to ExpectType, which makes the call and compares the fields. The tables move from
 * known first words to lengths and precision, then to unknown words judged by the letters they
 * contain, and last to brackets that are broken or too large. Rows share no state, so their order
 * within a table does not matter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "provider/ColumnTypes.h"

namespace {

// One declaration and what it must map to. Rows that leave out precision and scale still check
// them: both must then come back as 0.
struct TypeCase {
    const char* declared;
    DBTYPE type;
    // Characters for DBTYPE_WSTR, bytes for the other types: NVARCHAR(40) gives 40, while INT
    // gives 4.
    DBLENGTH size;
    // For text and binary this needs both a fixed-length word and a usable length: CHAR(3) is
    // fixed, but CHAR alone and VARCHAR(3) are not.
    bool fixedLength;
    // Follows the word and the lack of a length, not the size: VARBINARY alone is long, while
    // BINARY(99999999999) has the same size after clamping and is not.
    bool isLong;
    BYTE precision = 0;
    BYTE scale = 0;
};

// 2^31 - 1 and, below, 2^29 - 1. They are the sizes of long columns and also the ceilings to which
// larger declared lengths are cut.
constexpr DBLENGTH kLongBytes = 2147483647;
constexpr DBLENGTH kLongChars = 536870911;

void ExpectType(const TypeCase& c)
{
    const ColumnType t = MapDeclaredType(c.declared);
    // Adds the declared text to each failure below, as the compared values alone would not tell
    // which row of a table failed.
    SCOPED_TRACE(std::string("declared type \"") + c.declared + "\"");
    // EXPECT rather than ASSERT, so one wrong field hides neither the others nor the rows that
    // follow.
    EXPECT_EQ(t.type, c.type);
    EXPECT_EQ(t.size, c.size);
    EXPECT_EQ(t.fixedLength, c.fixedLength);
    EXPECT_EQ(t.isLong, c.isLong);
    EXPECT_EQ(t.precision, c.precision);
    EXPECT_EQ(t.scale, c.scale);
}

TEST(MapDeclaredType, FirstWordsOfTheTypeTable)
{
    // Letter case does not matter, but close spellings do: INT is four bytes and INTEGER eight,
    // FLOAT4 is DBTYPE_R4 and REAL is DBTYPE_R8. An empty or blank declaration counts as text of
    // 1024 characters, like a text word without a length.
    const std::vector<TypeCase> cases = {
        {"BIT", DBTYPE_BOOL, 2, true, false},
        {"bool", DBTYPE_BOOL, 2, true, false},
        {"Boolean", DBTYPE_BOOL, 2, true, false},
        {"TINYINT", DBTYPE_UI1, 1, true, false},
        {"SMALLINT", DBTYPE_I2, 2, true, false},
        {"int2", DBTYPE_I2, 2, true, false},
        {"INT", DBTYPE_I4, 4, true, false},
        {"INT4", DBTYPE_I4, 4, true, false},
        {"MEDIUMINT", DBTYPE_I4, 4, true, false},
        {"INTEGER", DBTYPE_I8, 8, true, false},
        {"BIGINT", DBTYPE_I8, 8, true, false},
        {"INT8", DBTYPE_I8, 8, true, false},
        {"REAL", DBTYPE_R8, 8, true, false},
        {"FLOAT4", DBTYPE_R4, 4, true, false},
        {"FLOAT", DBTYPE_R8, 8, true, false},
        {"DOUBLE", DBTYPE_R8, 8, true, false},
        {"double precision", DBTYPE_R8, 8, true, false},
        {"FLOAT8", DBTYPE_R8, 8, true, false},
        {"MONEY", DBTYPE_CY, 8, true, false},
        {"SMALLMONEY", DBTYPE_CY, 8, true, false},
        {"DATETIME", DBTYPE_DBTIMESTAMP, 16, true, false},
        {"TIMESTAMP", DBTYPE_DBTIMESTAMP, 16, true, false},
        {"SMALLDATETIME", DBTYPE_DBTIMESTAMP, 16, true, false},
        {"DATETIME2", DBTYPE_DBTIMESTAMP, 16, true, false},
        {"DATE", DBTYPE_DBDATE, 6, true, false},
        {"TIME", DBTYPE_DBTIME, 6, true, false},
        {"UNIQUEIDENTIFIER", DBTYPE_GUID, 16, true, false},
        {"GUID", DBTYPE_GUID, 16, true, false},
        {"uuid", DBTYPE_GUID, 16, true, false},
        {"NTEXT", DBTYPE_WSTR, kLongChars, false, true},
        {"BLOB", DBTYPE_BYTES, kLongBytes, false, true},
        {"IMAGE", DBTYPE_BYTES, kLongBytes, false, true},
        {"BINARY", DBTYPE_BYTES, kLongBytes, false, true},
        {"VARBINARY", DBTYPE_BYTES, kLongBytes, false, true},
        {"GEOMETRY", DBTYPE_BYTES, kLongBytes, false, true},
        {"POINT", DBTYPE_BYTES, kLongBytes, false, true},
        {"LINESTRING", DBTYPE_BYTES, kLongBytes, false, true},
        {"POLYGON", DBTYPE_BYTES, kLongBytes, false, true},
        {"MULTIPOINT", DBTYPE_BYTES, kLongBytes, false, true},
        {"MULTILINESTRING", DBTYPE_BYTES, kLongBytes, false, true},
        {"MULTIPOLYGON", DBTYPE_BYTES, kLongBytes, false, true},
        {"GEOMETRYCOLLECTION", DBTYPE_BYTES, kLongBytes, false, true},
        // Words that take a length, without one.
        {"NCHAR", DBTYPE_WSTR, 1024, false, false},
        {"CHAR", DBTYPE_WSTR, 1024, false, false},
        {"CHARACTER", DBTYPE_WSTR, 1024, false, false},
        {"NVARCHAR", DBTYPE_WSTR, 1024, false, false},
        {"VARCHAR", DBTYPE_WSTR, 1024, false, false},
        {"TEXT", DBTYPE_WSTR, 1024, false, false},
        {"CLOB", DBTYPE_WSTR, 1024, false, false},
        {"", DBTYPE_WSTR, 1024, false, false},
        {"   ", DBTYPE_WSTR, 1024, false, false},
    };
    for (const auto& c : cases)
        ExpectType(c);
}

TEST(MapDeclaredType, LengthsPrecisionAndScale)
{
    // Blanks and tabs around the bracket are ignored. The 19 for numeric types is the size of the
    // DB_NUMERIC structure, so it stays the same whatever the precision. Without a bracket the
    // precision is 18 and the scale 0; NUMERIC(10) changes only the precision.
    const std::vector<TypeCase> cases = {
        {"NCHAR(10)", DBTYPE_WSTR, 10, true, false},
        {"CHAR(3)", DBTYPE_WSTR, 3, true, false},
        {"CHARACTER(20)", DBTYPE_WSTR, 20, true, false},
        {"NVARCHAR(40)", DBTYPE_WSTR, 40, false, false},
        {"NVARCHAR (40)", DBTYPE_WSTR, 40, false, false},
        {"nvarchar\t( 40 )", DBTYPE_WSTR, 40, false, false},
        {"VARCHAR(2000)", DBTYPE_WSTR, 2000, false, false},
        {"TEXT(50)", DBTYPE_WSTR, 50, false, false},
        {"CLOB(50)", DBTYPE_WSTR, 50, false, false},
        {"BINARY(16)", DBTYPE_BYTES, 16, true, false},
        {"VARBINARY(100)", DBTYPE_BYTES, 100, false, false},
        {"NUMERIC", DBTYPE_NUMERIC, 19, true, false, 18, 0},
        {"NUMERIC(10)", DBTYPE_NUMERIC, 19, true, false, 10, 0},
        {"numeric(10, 2)", DBTYPE_NUMERIC, 19, true, false, 10, 2},
        {"DECIMAL (5,5)", DBTYPE_NUMERIC, 19, true, false, 5, 5},
        {"DEC(38,0)", DBTYPE_NUMERIC, 19, true, false, 38, 0},
        // A bracket on a type that takes none changes nothing.
        {"INT(11)", DBTYPE_I4, 4, true, false},
        {"DATETIME2(7)", DBTYPE_DBTIMESTAMP, 16, true, false},
        {"INTEGER UNSIGNED", DBTYPE_I8, 8, true, false},
    };
    for (const auto& c : cases)
        ExpectType(c);
}

TEST(MapDeclaredType, UnknownFirstWordsFallBackOnAffinity)
{
    // The whole word must match to count as known: POINT is binary, but POINTS is unknown and
    // becomes an integer because it contains INT. In the same way LONGTEXT is text through TEXT
    // and MEDIUMBLOB binary through BLOB. JSON contains none of these and ends as text. A length
    // is still read for text found this way, as in VARYING CHARACTER(255).
    const std::vector<TypeCase> cases = {
        {"UNSIGNED BIG INT", DBTYPE_I8, 8, true, false},
        {"POINTS", DBTYPE_I8, 8, true, false},
        {"LONG VARCHAR", DBTYPE_WSTR, 1024, false, false},
        {"VARYING CHARACTER(255)", DBTYPE_WSTR, 255, false, false},
        {"NATIVE CHARACTER(70)", DBTYPE_WSTR, 70, false, false},
        {"LONGTEXT", DBTYPE_WSTR, 1024, false, false},
        {"MEDIUMCLOB", DBTYPE_WSTR, 1024, false, false},
        {"MEDIUMBLOB", DBTYPE_BYTES, kLongBytes, false, true},
        {"REALLY", DBTYPE_R8, 8, true, false},
        {"FLOATING", DBTYPE_R8, 8, true, false},
        {"DOUBLEWIDE", DBTYPE_R8, 8, true, false},
        {"JSON", DBTYPE_WSTR, 1024, false, false},
        {"\"VARCHAR\"(10)", DBTYPE_WSTR, 10, false, false},
        {"[weird type]", DBTYPE_WSTR, 1024, false, false},
    };
    for (const auto& c : cases)
        ExpectType(c);
}

TEST(MapDeclaredType, HostileBracketsGiveSaneTypes)
{
    // Too large a number is cut to the ceiling and must not wrap: 4294967297 is 2^32 + 1 and would
    // become 1 in 32 bits. A zero, negative, unreadable or unclosed length counts as none. For
    // numerics the precision is cut to 38 first and the scale then to the precision, so (300, 200)
    // gives 38 and 38, and (10, 20) gives 10 and 10. One bad part drops the whole bracket:
    // NUMERIC(10,) goes back to 18 and 0.
    const std::vector<TypeCase> cases = {
        {"VARCHAR(99999999999999999999999999)", DBTYPE_WSTR, kLongChars, false, false},
        {"NCHAR(4294967297)", DBTYPE_WSTR, kLongChars, true, false},
        {"BINARY(99999999999)", DBTYPE_BYTES, kLongBytes, true, false},
        {"VARCHAR(-5)", DBTYPE_WSTR, 1024, false, false},
        {"VARCHAR(0)", DBTYPE_WSTR, 1024, false, false},
        {"VARCHAR(MAX)", DBTYPE_WSTR, 1024, false, false},
        {"VARCHAR(10", DBTYPE_WSTR, 1024, false, false},
        {"VARCHAR()", DBTYPE_WSTR, 1024, false, false},
        {"VARBINARY(MAX)", DBTYPE_BYTES, kLongBytes, false, true},
        {"NUMERIC(300, 200)", DBTYPE_NUMERIC, 19, true, false, 38, 38},
        {"NUMERIC(10, 20)", DBTYPE_NUMERIC, 19, true, false, 10, 10},
        {"NUMERIC(99999999999999999999999, 2)", DBTYPE_NUMERIC, 19, true, false, 38, 2},
        {"NUMERIC(0)", DBTYPE_NUMERIC, 19, true, false, 18, 0},
        {"NUMERIC(10,)", DBTYPE_NUMERIC, 19, true, false, 18, 0},
        {"NUMERIC(a,b)", DBTYPE_NUMERIC, 19, true, false, 18, 0},
        {"(((((", DBTYPE_WSTR, 1024, false, false},
        {"CHAR(((10)))", DBTYPE_WSTR, 1024, false, false},
    };
    for (const auto& c : cases)
        ExpectType(c);
}

} // namespace
