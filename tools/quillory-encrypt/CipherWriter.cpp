/*
 * Turns the bytes of a plain database or -wal into their encrypted form in memory. The constructor
 * derives two keys, one for encrypting and one for the HMAC, and both Encrypt methods refuse to
 * work unless that succeeded. Each of them copies the image, passes its pages one at a time to the
 * same in-place page routine, and hands over the result only at the end, so a failure leaves the
 * caller's output string untouched. For a -wal the frame checksums are also rebuilt, since they
 * cover the page bytes that changed.
 */
#include "CipherWriter.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kIv = 16;
constexpr unsigned kHmac = 64;
constexpr unsigned kSalt = 16;
constexpr unsigned kWalHeader = 32;
constexpr unsigned kFrameHeader = 24;

// The casts to 32 bits come before the shifts, so a top byte of 0x80 or more is not shifted into
// the sign bit of an int.
std::uint32_t Get32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]
                     : (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

void Put32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The -wal's running checksum over bytes (a multiple of 8), as the file format defines it: 32-bit words
// in the byte order the -wal's magic names, added in pairs.
void Checksum(const unsigned char* bytes, std::size_t length, bool bigEndian, std::uint32_t* sum)
{
    // Order matters: the second sum takes in the first one already updated, and both wrap modulo
    // 2^32. From {0, 0}, the words 1, 2 give {1, 3}, and then 3, 4 give {7, 14}.
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        sum[0] += Get32(bytes + i, bigEndian) + sum[1];
        sum[1] += Get32(bytes + i + 4, bigEndian) + sum[0];
    }
}

// The size is two bytes, most significant first: 0x10 0x00 is 4096. 65536 does not fit, so the
// value 1 stands for it.
unsigned PageSizeOf(const unsigned char* header)
{
    const unsigned size = (unsigned(header[16]) << 8) | header[17];
    return size == 1 ? 65536 : size;
}

} // namespace

CipherWriter::CipherWriter(const CipherWriterKey& key) : m_clearHeaderBytes(key.clearHeaderBytes)
{
    m_salt = key.salt;
    if (m_salt.empty()) {
        m_salt.resize(kSalt);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(m_salt.data()), kSalt) != 1)
            return;
    }
    // Page 1 is encrypted from this offset on, so it must fall on a 16-byte cipher block. Any
    // early return here leaves m_ok false.
    if (m_salt.size() != kSalt || m_clearHeaderBytes % 16 != 0 || (m_clearHeaderBytes != 0 && m_clearHeaderBytes < 32))
        return;
    const auto* salt = reinterpret_cast<const unsigned char*>(m_salt.data());
    if (!key.rawKey.empty()) {
        if (key.rawKey.size() != sizeof m_key)
            return;
        std::memcpy(m_key, key.rawKey.data(), sizeof m_key);
    } else if (PKCS5_PBKDF2_HMAC(key.password.data(), static_cast<int>(key.password.size()), salt, kSalt,
                                 key.kdfRounds, EVP_sha512(), sizeof m_key, m_key) != 1) {
        return;
    }
    // The HMAC key is derived from the encryption key with an altered salt, so a raw key needs a
    // salt as well.
    unsigned char hmacSalt[kSalt];
    for (unsigned i = 0; i < kSalt; ++i)
        hmacSalt[i] = salt[i] ^ 0x3a;
    m_ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(m_key), sizeof m_key, hmacSalt, kSalt, 2, EVP_sha512(),
                             sizeof m_hmacKey, m_hmacKey) == 1;
}

CipherWriter::~CipherWriter()
{
    // Unlike a plain memset before destruction, this call is not optimised away.
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_hmacKey, sizeof m_hmacKey);
}

