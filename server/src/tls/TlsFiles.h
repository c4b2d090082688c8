#pragma once

#include <filesystem>

namespace rondevo::server {

// The server's TLS material in <data directory>/tls/. The first start creates a local
// certificate authority and a server certificate it signs for localhost, 127.0.0.1 and ::1;
// later starts reuse them, so a client that trusts the CA file keeps trusting the server.
struct TlsFiles {
    std::filesystem::path caCertificate; // give this file to clients
    std::filesystem::path caKey;
    std::filesystem::path serverCertificate;
    std::filesystem::path serverKey;

    // Creates whatever is missing (keys readable by the owner only) and returns the paths.
    // Throws std::runtime_error when OpenSSL or the file system fails.
    static TlsFiles ensureIn(const std::filesystem::path& dataDirectory);
};

} // namespace rondevo::server
