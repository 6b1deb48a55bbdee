// quillory-encrypt PLAIN ENCRYPTED: writes the plain database PLAIN (whose pages keep back
// 80 bytes each) to ENCRYPTED in the SQLCipher 4 format, with the password read from the first line of
// standard input, so that it shows in no process listing. For the encrypted sample and for tests; not
// installed.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "CipherWriter.h"

namespace {

bool ReadFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    *bytes = content.str();
    return static_cast<bool>(in);
}

int Usage()
{
    std::cerr << "usage: quillory-encrypt PLAIN ENCRYPTED < password\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    CipherWriterKey key;
    if (!std::getline(std::cin, key.password) || key.password.empty()) {
        std::cerr << "quillory-encrypt: no password on standard input\n";
        return 1;
    }
    std::string plain, encrypted;
    if (!ReadFile(argv[1], &plain)) {
        std::cerr << "quillory-encrypt: cannot read " << argv[1] << "\n";
        return 1;
    }
    const CipherWriter writer(key);
    if (!writer.EncryptDatabase(plain, &encrypted)) {
        std::cerr << "quillory-encrypt: " << argv[1] << " is no database whose pages keep back 80 bytes\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(encrypted.data(), static_cast<std::streamsize>(encrypted.size()));
    out.close();
    if (!out) {
        std::cerr << "quillory-encrypt: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
