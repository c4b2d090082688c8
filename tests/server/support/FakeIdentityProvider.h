#pragma once

#include "http/HttpSettings.h"
#include "http/Router.h"

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/types.h>
#include <string>
#include <vector>

namespace rondevo::server {
class HttpServer;
}

namespace rondevo::server::testing {

// An RSA key pair a test signs tokens with, published under `kid`.
struct SigningKey {
    std::string kid;
    std::shared_ptr<EVP_PKEY> key;

    static SigningKey generate(std::string kid, int bits = 2048);
    // The public half as a JSON Web Key.
    std::string jwk() const;
};

// base64url without padding.
std::string base64Url(std::string_view bytes);
// A compact JWS: the header and payload as given, signed with RS256 by `key`.
std::string signJwt(const SigningKey& key, const std::string& headerJson,
                    const std::string& payloadJson);

// A stand-in for an OpenID Connect provider on 127.0.0.1, over HTTPS with its own CA: it
// publishes a key set at /jwks and answers code exchanges at /token with whatever the test
// put there, remembering what it was sent.
class FakeIdentityProvider {
public:
    FakeIdentityProvider();
    ~FakeIdentityProvider();
    FakeIdentityProvider(const FakeIdentityProvider&) = delete;
    FakeIdentityProvider& operator=(const FakeIdentityProvider&) = delete;

    // "https://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    std::filesystem::path caCertificate() const;

    // The key set /jwks answers from now on.
    void publish(const std::vector<SigningKey>& keys);
    int keySetFetches() const { return keySetFetches_; }

    void answerTokenRequests(int status, std::string body);
    // The form fields of each request to /token, in order.
    std::vector<std::map<std::string, std::string>> tokenRequests() const;

private:
    QTemporaryDir directory_;
    HttpSettings settings_;
    std::filesystem::path caCertificate_;
    Router router_;
    std::unique_ptr<HttpServer> http_;
    mutable std::mutex mutex_; // guards what the server's threads read and write
    std::string keySet_ = "{\"keys\":[]}";
    std::atomic<int> keySetFetches_ = 0;
    int tokenStatus_ = 500;
    std::string tokenBody_ = "{}";
    std::vector<std::map<std::string, std::string>> tokenRequests_;
};

} // namespace rondevo::server::testing
