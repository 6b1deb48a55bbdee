// Damaged database files: every case either fails to open with the Open command's message, or shows
// what can be read (the tree, and every table's rows forward, backward and after jumps) without a
// crash, a hang or a sanitizer report, never with one row's values in another row, and never
// changes the file or its folder. The rows are held against what the engine itself reads of the
// same bytes. The encrypted twins run the same checks through the decrypting layer, against the plain
// bytes it hands the engine; a page whose encrypted bytes are damaged must read as a damaged page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/com/Com.h"
#include "platform/kernel/WideString.h"
#include "db/DbConnection.h"
#include "db/TableCursor.h"
#include "provider/ColumnTypes.h"
#include "provider/Provider.h"
#include "tableview/GridReader.h"
#include "quillory-dump/DumpText.h"
#include "ChildReading.h"
#include "DamagedCorpus.h"
#include "EngineFile.h"
#include "FixtureDb.h"
#include "TempDir.h"

namespace {

// A reading that takes longer than this is a hang; the slowest case takes well under a second.
constexpr int kHangSeconds = 120;
// Characters a cell shows: the list's 260-character buffer less its terminating zero.
constexpr std::size_t kCellCharacters = 259;
// The most characters the table list gives of a name.
constexpr std::size_t kNameCharacters = 128;
// Faults listed in a failure message; the count is always given.
constexpr std::size_t kReportedFaults = 40;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The lines of an output in which every line ends with a newline; nullopt if the last one does not.
std::optional<std::vector<std::string>> Lines(const std::string& text)
{
    if (text.empty())
        return std::vector<std::string>();
    if (text.back() != '\n')
        return std::nullopt;
    return Split(text.substr(0, text.size() - 1), '\n');
}

bool IsValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        char32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, code = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= text.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        if ((n == 2 && code < 0x800) || (n == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// What a cell must show for a value the engine read: exactly one text, one of a few (a value cut
// to its slot or to the cell), or anything (a pairing of value and column type whose text is not
// worth spelling out here; such cells are still covered by the row-tag check).
struct ExpectedCell {
    bool any = false;
    std::vector<std::string> texts;
    bool Matches(const std::string& cell) const
    {
        return any || std::find(texts.begin(), texts.end(), cell) != texts.end();
    }
};

ExpectedCell ExpectText(const std::u16string& text, std::size_t slotCharacters)
{
    const std::size_t limit = std::min(slotCharacters, kCellCharacters);
    if (text.size() <= limit)
        return {false, {EscapeText(text)}};
    // Cut to the slot or the cell; one less when the cut would split a surrogate pair.
    return {false, {EscapeText(text.substr(0, limit)), EscapeText(text.substr(0, limit - (limit > 0)))}};
}

ExpectedCell Expect(const EngineValue& value, const std::string& declared)
{
    const ColumnType type = MapDeclaredType(declared);
    if (value.type == 5)
        return {false, {"(null)"}};
    // Long columns are bound as stream objects and never fetched.
    if (type.isLong || type.size > 1024)
        return {false, {"(blob)"}};
    const bool integer = value.type == 1;
    switch (type.type) {
    case DBTYPE_I8:
    case DBTYPE_I4:
    case DBTYPE_I2:
        // An integer beyond the column's type shows as stored too, and so does text.
        if (integer)
            return {false, {std::to_string(value.integer)}};
        if (value.type == 3 && IsValidUtf8(value.bytes) && value.bytes.find('\0') == std::string::npos)
            return ExpectText(Utf8ToUtf16(value.bytes), kCellCharacters);
        break;
    case DBTYPE_WSTR:
        if (integer)
            return ExpectText(Utf8ToUtf16(std::to_string(value.integer)), type.size);
        if (value.type == 3 && IsValidUtf8(value.bytes) && value.bytes.find('\0') == std::string::npos)
            return ExpectText(Utf8ToUtf16(value.bytes), type.size);
        break;
    default: break;
    }
    return {true, {}};
}

bool RowMatches(const std::vector<std::string>& cells, const EngineRow& row, const std::vector<EngineColumn>& columns)
{
    if (cells.size() != row.size() || row.size() != columns.size())
        return false;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!Expect(row[i], columns[i].declared).Matches(cells[i]))
            return false;
    return true;
}

bool IsEmptyRow(const std::vector<std::string>& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

// The row numbers the fixtures write into their texts ("r7-name"): one row's cells carry one number.
std::set<long> RowTags(const std::vector<std::string>& cells)
{
    std::set<long> tags;
    for (const std::string& cell : cells) {
        for (std::size_t at = 0; (at = cell.find('r', at)) != std::string::npos; ++at) {
            if (at > 0 && std::isalnum(static_cast<unsigned char>(cell[at - 1])))
                continue;
            std::size_t end = at + 1;
            while (end < cell.size() && std::isdigit(static_cast<unsigned char>(cell[end])))
                ++end;
            if (end > at + 1 && end < cell.size() && cell[end] == '-' && end - at < 12)
                tags.insert(std::stol(cell.substr(at + 1, end - at - 1)));
        }
    }
    return tags;
}

std::optional<long long> AsInteger(const std::string& cell)
{
    if (cell.empty() || cell.size() > 19)
        return std::nullopt;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(cell, &used);
        if (used == cell.size())
            return value;
    } catch (...) {
    }
    return std::nullopt;
}

std::string Cut(const std::string& name)
{
    const std::u16string wide = Utf8ToUtf16(name);
    return Utf16ToUtf8(wide.substr(0, kNameCharacters));
}

struct Figures {
    int cases = 0;
    int refused = 0;      // failed to open with the Open command's message
    int refusedSound = 0; // ... although the engine finds nothing wrong with the file
    int opened = 0;
    int tablesRead = 0;      // tables whose rows came out
    int tablesRefused = 0;   // "Cannot open table: "
    long rowsShown = 0;      // rows with at least one cell
    long rowsEmpty = 0;      // rows that could not be reached, drawn empty
    long rowsByPosition = 0; // rows held against the engine's row at the same position
    long rowsByKey = 0;      // rows held against the engine's row of the same rowid
    long rowsByTag = 0;      // rows whose values the engine cannot give back, checked by their tags
    long rowsAfterJumps = 0; // rows read again after jumps to random screens
};

// One family of damage done to one fixture, or to its encrypted twin: a test of its own, so that the
// parts run side by side.
struct CorpusPart {
    std::string family;
    std::string fixture;
    bool encrypted = false;
};

std::string PartName(const CorpusPart& part)
{
    return (part.encrypted ? "encrypted_" : "") + part.family + "_" + part.fixture;
}

void PrintTo(const CorpusPart& part, std::ostream* out)
{
    *out << PartName(part);
}

std::vector<CorpusPart> CorpusParts()
{
    std::vector<CorpusPart> parts;
    for (bool encrypted : {false, true})
        for (const std::string& family : CaseFamilies(encrypted))
            for (const std::string& fixture : FixtureNames())
                parts.push_back({family, fixture, encrypted});
    return parts;
}

// The provider registered and COM initialised, as the dump's main does.
class WithProvider : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterProvider();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    }
    static void TearDownTestSuite() { CoUninitialize(); }
};

