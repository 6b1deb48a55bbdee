#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

// What the file system says of a database file and of the files beside it. A connection that takes no
// locks (a WAL database whose last writer closed it, read immutable) cannot see a writer; it compares
// stamps instead, and any difference means that the file may have changed.
struct FileStamp {
    dev_t device = 0; // the file's device and inode: the same file, not one renamed over it
    ino_t inode = 0;
    off_t size = 0;        // bytes
    timespec modified{};   // st_mtim
    timespec changed{};    // st_ctim, which every write sets and nobody can set back
    timespec takenAt{};    // CLOCK_REALTIME just before the stamp was taken; not compared
    bool log = false;      // a -wal file is beside the database
    bool logIndex = false; // a -shm file is beside the database
    // The -wal file as the database's own members describe the database (all zero without one): a
    // connection that reads the log through an index of its own sees a writer only through these.
    ino_t logInode = 0;
    off_t logSize = 0; // bytes
    timespec logModified{};
    timespec logChanged{};
};

// Whether two stamps describe the same file in the same state (every member but takenAt).
bool SameStamp(const FileStamp& a, const FileStamp& b);

// Stamps the database file at path (absolute) now; false when it is no regular file any more.
bool TakeStamp(const std::string& path, FileStamp* stamp);

// Whether a later write could leave the change time of the file, or of its -wal, as the stamp has it. The file system takes
// its times from a clock that moves in ticks (a few milliseconds): a file last changed less than a tick
// before the stamp may be changed again within that same tick and show the same times afterwards. A
// stamp taken well after the file's last change has no such blind spot.
bool MayHideAChange(const FileStamp& stamp);

// Whether every file beside the database at path that exists (its journal, -wal and -shm) is a regular
// file or a link to one. A FIFO there would block an open for ever, and a folder or a device is no
// journal; a name whose state cannot be learnt, or a dangling link, counts against the database too.
bool NeighboursAreFiles(const std::string& path);
