#pragma once

#include <string>

// Builds fixture database files for tests through the SQLite engine itself, loaded with dlopen as the
// provider loads it, so that no test binary links SQLite.

// Runs the statements against the database at path (creating it); fails the current test on error.
void ExecSql(const std::string& path, const std::string& sql);

// Creates a fresh database file at path (removing any old one) and runs the statements.
void CreateDatabase(const std::string& path, const std::string& sql);
