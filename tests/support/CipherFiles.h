#pragma once

#include <string>
#include <vector>

// The encrypted files that other programs wrote (SQLCipher 4.5.5, with its defaults and with the
// settings programs change, and Debian's sqlcipher 3.4.1), kept under tests/support/cipher-files, each
// with the key that opens it and the statements that make its plain twin: what it must read as.
struct CipherFileCase {
    const char* name;  // readable, unique
    const char* file;  // under cipher-files/; beside it, its -wal and -shm when it has them
    std::string key;   // as typed: a password (UTF-8) or a raw key in x'...' form
    std::string twin;  // the statements that make the same database kept plain
};

const std::vector<CipherFileCase>& CipherFileCases();

// Copies the case's file, with its -wal and -shm when there are any, into folder; returns the copy's
// path. The committed files stay as they are, whatever a test does.
std::string CopyCipherFile(const CipherFileCase& c, const std::string& folder);
