#include "DamagedCorpus.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "provider/Engine.h"
#include "CipherWriter.h"
#include "EncryptedFixtureDb.h"
#include "EngineFile.h"
#include "FixtureDb.h"
#include "TempDir.h"

namespace {

constexpr unsigned kHeaderBytes = 100;
// Where an encrypted file keeps its salt, and the engine sees the magic.
constexpr char kMagic[] = "SQLite format 3";
constexpr std::size_t kSaltBytes = 16;
// The corpus's raw key, and a fixed salt, so that a case kept by QUILLORY_CORPUS_KEEP opens again.
constexpr char kKeyHex[] = "6a1f0c9e42d87b35e0a4c6f1920b7d3e58c4a1f06e29b7d4c3051a8e9f6b2d70";
constexpr char kSalt[] = "damaged-corpus-1";
// What the writer keeps back at the end of each page: the IV, then the HMAC.
constexpr unsigned kIvBytes = 16;

const CipherWriter& Writer()
{
    static const CipherWriter writer([] {
        CipherWriterKey key;
        for (std::size_t i = 0; i + 1 < sizeof kKeyHex; i += 2)
            key.rawKey.push_back(static_cast<char>(std::stoi(std::string(kKeyHex + i, 2), nullptr, 16)));
        key.salt.assign(kSalt, kSaltBytes);
        return key;
    }());
    return writer;
}

// Related rowid tables with an index, a foreign key, NULLs, a blob column and three rows long enough
// to run into overflow pages. Every text carries its row's number ("r7-"), so a row shown with
// another row's values gives itself away.
constexpr const char* kPeopleSql = R"sql(
PRAGMA page_size = 512;
CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40) NOT NULL, Qty INT, Note TEXT, Photo BLOB);
CREATE INDEX IX_People_Name ON People (Name);
CREATE TABLE Orders (OrderId INTEGER PRIMARY KEY, PersonId INT REFERENCES People (Id) ON DELETE CASCADE,
                     Amount INT, Memo NVARCHAR(30));
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300)
INSERT INTO People SELECT n, 'r' || n || '-name', CASE WHEN n % 10 = 0 THEN NULL ELSE n * 3 END,
  'r' || n || '-note' || CASE WHEN n % 100 = 7 THEN '-' || replace(hex(zeroblob(600)), '00', 'xy') ELSE '' END,
  CASE WHEN n % 3 = 0 THEN x'0102' ELSE NULL END FROM c;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 40)
INSERT INTO Orders SELECT 1000 + n, n, n * 7, 'r' || (1000 + n) || '-memo' FROM c;
)sql";

// WITHOUT ROWID tables, one with a composite key that runs descending, a unique index and a view.
constexpr const char* kPartsSql = R"sql(
PRAGMA page_size = 512;
CREATE TABLE Parts (Code NVARCHAR(20) PRIMARY KEY, Line SMALLINT NOT NULL, Label TEXT) WITHOUT ROWID;
CREATE UNIQUE INDEX UX_Parts_Label ON Parts (Label);
CREATE TABLE Stock (Bin INT, Code NVARCHAR(20), Count INT, CONSTRAINT PK_Stock PRIMARY KEY (Bin DESC, Code))
  WITHOUT ROWID;
CREATE VIEW Cheap AS SELECT Code FROM Parts WHERE Line < 5;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200)
INSERT INTO Parts SELECT 'r' || printf('%03d', n) || '-part', n % 100, 'r' || n || '-label' FROM c;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 60)
INSERT INTO Stock SELECT n % 7, 'r' || n || '-code', n FROM c;
)sql";

// Incremental auto-vacuum keeps freed pages on the free list and adds pointer-map pages; rows deleted
// from the middle and a dropped table leave free pages of both kinds.
constexpr const char* kLogSql = R"sql(
PRAGMA page_size = 512;
PRAGMA auto_vacuum = INCREMENTAL;
CREATE TABLE Log (Id INTEGER PRIMARY KEY, At TEXT, Msg TEXT);
CREATE TABLE Scratch (x);
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300)
INSERT INTO Log SELECT n, '2024-01-01 00:' || printf('%02d', n % 60) || ':00',
  'r' || n || '-msg-' || substr(replace(hex(zeroblob(30)), '00', 'ab'), 1, 40) FROM c;
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200)
INSERT INTO Scratch SELECT hex(zeroblob(40)) FROM c;
DELETE FROM Log WHERE Id BETWEEN 50 AND 120;
DROP TABLE Scratch;
)sql";

