/*
 * Reads files for tests, either whole as bytes or as a parsed PEM certificate.
 */
#include "support/TestFiles.h"

#include <cstdio>
#include <fstream>
#include <openssl/pem.h>
#include <sstream>

namespace rondevo::server::testing {

std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Certificate readCertificate(const std::filesystem::path& file) {
    // A unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
    std::unique_ptr<FILE, decltype(&fclose)> in(fopen(file.c_str(), "r"), &fclose);
    return {in ? PEM_read_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free};
}

} // namespace rondevo::server::testing
