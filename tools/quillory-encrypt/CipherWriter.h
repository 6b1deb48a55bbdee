#pragma once

#include <string>

// Writes encrypted database files in the SQLCipher 4 format (pages of the plain file's size, AES-256-CBC
// with a new random IV per page, HMAC-SHA512 over each page's ciphertext, IV and number, keys from
// PBKDF2-HMAC-SHA512) from plain ones, for the tests, the fuzz target and the encrypted sample. The
// provider only reads such files; this writer is kept apart from its reader so that each checks the
// other, and the files that other programs wrote check both.

// What the file is encrypted with.
struct CipherWriterKey {
    std::string password; // UTF-8; derived with PBKDF2-HMAC-SHA512 over kdfRounds; used when rawKey is empty
    std::string rawKey;   // 32 bytes used as the key as they are, without a derivation
    std::string salt;     // 16 bytes; empty: random
    int kdfRounds = 256000;
    // 0, or a multiple of 16 from 32: page 1 keeps that many bytes of the plain header in clear, and the
    // salt is then stored nowhere in the file.
    unsigned clearHeaderBytes = 0;
};

// The bytes each page of a plain file must keep back (its header's reserved space) for the IV and the
// HMAC: the plain engine's SQLITE_FCNTL_RESERVE_BYTES, set before the file's first page is written.
constexpr unsigned kCipherWriterReserve = 80;

// Encrypts the images (the bytes) of one database and its -wal under one key, derived once.
class CipherWriter {
public:
    explicit CipherWriter(const CipherWriterKey& key);
    ~CipherWriter();
    CipherWriter(const CipherWriter&) = delete;
    CipherWriter& operator=(const CipherWriter&) = delete;

    // Whether the key could be derived; every Encrypt fails otherwise.
    bool ok() const { return m_ok; }
    // The 16 bytes of salt the key was derived with.
    const std::string& salt() const { return m_salt; }

    // *encrypted receives the image of a plain database, each page encrypted; false when the image is
    // not whole pages of the size its header gives, each keeping back at least kCipherWriterReserve.
    bool EncryptDatabase(const std::string& image, std::string* encrypted) const;

    // *encrypted receives the image of a plain -wal of that database: its headers as they are, each
    // frame's page encrypted as in the database and the frames' checksums computed again over the
    // encrypted bytes, as the engine checks them. Frames past the first one whose checksum does not
    // hold are left as they are (the engine ignores them). False when the header is not a -wal's.
    bool EncryptWal(const std::string& image, std::string* encrypted) const;

private:
    bool EncryptPage(unsigned char* page, unsigned pageBytes, unsigned pgno) const;

    bool m_ok = false;
    std::string m_salt;
    unsigned m_clearHeaderBytes = 0;
    unsigned char m_key[32] = {};
    unsigned char m_hmacKey[32] = {};
};
