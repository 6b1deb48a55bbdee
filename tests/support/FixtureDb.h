#pragma once

#include <string>
#include <vector>

// Builds fixture database files for tests through the SQLite engine itself, loaded with dlopen as the
// provider loads it, so that no test binary links SQLite.

// Runs the statements against the database at path (creating it); fails the current test on error.
void ExecSql(const std::string& path, const std::string& sql);

// Creates a fresh database file at path (removing any old one) and runs the statements.
void CreateDatabase(const std::string& path, const std::string& sql);

// As CreateDatabase, with the named collations registered while the statements run, as a program
// with collations of its own writes a file. Each orders text by its bytes backwards, an order the
// engine's own collations never give.
void CreateDatabaseWithCollations(const std::string& path, const std::string& sql,
                                  const std::vector<std::string>& collations);

// A table t (id INTEGER PRIMARY KEY, v TEXT) of kPagedTableRows rows, ids from 1, each v being
// PagedTableValue(id), in a file of 4096-byte pages that the table spans some thirty of.
inline constexpr int kPagedTableRows = 2000;
std::string PagedTableValue(int id);
void CreatePagedTable(const std::string& path);
// Overwrites pages first to last (from 1) of the file at path with bytes that are no b-tree page.
void OverwritePages(const std::string& path, unsigned first, unsigned last);
// The rows of that table a reader reaches when its pages 4 to 6 are overwritten: the provider counts
// a table's first screens on their own, those rows lie on page 3, and the count of the rest fails
// ("database disk image is malformed").
inline constexpr int kPagedTableRowsBeforePageFour = 64;

// The first row of a query on the database at path, each column as the engine's own text of its
// value (empty for a null); empty when the query gives no row. Fails the current test on error.
std::vector<std::string> QueryRow(const std::string& path, const std::string& sql);
