#include "provider/CipherKeys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/oledb/OleDbResults.h"
#include "provider/HexDigit.h"
#include "provider/FileStart.h"

namespace {

constexpr std::size_t kLargestPage = 65536;
constexpr unsigned kIvBytes = 16;
constexpr int kHmacKeyRounds = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;

// A password's key derivation, one per generation of defaults, newest first; the two oldest share one.
struct Derivation {
    const char* digest; // OpenSSL name
    int rounds;
};
constexpr Derivation kDerivations[] = {{"SHA512", 256000}, {"SHA1", 64000}, {"SHA1", 4000}};

// A raw key was derived by nobody, so the digest its HMAC key is derived with is tried as well.
constexpr const char* kHmacKeyDigests[] = {"SHA512", "SHA1", "SHA256"};

struct HmacKind {
    const char* digest; // OpenSSL name; null for pages without an HMAC
    unsigned bytes;
};
// The usual first; no HMAC at all last, since without one only page 1's header tells a key that fits.
constexpr HmacKind kHmacKinds[] = {{"SHA512", 64}, {"SHA1", 20}, {"SHA256", 32}, {nullptr, 0}};

// Every page size a database can have, the writers' defaults first.
constexpr unsigned kPageSizes[] = {4096, 1024, 8192, 16384, 32768, 65536, 2048, 512};

// How much of page 1 a writer keeps in clear beside the plain header's fields (multiples of the AES
// block), the common 32 first.
constexpr unsigned kClearHeaderSizes[] = {32, 16, 48, 64, 80, 96};

// Bytes wiped when they go.
template <std::size_t N>
struct Wiped {
    unsigned char bytes[N] = {};
    Wiped() = default;
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped() { OPENSSL_cleanse(bytes, N); }
};

// Whether the file keeps the plain header in clear (and so its salt elsewhere).
bool KeepsClearHeader(const FileStart& file)
{
    return file.bytes.size() >= sizeof kPlainFileMagic &&
        std::memcmp(file.bytes.data(), kPlainFileMagic, sizeof kPlainFileMagic) == 0;
}

// Decodes a raw key typed as x'<64 hex digits>' into key, or x'<96 hex digits>' into key and salt
// (*withSalt then true); false for anything else, which is a password.
bool ReadRawKey(const unsigned char* typed, std::size_t length, unsigned char* key, unsigned char* salt,
                bool* withSalt)
{
    constexpr std::size_t kKeyDigits = 2 * CipherKeys::kKeyBytes;
    constexpr std::size_t kSaltDigits = 2 * CipherKeys::kSaltBytes;
    if (length != kKeyDigits + 3 && length != kKeyDigits + kSaltDigits + 3)
        return false;
    if ((typed[0] != 'x' && typed[0] != 'X') || typed[1] != '\'' || typed[length - 1] != '\'')
        return false;
    const std::size_t digits = length - 3;
    for (std::size_t i = 0; i < digits; ++i)
        if (HexDigit(typed[2 + i]) < 0)
            return false;
    for (std::size_t i = 0; i < digits / 2; ++i) {
        const auto byte = static_cast<unsigned char>(HexDigit(typed[2 + 2 * i]) * 16 + HexDigit(typed[3 + 2 * i]));
        if (i < CipherKeys::kKeyBytes)
            key[i] = byte;
        else
            salt[i - CipherKeys::kKeyBytes] = byte;
    }
    *withSalt = digits > kKeyDigits;
    return true;
}

bool Pbkdf2(const char* digest, const unsigned char* secret, std::size_t secretBytes, const unsigned char* salt,
            int rounds, unsigned char* out)
{
    const EVP_MD* md = EVP_get_digestbyname(digest);
    return md &&
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(secret), static_cast<int>(secretBytes), salt,
                          CipherKeys::kSaltBytes, rounds, md, CipherKeys::kKeyBytes, out) == 1;
}

unsigned ReserveFor(unsigned hmacBytes)
{
    return (kIvBytes + hmacBytes + 15) / 16 * 16;
}

