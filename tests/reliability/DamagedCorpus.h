#pragma once

#include <string>
#include <utility>
#include <vector>

// The damaged files the reliability tests read: small real databases, built by the engine, then
// cut, overwritten or edited in the ways files get damaged. Everything is made afresh in a folder
// the caller gives; nothing comes from elsewhere.

// One page of an intact fixture, as the engine's own page statistics and the file's free list
// describe it.
struct FixturePage {
    unsigned number = 0; // from 1
    std::string owner;   // the table or index whose b-tree holds it; "" for free and pointer-map pages
    std::string kind;    // "internal", "leaf", "overflow", "freelist-trunk", "freelist-leaf", "ptrmap", "unused"
};

struct Fixture {
    std::string name;                // "people", "parts", "log"
    std::string bytes;               // the intact file
    unsigned pageSize = 0;           // bytes
    std::vector<FixturePage> pages;  // every page in order, page 1 first
    std::vector<std::string> tables; // the user tables, in schema order
};

struct DamagedCase {
    std::string family;              // "cut", "header", "btree", "schema", "missing", "beside"
    std::string fixture;             // the name of the fixture it was made from
    std::string name;                // what was done, readable, unique within the corpus
    std::string bytes;               // the damaged file
    std::vector<std::string> tables; // the tables of the fixture it was made from
    // Files left beside it: the suffix after the database's name ("-journal", "-wal", "-shm") and
    // the bytes.
    std::vector<std::pair<std::string, std::string>> beside;
};

// The three fixtures, built in folder (which must exist).
std::vector<Fixture> BuildFixtures(const std::string& folder);

// Every case of one family, made from the fixtures (and, for "schema" and "beside", edited through
// the engine in folder).
std::vector<DamagedCase> BuildCases(const std::string& family, const std::vector<Fixture>& fixtures,
                                    const std::string& folder);

// The families, in the order the tests run them.
std::vector<std::string> CaseFamilies();
// The fixtures' names, in the order BuildFixtures makes them.
std::vector<std::string> FixtureNames();