class DamagedFiles : public WithProvider, public ::testing::WithParamInterface<CorpusPart> {
protected:
    // Checks one case; every fault found goes to problems, named after the case.
    void Check(const DamagedCase& c, Figures& figures, std::vector<std::string>& problems);

private:
    // sound: the engine finds the file's b-trees in order, so its scan gives every row's position.
    void CheckRows(const DamagedCase& c, const TableReading& table, EngineFile& engine, bool sound, Figures& figures,
                   std::vector<std::string>& problems);
};

void DamagedFiles::Check(const DamagedCase& c, Figures& figures, std::vector<std::string>& problems)
{
    auto fault = [&](const std::string& what) { problems.push_back(c.name + ": " + what); };
    ++figures.cases;

    TempDir folder, reference;
    const std::string path = folder.File("damaged.sdf");
    WriteFileBytes(path, c.bytes);
    WriteFileBytes(reference.File("damaged.sdf"), c.encrypted ? c.plain : c.bytes);
    for (const auto& [suffix, bytes] : c.beside) {
        WriteFileBytes(path + suffix, bytes);
        WriteFileBytes(reference.File("damaged.sdf") + suffix, bytes);
    }
    const auto before = SnapshotFolder(folder.path());

    const ChildReading child = ReadInChild(path, c.tables, kHangSeconds, c.encrypted ? CorpusKey() : u"");

    if (SnapshotFolder(folder.path()) != before)
        fault("the file or its folder changed");
    if (child.end == ChildReading::End::TimedOut) {
        fault("no end within " + std::to_string(kHangSeconds) + " s\n" + child.log);
        return;
    }
    if (child.end != ChildReading::End::Finished) {
        fault("crashed (status " + std::to_string(child.status) + ")\n" + child.log);
        return;
    }
    if (!child.log.empty())
        fault("wrote to standard error:\n" + child.log);

    const Reading& r = child.reading;
    // QUILLORY_CORPUS_LIST set: every case's outcome is listed on standard output.
    if (std::getenv("QUILLORY_CORPUS_LIST"))
        std::cout << (r.treeExit != 0 ? "refused" : "opened") << "\t" << c.name << "\n";
    if (r.treeExit != 0) {
        ++figures.refused;
        // The first line, and a second that says why, or none.
        const std::string refused = "Cannot open database file: " + path + "\n";
        const bool openMessage = r.treeErr.compare(0, refused.size(), refused) == 0 &&
            std::count(r.treeErr.begin() + static_cast<long>(refused.size()), r.treeErr.end(), '\n') <= 1 &&
            r.treeErr.back() == '\n';
        if (!openMessage && r.treeErr != "Failed to open session.\n")
            fault("failed without the Open command's message: " + r.treeErr);
        if (!r.treeOut.empty())
            fault("printed a tree although it failed");
        EngineFile engine(reference.File("damaged.sdf"), !c.beside.empty());
        if (!c.ciphertextDamaged && engine.PassesIntegrityCheck())
            ++figures.refusedSound;
        return;
    }
    ++figures.opened;
    if (c.mustRefuse)
        fault("opened although the schema's page is damaged");
    if (!r.treeErr.empty())
        fault("tree with an error: " + r.treeErr);
    if (r.treeOut.rfind(path + "\n", 0) != 0)
        fault("the tree does not start with the root item");

    EngineFile engine(reference.File("damaged.sdf"), !c.beside.empty());
    if (engine.ReadsSchema()) {
        std::vector<std::string> expected;
        for (const std::string& name : engine.UserTables())
            expected.push_back(Cut(name));
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < r.listed && i < r.tables.size(); ++i)
            listed.push_back(r.tables[i].name);
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        if (listed != expected)
            fault("the tree lists other tables than the schema holds");
    }
    const bool sound = !c.ciphertextDamaged && engine.PassesIntegrityCheck();
    for (const TableReading& table : r.tables) {
        if (table.name == c.mustFailTable && table.rowsExit == 0)
            problems.push_back(c.name + ": table " + table.name + ": every row read although a page of it is damaged");
        CheckRows(c, table, engine, sound, figures, problems);
    }
}

