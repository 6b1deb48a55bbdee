#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "provider/Engine.h"

// The first bytes of a database file, read before the engine opens it (its header, or an encrypted
// file's page 1), through the engine's own file system rather than a descriptor of our own. The kernel
// keeps one set of POSIX locks per process and file, and closing any descriptor of the file drops them
// all: the shared lock of another connection of this process that is reading the file (the window's
// while a table page opens its count connection) would go without the engine knowing, and a writer
// could change the file under that reader. The engine's file system keeps a descriptor of a file that
// this process holds locks on open until the locks go, and opens such a file again through it.
struct FileStart {
    std::vector<unsigned char> bytes; // the file's first bytes: as many as asked, or the whole file when shorter
    long long size = 0;               // of the whole file, in bytes
};

// Reads up to most bytes from the start of the regular file at path (absolute) into *start. False
// when there is no regular file at path (a FIFO or a device is never opened, so this never blocks), or
// it cannot be opened or read.
bool ReadFileStart(const SqliteEngine& engine, const std::string& path, std::size_t most, FileStart* start);
