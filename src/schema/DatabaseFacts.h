#pragma once

#include <cstdint>
#include <string>

// What the provider says of the open database as a whole, handed to the root's node.
struct DatabaseFacts {
    long long fileSize = 0;         // the main file's bytes
    long long pageSize = 0;         // bytes
    std::u16string encoding;        // "UTF-8", "UTF-16le", "UTF-16be"
    std::u16string journalMode;     // "wal", "delete"...
    std::int32_t userVersion = 0;   // the header's user version
    std::int32_t applicationId = 0; // the header's application id
};