// Big-endian, as the file format stores its integers. The casts to unsigned char stop a byte of
// 0x80 or more from being sign-extended; the bytes 02 00 give 512. Nothing checks the range, so
// the caller must know that at + 1 lies inside the buffer.
unsigned Get16(const std::string& b, std::size_t at)
{
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// The high half is widened to 32 bits before the shift; the bytes 00 01 00 02 give 65538. As with
// Get16, all four bytes must exist.
std::uint32_t Get32(const std::string& b, std::size_t at)
{
    return (static_cast<std::uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}

// The Put functions all end here. A write beyond the buffer is dropped, so an edit that runs over
// the end of the file neither grows it nor touches foreign memory.
void Put8(std::string& b, std::size_t at, unsigned v)
{
    if (at < b.size())
        b[at] = static_cast<char>(v & 0xFF);
}

void Put16(std::string& b, std::size_t at, unsigned v)
{
    // Put8 keeps only the low byte, so the high half needs no mask here: 0x0201 is stored as 02
    // 01.
    Put8(b, at, v >> 8);
    Put8(b, at + 1, v);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    // Each half goes out through Put16, high half first, so a value that straddles the end of the
    // buffer is written only as far as it fits.
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// A varint of the file format at `at`: its value, and `at` moved past it.
std::uint64_t GetVarint(const std::string& b, std::size_t& at)
{
    // Each byte adds seven bits, high bits first, and a set top bit says that another byte
    // follows: 81 00 gives (1 << 7) | 0 = 128. A buffer that ends in the middle of a number ends
    // the loop, and the bits gathered so far are returned.
    std::uint64_t value = 0;
    for (int i = 0; i < 9 && at < b.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(b[at++]);
        // A ninth byte has no continuation bit. All eight of its bits count, which brings the
        // total to 8 * 7 + 8 = 64.
        if (i == 8)
            return (value << 8) | c;
        value = (value << 7) | (c & 0x7F);
        if ((c & 0x80) == 0)
            break;
    }
    return value;
}

// Classifies pages in layers. Every page starts as "unused", dbstat then names the b-tree pages,
// and the free list and pointer map claim only pages that are still "unused". Keep that order,
// since the later steps use the word "unused" to tell that no b-tree owns a page.
void ReadPages(const std::string& path, const std::string& name, Fixture& fixture)
{
    fixture.name = name;
    fixture.bytes = ReadFileBytes(path);
    // The two-byte field cannot hold 65536, so the format stores 1 for that size.
    fixture.pageSize = Get16(fixture.bytes, 16) == 1 ? 65536 : Get16(fixture.bytes, 16);
    const unsigned count = static_cast<unsigned>(fixture.bytes.size() / fixture.pageSize);
    fixture.pages.resize(count);
    // Page numbers start at 1 and the vector at 0, so page n is always found at index n - 1.
    for (unsigned i = 0; i < count; ++i)
        fixture.pages[i] = {i + 1, "", "unused"};

    EngineFile engine(path);
    for (const std::string& line :
         engine.Texts("SELECT name || char(31) || pageno || char(31) || pagetype FROM dbstat")) {
        // char(31) is the byte 0x1F, which separates the three values. The first separator ends
        // the name and the last one starts the page type, so "People", 12 and "leaf" are cut apart
        // whatever the length of the number.
        const std::size_t a = line.find('\x1f'), b = line.rfind('\x1f');
        const unsigned number = static_cast<unsigned>(std::stoul(line.substr(a + 1, b - a - 1)));
        if (number >= 1 && number <= count)
            fixture.pages[number - 1] = {number, line.substr(0, a), line.substr(b + 1)};
    }
    // The free list: trunk pages, each with the leaf pages it lists.
    for (std::uint32_t trunk = Get32(fixture.bytes, 32); trunk >= 1 && trunk <= count;) {
        // The loop runs only while the trunk number is a real page, so this index is in range; a
        // next-trunk number of 0 ends the list.
        FixturePage& page = fixture.pages[trunk - 1];
        // A page that already has a kind is either part of a b-tree or a trunk seen before.
        // Stopping here keeps a chain that loops back from running forever.
        if (page.kind != "unused")
            break;
        page.kind = "freelist-trunk";
        // On a trunk page the first four bytes hold the next trunk, the next four the number of
        // leaves, and the leaf page numbers follow from byte 8.
        const std::size_t base = static_cast<std::size_t>(trunk - 1) * fixture.pageSize;
        const std::uint32_t leaves = Get32(fixture.bytes, base + 4);
        // The second condition keeps the list inside the page whatever the count says. With
        // 512-byte pages the last index that fits is 125, as 8 + 4 * 125 + 4 = 512.
        for (std::uint32_t i = 0; i < leaves && 8 + 4 * i + 4 <= fixture.pageSize; ++i) {
            const std::uint32_t leaf = Get32(fixture.bytes, base + 8 + 4 * i);
            if (leaf >= 1 && leaf <= count && fixture.pages[leaf - 1].kind == "unused")
                fixture.pages[leaf - 1].kind = "freelist-leaf";
        }
        trunk = Get32(fixture.bytes, base);
    }
    // Pointer-map pages: page 2 of an auto-vacuum file, then one after every usable / 5 pages.
    if (Get32(fixture.bytes, 52) != 0) {
        // Byte 20 of the file header is the space reserved at the end of each page, which
        // pointer-map entries cannot use.
        const unsigned usable = fixture.pageSize - static_cast<unsigned char>(fixture.bytes[20]);
        // An entry takes 5 bytes, so one map page describes usable / 5 pages and the next map page
        // follows them. With 512 usable bytes that is 102 pages, which puts the maps on pages 2,
        // 105, 208 and so on.
        for (unsigned p = 2; p <= count; p += usable / 5 + 1)
            if (fixture.pages[p - 1].kind == "unused")
                fixture.pages[p - 1].kind = "ptrmap";
    }
    // Taken from the undamaged database. Case copies this list into every case made from the
    // fixture, so it tells what was there before the damage.
    fixture.tables = engine.UserTables();
}

std::string PageLabel(const Fixture& f, const FixturePage& page)
{
    // Page 12, a leaf of People, in the fixture "people" reads "people: page 12 (People leaf)". A
    // page without an owner shows its kind alone, as in "log: page 2 (ptrmap)".
    std::string label = f.name + ": page " + std::to_string(page.number) + " (";
    if (!page.owner.empty())
        label += page.owner + " ";
    return label + page.kind + ")";
}

DamagedCase Case(const std::string& family, const Fixture& f, const std::string& name, std::string bytes)
{
    DamagedCase c;
    c.family = family;
    c.fixture = f.name;
    c.name = name;
    c.bytes = std::move(bytes);
    c.tables = f.tables;
    return c;
}

// Damage done to the encrypted twin's bytes.
DamagedCase CipherCase(const std::string& family, const Fixture& f, const std::string& name, std::string bytes)
{
    DamagedCase c = Case(family, f, "encrypted " + name, std::move(bytes));
    c.encrypted = true;
    c.plain = f.bytes;
    c.ciphertextDamaged = true;
    return c;
}

// --- cut ---------------------------------------------------------------------------------------

std::vector<DamagedCase> CutCases(const std::vector<Fixture>& fixtures)
{
    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        // An encrypted file is cut as it is stored.
        const std::string& file = f.encrypted() ? f.encryptedBytes : f.bytes;
        const auto make = f.encrypted() ? CipherCase : Case;
        const std::size_t size = file.size();
        std::set<std::size_t> lengths = {0, 1, 16, 99, 100, 101, f.pageSize / 2, size - 1};
        for (std::size_t at = f.pageSize; at < size; at += f.pageSize)
            lengths.insert(at);
        for (std::size_t length : lengths)
            cases.push_back(
                make("cut", f, f.name + ": cut to " + std::to_string(length) + " bytes", file.substr(0, length)));
        cases.push_back(
            make("cut", f, f.name + ": a zero page added at the end", file + std::string(f.pageSize, '\0')));
        std::string junk(f.pageSize + 37, '\0');
        for (std::size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>((i * 151 + 7) & 0xFF);
        cases.push_back(make("cut", f, f.name + ": junk added at the end", file + junk));
    }
    return cases;
}

// --- header ------------------------------------------------------------------------------------

struct HeaderEdit {
    // Ends the case's name, after the fixture's name and "header, ".
    const char* field;
    unsigned offset;
    unsigned width; // 1, 2 or 4 bytes, big-endian
    // Only the low `width` bytes are written, so the value must fit the width.
    std::uint32_t value;
};

std::vector<DamagedCase> HeaderCases(const std::vector<Fixture>& fixtures)
{
    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        // The real number of pages, from the file's length and not from the header field at byte
        // 28 that some of the edits change.
        const std::uint32_t pages = static_cast<std::uint32_t>(f.bytes.size() / f.pageSize);
        const std::uint32_t counter = Get32(f.bytes, 24);
        // Bytes 52 to 55 hold the largest root page, which is nonzero only in auto-vacuum files.
        // The edits that depend on this flag turn the setting round: "log" loses it, and "people"
        // and "parts" gain it.
        const bool autoVacuum = Get32(f.bytes, 52) != 0;
        // The list is built again for each fixture because some values derive from its page size,
        // page count and counters. A header holds most of these fields at fixed places, so an
        // offset needs no lookup.
        const std::vector<HeaderEdit> edits = {
            {"magic, first letter", 0, 1, 's'},
            {"magic, closing zero", 15, 1, ' '},
            {"page size 0", 16, 2, 0},
            {"page size 256", 16, 2, 256},
            {"page size 513", 16, 2, 513},
            {"page size doubled", 16, 2, f.pageSize * 2},
            {"page size 65536", 16, 2, 1},
            {"page size 32768", 16, 2, 32768},
            {"write version 0", 18, 1, 0},
            {"write version 3", 18, 1, 3},
            {"read version 0", 19, 1, 0},
            {"read version 3", 19, 1, 3},
            {"reserved bytes 32", 20, 1, 32},
            {"reserved bytes 255", 20, 1, 255},
            {"maximum payload fraction 0", 21, 1, 0},
            {"maximum payload fraction 255", 21, 1, 255},
            {"minimum payload fraction 0", 22, 1, 0},
            {"leaf payload fraction 255", 23, 1, 255},
            {"change counter moved on", 24, 4, counter + 1},
            {"page count 0", 28, 4, 0},
            {"page count 1", 28, 4, 1},
            {"page count past the end", 28, 4, pages + 5},
            {"page count 0xFFFFFFFF", 28, 4, 0xFFFFFFFFu},
            {"free list starts on page 1", 32, 4, 1},
            {"free list starts on page 2", 32, 4, 2},
            {"free list starts past the end", 32, 4, pages + 5},
            {"free page count 0xFFFFFFFF", 36, 4, 0xFFFFFFFFu},
            {"schema cookie moved on", 40, 4, Get32(f.bytes, 40) + 1},
            {"schema format 0", 44, 4, 0},
            {"schema format 5", 44, 4, 5},
            {"schema format 0xFFFFFFFF", 44, 4, 0xFFFFFFFFu},
            {"cache size the smallest integer", 48, 4, 0x80000000u},
            {"largest root page", 52, 4, autoVacuum ? 0u : 1u},
            {"largest root page past the end", 52, 4, pages + 5},
            {"text encoding 0", 56, 4, 0},
            {"text encoding UTF-16le", 56, 4, 2},
            {"text encoding UTF-16be", 56, 4, 3},
            {"text encoding 4", 56, 4, 4},
            {"incremental vacuum flag", 64, 4, autoVacuum ? 0u : 1u},
            {"reserved area not zero", 72, 4, 0xFFFFFFFFu},
            {"version-valid-for moved on", 92, 4, Get32(f.bytes, 92) + 1},
            {"engine version 0", 96, 4, 0},
        };
        for (const HeaderEdit& edit : edits) {
            // A new copy for each edit, so that a case has exactly one header field changed.
            std::string bytes = f.bytes;
            if (edit.width == 1)
                Put8(bytes, edit.offset, edit.value);
            else if (edit.width == 2)
                Put16(bytes, edit.offset, edit.value);
            else
                Put32(bytes, edit.offset, edit.value);
            cases.push_back(Case("header", f, f.name + ": header, " + edit.field, std::move(bytes)));
        }
        // A page count that fits the file only while the change counter agrees with it.
        std::string stale = f.bytes;
        // The engine trusts the page count at byte 28 only when the change counter at byte 24
        // equals the number at byte 92. Here the two are left as they were, so the short count can
        // be believed.
        Put32(stale, 28, pages - 1);
        cases.push_back(Case("header", f, f.name + ": header, page count one short", stale));
        // Added to the same buffer, which is why the case above was given a copy. With byte 92
        // moved on, the two numbers no longer match, and the engine takes the page count from the
        // file's length instead.
        Put32(stale, 92, Get32(f.bytes, 92) + 1);
        cases.push_back(Case("header", f, f.name + ": header, page count one short and stale", stale));
    }
    return cases;
}

// --- btree -------------------------------------------------------------------------------------

// Where a b-tree page's parts are in the file.
struct PageLayout {
    std::size_t base = 0;   // the page's first byte
    std::size_t header = 0; // its b-tree header (100 bytes in on page 1)
    // 2 is an interior index page, 5 an interior table page, 10 a leaf index page and 13 a leaf
    // table page.
    unsigned type = 0;
    bool interior = false;
    // As read from the page header; the edits use it as the bound for the cell pointer array.
    unsigned cells = 0;
    std::size_t pointers = 0; // the cell pointer array
};

// Works out offsets into the whole file, not into the page. Callers pass the undamaged bytes, so
// the offsets stay right while an edit overwrites the very fields they were read from.
PageLayout Layout(const Fixture& f, const std::string& bytes, unsigned number)
{
    PageLayout p;
    // Page 3 of a file with 512-byte pages starts at 2 * 512 = 1024.
    p.base = static_cast<std::size_t>(number - 1) * f.pageSize;
    p.header = p.base + (number == 1 ? kHeaderBytes : 0);
    p.type = static_cast<unsigned char>(bytes[p.header]);
    p.interior = p.type == 2 || p.type == 5;
    p.cells = Get16(bytes, p.header + 3);
    // An interior page's header has four more bytes than a leaf's, for its right child, so the
    // pointer array starts at 12 instead of 8. On page 1, when it is a leaf, that is byte 108 of
    // the file.
    p.pointers = p.header + (p.interior ? 12 : 8);
    return p;
}

std::size_t CellAt(const std::string& bytes, const PageLayout& p, unsigned index)
{
    // Cell pointers count from the page's first byte, even on page 1, where the b-tree header
    // starts later. A pointer of 480 on page 3 with 512-byte pages gives 1024 + 480 = 1504. The
    // index must be below the cell count.
    return p.base + Get16(bytes, p.pointers + 2 * index);
}

// The first byte of the first cell's record (its header size), or 0 when the page has no cells.
std::size_t FirstRecord(const std::string& bytes, const PageLayout& p)
{
    if (p.cells == 0)
        return 0;
    // GetVarint moves this offset on, so each case below skips the fields in front of the record
    // by reading them and dropping their values.
    std::size_t at = CellAt(bytes, p, 0);
    switch (p.type) {
    case 13: // leaf table: payload size, rowid, record
        GetVarint(bytes, at);
        GetVarint(bytes, at);
        return at;
    case 10: // leaf index: payload size, record
        GetVarint(bytes, at);
        return at;
    case 2: // interior index: child, payload size, record
        // The child page number is a plain four-byte integer and not a varint.
        at += 4;
        GetVarint(bytes, at);
        return at;
    // An interior table cell holds a child and a rowid but no record. Returning 0 is unambiguous,
    // because offset 0 is the file's magic and no record can start there.
    default: return 0;
    }
}

using Edit = void (*)(const Fixture&, std::string&, const PageLayout&, unsigned page);

// One way to damage a b-tree page, with the conditions a page must meet. BtreeCases checks the
// conditions before it calls the edit, so the edit itself can rely on them.
struct PageDamage {
    const char* what;
    // Set for edits of child page numbers. A leaf has no right child at header byte 8; its cell
    // pointers start there.
    bool interiorOnly;
    // Set for edits that go through the first cell pointer. On an empty page there is no such
    // pointer, and CellAt would return a place made from unrelated bytes.
    bool needsCells;
    // Gets a copy of the file to change and the layout as it was before the damage. A plain
    // function pointer is enough because the lambdas capture nothing.
    Edit edit;
};

// Ten pages beyond the last one, so a file of 90 pages gives 100. MissingCases counts upwards from
// here and still stays outside the file.
std::uint32_t PastTheEnd(const Fixture& f)
{
    return static_cast<std::uint32_t>(f.bytes.size() / f.pageSize) + 10;
}

const std::vector<PageDamage>& PageDamages()
{
    // Built on the first call and shared afterwards. The offsets added to p.header follow the
    // b-tree page header: 0 type, 1 first free block, 3 cell count, 5 start of the cell area, 7
    // fragmented bytes, 8 right child.
    static const std::vector<PageDamage> damages = {
        {"type byte 0", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put8(b, p.header, 0); }},
        {"type byte 1", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put8(b, p.header, 1); }},
        {"leaf and interior swapped", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // Only the type byte changes, so the rest is read with the wrong layout. A leaf table
             // page (13) turned into 5 has its first two cell pointers read as the right child.
             static const std::map<unsigned, unsigned> swap = {{13, 5}, {5, 13}, {10, 2}, {2, 10}};
             Put8(b, p.header, swap.count(p.type) ? swap.at(p.type) : 0);
         }},
        {"table and index swapped", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // The header keeps its size here, since a leaf stays a leaf, but the cells are read
             // in the other tree's format. On a leaf turned from 13 to 10, the rowid is taken for
             // the start of the record.
             static const std::map<unsigned, unsigned> swap = {{13, 10}, {10, 13}, {5, 2}, {2, 5}};
             Put8(b, p.header, swap.count(p.type) ? swap.at(p.type) : 0);
         }},
        {"first free block at byte 1", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.header + 1, 1); }},
        {"first free block past the page", false, false,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             // With 512-byte pages this is 510. A free block starts with four bytes, its next
             // pointer and its size, so the last two of them would lie beyond the page.
             Put16(b, p.header + 1, f.pageSize - 2);
         }},
        {"free block that points at itself", false, false,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             // Eight bytes before the page end, 504 for 512-byte pages, leaves room for the
             // block's four-byte header.
             const unsigned at = f.pageSize - 8;
             Put16(b, p.header + 1, at);
             // A block's first two bytes give the next block. Pointing back to the same offset
             // makes a list without an end for a reader that does not insist on ascending offsets.
             Put16(b, p.base + at, at);
             // The size counts the block's own header, so 4 is the smallest a block can have. The
             // loop is then the only thing wrong with this block.
             Put16(b, p.base + at + 2, 4);
         }},
        {"no cells", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.header + 3, 0); }},
        {"one cell more", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.header + 3, p.cells + 1); }},
        {"65535 cells", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.header + 3, 0xFFFF); }},
        {"cell area starts at 0", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.header + 5, 0); }},
        {"cell area starts at the page end", false, false,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             Put16(b, p.header + 5, f.pageSize - 1);
         }},
        {"255 fragmented bytes", false, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put8(b, p.header + 7, 255); }},
        {"right child 0", true, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put32(b, p.header + 8, 0); }},
        {"right child page 1", true, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put32(b, p.header + 8, 1); }},
        {"right child itself", true, false,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned page) { Put32(b, p.header + 8, page); }},
        {"right child past the end", true, false,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             Put32(b, p.header + 8, PastTheEnd(f));
         }},
        {"first child itself", true, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned page) { Put32(b, CellAt(b, p, 0), page); }},
        {"first child past the end", true, true,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             // An interior cell starts with its child's page number, so the cell's own offset is
             // the one to write to.
             Put32(b, CellAt(b, p, 0), PastTheEnd(f));
         }},
        {"first cell pointer 0", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.pointers, 0); }},
        {"first cell pointer into the header", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // The value counts from the page start, so it is 2 on an ordinary page and 102 on
             // page 1. Both land inside the b-tree header, in its first-free-block field.
             Put16(b, p.pointers, static_cast<unsigned>(p.header - p.base + 2));
         }},
        {"first cell pointer at the last byte", false, true,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) { Put16(b, p.pointers, f.pageSize - 1); }},
        {"every cell pointer the first", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // The number of cells stays as it was, so a reader that follows the pointers meets
             // the same cell p.cells times.
             for (unsigned i = 1; i < p.cells; ++i)
                 Put16(b, p.pointers + 2 * i, Get16(b, p.pointers));
         }},
        {"first two cells swapped", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // needsCells promises only one cell, and a swap needs two; a page with a single cell
             // is left as it is.
             if (p.cells < 2)
                 return;
             // Kept aside because the next line overwrites it. The cells themselves do not move,
             // only the order in which they are reached, so the keys are no longer sorted.
             const unsigned first = Get16(b, p.pointers);
             Put16(b, p.pointers, Get16(b, p.pointers + 2));
             Put16(b, p.pointers + 2, first);
         }},
        {"first cell's sizes overwritten", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // Skips the child page number of an interior cell, to land on the varint behind it.
             // That is the payload size, or the rowid on an interior table page.
             const std::size_t at = CellAt(b, p, 0) + (p.interior ? 4 : 0);
             // FF FF FF 7F is a complete four-byte varint, since only the last byte has its top
             // bit clear. It reads as 268435455, far more than the file holds.
             for (std::size_t i = 0; i < 4; ++i)
                 Put8(b, at + i, i < 3 ? 0xFF : 0x7F);
         }},
        {"first record's column types overwritten", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // Byte 0 of the record, its header size, is kept, and the column types after it
             // become FF FF FF 7F. That type, 268435455, is odd and means a text of (268435455 -
             // 13) / 2 = 134217721 bytes. If the record's header is shorter than five bytes, the
             // start of its values is overwritten too. Pages whose cells hold no record give 0 and
             // stay unchanged.
             if (const std::size_t at = FirstRecord(b, p))
                 for (std::size_t i = 1; i < 5; ++i)
                     Put8(b, at + i, i < 4 ? 0xFF : 0x7F);
         }},
        {"first record's header longer than the record", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // 0x7F has no continuation bit, so it reads as a header of 127 bytes.
             if (const std::size_t at = FirstRecord(b, p))
                 Put8(b, at, 0x7F);
         }},
        {"first record's header size 0", false, true,
         [](const Fixture&, std::string& b, const PageLayout& p, unsigned) {
             // A record's header size counts its own byte, so a sound record has at least 1 here.
             if (const std::size_t at = FirstRecord(b, p))
                 Put8(b, at, 0);
         }},
        {"all bytes 0xFF", false, false,
         [](const Fixture& f, std::string& b, const PageLayout& p, unsigned) {
             // Runs from the b-tree header to the end of the page. On page 1 that spares the 100
             // bytes of the file header and fills the other 412 of a 512-byte page.
             std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(p.header), f.pageSize - (p.header - p.base), '\xFF');
         }},
    };
    return damages;
}

