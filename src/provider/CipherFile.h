#pragma once

#include <string>

#include "provider/Engine.h"

class CipherKeys;

// A file system layer over the read-only one (ReadOnlyVfs.h) that reads encrypted database files: the
// engine asks for plain pages and gets them, each checked against its HMAC (in constant time) before it
// is decrypted, so that a page changed by one byte fails to read as a damaged page does. The file is
// never written and never mapped into memory (the engine would read the ciphertext). The -wal is read
// the same way: its header and frame headers are in clear, and a frame's page, asked for alone, comes
// decrypted, while a whole frame, which the engine reads only to check its checksum, comes as it is,
// since the checksum covers the encrypted bytes. Journals and temporary files pass through. The
// database file's pages read in order come from windows read ahead and checked on worker threads
// (CipherReadAhead.h), kept only while this connection's lock, or the file's unchanged stamp, says
// they are still the file's.
//
// A database file opened through it names its keys in its URI (CipherUriParameter); the -wal finds
// them through the same URI. Null when the layer cannot be registered.
// The name is a static string.
const char* CipherVfsName(const SqliteEngine& engine);

// The URI parameter ("cipher=N", without a separator) that names keys to the layer while they live.
std::string CipherUriParameter(const CipherKeys& keys);
