#pragma once

#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;

// How the pages of one encrypted file are laid out, as its writer set it up. Every page ends with a
// reserve of reserveBytes: the page's IV (16 bytes), its HMAC (hmacBytes) and fill; the bytes before
// it are encrypted with AES-256-CBC, except the first clearBytes of page 1.
struct CipherSettings {
    unsigned pageBytes = 0;    // the page size, the same for the cipher and the engine
    unsigned reserveBytes = 0; // at the end of every page: IV, HMAC, fill; a multiple of 16
    unsigned hmacBytes = 0;    // the HMAC's length; 0 when the pages carry none (the oldest format)
    // The OpenSSL name of the HMAC's digest ("SHA512"), null without an HMAC; a static string.
    const char* hmacDigest = nullptr;
    // Page 1's bytes before the encrypted part: the salt (16), or a plain header kept in clear (its
    // salt then is not in the file at all).
    unsigned clearBytes = 16;
    bool plainHeader = false; // the clear bytes of page 1 are the plain header, not the salt
};

// Checks and decrypts the pages of one encrypted file, with OpenSSL contexts of its own: one object per
// reader, used by one thread at a time. Holds the keys only inside those contexts, which OpenSSL wipes
// when they are freed.
class PageCipher {
public:
    PageCipher() = default;
    ~PageCipher();
    PageCipher(const PageCipher&) = delete;
    PageCipher& operator=(const PageCipher&) = delete;

    // Takes the 32-byte key and HMAC key (copied into the contexts; the caller may wipe its own) for
    // pages laid out as settings says; false when out of memory or OpenSSL lacks the cipher or digest.
    // May be called again for other keys.
    bool Start(const unsigned char* key, const unsigned char* hmacKey, const CipherSettings& settings);

    // Whether page number pgno (from 1), pageBytes bytes at page as the file holds them, carries the
    // HMAC its content gives under the key: false for a wrong key and for a changed byte alike. Always
    // true without an HMAC. The comparison takes the same time whatever the bytes.
    bool Authentic(const unsigned char* page, std::uint32_t pgno);

    // Checks page pgno as Authentic does and then decrypts it in place: the engine's plain page, its
    // reserve as it was, and page 1 starting with "SQLite format 3" and a NUL again (or its clear header).
    // False, with the page left as it was read, when the check fails or OpenSSL fails.
    bool Open(unsigned char* page, std::uint32_t pgno);

    // Decrypts page pgno in place without the check: for telling whether a key fits a file without an HMAC.
    bool Decrypt(unsigned char* page, std::uint32_t pgno);

    const CipherSettings& settings() const { return m_settings; }

private:
    void Release();

    CipherSettings m_settings;
    evp_cipher_ctx_st* m_cipher = nullptr; // owned; holds the key schedule
    evp_mac_ctx_st* m_mac = nullptr;       // owned; holds the HMAC key; null without an HMAC
};

// The first bytes of every plain database file, page 1's once decrypted.
constexpr char kPlainFileMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