void DamagedFiles::CheckRows(const DamagedCase& c, const TableReading& table, EngineFile& engine, bool sound,
                             Figures& figures, std::vector<std::string>& problems)
{
    auto fault = [&](const std::string& what) { problems.push_back(c.name + ": table " + table.name + ": " + what); };
    // Exit 3: the rows came out, some of them drawn empty because they could not be read.
    const bool someUnread = table.rowsExit == 3;
    if (table.rowsExit != 0 && !someUnread) {
        ++figures.tablesRefused;
        if (table.rowsErr != "Cannot open table: " + table.name + "\n")
            fault("failed without the table's message: " + table.rowsErr);
        if (!table.rowsOut.empty())
            fault("printed rows although it failed");
        return;
    }
    ++figures.tablesRead;
    const auto lines = Lines(table.rowsOut);
    if (!lines || lines->empty()) {
        fault("no heading line, or a line without its end");
        return;
    }
    // Every row of the fixtures has a cell that is not empty, so the rows drawn empty are the ones
    // that could not be read, and the dump counts exactly those; a count that failed stops the rows
    // where it did, and the dump says from which row on it does not know.
    const auto emptyRows = std::count_if(lines->begin() + 1, lines->end(),
                                         [](const std::string& line) { return IsEmptyRow(Split(line, '\t')); });
    const std::string unreadPrefix = "Some rows could not be read: ";
    const std::string countStopped = unreadPrefix + (emptyRows > 0 ? std::to_string(emptyRows) + ", and " : "") +
        "an unknown number from row " + std::to_string(lines->size() - 1) + " on\n";
    if (someUnread ? table.rowsErr != unreadPrefix + std::to_string(emptyRows) + "\n" && table.rowsErr != countStopped
                   : !table.rowsErr.empty() || emptyRows != 0)
        fault("exit " + std::to_string(table.rowsExit) + " with " + std::to_string(emptyRows) +
              " rows drawn empty and the error: " + table.rowsErr);

    const EngineTable scan = engine.ScanTable(table.name);
    const std::size_t columns = Split(lines->front(), '\t').size();
    if (scan.prepared) {
        std::string heading;
        for (std::size_t i = 0; i < scan.columns.size(); ++i)
            heading += (i ? "\t" : "") + EscapeText(Utf8ToUtf16(scan.columns[i].name));
        if (heading != lines->front())
            fault("headings " + lines->front() + " where the engine has " + heading);
    }
    // On a sound file every row stands in the engine's position for it. On a damaged one the order
    // of the rows is whatever each query makes of the damage, so a row shown must be one the engine
    // reads there or elsewhere in the table, whole, or one it finds by its rowid. The rows read
    // backward and after jumps are held to the same rules as the rows read forward.
    const bool strict = sound && scan.complete;
    auto check = [&](std::size_t row, const std::string& line, const char* how, bool counted) {
        const std::vector<std::string> cells = Split(line, '\t');
        const std::string where = "row " + std::to_string(row) + " read " + how + " [" + line.substr(0, 200) + "]: ";
        if (cells.size() != columns) {
            fault(where + "not one cell per heading");
            return;
        }
        if (IsEmptyRow(cells)) {
            figures.rowsEmpty += counted;
            return;
        }
        figures.rowsShown += counted;
        if (RowTags(cells).size() > 1)
            fault(where + "values of more than one row");
        if (!scan.prepared)
            return;
        if (strict) {
            figures.rowsByPosition += counted;
            if (row >= scan.rows.size())
                fault(where + "the engine has no row there");
            else if (!RowMatches(cells, scan.rows[row], scan.columns))
                fault(where + "the engine's row there differs");
            return;
        }
        if (row < scan.rows.size() && RowMatches(cells, scan.rows[row], scan.columns)) {
            figures.rowsByPosition += counted;
            return;
        }
        EngineRow byKey;
        const auto key = AsInteger(cells.front());
        if (std::any_of(scan.rows.begin(), scan.rows.end(),
                        [&](const EngineRow& e) { return RowMatches(cells, e, scan.columns); }) ||
            (scan.hasRowid && key && engine.RowByRowid(table.name, *key, &byKey) &&
             RowMatches(cells, byKey, scan.columns))) {
            figures.rowsByKey += counted;
            return;
        }
        figures.rowsByTag += counted;
        if (scan.complete)
            fault(where + "no row of the engine's has these values");
    };
    const std::size_t rows = lines->size() - 1;
    for (std::size_t row = 0; row < rows; ++row)
        check(row, (*lines)[row + 1], "forward", true);
    for (std::size_t row = 0; row < table.backward.size(); ++row)
        check(row, table.backward[row], "backward", false);
    for (const auto& [row, line] : table.jumps) {
        figures.rowsAfterJumps += 1;
        if (row < 0 || static_cast<std::size_t>(row) >= rows)
            fault("a jump read row " + std::to_string(row) + " of " + std::to_string(rows));
        else
            check(static_cast<std::size_t>(row), line, "after a jump", false);
    }
    if (table.backwardOpened && table.backward.size() != lines->size() - 1)
        fault("read backward it has " + std::to_string(table.backward.size()) + " rows");
}

