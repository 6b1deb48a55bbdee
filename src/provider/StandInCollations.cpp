#include "provider/StandInCollations.h"

#include <algorithm>
#include <cstring>

#include "provider/Database.h"

namespace {

// Orders the bytes, so that the engine stays consistent, and marks that an order was guessed.
int CompareGuessed(void* context, int leftBytes, const void* left, int rightBytes, const void* right)
{
    static_cast<StandInCollations*>(context)->compared = true;
    const int common = std::min(leftBytes, rightBytes);
    const int order = common > 0 ? std::memcmp(left, right, static_cast<std::size_t>(common)) : 0;
    return order != 0 ? order : leftBytes - rightBytes;
}

void MakeStandIn(void* context, sqlite3* handle, int, const char* name)
{
    auto& standIns = *static_cast<StandInCollations*>(context);
    if (!name || IsStandIn(standIns, name))
        return; // asked again in another text encoding: the engine makes that form from the one it has
    // The engine asks for its own collations too when it lacks the form for the file's text
    // encoding, and makes that form itself; a stand-in must never replace them.
    for (const char* own : {"BINARY", "NOCASE", "RTRIM"})
        if (SameName(name, own))
            return;
    if (standIns.engine->create_collation_v2(handle, name, SQLITE_UTF8, &standIns, CompareGuessed, nullptr) ==
        SQLITE_OK)
        standIns.names.emplace_back(name);
}

} // namespace

void ProvideStandInCollations(const SqliteEngine& engine, sqlite3* handle, StandInCollations& standIns)
{
    standIns.engine = &engine;
    engine.collation_needed(handle, &standIns, MakeStandIn);
}

bool IsStandIn(const StandInCollations& standIns, std::string_view collation)
{
    return std::any_of(standIns.names.begin(), standIns.names.end(),
                       [&](const std::string& name) { return SameName(name, collation); });
}
