#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the stored CREATE TABLE text says that the engine's pragmas do not: the names that
// CONSTRAINT clauses give the primary key and the foreign keys, and a virtual table's module. (The
// table's kind and key come from the engine; see TableShape.)
struct CreateTableText {
    // The name of the primary key's CONSTRAINT clause (UTF-8, quotes removed); empty when unnamed.
    std::optional<std::string> primaryKeyName;
    // One entry per foreign key, in the order the text declares them (column REFERENCES clauses and
    // FOREIGN KEY table constraints alike): its CONSTRAINT name, or empty when unnamed.
    std::vector<std::optional<std::string>> foreignKeyNames;
    // CREATE VIRTUAL TABLE ... USING module: the module's name, quotes removed; empty otherwise.
    std::optional<std::string> module;
};

// Reads the text of a CREATE TABLE statement (UTF-8, as the schema table stores it). Text that is not
// a CREATE TABLE statement with a column list gives an empty result; a virtual table's gives its
// module alone.
CreateTableText ParseCreateTable(std::string_view sql);
