#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rondevo::server {

// The server's TLS material in <data directory>/tls/. A start with no certificate there
// creates a local certificate authority and a server certificate it signs for localhost,
// 127.0.0.1 and ::1; later starts reuse them, so a client that trusts the CA file keeps
// trusting the server, and renew the server certificate before it expires.
//
// A certificate and key the operator put there (server.pem and server-key.pem, not signed by
// the local authority) are used as they are and never replaced: near its expiry the server
// only warns.
struct TlsFiles {
    std::filesystem::path caCertificate; // give this file to clients; empty with the operator's
    std::filesystem::path caKey;
    std::filesystem::path serverCertificate;
    std::filesystem::path serverKey;
    // What an operator should act on, such as their certificate expiring within a month.
    std::optional<std::string> warning;

    bool operatorsOwn() const { return caCertificate.empty(); }

    // Creates whatever of the server's own material is missing (keys readable by the owner
    // only) and returns the paths. Throws std::runtime_error when OpenSSL or the file system
    // fails, and when the operator's material is incomplete or its key does not match.
    static TlsFiles ensureIn(const std::filesystem::path& dataDirectory);
    // The operator's certificate (with its intermediates after it) and key where they keep
    // them, such as a certificate robot's folder: checked as the ones in tls/ are, never
    // written. Throws std::runtime_error when they cannot be read or do not belong together.
    static TlsFiles operatorsAt(const std::filesystem::path& certificate,
                                const std::filesystem::path& key);
};

} // namespace rondevo::server