// Overflow, free-list and pointer-map pages: their next-page numbers and entries.
struct LinkDamage {
    // Compared with the kind that ReadPages gave the page, so the two spellings have to agree.
    const char* kind;
    const char* what;
    std::size_t offset;  // within the page
    std::uint32_t value; // 0xFFFFFFFE: the page itself; 0xFFFFFFFD: past the end
};

std::vector<DamagedCase> BtreeCases(const std::vector<Fixture>& fixtures)
{
    // Stand for page numbers that differ from page to page or from file to file, since the list is
    // made before either is known. The loop below turns them into real numbers.
    constexpr std::uint32_t kItself = 0xFFFFFFFEu, kPast = 0xFFFFFFFDu;
    // The offsets follow the page formats. An overflow page starts with its next page; a trunk
    // page has the next trunk at 0, the leaf count at 4 and the first leaf at 8; a pointer-map
    // entry is one kind byte followed by a four-byte parent.
    const std::vector<LinkDamage> links = {
        {"overflow", "next page 0", 0, 0},
        {"overflow", "next page 1", 0, 1},
        {"overflow", "next page itself", 0, kItself},
        {"overflow", "next page past the end", 0, kPast},
        {"freelist-trunk", "next trunk itself", 0, kItself},
        {"freelist-trunk", "next trunk past the end", 0, kPast},
        {"freelist-trunk", "leaf count 0xFFFFFFFF", 4, 0xFFFFFFFFu},
        {"freelist-trunk", "first leaf page 1", 8, 1},
        {"freelist-trunk", "first leaf past the end", 8, kPast},
        {"ptrmap", "first entry's parent past the end", 1, kPast},
        {"ptrmap", "first entry's kind 0xFF", 0, 0xFF000000u},
    };

    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        // Starts empty for each fixture. The keys join owner and kind, such as "People/leaf", so
        // each b-tree gets its damage once per kind of page and the corpus stays small.
        std::set<std::string> seen;
        for (const FixturePage& page : f.pages) {
            // Every page zeroed; the other damages on the first page of each kind of each b-tree.
            std::string zeroed = f.bytes;
            const std::size_t base = static_cast<std::size_t>(page.number - 1) * f.pageSize;
            // On page 1 the file header survives and 512 - 100 = 412 bytes are cleared. The magic
            // and page size stay readable, so a reader gets as far as the empty page.
            std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(base + (page.number == 1 ? kHeaderBytes : 0)),
                        f.pageSize - (page.number == 1 ? kHeaderBytes : 0), '\0');
            cases.push_back(Case("btree", f, PageLabel(f, page) + ": zeroed", std::move(zeroed)));

            // Has to come after the zeroed case, which is wanted for every page, and before the
            // damages that one page of each kind stands for.
            if (!seen.insert(page.owner + "/" + page.kind).second)
                continue;
            if (page.kind == "internal" || page.kind == "leaf") {
                // Only b-tree pages have this layout; on other kinds the same bytes mean something
                // else.
                const PageLayout layout = Layout(f, f.bytes, page.number);
                for (const PageDamage& damage : PageDamages()) {
                    if ((damage.interiorOnly && !layout.interior) || (damage.needsCells && layout.cells == 0))
                        continue;
                    // Each damage starts from the sound file, so a case shows the effect of one
                    // edit alone.
                    std::string bytes = f.bytes;
                    damage.edit(f, bytes, layout, page.number);
                    cases.push_back(Case("btree", f, PageLabel(f, page) + ": " + damage.what, std::move(bytes)));
                }
            }
            // Pages of kinds that the list does not name, such as free-list leaves, match nothing
            // here and have only their zeroed case.
            for (const LinkDamage& link : links) {
                if (page.kind != link.kind)
                    continue;
                std::string bytes = f.bytes;
                const std::uint32_t value = link.value == kItself ? page.number
                    : link.value == kPast                         ? PastTheEnd(f)
                                                                  : link.value;
                // The kind is a single byte. Writing four would also clear the first three bytes
                // of the parent's page number behind it and damage two fields at once.
                if (link.value == 0xFF000000u)
                    Put8(bytes, base + link.offset, 0xFF);
                else
                    Put32(bytes, base + link.offset, value);
                cases.push_back(Case("btree", f, PageLabel(f, page) + ": " + link.what, std::move(bytes)));
            }
        }
    }
    return cases;
}

