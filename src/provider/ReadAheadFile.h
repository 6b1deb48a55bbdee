#pragma once

#include <cstddef>

#include "provider/Engine.h"

// A database file that reads ahead: when the engine reads the file page after page, as it does to
// count a table or to read its rows, one read of the operating system fetches the next 64 KiB and
// the following pages come from there, instead of one system call per page.
//
// What was read ahead is used only while this connection holds its lock on the file and the file is
// in rollback mode: no other connection can write the file then, so the bytes are the file's. Every
// change of the lock (taking it, giving it up) forgets them, and a file that the engine reads through
// shared memory (WAL) never reads ahead, since a checkpoint may write it while it is locked. A file
// opened immutable takes no locks; it reads ahead for as long as it is open, as the engine keeps its
// own cache of its pages, because the provider checks before and after every call that the file is
// as it was when the connection opened and replaces the connection (and so this file) when not.
//
// The layer wraps the file of the engine's own file system: kReadAheadFileSize plus the engine's file
// size is what the file system reserves per file, and OpenReadAhead opens the engine's file inside.

// Bytes a wrapped file needs before the engine's own file object.
extern const std::size_t kReadAheadFileSize;

// Opens name through base into file (of kReadAheadFileSize + base->szOsFile bytes) as a database
// file that reads ahead; unchanging when it is opened immutable. privateIndex: the file takes no
// locks and its log is read through an index in the connection's own memory (PrivateWalIndex.h),
// which the provider guards as it guards an immutable file. The result of base's xOpen.
int OpenReadAhead(sqlite3_vfs* base, sqlite3_filename name, bool unchanging, bool privateIndex, sqlite3_file* file,
                  int flags, int* outFlags);
