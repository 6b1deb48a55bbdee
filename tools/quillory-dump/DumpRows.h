#pragma once

#include <iosfwd>
#include <string>

class CDumpWatch;

// quillory-dump --rows TABLE [--first N] [--count K] [--stored] FILE: the grid of one table without a window.
// The table is opened as the table page opens it, and the rows reach the output as they reach the
// grid: through cache hints of one screen (16 rows) and cell requests into 260-character buffers.
//
// Writes to out the column headings, then one line per row from row `first` (from 0), `count` rows
// (all that are left when count is negative or reaches past the end): the cell texts separated by
// tabs, each escaped (\t, \n, \r, \\) and in UTF-8, every line ended by a newline. A first row past
// the end prints the headings only.
//
// With stored, the values themselves instead of the grid's texts, as the sqlite3 command line's tabs
// mode writes them (sqlite3 -tabs -header): the headings and values unescaped, nothing for a null,
// numbers as the engine writes them, text and blob bytes as stored up to a zero byte. Each row is
// reached as the grid reaches a row and each value read whole.
//
// The rows are read without counting the table: from the first one asked for (reached by the
// provider's jump), in order, until the end of the table or the count of rows asked for. Only a row
// that cannot be read has the table counted, since only the count tells whether rows follow it.
//
// Failures to open go to err as the Open command's message, with nothing on out: "Cannot open database file: " + file,
// "Failed to open session." or "Cannot open table: " + table; they return 1, and so does an output
// that could not be written. A negative first is a usage error: 2. Rows that could not be read are
// printed as the grid draws them (empty cells); the dump then ends with "Some rows could not be
// read: " and their count on err and returns 3. Rows that are gone (another program deleted them
// meanwhile) end the rows there. A table whose count fails at row n (counted from 0) prints the rows
// before it as they read, and when rows from n on were asked for, ends with "Some rows could not be
// read: an unknown number from row " + n + " on" (n being the first row not printed when rows after
// n were printed; after "<count>, and " when rows before were printed empty too) and returns 3; when
// not even its first row can be reached, it fails as a table whose rows cannot be opened. Otherwise
// it returns 0. COM must be initialised and the provider registered (the dump's main does both). An
// empty password means none. watch, when given, is told where the reading is (see CDumpWatch).
int RunRowsMode(const std::string& file, const std::u16string& password, bool encrypted, const std::string& table,
                long long first, long long count, bool stored, std::ostream& out, std::ostream& err,
                CDumpWatch* watch = nullptr);

// RunRowsMode on a thread of its own, waited for by the calling thread, which ends the process when
// one step of the engine keeps a row (or the table's opening) for longer than twice the provider's
// budget of a call: with "Cannot open table: " + table and exit 1 while the table was being opened,
// else with the whole rows read so far on out and the rows-not-read line ("an unknown number from
// row " + the first row not printed) and exit 3. Returns what RunRowsMode returns otherwise.
int RunRowsModeWithinDeadline(const std::string& file, const std::u16string& password, bool encrypted,
                              const std::string& table, long long first, long long count, bool stored,
                              std::ostream& out, std::ostream& err);
