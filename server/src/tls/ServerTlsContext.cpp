#include "tls/ServerTlsContext.h"

#include <openssl/ssl.h>
#include <stdexcept>

namespace rondevo::server {

boost::asio::ssl::context serverTlsContext(const TlsFiles& files) {
    namespace ssl = boost::asio::ssl;
    ssl::context context(ssl::context::tls_server);
    if (SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION) != 1)
        throw std::runtime_error("TLS set-up failed: cannot require TLS 1.2");
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression |
                        ssl::context::single_dh_use);
    // The chain file holds only the server certificate: clients trust the CA file directly.
    context.use_certificate_chain_file(files.serverCertificate.string());
    context.use_private_key_file(files.serverKey.string(), ssl::context::pem);
    return context;
}

} // namespace rondevo::server
