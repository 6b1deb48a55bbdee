#pragma once

#include <string>

#include "CipherWriter.h"

// Builds encrypted fixture databases for tests: a plain twin made by the engine, whose pages keep back
// room for the IV and the HMAC, then encrypted page by page in the SQLCipher 4 format by the project's
// own writer (CipherWriter.h). Nothing here reads an encrypted file.

// Creates a fresh plain database at path (removing any old one) whose pages keep back
// kCipherWriterReserve bytes, and runs the statements; fails the current test on error.
void CreatePlainTwin(const std::string& path, const std::string& sql);

// Writes the plain twin at plainPath, and its -wal when there is one, encrypted with key to
// encryptedPath (and encryptedPath + "-wal"), replacing what was there; fails the current test on error.
void EncryptDatabaseFile(const std::string& plainPath, const std::string& encryptedPath, const CipherWriter& writer);

// Creates a fresh encrypted database file at path (removing any old one) whose password is key (UTF-8,
// with the SQLCipher 4 defaults), holding what the statements make; fails the current test on error.
void CreateEncryptedDatabase(const std::string& path, const std::string& key, const std::string& sql);
