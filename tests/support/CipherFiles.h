#pragma once

#include <string>
#include <vector>

// The encrypted files that other programs wrote (SQLCipher 4.5.5, with its defaults and with the
// settings programs change, and Debian's sqlcipher 3.4.1), kept under tests/support/cipher-files, each
// with the key that opens it and the statements that make its plain twin: what it must read as.
//
// A WAL set is read in every state programs leave one in: with its -shm, without it (a copy of a
// running program's files), with an empty -wal (how a writer that keeps its -wal leaves it on closing)
// and with a stale -shm alone.
struct CipherFileCase {
    // What the copy has beside the database file.
    enum class Beside {
        AsCommitted, // the -wal and -shm committed beside it, when it has them
        EmptyLog,    // an empty -wal and nothing else
        IndexAlone,  // its -shm without its -wal
    };

    const char* name;  // readable, unique
    const char* file;  // under cipher-files/; beside it, its -wal and -shm when it has them
    std::string key;   // as typed: a password (UTF-8) or a raw key in x'...' form
    std::string twin;  // the statements that make the same database kept plain
    Beside beside = Beside::AsCommitted;
};

const std::vector<CipherFileCase>& CipherFileCases();

// Copies the case's file, with what the case has beside it, into folder; returns the copy's path. The committed files stay as they are, whatever a test does.
std::string CopyCipherFile(const CipherFileCase& c, const std::string& folder);
