#pragma once

#include "provider/Engine.h"

// The name of a file system layer, registered once per engine, that opens every file beside a
// database read-only and never creates or deletes one: no journal, -wal or -shm file can appear or
// vanish because of us, whatever the engine would otherwise decide (SQLite creates a -wal file even
// for a read-only connection). Temporary files without a name (sort space) pass through, since they
// live in the temporary folder and are gone when closed. Registering it also keeps the engine's file
// system, for the whole process, from handing the files it opens to the database's owner, which it
// does when running as root, and from waiting in open(2) on a FIFO put where a file beside a
// database would be. Database files read ahead while their lock allows it (ReadAheadFile.h). Null
// when the layer cannot be registered.
// The name is a static string.
const char* ReadOnlyVfsName(const SqliteEngine& engine);

// The URI parameter of this layer's own that opens a database whose log has no -shm through a
// wal-index in the connection's memory, taking no locks (PrivateWalIndex.h): "privateindex=1".
inline constexpr char kPrivateIndexParameter[] = "privateindex";
