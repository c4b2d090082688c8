/*
 * Runs an HTTPS server on the loopback address that hands out a key set and canned token answers,
 * and makes the RSA keys and signed tokens to go with them. A test generates a SigningKey, passes
 * it to publish() and signs with signJwt(), so that whoever fetches /jwks can check the signature.
 * Handlers run on the server's threads while the test calls the setters, so the key set, the token
 * answer and the recorded requests are shared under one mutex.
 */
#include "support/FakeIdentityProvider.h"

#include "http/HttpServer.h"
#include "tls/ServerTlsContext.h"
#include "tls/TlsFiles.h"

#include <QUrlQuery>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <stdexcept>

namespace rondevo::server::testing {

namespace {

// Gives the number as big-endian bytes without leading zeros, the form a JSON Web Key wants: an
// exponent of 65537 becomes the three bytes 01 00 01.
std::string bignumParameter(EVP_PKEY* key, const char* name) {
    // Null on entry makes OpenSSL allocate the number, which this function then has to free.
    BIGNUM* value = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &value))
        throw std::runtime_error("cannot read the RSA key");
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return bytes;
}

} // namespace

std::string base64Url(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

SigningKey SigningKey::generate(std::string kid, int bits) {
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!key)
        throw std::runtime_error("cannot generate an RSA key");
    // Copies of a SigningKey share one key, and the last of them frees it.
    return {std::move(kid), std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free)};
}

// The kid goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string SigningKey::jwk() const {
    return "{\"kty\":\"RSA\",\"use\":\"sig\",\"alg\":\"RS256\",\"kid\":\"" + kid + "\",\"n\":\"" +
           base64Url(bignumParameter(key.get(), OSSL_PKEY_PARAM_RSA_N)) + "\",\"e\":\"" +
           base64Url(bignumParameter(key.get(), OSSL_PKEY_PARAM_RSA_E)) + "\"}";
}

std::string signJwt(const SigningKey& key, const std::string& headerJson,
                    const std::string& payloadJson) {
    // The signature covers the encoded text with its dot, not the raw JSON. The header is not
    // compared with the key, so a test may name another kid or algorithm in it.
    const std::string signingInput = base64Url(headerJson) + "." + base64Url(payloadJson);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t length = 0;
    std::string signature;
    const auto* data = reinterpret_cast<const unsigned char*>(signingInput.data());
    // With a null output the first EVP_DigestSign only reports the largest size the signature can
    // have; the second one signs and stores the size used.
    bool ok = EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key.key.get()) == 1 &&
              EVP_DigestSign(context, nullptr, &length, data, signingInput.size()) == 1;
    if (ok) {
        signature.resize(length);
        ok = EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                            data, signingInput.size()) == 1;
        signature.resize(length);
    }
    EVP_MD_CTX_free(context);
    if (!ok)
        throw std::runtime_error("cannot sign the token");
    return signingInput + "." + base64Url(signature);
}

FakeIdentityProvider::FakeIdentityProvider() {
    if (!directory_.isValid())
        throw std::runtime_error("cannot create a scratch directory");
    settings_.listenAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so url() takes the number from the server, not from
    // these settings.
    settings_.listenPort = 0;
    settings_.threads = 1;
    const TlsFiles tls = TlsFiles::ensureIn(directory_.path().toStdString());
    caCertificate_ = tls.caCertificate;

    router_.add("GET", "/jwks", [this](const Request&, const RouteParams&) {
        ++keySetFetches_;
        const std::lock_guard lock(mutex_);
        return Response::json(200, keySet_);
    });
    router_.add("POST", "/token", [this](const Request& request, const RouteParams&) {
        const QUrlQuery form(QString::fromStdString(request.body));
        std::map<std::string, std::string> fields;
        // For a repeated field emplace keeps the first value: "a=1&a=2" is recorded as a=1.
        for (const auto& [name, value] : form.queryItems(QUrl::FullyDecoded))
            fields.emplace(name.toStdString(), value.toStdString());
        const std::lock_guard lock(mutex_);
        // Recorded before the answer goes out, so a client that has its reply finds its request in
        // tokenRequests().
        tokenRequests_.push_back(std::move(fields));
        return Response::json(tokenStatus_, tokenBody_);
    });
    http_ = std::make_unique<HttpServer>(settings_, router_, serverTlsContext(tls),
                                         [](std::string_view) {});
    http_->bind();
    http_->start();
}

FakeIdentityProvider::~FakeIdentityProvider() {
    // The handlers use the mutex and the state declared after http_, which are destroyed before
    // it, so the server is stopped ahead of them.
    http_->stop();
}

std::string FakeIdentityProvider::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(http_->port()) + path;
}

std::filesystem::path FakeIdentityProvider::caCertificate() const {
    return caCertificate_;
}

// Replaces the whole set, so a key left out is no longer served; an empty list gives an empty
// "keys" array. The text is built before the lock is taken, which keeps handlers waiting only for
// the move.
void FakeIdentityProvider::publish(const std::vector<SigningKey>& keys) {
    std::string set = "{\"keys\":[";
    for (std::size_t i = 0; i < keys.size(); ++i)
        set += (i ? "," : "") + keys[i].jwk();
    set += "]}";
    const std::lock_guard lock(mutex_);
    keySet_ = std::move(set);
}

void FakeIdentityProvider::answerTokenRequests(int status, std::string body) {
    const std::lock_guard lock(mutex_);
    tokenStatus_ = status;
    tokenBody_ = std::move(body);
}

std::vector<std::map<std::string, std::string>> FakeIdentityProvider::tokenRequests() const {
    const std::lock_guard lock(mutex_);
    return tokenRequests_;
}

} // namespace rondevo::server::testing
