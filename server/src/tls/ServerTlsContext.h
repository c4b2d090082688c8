#pragma once

#include "tls/TlsFiles.h"

#include <boost/asio/ssl/context.hpp>

namespace rondevo::server {

// TLS 1.2 and 1.3 only, with the server certificate and key from `files`.
boost::asio::ssl::context serverTlsContext(const TlsFiles& files);

} // namespace rondevo::server
