/*
 * Builds the two exception types that carry a failure's readable text and picks that text for
 * failures of the network stack. Both types keep the message twice, as a QString for message() and
 * as UTF-8 bytes for what(). The bytes are made once, in the constructor, so the pointer what()
 * returns stays good as long as the exception does.
 */
#include "api/APIError.h"

#include <QtGlobal>

namespace rondevo {

// The order of the members in the class matters: message_ is filled first, and utf8_ is converted
// from it because the parameter has been moved from by then.
APIError::APIError(int status, QString message)
    : status_(status)
    , message_(std::move(message))
    , utf8_(message_.toUtf8()) {}

TransportError::TransportError(QNetworkReply::NetworkError code, QString message)
    : code_(code)
    , message_(std::move(message))
    , utf8_(message_.toUtf8()) {}

// QT_TRANSLATE_NOOP only marks the literal for extraction, so the caller gets the English key and
// has to translate it.
QString TransportError::textFor(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The server refused the connection."));
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The server closed the connection."));
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral(
            QT_TRANSLATE_NOOP("Messages", "The server's address could not be found."));
    case QNetworkReply::TimeoutError:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The request timed out."));
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral(
            QT_TRANSLATE_NOOP("Messages", "A secure connection to the server could not be made."));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The network is not available."));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The proxy could not be reached."));
    // Codes with no case above, such as UnknownNetworkError, still get a sentence.
    default:
        return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The server could not be reached."));
    }
}

} // namespace rondevo
