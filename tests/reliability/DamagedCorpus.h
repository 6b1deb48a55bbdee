#pragma once

#include <string>
#include <utility>
#include <vector>

// The damaged files the reliability tests read: small real databases, built by the engine, then
// cut, overwritten or edited in the ways files get damaged. Everything is made afresh in a folder
// the caller gives; nothing comes from elsewhere. Each fixture also has an encrypted twin (its pages
// keeping room for the IV and the HMAC, encrypted with the corpus's key by the project's own writer),
// whose cases are the same damage met behind the decrypting layer, and damage done to the encrypted
// pages themselves.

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
    // For the encrypted twin: bytes (the plain file) encrypted with CorpusKey(); empty otherwise.
    std::string encryptedBytes;
    bool encrypted() const { return !encryptedBytes.empty(); }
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

    // bytes are encrypted with CorpusKey(), and plain is the file the engine is held against, as the
    // decrypting layer hands it over; a plain case is held against its own bytes.
    bool encrypted = false;
    std::string plain;
    // The damage was done to the encrypted bytes: plain is the intact twin, whose every page the layer
    // hands over unless it is damaged, so the case is never sound, whatever the engine makes of plain.
    bool ciphertextDamaged = false;
    // What that damage must show: the file fails to open (the schema's page), or some rows of this table
    // fail to read (a page of its b-tree); nothing may read as though the page were sound.
    bool mustRefuse = false;
    std::string mustFailTable;
};

// The password that opens every encrypted case: a raw key, so that no case pays for a key derivation.
std::u16string CorpusKey();

// The three fixtures, built in folder (which must exist); encrypted: their encrypted twins.
std::vector<Fixture> BuildFixtures(const std::string& folder, bool encrypted = false);

// Every case of one family, made from the fixtures (and, for "schema" and "beside", edited through
// the engine in folder). Of encrypted fixtures: "cut" and "cipher" damage the encrypted file; the other
// families damage the plain one as they do for plain fixtures, then encrypt it, leaving out a case the
// writer cannot encrypt (not whole pages of the size its header gives, too little room kept back) or
// whose damage lies only in the first 16 bytes, where the encrypted file keeps its salt. Files beside
// the database stay as they are.
std::vector<DamagedCase> BuildCases(const std::string& family, const std::vector<Fixture>& fixtures,
                                    const std::string& folder);

// The families, in the order the tests run them; encrypted: those of the encrypted fixtures.
std::vector<std::string> CaseFamilies(bool encrypted = false);
// The fixtures' names, in the order BuildFixtures makes them.
std::vector<std::string> FixtureNames();
