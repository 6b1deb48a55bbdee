// Files that other programs write: a GeoPackage and a SpatiaLite database made by GDAL's ogr2ogr,
// and a fossil repository with one commit. Every table is read whole through the dump's read path
// and held against what the engine itself reads: the same rows, each value shown as its column's
// type shows it, and no "(error)" for a value the program wrote validly.

#include <algorithm>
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
                   "3,Gamma,,0,0\n");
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

struct ProgramCase {
    const char* name;
    const char* program; // the program that writes the file
    MakeFile make;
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
            return {};
        const std::vector<std::string> texts =
            engine.Texts("SELECT strftime('" + std::string(picture) + "', " + argument + ")");
        return texts.empty() || texts[0].empty() ? std::vector<std::string>{"(error)"} : texts;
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
    case DBTYPE_I8:
    case DBTYPE_I4:
    case DBTYPE_I2:
        if (value.type == 1)
            return {std::to_string(value.integer)};
        return {};
    case DBTYPE_R8: {
        if (value.type != 1 && value.type != 2)
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.type == 1 ? static_cast<double>(value.integer) : value.real);
        return {text};
    }
    case DBTYPE_DBTIMESTAMP: return engineTime("%Y-%m-%d %H:%M:%S");
    case DBTYPE_DBDATE: return engineTime("%Y-%m-%d");
    case DBTYPE_DBTIME: return engineTime("%H:%M:%S");
    case DBTYPE_BYTES:
        if (value.type == 3 || value.type == 4)
            return {"(binary)"};
        return {};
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
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const std::vector<std::string> cells = Split(lines[r], '\t');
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

INSTANTIATE_TEST_SUITE_P(Programs, OtherProgramsFiles,
                         ::testing::Values(ProgramCase{"GeoPackage", "ogr2ogr", MakeGeoPackage},
                                           ProgramCase{"SpatiaLite", "ogr2ogr", MakeSpatiaLite},
                                           ProgramCase{"FossilRepository", "fossil", MakeFossilRepository}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
