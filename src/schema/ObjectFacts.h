#pragma once

#include <string>

// What the provider says of a table, view or index beyond the standard schema rowsets, handed to
// its node, which keeps what it shows.
struct ObjectFacts {
    std::u16string kind;          // "rowid", "WITHOUT ROWID", "virtual", "view" or "index"
    bool strict = false;          // a STRICT table
    std::u16string module;        // a virtual table's module; empty for other objects
    bool moduleAvailable = false; // the engine has that module
    std::u16string definition;    // the stored CREATE text; empty when the engine made the object
};