// --- schema ------------------------------------------------------------------------------------

struct SchemaEdit {
    // Must equal a fixture's name; an edit whose fixture was not passed in is skipped.
    const char* fixture;
    // Ends the case's name, after the fixture's name and "schema, ".
    const char* what;
    const char* sql; // run with the schema table writable
};

// Lets the engine rewrite rows of the schema table, because a new text can change a cell's length
// and a patch by offset would not do. The folder receives one database file per edit.
std::vector<DamagedCase> SchemaCases(const std::vector<Fixture>& fixtures, const std::string& folder)
{
    // Each statement touches sqlite_master alone. The pages of the tables and indexes stay as they
    // were, so the damage is a disagreement between what the schema says and what the pages hold.
    // Inside the SQL strings a doubled quote stands for one quote of the stored text.
    static const SchemaEdit edits[] = {
        {"people", "CREATE TABLE text that does not parse",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY,, Name' WHERE name = 'People'"},
        {"people", "CREATE INDEX text that does not parse",
         "UPDATE sqlite_master SET sql = 'CREATE INDEX IX_People_Name ON People (' WHERE name = 'IX_People_Name'"},
        {"people", "CREATE TABLE text cut in a string",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name TEXT DEFAULT ''r1-' "
         "WHERE name = 'People'"},
        {"people", "a table text that is not CREATE TABLE",
         "UPDATE sqlite_master SET sql = 'DROP TABLE Orders' WHERE name = 'People'"},
        {"people", "a table text that names another table",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE Elsewhere (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, "
         "Note TEXT, Photo BLOB)' WHERE name = 'People'"},
        {"people", "fewer columns declared than the rows hold",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40))' "
         "WHERE name = 'People'"},
        {"people", "more columns declared than the rows hold",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, "
         "Note TEXT, Photo BLOB, Extra1 INT, Extra2 TEXT DEFAULT ''plain'')' WHERE name = 'People'"},
        {"people", "column types that do not fit the values",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id SMALLINT PRIMARY KEY, Name INT, Qty NVARCHAR(2), "
         "Note TINYINT, Photo DATETIME)' WHERE name = 'People'"},
        {"people", "declared lengths out of range",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(0), "
         "Qty NUMERIC(99,99), Note NVARCHAR(99999999999999999999), Photo VARBINARY(-1))' WHERE name = 'People'"},
        {"people", "a rowid table declared WITHOUT ROWID",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40) NOT NULL, "
         "Qty INT, Note TEXT, Photo BLOB) WITHOUT ROWID' WHERE name = 'People'"},
        {"parts", "a WITHOUT ROWID table declared with a rowid",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE Parts (Code NVARCHAR(20) PRIMARY KEY, Line SMALLINT NOT NULL, "
         "Label TEXT)' WHERE name = 'Parts'"},
        {"parts", "the key of a WITHOUT ROWID table declared in another order",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE Stock (Bin INT, Code NVARCHAR(20), Count INT, "
         "CONSTRAINT PK_Stock PRIMARY KEY (Code, Bin)) WITHOUT ROWID' WHERE name = 'Stock'"},
        {"people", "no CREATE text for a table", "UPDATE sqlite_master SET sql = NULL WHERE name = 'People'"},
        {"people", "an empty CREATE text", "UPDATE sqlite_master SET sql = '' WHERE name = 'People'"},
        {"people", "root page 0", "UPDATE sqlite_master SET rootpage = 0 WHERE name = 'People'"},
        {"people", "root page 1, the schema's own", "UPDATE sqlite_master SET rootpage = 1 WHERE name = 'People'"},
        {"people", "root page past the end", "UPDATE sqlite_master SET rootpage = 100000 WHERE name = 'People'"},
        {"people", "root page negative", "UPDATE sqlite_master SET rootpage = -3 WHERE name = 'People'"},
        {"people", "root page as text", "UPDATE sqlite_master SET rootpage = 'two' WHERE name = 'People'"},
        {"people", "the table's root page is the index's",
         "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'IX_People_Name') "
         "WHERE name = 'People'"},
        {"people", "the index's root page is the table's",
         "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'People') "
         "WHERE name = 'IX_People_Name'"},
        {"people", "two tables share one root page",
         "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'People') "
         "WHERE name = 'Orders'"},
        {"people", "two schema rows of one name",
         "INSERT INTO sqlite_master SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master WHERE name = "
         "'Orders'"},
        {"people", "a schema row of an unknown type",
         "INSERT INTO sqlite_master VALUES ('tablet', 'Ghost', 'Ghost', 2, 'CREATE TABLE Ghost (a)')"},
        {"people", "an index of a column the table does not have",
         "UPDATE sqlite_master SET sql = 'CREATE INDEX IX_People_Name ON People (Nope)' WHERE name = 'IX_People_Name'"},
        {"people", "an index of a table that is not there",
         "UPDATE sqlite_master SET sql = 'CREATE INDEX IX_People_Name ON Nowhere (Name)', tbl_name = 'Nowhere' "
         "WHERE name = 'IX_People_Name'"},
        {"people", "a view of a table that is not there",
         "INSERT INTO sqlite_master VALUES ('view', 'Lost', 'Lost', 0, 'CREATE VIEW Lost AS SELECT * FROM Nowhere')"},
        {"people", "a trigger text that does not parse",
         "INSERT INTO sqlite_master VALUES ('trigger', 'T1', 'People', 0, 'CREATE TRIGGER T1 AFTER INSERT ON People "
         "BEGIN')"},
        {"people", "a foreign key to a table that is not there",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE Orders (OrderId INTEGER PRIMARY KEY, PersonId INT "
         "REFERENCES Nowhere (Id, Other), Amount INT, Memo NVARCHAR(30))' WHERE name = 'Orders'"},
        {"people", "quotes, brackets and comments around the names",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER /* ) */ PRIMARY KEY, [Name] NVARCHAR(40) "
         "NOT NULL, `Qty` INT -- ),\n, \"Note\" TEXT, Photo BLOB, CONSTRAINT \"x\"\")\" CHECK (Qty <> '')''))' "
         "WHERE name = 'People'"},
        {"people", "a comment left open at the end",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, "
         "Note TEXT, Photo BLOB) /* open' WHERE name = 'People'"},
        {"people", "a generated column over the stored ones",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, "
         "Note TEXT, Photo BLOB, Twice INT AS (Qty * 2))' WHERE name = 'People'"},
        {"people", "a generated column that cannot be computed",
         "UPDATE sqlite_master SET sql = 'CREATE TABLE People (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, "
         "Note TEXT, Photo BLOB, Bad INT AS (no_such_function(Qty)))' WHERE name = 'People'"},
        {"people", "a table of the engine's own name",
         "UPDATE sqlite_master SET name = 'sqlite_people', tbl_name = 'sqlite_people', "
         "sql = 'CREATE TABLE sqlite_people (Id INTEGER PRIMARY KEY, Name NVARCHAR(40), Qty INT, Note TEXT, Photo "
         "BLOB)' "
         "WHERE name = 'People'"},
        {"log", "a virtual table of a module the engine lacks",
         "INSERT INTO sqlite_master VALUES ('table', 'Virtual', 'Virtual', 0, 'CREATE VIRTUAL TABLE Virtual USING "
         "nowhere(a)')"},
    };

    std::vector<DamagedCase> cases;
    int n = 0;
    for (const SchemaEdit& edit : edits) {
        const auto fixture =
            std::find_if(fixtures.begin(), fixtures.end(), [&](const Fixture& f) { return f.name == edit.fixture; });
        // Allows a caller to pass only some of the fixtures.
        if (fixture == fixtures.end())
            continue;
        // The counter moves on only for edits that are run, so the files are numbered without gaps
        // from schema-0.db and no two edits share one.
        const std::string path = folder + "/schema-" + std::to_string(n++) + ".db";
        // Written from the sound bytes each time, so an edit never builds on the one before.
        WriteFileBytes(path, fixture->bytes);
        ExecSql(path, std::string("PRAGMA writable_schema = ON; ") + edit.sql + ";");
        cases.push_back(Case("schema", *fixture, fixture->name + ": schema, " + edit.what, ReadFileBytes(path)));
    }
    return cases;
}

// --- missing -----------------------------------------------------------------------------------

// Pages lost as a whole: every page of one b-tree, or of one kind, zeroed.
std::vector<DamagedCase> MissingCases(const std::vector<Fixture>& fixtures)
{
    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        // A page can be in several groups: a leaf of People counts for "every leaf page of
        // People", "every page of People" and "every page after the schema". The map is sorted by
        // these texts, which gives the cases a fixed order.
        std::map<std::string, std::vector<unsigned>> groups;
        for (const FixturePage& page : f.pages) {
            // Page 1 carries the file header, so it must not be cleared whole; the case below the
            // loop clears only the rest of it.
            if (page.number == 1)
                continue;
            // Free-list, pointer-map and unused pages have no owner. The words keep their case
            // names readable, and the check below keeps them out of the groups for a whole b-tree.
            const std::string owner = page.owner.empty() ? "no b-tree" : page.owner;
            groups["every " + page.kind + " page of " + owner].push_back(page.number);
            if (!page.owner.empty())
                groups["every page of " + owner].push_back(page.number);
            groups["every page after the schema"].push_back(page.number);
        }
        for (const auto& [what, numbers] : groups) {
            // The copy is made per group and not per page, so the group's pages are all missing
            // together.
            std::string bytes = f.bytes;
            for (unsigned number : numbers)
                std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(number - 1) * f.pageSize, f.pageSize, '\0');
            cases.push_back(Case("missing", f, f.name + ": " + what + " zeroed", std::move(bytes)));
        }
        // The schema page's b-tree gone, its header kept.
        std::string noSchema = f.bytes;
        std::fill_n(noSchema.begin() + kHeaderBytes, f.pageSize - kHeaderBytes, '\0');
        cases.push_back(Case("missing", f, f.name + ": the schema's cells zeroed", std::move(noSchema)));
        // Every child of each interior page sent past the end.
        std::string lostChildren = f.bytes;
        for (const FixturePage& page : f.pages) {
            if (page.kind != "internal")
                continue;
            // Offsets come from the fixture's own bytes and not from the buffer being changed, so
            // edits made to earlier pages cannot shift them.
            const PageLayout layout = Layout(f, f.bytes, page.number);
            // The right child is kept in the page header and not in a cell, so the loop over the
            // cells would miss it.
            Put32(lostChildren, layout.header + 8, PastTheEnd(f));
            // An interior cell's first four bytes are its child. Adding the index gives
            // neighbouring cells different page numbers: in a file of 90 pages, cells 0, 1 and 2
            // point to 100, 101 and 102.
            for (unsigned i = 0; i < layout.cells; ++i)
                Put32(lostChildren, CellAt(f.bytes, layout, i), PastTheEnd(f) + i);
        }
        cases.push_back(Case("missing", f, f.name + ": every child page past the end", std::move(lostChildren)));
    }
    return cases;
}

