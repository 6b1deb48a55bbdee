// Encrypted files against their plain twins, as whole dump processes run in pairs on the same rows:
// reading the whole table, and opening (the key derivation included) with the schema's tree.
//
//   quillory-cipher-bench PLAIN ENCRYPTED PASSWORD-FILE QUILLORY-DUMP
//
// ENCRYPTED holds PLAIN's rows in SQLCipher 4 format; PASSWORD-FILE its password on one line. Both
// sides run through sh, so that the password comes from standard input as a user gives it.

#include <openssl/evp.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"

namespace {

constexpr int kWholePairs = 7;
constexpr int kOpenPairs = 21;
constexpr int kDerivationRuns = 7;
// What opening may cost beyond the key derivation.
constexpr double kOpenAllowance = 0.020;

std::vector<std::string> Shell(const std::string& command)
{
    return {"sh", "-c", command};
}

// SQLCipher 4's derivation of a key, as opening an encrypted file does it once.
double DerivationSeconds()
{
    const unsigned char salt[16] = {};
    unsigned char key[32];
    return MedianSeconds(kDerivationRuns, [&] {
        PKCS5_PBKDF2_HMAC("bench password", 14, salt, sizeof salt, 256000, EVP_sha512(), sizeof key, key);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: quillory-cipher-bench PLAIN ENCRYPTED PASSWORD-FILE QUILLORY-DUMP\n");
        return 2;
    }
    const std::string plain = argv[1], encrypted = argv[2], password = argv[3], dump = argv[4];
    const std::string keyed = dump + " --password-stdin ";
    const double whole = ReportCommandPairs("dump --rows t: every row, encrypted against plain",
                                            Shell(keyed + "--rows t '" + encrypted + "' < '" + password + "'"),
                                            Shell(dump + " --rows t '" + plain + "'"), kWholePairs, 1.3);

    const double derivation = DerivationSeconds();
    const double keyedOpen = MedianCommandSeconds(kOpenPairs, Shell(keyed + "'" + encrypted + "' < '" + password + "'"));
    const double plainOpen = MedianCommandSeconds(kOpenPairs, Shell(dump + " '" + plain + "'"));
    if (keyedOpen < 0 || plainOpen < 0)
        return 1;
    std::printf("%-58s %8.1f ms, plain %8.1f ms: %+.1f ms; derivation %.1f ms (goal <= derivation + %.0f ms)\n",
                "open and tree: encrypted", keyedOpen * 1e3, plainOpen * 1e3,
                (keyedOpen - plainOpen) * 1e3, derivation * 1e3, kOpenAllowance * 1e3);
    return whole < 0 ? 1 : 0;
}
