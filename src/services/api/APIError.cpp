/*
 * Both constructors convert message_, already initialised by declaration order, to UTF-8 once, so
 * what() can return a stable pointer.
 */
#include "api/APIError.h"

namespace rondevo {

APIError::APIError(int status, QString message)
    : status_(status)
    , message_(std::move(message))
    , utf8_(message_.toUtf8()) {}

TransportError::TransportError(QNetworkReply::NetworkError code, QString message)
    : code_(code)
    , message_(std::move(message))
    , utf8_(message_.toUtf8()) {}

} // namespace rondevo