// --- beside ------------------------------------------------------------------------------------

// Runs one statement on an open connection; false when it fails.
bool Run(const SqliteEngine& e, sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // The length -1 makes the engine read up to the closing zero. Only the first statement of the
    // text is compiled, so each call must pass just one.
    int rc = e.prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && statement)
        while ((rc = e.step(statement)) == SQLITE_ROW) {}
    // Also done after a failed step, because a statement left open would keep the connection from
    // closing fully.
    if (statement)
        e.finalize(statement);
    // A statement that ran to its end leaves SQLITE_DONE. SQLITE_OK remains only when the text
    // held nothing to run.
    return rc == SQLITE_OK || rc == SQLITE_DONE;
}

// The file and its journal as a crash in the middle of a transaction leaves them: the transaction
// has written changed pages into the file (its cache is too small to hold them), the journal holds
// the pages as they were. False when the engine did not get that far.
bool InterruptedTransaction(const std::string& path, std::string* bytes, std::string* journal)
{
    const SqliteEngine* e = PlainEngine();
    sqlite3* db = nullptr;
    // A failed open can still hand back a connection, which has to be closed to free it.
    if (!e || e->open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (db)
            e->close_v2(db);
        return false;
    }
    // Ten pages of cache cannot hold what an update of 300 rows changes, so the engine writes
    // pages to the file before the commit, and saves their old content in the journal first. The
    // chain stops at the first statement that fails.
    const bool written = Run(*e, db, "PRAGMA cache_size = 10") && Run(*e, db, "BEGIN") &&
        Run(*e, db, "UPDATE People SET Name = 'r' || Id || '-changed', Note = NULL");
    // Both files must be read while the transaction is open. The ROLLBACK below restores the
    // database from the journal, and after it the state wanted here is gone.
    if (written) {
        *bytes = ReadFileBytes(path);
        *journal = ReadFileBytes(path + "-journal");
    }
    // Also runs when BEGIN or the update failed; its result is ignored, as the connection is
    // closed next in any case.
    Run(*e, db, "ROLLBACK");
    e->close_v2(db);
    // An empty journal has nothing to restore, so it does not count as an interrupted transaction.
    // The strings may be used only when this is true.
    return written && !journal->empty();
}

