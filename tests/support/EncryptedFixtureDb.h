#pragma once

#include <string>

// Builds encrypted fixture databases (SQLCipher 3 format) for tests through libsqlcipher.so.0, loaded
// with dlopen (RTLD_LOCAL) as the provider loads it. The key goes to the engine with sqlite3_key as
// bytes, never as SQL text.

// Whether libsqlcipher.so.0 could be loaded with the entry points the fixtures need.
bool EncryptedEngineAvailable();

// Creates a fresh encrypted database file at path (removing any old one), keyed with the bytes of
// key (the password as UTF-8), and runs the statements; fails the current test on error.
void CreateEncryptedDatabase(const std::string& path, const std::string& key, const std::string& sql);

// A connection to an encrypted database that stays open until the object goes, for a test that needs a
// writer beside the reader (in a process of its own: the engine shares locks within one process).
class EncryptedConnection {
public:
    // Opens (creating) the database at path keyed with key; fails the current test on error.
    EncryptedConnection(const std::string& path, const std::string& key);
    ~EncryptedConnection();
    EncryptedConnection(const EncryptedConnection&) = delete;
    EncryptedConnection& operator=(const EncryptedConnection&) = delete;

    // Runs the statements; false, with the current test failed, on error.
    bool Exec(const std::string& sql);

private:
    struct sqlite3* m_db = nullptr; // owned; closed by the destructor
};
