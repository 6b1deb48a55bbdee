#pragma once

#include <string>
#include <vector>

// Values as other programs store them, each in a column of the declared type they use, with the cell
// the grid must show: through the column's type when the value fits it, else as it is stored.

// How a case's cell is held against the engine's own reading of the stored value.
enum class StoredShown {
    AsTyped,      // through the column's type: the case's cell as written
    AsStoredText, // as stored: the engine's CAST(value AS TEXT)
    AsStoredReal, // as stored: a real, whose cell reads back (CAST(cell AS REAL)) as the same double
    AsBlob,       // as stored: a blob, "(binary)"
    AsCutText,    // as stored: text the engine cannot compare here (NUL characters, cut to the cell)
};

struct StoredValueCase {
    const char* name;
    const char* declared; // the column's declared type
    std::string sql;      // the stored value, as an SQL expression
    std::u16string cell;  // the grid's text of it
    StoredShown shown;
};

// Every case; case i is column "c<i>" of the one row of table "stored".
const std::vector<StoredValueCase>& StoredValueCases();

// Creates the database at path with table "stored" (removing any old file).
void CreateStoredValueTable(const std::string& path);

// Per case, the cell the engine's own reading of the stored value in the file at path says it must
// be (the case's cell where it is shown through the type or cut), or a text saying what the engine
// found instead.
std::vector<std::u16string> EngineCells(const std::string& path);