// Repeatable filler: the salt shifts the pattern so that different files get different bytes. Salt
// 1 starts with 31 + 7 = 38, salt 2 with 62 + 7 = 69.
std::string Junk(std::size_t size, unsigned salt)
{
    std::string junk(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        junk[i] = static_cast<char>((i * 151 + salt * 31 + 7) & 0xFF);
    return junk;
}

// A database with files beside it that a crash or a careless copy leaves: a hot journal, journals
// and write-ahead logs of junk. Whatever the engine would do with them, reading must not change
// any of them or the database.
std::vector<DamagedCase> BesideCases(const std::vector<Fixture>& fixtures, const std::string& folder)
{
    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        std::string wal = f.bytes;
        // Bytes 18 and 19 are the write and read versions, where 2 means WAL mode. The rest of the
        // database stays sound, so the log beside it is the only thing in question.
        Put8(wal, 18, 2);
        Put8(wal, 19, 2);
        // A journal header's magic, then junk.
        std::string journalHeader = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + Junk(1016, 3);
        // Each entry pairs the end of a case name with the files to place beside the database,
        // given as a suffix to its name and the content. The journal with a sound magic comes to 8
        // + 1016 = 1024 bytes.
        const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> companions = {
            {"a journal of junk", {{"-journal", Junk(2048, 1)}}},
            {"a journal with a sound magic and junk after it", {{"-journal", journalHeader}}},
            {"an empty journal", {{"-journal", ""}}},
            {"a write-ahead log of junk beside a rollback-journal file", {{"-wal", Junk(4096, 2)}}},
        };
        for (const auto& [what, files] : companions) {
            DamagedCase c = Case("beside", f, f.name + ": " + what, f.bytes);
            c.beside = files;
            cases.push_back(std::move(c));
        }
        // The changed copy is passed without a move here and in the next two cases, because they
        // all need it.
        DamagedCase walJunk = Case("beside", f, f.name + ": WAL mode, a write-ahead log of junk", wal);
        walJunk.beside = {{"-wal", Junk(4096, 4)}};
        cases.push_back(std::move(walJunk));
        DamagedCase walAndShm = Case("beside", f, f.name + ": WAL mode, a log and an index of junk", wal);
        // An index of junk next to the log covers a reader that would trust the -shm file instead
        // of rebuilding it.
        walAndShm.beside = {{"-wal", Junk(4096, 5)}, {"-shm", Junk(32768, 6)}};
        cases.push_back(std::move(walAndShm));
        DamagedCase walEmpty = Case("beside", f, f.name + ": WAL mode, an empty log", wal);
        walEmpty.beside = {{"-wal", ""}};
        cases.push_back(std::move(walEmpty));

        // The interrupted update names the table People, which only this fixture has.
        if (f.name == "people") {
            const std::string path = folder + "/interrupted.db";
            // The transaction runs on a file of its own, so the fixture's database in the same
            // folder is not touched.
            WriteFileBytes(path, f.bytes);
            std::string bytes, journal;
            // When the engine did not leave a journal, both cases are left out, since neither
            // state was reached.
            if (InterruptedTransaction(path, &bytes, &journal)) {
                // The bytes are copied, as the case without the journal uses the same half-written
                // database.
                DamagedCase hot = Case("beside", f, f.name + ": a hot journal left by a crash", bytes);
                hot.beside = {{"-journal", journal}};
                cases.push_back(std::move(hot));
                // The journal lost: the file holds half a transaction.
                cases.push_back(Case("beside", f, f.name + ": half a transaction, its journal lost", bytes));
            }
        }
    }
    return cases;
}


