#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"

// One column of a table definition, gathered from the provider's column description and its column
// properties, and handed to the column node's constructor. It lives only while the node is built;
// the node copies what it keeps.
struct ColumnRecord {
    WCHAR name[129];            // the column name, cut after 128 characters, zero-terminated
    const WCHAR* wholeName;     // null when name holds the whole name; else the whole name,
                                // zero-terminated, owned by whoever built the record
    std::uint16_t type;         // OLE DB type number (DBTYPE)
    std::uint32_t flags;        // DBCOLUMNFLAGS bits: ISNULLABLE, ISFIXEDLENGTH, ISLONG; else 0
    std::uint32_t size;         // column size as the provider reports it (characters for strings)
    std::uint32_t ordinal;      // position in the table definition, from 1
    std::uint16_t precision;    // as reported
    std::uint16_t scale;        // as reported
    std::int16_t autoIncrement; // the auto-increment property's VARIANT_BOOL, else 0
    std::int32_t seed;          // identity seed, else 0
    std::int32_t increment;     // identity increment, else 0
};