unsigned ReadBigEndian16(const unsigned char* p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

// Whether page 1, decrypted, starts with a plain header that agrees with the settings: the page size,
// a reserve that holds the cipher's, and the fixed fields every database has.
bool AgreesWithHeader(const unsigned char* page, const CipherSettings& settings)
{
    unsigned pageSize = ReadBigEndian16(page + 16);
    if (pageSize == 1)
        pageSize = 65536;
    return pageSize == settings.pageBytes && page[18] >= 1 && page[18] <= 2 && page[19] >= 1 && page[19] <= 2 &&
        page[20] >= settings.reserveBytes && page[21] == 64 && page[22] == 32 && page[23] == 32;
}

// Whether key and hmacKey read page 1 of the file laid out as settings says: its HMAC (when it has one)
// and then its decrypted header.
bool Fits(PageCipher& cipher, const unsigned char* key, const unsigned char* hmacKey, const CipherSettings& settings,
          const FileStart& file)
{
    if (file.size < settings.pageBytes || file.bytes.size() < settings.pageBytes)
        return false;
    if (!cipher.Start(key, hmacKey, settings) || !cipher.Authentic(file.bytes.data(), 1))
        return false;
    std::vector<unsigned char> page(file.bytes.begin(), file.bytes.begin() + settings.pageBytes);
    const bool fits = cipher.Decrypt(page.data(), 1) && AgreesWithHeader(page.data(), settings);
    OPENSSL_cleanse(page.data(), page.size());
    return fits;
}

// Tries key with every page layout, its HMAC key derived with kdfDigest; on a fit fills *settings and
// hmacKey (kKeyBytes) and returns true.
bool FindLayout(const unsigned char* key, const unsigned char* salt, const char* kdfDigest, const FileStart& file,
                CipherSettings* settings, unsigned char* hmacKey)
{
    Wiped<CipherKeys::kSaltBytes> hmacSalt;
    for (std::size_t i = 0; i < CipherKeys::kSaltBytes; ++i)
        hmacSalt.bytes[i] = salt[i] ^ kHmacSaltMask;
    if (!Pbkdf2(kdfDigest, key, CipherKeys::kKeyBytes, hmacSalt.bytes, kHmacKeyRounds, hmacKey))
        return false;
    PageCipher cipher;
    const bool clearHeader = KeepsClearHeader(file);
    for (const HmacKind& hmac : kHmacKinds) {
        CipherSettings candidate;
        candidate.hmacDigest = hmac.digest;
        candidate.hmacBytes = hmac.bytes;
        candidate.reserveBytes = ReserveFor(hmac.bytes);
        if (clearHeader) {
            // Without an HMAC nothing would tell a key that fits: the header that would is in clear.
            if (hmac.bytes == 0)
                continue;
            // The page size is in the clear header.
            unsigned pageSize = file.bytes.size() >= 18 ? ReadBigEndian16(file.bytes.data() + 16) : 0;
            candidate.pageBytes = pageSize == 1 ? 65536 : pageSize;
            candidate.plainHeader = true;
            for (unsigned clear : kClearHeaderSizes) {
                candidate.clearBytes = clear;
                if (Fits(cipher, key, hmacKey, candidate, file)) {
                    *settings = candidate;
                    return true;
                }
            }
            continue;
        }
        for (unsigned pageSize : kPageSizes) {
            candidate.pageBytes = pageSize;
            if (Fits(cipher, key, hmacKey, candidate, file)) {
                *settings = candidate;
                return true;
            }
        }
    }
    return false;
}

// Every CipherKeys alive, by number.
struct Registry {
    std::mutex lock;
    std::uint64_t last = 0;
    std::unordered_map<std::uint64_t, std::weak_ptr<const CipherKeys>> alive;
};

Registry& Keys()
{
    // Never destroyed: keys may go while the process ends.
    static auto* registry = new Registry;
    return *registry;
}

// SHA-256 of the file's first bytes (the salt, or the clear header's start) and the key as typed.
bool TypedDigest(const FileStart& file, const unsigned char* typed, std::size_t length, unsigned char* digest)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned size = 0;
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
        EVP_DigestUpdate(ctx, file.bytes.data(), std::min<std::size_t>(file.bytes.size(), CipherKeys::kSaltBytes)) ==
            1 &&
        EVP_DigestUpdate(ctx, typed, length) == 1 && EVP_DigestFinal_ex(ctx, digest, &size) == 1 && size == 32;
    EVP_MD_CTX_free(ctx);
    return ok;
}

} // namespace