// --- cipher ------------------------------------------------------------------------------------

// Damage done to one encrypted page: its ciphertext, its IV or its HMAC overwritten, the page zeroed or
// replaced by another page (whose HMAC holds for that page's number only), the file cut in its middle.
// Each must read as that page damaged does, on page 1 and on the first page of each kind of each b-tree.
struct CipherDamage {
    const char* what;
    void (*apply)(std::string& file, std::size_t base, unsigned pageSize);
};

const CipherDamage kCipherDamages[] = {
    {"a ciphertext byte flipped",
     [](std::string& b, std::size_t base, unsigned size) { b[base + size / 3] ^= 0x01; }},
    {"its IV overwritten",
     [](std::string& b, std::size_t base, unsigned size) {
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(base + size - kCipherWriterReserve), kIvBytes, '\x5a');
     }},
    {"its HMAC overwritten",
     [](std::string& b, std::size_t base, unsigned size) {
         const std::size_t at = base + size - kCipherWriterReserve + kIvBytes;
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), kCipherWriterReserve - kIvBytes, '\0');
     }},
    {"zeroed",
     [](std::string& b, std::size_t base, unsigned size) {
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(base), size, '\0');
     }},
    {"replaced by the next page",
     [](std::string& b, std::size_t base, unsigned size) {
         const std::size_t from = base + size < b.size() ? base + size : 0;
         b.replace(base, size, b.substr(from, size));
     }},
    {"cut in its middle", [](std::string& b, std::size_t base, unsigned size) { b.resize(base + size / 2); }},
};

