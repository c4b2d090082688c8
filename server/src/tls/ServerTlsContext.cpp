#include "tls/ServerTlsContext.h"

#include <openssl/ssl.h>
#include <stdexcept>

namespace rondevo::server {

boost::asio::ssl::context serverTlsContext(const TlsFiles& files) {
    namespace ssl = boost::asio::ssl;
    ssl::context context(ssl::context::tls_server);
    SSL_CTX* native = context.native_handle();
    if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1)
        throw std::runtime_error("TLS set-up failed: cannot require TLS 1.2");
    // TLS 1.2 only with forward-secret key exchange and AEAD ciphers (the CBC suites are open to
    // padding-oracle timing attacks such as Lucky Thirteen); TLS 1.3's suites all qualify. All
    // are sound; the server's order (AES-GCM first, for its hardware support) decides, so that
    // no client can steer towards a weaker choice should one ever be added.
    if (SSL_CTX_set_cipher_list(native, "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                        "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                        "ECDHE-ECDSA-CHACHA20-POLY1305:"
                                        "ECDHE-RSA-CHACHA20-POLY1305") != 1 ||
        SSL_CTX_set1_groups_list(native, "X25519:P-256:P-384") != 1)
        throw std::runtime_error("TLS set-up failed: cannot choose the cipher suites");
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression |
                        ssl::context::single_dh_use);
    SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // The server's own certificate comes alone (clients trust the CA file directly); an
    // operator's may carry its intermediates after it.
    context.use_certificate_chain_file(files.serverCertificate.string());
    context.use_private_key_file(files.serverKey.string(), ssl::context::pem);
    return context;
}

} // namespace rondevo::server
