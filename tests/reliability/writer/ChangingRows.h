#pragma once

#include <cstdint>
#include <string>

// The rows that the writer keeps changing while the tests read them. Every value of a row is made
// from the row's serial number (never given twice, even when a deleted row's key is taken again) and
// its version (raised by every update), so a reader can tell from any one cell which row and which
// version it belongs to, and a row showing cells of two rows or two versions is caught.
//
//   items(k INTEGER PRIMARY KEY, serial, ver, label, amount, note): a rowid table; deleting the
//   row with the highest key and inserting another gives the new row the old key.
//   pairs(a, b, serial, ver, payload), PRIMARY KEY (a, b), WITHOUT ROWID: b is unique and a is its
//   group; keys are taken again on purpose, by rows with a new serial.
//   odd_items: a view of the items with an odd serial, read in the view's own order.
namespace changing_rows {

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS items(k INTEGER PRIMARY KEY, serial INTEGER NOT NULL, ver INTEGER NOT NULL,"
    " label TEXT, amount INTEGER, note TEXT)",
    "CREATE TABLE IF NOT EXISTS pairs(a TEXT, b INTEGER, serial INTEGER NOT NULL, ver INTEGER NOT NULL,"
    " payload TEXT, PRIMARY KEY(a, b)) WITHOUT ROWID",
    "CREATE VIEW IF NOT EXISTS odd_items AS SELECT k, serial, ver, label, amount FROM items WHERE serial % 2 = 1",
};

// The steady writer's tables (reliability_writer ... steady), light rows changed one at a time: each
// transaction updates, inserts and deletes one row of each. serial is never given twice, and body is
// Body(serial, ver), so a row read whole and a row read twice are both told.
//   ledger(id INTEGER PRIMARY KEY, serial, ver, body): a rowid table.
//   tags(grp, n, serial, ver, body), PRIMARY KEY (grp, n), WITHOUT ROWID: rows start in group "k";
//   those inserted in front go to group "a", each before the one before.
//   half_ledger: a view of every other row of the ledger (serial % 4 = 1; the ledger has the odd ones).
constexpr const char* kSteadySchema[] = {
    "CREATE TABLE IF NOT EXISTS ledger(id INTEGER PRIMARY KEY, serial INTEGER NOT NULL, ver INTEGER NOT NULL, body TEXT)",
    "CREATE TABLE IF NOT EXISTS tags(grp TEXT, n INTEGER, serial INTEGER NOT NULL, ver INTEGER NOT NULL, body TEXT,"
    " PRIMARY KEY(grp, n)) WITHOUT ROWID",
    "CREATE VIEW IF NOT EXISTS half_ledger AS SELECT id, serial, ver, body FROM ledger WHERE serial % 4 = 1",
};

inline std::string Body(std::int64_t serial, std::int64_t ver)
{
    return "b" + std::to_string(serial) + "v" + std::to_string(ver);
}

// Values longer than this stay in the file until a reader asks for them; some notes are longer.
constexpr std::size_t kLongNoteChars = 300000;

inline std::string Label(std::int64_t serial, std::int64_t ver)
{
    return "s" + std::to_string(serial) + "v" + std::to_string(ver);
}

inline std::int64_t Amount(std::int64_t serial, std::int64_t ver)
{
    return serial * 1000 + ver;
}

// A text of a length that varies with the row, so that some are cut in a cell and one row in eight
// is far longer than a cell or a column's slot.
inline std::string Note(std::int64_t serial, std::int64_t ver)
{
    std::string note = "n" + std::to_string(serial) + "v" + std::to_string(ver) + ":";
    const std::size_t length =
        serial % 8 == 3 ? kLongNoteChars : static_cast<std::size_t>((serial * 37 + ver * 11) % 500);
    note.append(length, static_cast<char>('a' + serial % 26));
    return note;
}

inline std::string Payload(std::int64_t serial, std::int64_t ver)
{
    return "p" + std::to_string(serial) + "v" + std::to_string(ver);
}

// The key of a pair row: a few groups, and a number within the group.
inline std::string PairGroup(std::int64_t slot)
{
    return "g" + std::to_string(slot % 7);
}

} // namespace changing_rows
