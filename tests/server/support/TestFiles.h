#pragma once

#include <filesystem>
#include <memory>
#include <openssl/x509.h>
#include <string>

namespace rondevo::server::testing {

// A file's bytes, or nothing when it cannot be read.
std::string fileContents(const std::filesystem::path& file);

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
// The first certificate of a PEM file, or null.
Certificate readCertificate(const std::filesystem::path& file);

} // namespace rondevo::server::testing