bool IsSchema(const std::string& owner)
{
    return owner == "sqlite_schema" || owner == "sqlite_master";
}

std::vector<DamagedCase> CipherCases(const std::vector<Fixture>& fixtures)
{
    std::vector<DamagedCase> cases;
    for (const Fixture& f : fixtures) {
        // The salt that the keys are found with.
        std::string salt = f.encryptedBytes;
        salt[5] ^= 0x10;
        DamagedCase lost = CipherCase("cipher", f, f.name + ": the salt overwritten", std::move(salt));
        lost.mustRefuse = true;
        cases.push_back(std::move(lost));

        std::set<std::string> seen;
        for (const FixturePage& page : f.pages) {
            if (!seen.insert(page.owner + "/" + page.kind).second)
                continue;
            const bool ofTable = (page.kind == "internal" || page.kind == "leaf") &&
                std::find(f.tables.begin(), f.tables.end(), page.owner) != f.tables.end();
            for (const CipherDamage& damage : kCipherDamages) {
                std::string bytes = f.encryptedBytes;
                damage.apply(bytes, static_cast<std::size_t>(page.number - 1) * f.pageSize, f.pageSize);
                DamagedCase c = CipherCase("cipher", f, PageLabel(f, page) + ": " + damage.what, std::move(bytes));
                c.mustRefuse = page.number == 1 || IsSchema(page.owner);
                if (ofTable)
                    c.mustFailTable = page.owner;
                cases.push_back(std::move(c));
            }
        }
    }
    return cases;
}

// The encrypted twins of plain cases (see BuildCases).
std::vector<DamagedCase> EncryptedTwins(std::vector<DamagedCase> plainCases, const std::vector<Fixture>& fixtures)
{
    std::vector<DamagedCase> twins;
    for (DamagedCase& c : plainCases) {
        std::string encrypted;
        if (!Writer().EncryptDatabase(c.bytes, &encrypted))
            continue;
        std::string plain = c.bytes;
        plain.replace(0, kSaltBytes, kMagic, kSaltBytes);
        const auto fixture =
            std::find_if(fixtures.begin(), fixtures.end(), [&](const Fixture& f) { return f.name == c.fixture; });
        if (c.beside.empty() && fixture != fixtures.end() && plain == fixture->bytes)
            continue;
        c.name = "encrypted " + c.name;
        c.encrypted = true;
        c.plain = std::move(plain);
        c.bytes = std::move(encrypted);
        twins.push_back(std::move(c));
    }
    return twins;
}
} // namespace

namespace {

// The order here is the order of the names and of the fixtures. SchemaCases and BesideCases look
// fixtures up by these names, so renaming one silently drops its cases. Each script sets its page
// size before the first table, because the setting no longer takes effect by itself once the
// database has content; the same goes for auto_vacuum.
const std::pair<const char*, const char*> kFixtureSources[] = {
    {"people", kPeopleSql}, {"parts", kPartsSql}, {"log", kLogSql}};

} // namespace

// Gives the names without creating any database, from the same list that BuildFixtures walks.
std::vector<std::string> FixtureNames()
{
    std::vector<std::string> names;
    for (const auto& source : kFixtureSources)
        names.push_back(source.first);
    return names;
}

std::u16string CorpusKey()
{
    std::u16string key = u"x'";
    for (const char* c = kKeyHex; *c; ++c)
        key.push_back(static_cast<char16_t>(*c));
    return key + u"'";
}

std::vector<Fixture> BuildFixtures(const std::string& folder, bool encrypted)
{
    std::vector<Fixture> fixtures;
    for (const auto& [name, sql] : kFixtureSources) {
        const std::string path = folder + "/" + name + (encrypted ? "-twin.db" : ".db");
        // The twin keeps room for the IV and the HMAC, which takes its pages from 512 bytes to 1024.
        if (encrypted)
            CreatePlainTwin(path, sql);
        else
            CreateDatabase(path, sql);
        Fixture fixture;
        ReadPages(path, name, fixture);
        if (encrypted && !Writer().EncryptDatabase(fixture.bytes, &fixture.encryptedBytes))
            return {};
        fixtures.push_back(std::move(fixture));
    }
    return fixtures;
}

std::vector<std::string> CaseFamilies(bool encrypted)
{
    std::vector<std::string> families = {"cut", "header", "btree", "schema", "missing", "beside"};
    if (encrypted)
        families.push_back("cipher");
    return families;
}

namespace {

std::vector<DamagedCase> PlainCases(const std::string& family, const std::vector<Fixture>& fixtures,
                                    const std::string& folder)
{
    if (family == "cut")
        return CutCases(fixtures);
    if (family == "header")
        return HeaderCases(fixtures);
    if (family == "btree")
        return BtreeCases(fixtures);
    if (family == "schema")
        return SchemaCases(fixtures, folder);
    if (family == "missing")
        return MissingCases(fixtures);
    if (family == "beside")
        return BesideCases(fixtures, folder);
    return {};
}

} // namespace

std::vector<DamagedCase> BuildCases(const std::string& family, const std::vector<Fixture>& fixtures,
                                    const std::string& folder)
{
    const bool encrypted = !fixtures.empty() && fixtures.front().encrypted();
    if (family == "cipher")
        return encrypted ? CipherCases(fixtures) : std::vector<DamagedCase>{};
    std::vector<DamagedCase> cases = PlainCases(family, fixtures, folder);
    return encrypted && family != "cut" ? EncryptedTwins(std::move(cases), fixtures) : cases;
}