struct CipherKeysMaker {
    static std::shared_ptr<CipherKeys> Make() { return std::shared_ptr<CipherKeys>(new CipherKeys); }
};

CipherKeys::~CipherKeys()
{
    if (m_id != 0) {
        Registry& registry = Keys();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.alive.erase(m_id);
    }
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_hmacKey, sizeof m_hmacKey);
    OPENSSL_cleanse(m_typed, sizeof m_typed);
}

HRESULT CipherKeys::Find(const SqliteEngine& engine, const std::string& path, const unsigned char* password,
                         std::size_t passwordBytes, std::shared_ptr<const CipherKeys>* keys)
{
    // Page 1 at the largest page size, or the whole file when shorter.
    FileStart file;
    if (!ReadFileStart(engine, path, kLargestPage, &file))
        return E_FAIL;
    std::shared_ptr<CipherKeys> found = CipherKeysMaker::Make();
    found->m_path = path;
    if (!TypedDigest(file, password, passwordBytes, found->m_typed))
        return E_FAIL;
    // Keys alive for the same file and the same key typed, that still fit its page 1. Taken out of the
    // registry first: the last reference may go here, and the keys' destructor takes the registry's lock.
    std::vector<std::shared_ptr<const CipherKeys>> alive;
    {
        Registry& registry = Keys();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const auto& entry : registry.alive)
            if (std::shared_ptr<const CipherKeys> live = entry.second.lock())
                alive.push_back(std::move(live));
    }
    for (std::shared_ptr<const CipherKeys>& live : alive) {
        PageCipher cipher;
        if (live->m_path == path && CRYPTO_memcmp(live->m_typed, found->m_typed, sizeof found->m_typed) == 0 &&
            Fits(cipher, live->m_key, live->m_hmacKey, live->m_settings, file)) {
            *keys = std::move(live);
            return S_OK;
        }
    }
    Wiped<kSaltBytes> salt;
    bool withSalt = false;
    bool fits = false;
    const bool clearHeader = KeepsClearHeader(file);
    if (ReadRawKey(password, passwordBytes, found->m_key, salt.bytes, &withSalt)) {
        // Without the salt, a file that keeps its header in clear has none to give.
        if (!withSalt && !clearHeader && file.bytes.size() >= kSaltBytes)
            std::memcpy(salt.bytes, file.bytes.data(), kSaltBytes);
        if (withSalt || !clearHeader)
            for (const char* digest : kHmacKeyDigests)
                if ((fits = FindLayout(found->m_key, salt.bytes, digest, file, &found->m_settings, found->m_hmacKey)))
                    break;
    } else if (!clearHeader && file.bytes.size() >= kSaltBytes) {
        std::memcpy(salt.bytes, file.bytes.data(), kSaltBytes);
        for (const Derivation& derivation : kDerivations) {
            if (!Pbkdf2(derivation.digest, password, passwordBytes, salt.bytes, derivation.rounds, found->m_key))
                continue;
            if ((fits = FindLayout(found->m_key, salt.bytes, derivation.digest, file, &found->m_settings,
                                   found->m_hmacKey)))
                break;
        }
    }
    if (!fits)
        return DB_SEC_E_WRONGKEY;
    Registry& registry = Keys();
    std::lock_guard<std::mutex> guard(registry.lock);
    found->m_id = ++registry.last;
    registry.alive.emplace(found->m_id, found);
    *keys = std::move(found);
    return S_OK;
}

std::shared_ptr<const CipherKeys> CipherKeys::Lookup(std::uint64_t id)
{
    Registry& registry = Keys();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.alive.find(id);
    return it == registry.alive.end() ? nullptr : it->second.lock();
}
