#include "provider/PageCipher.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

constexpr unsigned kIvBytes = 16;
constexpr unsigned kMostHmacBytes = 64;
constexpr std::size_t kKeyBytes = 32;

// The algorithms, fetched once for the process: fetching them again for every context would take a
// lock of OpenSSL's each time. Never freed, as the contexts made from them live until the end.
EVP_CIPHER* Aes256Cbc()
{
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

EVP_MAC* Hmac()
{
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

// Where page pgno's encrypted bytes start.
unsigned EncryptedFrom(const CipherSettings& settings, std::uint32_t pgno)
{
    return pgno == 1 ? settings.clearBytes : 0;
}

} // namespace

PageCipher::~PageCipher()
{
    Release();
}

void PageCipher::Release()
{
    // Both free functions wipe the keys they hold.
    EVP_CIPHER_CTX_free(m_cipher);
    EVP_MAC_CTX_free(m_mac);
    m_cipher = nullptr;
    m_mac = nullptr;
}

bool PageCipher::Start(const unsigned char* key, const unsigned char* hmacKey, const CipherSettings& settings)
{
    Release();
    m_settings = settings;
    if (!Aes256Cbc() || settings.reserveBytes < kIvBytes + settings.hmacBytes || settings.hmacBytes > kMostHmacBytes ||
        settings.pageBytes < settings.reserveBytes + settings.clearBytes)
        return false;
    m_cipher = EVP_CIPHER_CTX_new();
    if (!m_cipher || EVP_DecryptInit_ex2(m_cipher, Aes256Cbc(), key, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(m_cipher, 0) != 1)
        return false;
    if (settings.hmacBytes == 0)
        return true;
    if (!Hmac() || !settings.hmacDigest)
        return false;
    m_mac = EVP_MAC_CTX_new(Hmac());
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(settings.hmacDigest), 0),
        OSSL_PARAM_construct_end()};
    return m_mac && EVP_MAC_init(m_mac, hmacKey, kKeyBytes, params) == 1 &&
        EVP_MAC_CTX_get_mac_size(m_mac) == settings.hmacBytes;
}

bool PageCipher::Authentic(const unsigned char* page, std::uint32_t pgno)
{
    if (m_settings.hmacBytes == 0)
        return true;
    if (!m_mac)
        return false;
    // The HMAC covers the encrypted bytes and the IV after them, then the page number in four bytes,
    // least significant first.
    const unsigned from = EncryptedFrom(m_settings, pgno);
    const unsigned ivAt = m_settings.pageBytes - m_settings.reserveBytes;
    const unsigned char number[4] = {static_cast<unsigned char>(pgno), static_cast<unsigned char>(pgno >> 8),
                                     static_cast<unsigned char>(pgno >> 16), static_cast<unsigned char>(pgno >> 24)};
    unsigned char computed[kMostHmacBytes];
    std::size_t length = 0;
    // Initialising without a key starts again with the key the context has.
    const bool made = EVP_MAC_init(m_mac, nullptr, 0, nullptr) == 1 &&
        EVP_MAC_update(m_mac, page + from, ivAt + kIvBytes - from) == 1 &&
        EVP_MAC_update(m_mac, number, sizeof number) == 1 &&
        EVP_MAC_final(m_mac, computed, &length, sizeof computed) == 1 && length == m_settings.hmacBytes;
    return made && CRYPTO_memcmp(computed, page + ivAt + kIvBytes, m_settings.hmacBytes) == 0;
}

bool PageCipher::Decrypt(unsigned char* page, std::uint32_t pgno)
{
    if (!m_cipher)
        return false;
    const unsigned from = EncryptedFrom(m_settings, pgno);
    const unsigned ivAt = m_settings.pageBytes - m_settings.reserveBytes;
    unsigned char iv[kIvBytes];
    std::memcpy(iv, page + ivAt, sizeof iv);
    int written = 0, last = 0;
    // The encrypted part is a whole number of blocks: no padding.
    if (EVP_DecryptInit_ex2(m_cipher, nullptr, nullptr, iv, nullptr) != 1 ||
        EVP_DecryptUpdate(m_cipher, page + from, &written, page + from, static_cast<int>(ivAt - from)) != 1 ||
        EVP_DecryptFinal_ex(m_cipher, page + from + written, &last) != 1 ||
        static_cast<unsigned>(written + last) != ivAt - from)
        return false;
    if (pgno == 1 && !m_settings.plainHeader)
        std::memcpy(page, kPlainFileMagic, sizeof kPlainFileMagic);
    return true;
}

bool PageCipher::Open(unsigned char* page, std::uint32_t pgno)
{
    return Authentic(page, pgno) && Decrypt(page, pgno);
}
