// Keys found for an encrypted file are shared by a second opening of the same file with the same key
// typed while the first keys live (the window's second connection needs no second derivation), and by
// nothing else: another file, another key typed, or the same name holding another file gets keys of
// its own, or none.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/ComTypes.h"
#include "platform/oledb/OleDbResults.h"
#include "provider/CipherKeys.h"
#include "provider/Engine.h"
#include "../support/EncryptedFixtureDb.h"
#include "../support/TempDir.h"

namespace {

const std::string kPassword = "correct horse battery staple";
const char kSchema[] = "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); INSERT INTO t(b) VALUES ('one');";

HRESULT Find(const std::string& path, const std::string& password, std::shared_ptr<const CipherKeys>* keys)
{
    return CipherKeys::Find(*PlainEngine(), path, reinterpret_cast<const unsigned char*>(password.data()),
                            password.size(), keys);
}

TEST(CipherKeys, SharedOnlyBySameFileAndSameKeyWhileTheyLive)
{
    struct Case {
        const char* name;
        bool firstLives; // the first keys are still held when the second are found
        // Between the two: what happens to the folder; returns the name the second opening uses.
        std::function<std::string(const TempDir&, const std::string& first)> between;
        std::string typed;  // the second time
        HRESULT result;     // of the second Find
        bool shared;        // the second Find gives the first keys
    };
    const auto same = [](const TempDir&, const std::string& first) { return first; };
    const Case cases[] = {
        {"same file, same key, first keys alive", true, same, kPassword, S_OK, true},
        {"same file, same key, first keys gone", false, same, kPassword, S_OK, false},
        {"same file, a wrong key", true, same, "wrong password", DB_SEC_E_WRONGKEY, false},
        {"a copy of the file elsewhere", true,
         [](const TempDir& dir, const std::string& first) {
             std::filesystem::copy_file(first, dir.File("copy.sdf"));
             return dir.File("copy.sdf");
         },
         kPassword, S_OK, false},
        {"same name, another file with the same password", true,
         [](const TempDir&, const std::string& first) {
             CreateEncryptedDatabase(first, kPassword, kSchema);
             return first;
         },
         kPassword, S_OK, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("secret.sdf");
        CreateEncryptedDatabase(path, kPassword, kSchema);
        std::shared_ptr<const CipherKeys> first;
        ASSERT_EQ(Find(path, kPassword, &first), S_OK) << c.name;
        const std::uint64_t firstId = first->id();
        if (!c.firstLives)
            first.reset();
        const std::string second = c.between(dir, path);
        std::shared_ptr<const CipherKeys> keys;
        EXPECT_EQ(Find(second, c.typed, &keys), c.result) << c.name;
        EXPECT_EQ(keys != nullptr && keys->id() == firstId, c.shared) << c.name;
        EXPECT_EQ(first != nullptr && keys == first, c.shared) << c.name;
        // What the layer looks keys up by names them only while they live.
        EXPECT_EQ(CipherKeys::Lookup(firstId) != nullptr, c.firstLives) << c.name;
    }
}

} // namespace
