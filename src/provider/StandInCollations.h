#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "provider/Engine.h"

// Collations that a file's schema names but the engine lacks, such as Android's LOCALIZED and
// UNICODE. Without them the engine prepares no statement that reads the table or index that names
// one, though reading a b-tree from start to end follows the order its entries were stored in and
// compares nothing. So the connection gets a stand-in for each missing collation when the engine
// first asks for it. A stand-in cannot know the real order: when it is asked to compare, it marks
// the connection, and the statement it compared for fails (Statement::Step), so that no row ever
// comes in an order or from a lookup that a stand-in guessed.
struct StandInCollations {
    const SqliteEngine* engine = nullptr;
    std::vector<std::string> names; // the stand-ins made so far, spelled as the engine asked for them
    bool compared = false;          // a stand-in was asked to compare since this was last cleared
};

// Makes the engine ask standIns for the collations it lacks on the connection; standIns must outlive
// the handle.
void ProvideStandInCollations(const SqliteEngine& engine, sqlite3* handle, StandInCollations& standIns);

// Whether the collation (any case) is one of the connection's stand-ins.
bool IsStandIn(const StandInCollations& standIns, std::string_view collation);
