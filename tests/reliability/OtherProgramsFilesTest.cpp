// Files that other programs write: a GeoPackage and a SpatiaLite database made by GDAL's ogr2ogr,
// a fossil repository with one commit, a Django-style table written by Python's sqlite3 module and
// an archive made by the sqlite3 shell's -A. Every table is read whole through the dump's read path
// and held against what the engine itself reads: the same rows, each value shown as its column's
// type shows it or, when the type cannot hold it, as it is stored, and no "(error)" for a value the
// program wrote validly.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "provider/ColumnTypes.h"
#include "provider/Provider.h"
#include "DumpEscapes.h"
#include "EngineFile.h"
#include "ReadEverything.h"
#include "TempDir.h"

namespace {

constexpr std::size_t kCellCharacters = 259; // a cell's buffer less its terminator

// Runs a shell command quietly; true when it succeeded.
bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool Installed(const std::string& program)
{
    return Run("command -v " + program);
}

// The points the GDAL files are made from, with a date of each form GDAL writes and an empty one.
void WritePoints(const std::string& csv)
{
    WriteFileBytes(csv,
                   "id,name,seen,x,y\n"
                   "1,Alpha,2026-12-24T11:36:21Z,10.5,20.25\n"
                   "2,\"Beta, the \"\"second\"\"\",2025-01-02T03:04:05.250Z,-1.5,2.5\n"
                   "3,Gamma,,0,0\n"
                   "4,Delta,2024-02-29T00:00:00Z,0.1234565,48.8566145\n");
}

// Makes the case's file at path with its program; false when that failed.
using MakeFile = bool (*)(const TempDir& dir, const std::string& path);

bool MakeGeoPackage(const TempDir& dir, const std::string& path)
{
    WritePoints(dir.File("points.csv"));
    return Run("ogr2ogr -f GPKG '" + path + "' '" + dir.File("points.csv") +
               "' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo AUTODETECT_TYPE=YES -nln shops");
}

bool MakeSpatiaLite(const TempDir& dir, const std::string& path)
{
    WritePoints(dir.File("points.csv"));
    return Run("ogr2ogr -f SQLite -dsco SPATIALITE=YES '" + path + "' '" + dir.File("points.csv") +
               "' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo AUTODETECT_TYPE=YES -nln shops");
}

bool MakeFossilRepository(const TempDir& dir, const std::string& path)
{
    // Fossil keeps its settings in the home folder and names the committer after the user.
    const std::string env = "HOME='" + dir.path() + "' USER=tester ";
    const std::string work = dir.File("work");
    return Run(env + "fossil init '" + path + "'") && Run("mkdir '" + work + "'") &&
        Run("cd '" + work + "' && " + env + "fossil open '" + path + "'") &&
        Run("printf 'hello\\n' > '" + work + "/a.txt'") && Run("cd '" + work + "' && " + env + "fossil add a.txt") &&
        Run("cd '" + work + "' && " + env + "fossil commit --no-warnings -m 'first commit'");
}

// A shop's table as Django declares it, written through Python's sqlite3 module with Django's
// adapters: decimals as their text, so that the plain "decimal" column holds reals.
bool MakeDjangoTable(const TempDir& dir, const std::string& path)
{
    const std::string script = dir.File("django.py");
    WriteFileBytes(
        script,
        "import datetime, decimal, sqlite3, sys\n"
        "sqlite3.register_adapter(decimal.Decimal, str)\n"
        "sqlite3.register_adapter(datetime.datetime, lambda d: d.isoformat(' '))\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "db.execute('CREATE TABLE \"shop_product\" (\"id\" integer NOT NULL PRIMARY KEY AUTOINCREMENT, '\n"
        "           '\"name\" varchar(100) NOT NULL, \"price\" decimal NOT NULL, \"weight\" real NULL, '\n"
        "           '\"in_stock\" bool NOT NULL, \"added\" datetime NOT NULL)')\n"
        "D = decimal.Decimal\n"
        "at = datetime.datetime(2024, 1, 2, 3, 4, 5, 123456)\n"
        "db.executemany('INSERT INTO \"shop_product\" (\"name\", \"price\", \"weight\", \"in_stock\", \"added\") '\n"
        "               'VALUES (?, ?, ?, ?, ?)', [\n"
        "    ('Tea', D('49.90'), 0.1234565, True, at),\n"
        "    ('Refund', D('-0.50'), None, False, at),\n"
        "    ('Sample', D('0.40'), 1e300, True, at),\n"
        "    ('Kettle', D('50.00'), 2.5, False, at)])\n"
        "db.commit()\n");
    return Run("python3 '" + script + "' '" + path + "'");
}

// An archive of one file dated after 2038, as the sqlite3 shell's -A makes it: its sqlar table
// declares mtime INT.
bool MakeSqliteArchive(const TempDir& dir, const std::string& path)
{
    const std::string work = dir.File("archived");
    return Run("mkdir '" + work + "'") && Run("printf 'hello\\n' > '" + work + "/hello.txt'") &&
        Run("touch -d '2040-01-01 00:00:00 UTC' '" + work + "/hello.txt'") &&
        Run("cd '" + work + "' && sqlite3 '" + path + "' -Ac hello.txt");
}

// Cells of one column that the case must show, row by row, beside the check of every cell.
struct ColumnCells {
    const char* table = nullptr; // none when null
    const char* column = nullptr;
    std::vector<std::string> cells;
};

struct ProgramCase {
    const char* name;
    const char* program; // the program that writes the file
    MakeFile make;
    ColumnCells known;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string SqlText(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// Text as the dump writes a cell: a NUL shows as the space the cell shows for it.
std::string Escaped(std::u16string text)
{
    std::replace(text.begin(), text.end(), u'\0', u' ');
    return DumpEscaped(Utf16ToUtf8(text));
}

// A real as SQL writes it back exactly.
std::string RealLiteral(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A real in the shortest form that reads back as the same double; infinities as the engine writes them.
std::string Shortest(double value, std::chars_format format = std::chars_format::general)
{
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, format);
    return std::string(text, result.ptr);
}

// A value as it is stored, as a cell shows one its column's type cannot hold.
std::vector<std::string> StoredCells(const EngineValue& value)
{
    switch (value.type) {
    case 1: return {std::to_string(value.integer)};
    case 2: return {Shortest(value.real)};
    case 3: {
        const std::u16string text = Utf8ToUtf16(value.bytes);
        if (text.size() <= kCellCharacters)
            return {Escaped(text)};
        return {Escaped(text.substr(0, kCellCharacters)), Escaped(text.substr(0, kCellCharacters - 1))};
    }
    case 4: return {"(binary)"};
    default: return {"(null)"};
    }
}

// A NUMERIC of that scale: the digits the value was written with, padded to the scale, unless it
// has more decimals than the scale, which show as stored.
std::vector<std::string> NumericCells(const EngineValue& value, int scale)
{
    std::string digits;
    if (value.type == 1)
        digits = std::to_string(value.integer);
    else if (value.type == 2 && std::isfinite(value.real))
        digits = Shortest(value.real, std::chars_format::fixed);
    else
        return StoredCells(value);
    const std::size_t point = digits.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    if (decimals > scale)
        return StoredCells(value);
    if (scale > 0 && point == std::string::npos)
        digits += '.';
    return {(digits == "-0" ? "0" : digits) + std::string(static_cast<std::size_t>(scale - decimals), '0')};
}

// What a cell may show for a value the engine read; empty when any text but "(error)" will do.
std::vector<std::string> ExpectedCells(EngineFile& engine, const EngineValue& value, const std::string& declared)
{
    if (value.type == 5)
        return {"(null)"};
    const ColumnType type = MapDeclaredType(declared);
    if (type.isLong || type.size > 1024)
        return {"(blob)"};
    // The engine's own reading of a value as a date and time, as the provider reads numbers.
    const auto engineTime = [&](const char* picture) -> std::vector<std::string> {
        std::string argument;
        if (value.type == 1)
            argument = std::to_string(value.integer) + ", 'unixepoch'";
        else if (value.type == 2)
            argument = RealLiteral(value.real);
        else if (value.type == 3)
            argument = SqlText(value.bytes);
        else
            return StoredCells(value);
        const std::vector<std::string> texts =
            engine.Texts("SELECT strftime('" + std::string(picture) + "', " + argument + ")");
        return texts.empty() || texts[0].empty() ? StoredCells(value) : texts;
    };
    const auto integer = [&](long long low, long long high) -> std::vector<std::string> {
        if (value.type == 1 && value.integer >= low && value.integer <= high)
            return {std::to_string(value.integer)};
        if (value.type == 2 && std::trunc(value.real) == value.real && value.real >= static_cast<double>(low) &&
            value.real <= static_cast<double>(high))
            return {std::to_string(static_cast<long long>(value.real))};
        return StoredCells(value);
    };
    switch (type.type) {
    case DBTYPE_WSTR: {
        if (value.type == 1)
            return {std::to_string(value.integer)};
        if (value.type != 3 && value.type != 4)
            return {};
        // A blob is text only when its bytes are UTF-8 without a NUL.
        const std::u16string text = Utf8ToUtf16(value.bytes);
        if (value.type == 4 && (Utf16ToUtf8(text) != value.bytes || value.bytes.find('\0') != std::string::npos))
            return {"(binary)"};
        const std::size_t limit = std::min<std::size_t>(type.size, kCellCharacters);
        if (text.size() <= limit)
            return {Escaped(text)};
        return {Escaped(text.substr(0, limit)), Escaped(text.substr(0, limit - 1))};
    }
    case DBTYPE_I8: return integer(INT64_MIN, INT64_MAX);
    case DBTYPE_I4: return integer(INT32_MIN, INT32_MAX);
    case DBTYPE_I2: return integer(INT16_MIN, INT16_MAX);
    case DBTYPE_UI1: return integer(0, 255);
    case DBTYPE_BOOL:
        if (value.type == 1 || (value.type == 2 && std::trunc(value.real) == value.real))
            return {(value.type == 1 ? value.integer != 0 : value.real != 0) ? "True" : "False"};
        return StoredCells(value);
    case DBTYPE_R8:
    case DBTYPE_R4: {
        if (value.type != 1 && value.type != 2)
            return StoredCells(value);
        double number = value.type == 1 ? static_cast<double>(value.integer) : value.real;
        if (type.type == DBTYPE_R4) {
            if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
                return StoredCells(value);
            number = static_cast<float>(number);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%g", number);
        return {text};
    }
    case DBTYPE_NUMERIC: return NumericCells(value, type.scale);
    case DBTYPE_DBTIMESTAMP: return engineTime("%Y-%m-%d %H:%M:%S");
    case DBTYPE_DBDATE: return engineTime("%Y-%m-%d");
    case DBTYPE_DBTIME: return engineTime("%H:%M:%S");
    case DBTYPE_BYTES:
        if (value.type == 3 || value.type == 4)
            return {"(binary)"};
        return StoredCells(value);
    default: return {};
    }
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

class OtherProgramsFiles : public ::testing::TestWithParam<ProgramCase> {
protected:
    static void SetUpTestSuite()
    {
        RegisterProvider();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    }
    static void TearDownTestSuite() { CoUninitialize(); }
};

TEST_P(OtherProgramsFiles, EveryTableReadsAsTheEngineReadsIt)
{
    const ProgramCase& c = GetParam();
    if (!Installed(c.program))
        GTEST_SKIP() << c.program << " is not installed on this machine, so no " << c.name << " file can be made";
    TempDir dir;
    const std::string path = dir.File("made-by-" + std::string(c.program));
    ASSERT_TRUE(c.make(dir, path)) << c.program << " could not make the file";

    const Reading reading = ReadEverything(path, {});
    ASSERT_EQ(reading.treeExit, 0) << reading.treeErr;
    ASSERT_GT(reading.listed, 0u);
    EngineFile engine(path);
    ASSERT_TRUE(engine.opened());
    for (std::size_t t = 0; t < reading.listed; ++t) {
        const TableReading& table = reading.tables[t];
        SCOPED_TRACE(table.name);
        const EngineTable scan = engine.ScanTable(table.name);
        if (!scan.prepared) {
            // A virtual table whose module the engine lacks: neither reads it.
            EXPECT_EQ(table.rowsExit, 1) << table.rowsOut;
            continue;
        }
        ASSERT_TRUE(scan.complete);
        ASSERT_EQ(table.rowsExit, 0) << table.rowsErr;
        std::vector<std::string> lines = Split(table.rowsOut, '\n');
        ASSERT_TRUE(lines.size() >= 2 && lines.back().empty()) << "the headings, then every line ended";
        lines.pop_back();
        lines.erase(lines.begin()); // the headings
        ASSERT_EQ(lines.size(), scan.rows.size());
        std::size_t knownColumn = scan.columns.size();
        if (c.known.table && table.name == c.known.table) {
            for (std::size_t i = 0; i < scan.columns.size(); ++i)
                if (scan.columns[i].name == c.known.column)
                    knownColumn = i;
            ASSERT_LT(knownColumn, scan.columns.size()) << c.known.column;
            ASSERT_EQ(lines.size(), c.known.cells.size());
        }
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const std::vector<std::string> cells = Split(lines[r], '\t');
            if (knownColumn < cells.size()) {
                EXPECT_EQ(cells[knownColumn], c.known.cells[r]) << "row " << r << " of " << c.known.column;
            }
            ASSERT_EQ(cells.size(), scan.columns.size()) << lines[r];
            for (std::size_t i = 0; i < cells.size(); ++i) {
                SCOPED_TRACE("row " + std::to_string(r) + ", column " + scan.columns[i].name);
                const std::vector<std::string> expected =
                    ExpectedCells(engine, scan.rows[r][i], scan.columns[i].declared);
                if (expected.empty())
                    EXPECT_NE(cells[i], "(error)");
                else
                    EXPECT_NE(std::find(expected.begin(), expected.end(), cells[i]), expected.end())
                        << cells[i] << " where the engine's value gives " << expected[0];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OtherProgramsFiles,
    ::testing::Values(
        // A REAL column through the double: 0.1234565 as a 4-byte float shows 0.123457.
        ProgramCase{"GeoPackage", "ogr2ogr", MakeGeoPackage, {"shops", "x", {"10.5", "-1.5", "0", "0.123456"}}},
        ProgramCase{"SpatiaLite", "ogr2ogr", MakeSpatiaLite, {}},
        ProgramCase{"FossilRepository", "fossil", MakeFossilRepository, {}},
        // Decimals kept as their stored reals, never rounded to the column's scale of 0.
        ProgramCase{
            "DjangoDecimals", "python3", MakeDjangoTable, {"shop_product", "price", {"49.9", "-0.5", "0.4", "50"}}},
        // A time after 2038 in an INT column, shown as it is stored.
        ProgramCase{"SqliteArchive", "sqlite3", MakeSqliteArchive, {"sqlar", "mtime", {"2208988800"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
