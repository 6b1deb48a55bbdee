#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineFile.h"

// Everything quillory-dump shows of one database file, read in-process through the same code: the
// tree with every table expanded, then the rows of every table the tree lists, forward as the dump
// prints them, backward, screen by screen from the last one, as a grid scrolled up from the end
// reads them, and screen by screen after jumps. The damaged-file tests and the fuzz target both read
// files through this.

// One table's rows.
struct TableReading {
    std::string name;                  // UTF-8, as the table list gives it
    int rowsExit = 0;                  // what the dump's rows mode returned (0, 1 on a failure, 3 for rows unread)
    std::string rowsOut;               // the rows mode's output: headings, then one line per row
    std::string rowsErr;               // the rows mode's error line, if any
    bool backwardOpened = false;       // the grid opened the table for the backward reading
    std::vector<std::string> backward; // row lines without their newline, by row number
    // Screens read after jumps to rows picked at random (from a seed made of the table's name), as
    // a grid dragged about by its scroll bar reads them: each row number with its line.
    std::vector<std::pair<int, std::string>> jumps;
};

// The whole file.
struct Reading {
    int treeExit = 0;                 // 0, or 1 when the file or its session did not open
    std::string treeOut;              // the tree as the dump prints it
    std::string treeErr;              // the dump's error line, if any
    std::vector<TableReading> tables; // the listed tables, then the extra names not listed
    std::size_t listed = 0;           // how many of the tables the table list gave
};

// Reads the file at path (UTF-8). extraTables: names (UTF-8) whose rows are read as well when the
// table list does not have them; password: given on every open when not empty, as the Open command
// gives a typed one. COM must be initialised and the provider registered.
Reading ReadEverything(const std::string& path, const std::vector<std::string>& extraTables,
                       const std::u16string& password = {});

// The row lines of a rows-mode output, without its headings.
std::vector<std::string> RowLinesOf(const std::string& rowsOut);
// The line the rows mode prints for a row the engine read, for integers, text (as much as a cell's
// buffer holds) and nulls.
std::string RowLineOf(const EngineRow& row);