TEST_P(DamagedFiles, FailToOpenOrShowWhatCanBeRead)
{
    TempDir work;
    const std::vector<Fixture> fixtures = BuildFixtures(work.path(), GetParam().encrypted);
    ASSERT_EQ(fixtures.size(), 3u);
    std::vector<DamagedCase> cases;
    for (DamagedCase& c : BuildCases(GetParam().family, fixtures, work.path()))
        if (c.fixture == GetParam().fixture)
            cases.push_back(std::move(c));
    ASSERT_FALSE(cases.empty());

    // QUILLORY_CORPUS_KEEP names a folder that receives the bytes of every case with a fault.
    const char* keep = std::getenv("QUILLORY_CORPUS_KEEP");
    Figures figures;
    std::vector<std::string> problems;
    for (const DamagedCase& c : cases) {
        const std::size_t before = problems.size();
        Check(c, figures, problems);
        if (keep && problems.size() > before) {
            std::string name = c.name;
            for (char& ch : name)
                ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
            WriteFileBytes(std::string(keep) + "/" + name + ".sdf", c.bytes);
        }
    }

    std::cout << PartName(GetParam()) << ": " << figures.cases << " cases, "
              << figures.refused << " refused (" << figures.refusedSound << " of them sound to the engine), "
              << figures.opened << " opened; tables read " << figures.tablesRead << ", refused "
              << figures.tablesRefused << "; rows shown " << figures.rowsShown << " (by position "
              << figures.rowsByPosition << ", by key " << figures.rowsByKey << ", by tag only " << figures.rowsByTag
              << "), drawn empty " << figures.rowsEmpty << "; read again after jumps " << figures.rowsAfterJumps
              << "\n";
    std::ostringstream report;
    for (std::size_t i = 0; i < problems.size() && i < kReportedFaults; ++i)
        report << problems[i] << "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " faults:\n" << report.str();
}

