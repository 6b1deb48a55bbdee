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
