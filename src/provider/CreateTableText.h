#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the stored CREATE TABLE text says that the engine's pragmas do not: the names that
// CONSTRAINT clauses give the primary key and the foreign keys. (The table's kind and key come from
// the engine; see TableShape.)
struct CreateTableText {
    // The name of the primary key's CONSTRAINT clause (UTF-8, quotes removed); empty when unnamed.
    std::optional<std::string> primaryKeyName;
    // One entry per foreign key, in the order the text declares them (column REFERENCES clauses and
    // FOREIGN KEY table constraints alike): its CONSTRAINT name, or empty when unnamed.
    std::vector<std::optional<std::string>> foreignKeyNames;
};

// Reads the text of a CREATE TABLE statement (UTF-8, as the schema table stores it). Text that is not
// a CREATE TABLE statement with a column list (a virtual table among them) gives an empty result.
CreateTableText ParseCreateTable(std::string_view sql);