// A leaf page whose first cell pointer points at the page's last byte: the engine, left to itself,
// reads that cell's rowid from the memory past the page and counts the page's cells as rows. Such a
// page is refused as corrupt instead, every time it is read, so the table gets no rows made of bytes
// that are not in the file, not even when it is opened again on the same connection.
using DamagedPage = WithProvider;

TEST_F(DamagedPage, CellRunningPastItsPageGivesNoRows)
{
    TempDir folder;
    const std::string path = folder.File("log.sdf");
    CreateDatabase(path,
                   "PRAGMA page_size = 512;"
                   "CREATE TABLE Log (Id INTEGER PRIMARY KEY, Msg TEXT);"
                   "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 100)"
                   "INSERT INTO Log SELECT n, 'r' || n || '-' || hex(zeroblob(10)) FROM c;");
    std::vector<std::string> leaves;
    {
        EngineFile engine(path);
        leaves = engine.Texts("SELECT pageno FROM dbstat WHERE name = 'Log' AND pagetype = 'leaf' ORDER BY pageno");
    }
    ASSERT_GE(leaves.size(), 2u);
    std::string bytes = ReadFileBytes(path);
    const std::size_t page = (std::stoul(leaves.front()) - 1) * 512;
    ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 13); // a table leaf
    bytes[page + 8] = static_cast<char>(511 >> 8);
    bytes[page + 9] = static_cast<char>(511 & 0xFF);
    WriteFileBytes(path, bytes);

    CDbConnection connection;
    const std::u16string fileName = Utf8ToUtf16(path);
    ASSERT_EQ(connection.Open(fileName.c_str(), nullptr, FALSE), S_OK);
    ASSERT_EQ(connection.OpenSession(), S_OK);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        CTableCursor cursor;
        CGridReader grid;
        EXPECT_TRUE(FAILED(grid.OpenTable(connection.GetSession(), u"Log", cursor)));
        EXPECT_EQ(grid.GetRowCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedFiles, ::testing::ValuesIn(CorpusParts()),
                         [](const ::testing::TestParamInfo<CorpusPart>& info) { return PartName(info.param); });

} // namespace
