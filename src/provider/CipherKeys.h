#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/ComTypes.h"
#include "provider/Engine.h"
#include "provider/PageCipher.h"

// The keys of one encrypted database file and the settings its writer used, found from what the user
// typed: a password, or a raw key written x'<64 hex digits>' (no key derivation), or a raw key and
// salt written x'<96 hex digits>' (for a file that keeps its first bytes in clear and its salt
// elsewhere).
//
// The key is PBKDF2 of the password and the file's salt (16 bytes at the start of page 1), the HMAC
// key PBKDF2 of the key and the salt with every byte XOR 0x3a, over 2 rounds, with the same digest.
// A password is tried with the four generations of defaults in turn, newest first (PBKDF2-HMAC-SHA512
// 256,000 rounds; SHA1 64,000; SHA1 4,000, which the oldest two share), one derivation each; and each
// key with the page sizes and HMAC digests that writers use, and without an HMAC, which costs one HMAC
// (or one page's decryption) each. What fits page 1 is the file's.
//
// The keys live in memory of their own, wiped when the object goes, and are never copied out: they
// reach only the decrypting layer (CipherFile.h), by the number id() gives. While they live, the same
// file opened again with the same key as typed (the window's second connection, for one) shares them
// instead of deriving them a second time.
class CipherKeys {
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kSaltBytes = 16;

    ~CipherKeys();
    CipherKeys(const CipherKeys&) = delete;
    CipherKeys& operator=(const CipherKeys&) = delete;

    // Finds the settings of the encrypted file at path (absolute), read through engine's file system
    // (FileStart.h), for the passwordBytes bytes at password (UTF-8 as typed; not kept). *keys receives
    // them: S_OK. DB_SEC_E_WRONGKEY when nothing fits (a wrong password, or a format this reader does
    // not know: without the key the two cannot be told apart); E_FAIL when the file cannot be read; E_OUTOFMEMORY.
    static HRESULT Find(const SqliteEngine& engine, const std::string& path, const unsigned char* password,
                        std::size_t passwordBytes, std::shared_ptr<const CipherKeys>* keys);

    // The keys that id names, while they live; null afterwards or for a number never handed out.
    static std::shared_ptr<const CipherKeys> Lookup(std::uint64_t id);

    // Names these keys for Lookup until they go; never 0. Not a secret.
    std::uint64_t id() const { return m_id; }
    const CipherSettings& settings() const { return m_settings; }
    // kKeyBytes each, owned by the object.
    const unsigned char* key() const { return m_key; }
    const unsigned char* hmacKey() const { return m_hmacKey; }

private:
    CipherKeys() = default;
    friend struct CipherKeysMaker;

    std::uint64_t m_id = 0;
    std::string m_path; // the file's, absolute
    // SHA-256 of the file's first 16 bytes and the key as typed: tells the same key typed again
    // without keeping what was typed.
    unsigned char m_typed[32] = {};
    CipherSettings m_settings;
    unsigned char m_key[kKeyBytes] = {};
    unsigned char m_hmacKey[kKeyBytes] = {};
};