bool CipherWriter::EncryptPage(unsigned char* page, unsigned pageBytes, unsigned pgno) const
{
    const unsigned from = pgno == 1 ? (m_clearHeaderBytes ? m_clearHeaderBytes : kSalt) : 0;
    // The last 80 bytes hold the IV and then the HMAC. Padding can be off because the encrypted
    // span is whole blocks: on page 1 of 4096 bytes with no clear header, 4016 - 16 = 4000 bytes,
    // or 250 blocks.
    const unsigned ivAt = pageBytes - kCipherWriterReserve;
    unsigned char* iv = page + ivAt;
    if (RAND_bytes(iv, kIv) != 1)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, m_key, iv) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_EncryptUpdate(ctx, page + from, &written, page + from, static_cast<int>(ivAt - from)) == 1 &&
        EVP_EncryptFinal_ex(ctx, page + from + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    if (pgno == 1 && !m_clearHeaderBytes)
        std::memcpy(page, m_salt.data(), kSalt);
    // The HMAC covers the ciphertext and the IV, then the page number in four bytes, least significant first.
    std::string covered(reinterpret_cast<const char*>(page + from), ivAt + kIv - from);
    for (int shift = 0; shift < 32; shift += 8)
        covered.push_back(static_cast<char>(pgno >> shift));
    unsigned length = 0;
    ok = HMAC(EVP_sha512(), m_hmacKey, sizeof m_hmacKey, reinterpret_cast<const unsigned char*>(covered.data()),
              covered.size(), page + ivAt + kIv, &length) != nullptr &&
        length == kHmac;
    return ok;
}

bool CipherWriter::EncryptDatabase(const std::string& image, std::string* encrypted) const
{
    if (!m_ok || image.size() < 100)
        return false;
    std::string out = image;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    // Read before the loop, because encrypting page 1 can overwrite these header bytes.
    const unsigned pageBytes = PageSizeOf(bytes);
    if (pageBytes < 512 || out.size() % pageBytes != 0 || bytes[20] < kCipherWriterReserve)
        return false;
    for (std::size_t at = 0; at < out.size(); at += pageBytes)
        if (!EncryptPage(bytes + at, pageBytes, static_cast<unsigned>(at / pageBytes + 1)))
            return false;
    *encrypted = std::move(out);
    return true;
}

bool CipherWriter::EncryptWal(const std::string& image, std::string* encrypted) const
{
    if (!m_ok || image.size() < kWalHeader)
        return false;
    std::string out = image;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const std::uint32_t magic = Get32(bytes, true);
    if ((magic & ~1u) != 0x377f0682u)
        return false;
    // The magic's lowest bit picks the byte order of the checksum words only; the header and frame
    // fields are read most significant byte first either way.
    const bool bigEndian = (magic & 1) != 0;
    const unsigned pageBytes = Get32(bytes + 8, true);
    if (pageBytes < 512 || pageBytes > 65536)
        return false;
    std::uint32_t plainSum[2] = {0, 0};
    Checksum(bytes, 24, bigEndian, plainSum);
    // Two sums run side by side from the same header: one checks the plain frames, the other is
    // written into the encrypted ones.
    std::uint32_t sum[2] = {plainSum[0], plainSum[1]};
    for (std::size_t at = kWalHeader; at + kFrameHeader + pageBytes <= out.size(); at += kFrameHeader + pageBytes) {
        unsigned char* frame = bytes + at;
        // A frame of this -wal carries its salts, and the checksum of everything up to it.
        Checksum(frame, 8, bigEndian, plainSum);
        // Must run before EncryptPage, which replaces the plain page in place.
        Checksum(frame + kFrameHeader, pageBytes, bigEndian, plainSum);
        if (std::memcmp(frame + 8, bytes + 16, 8) != 0 || Get32(frame + 16, true) != plainSum[0] ||
            Get32(frame + 20, true) != plainSum[1])
            break;
        if (!EncryptPage(frame + kFrameHeader, pageBytes, Get32(frame, true)))
            return false;
        Checksum(frame, 8, bigEndian, sum);
        Checksum(frame + kFrameHeader, pageBytes, bigEndian, sum);
        Put32(frame + 16, sum[0]);
        Put32(frame + 20, sum[1]);
    }
    *encrypted = std::move(out);
    return true;
}
