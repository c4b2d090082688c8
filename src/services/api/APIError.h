#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace rondevo {

// Every failure the app detects itself: the HTTP status of the failed reply (0 when there is
// none) and the text a person reads. Its message is the error's description everywhere.
class APIError : public std::exception {
public:
    APIError(int status, QString message);

    int status() const { return status_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    int status_;
    QString message_;
    QByteArray utf8_;
};

// A failure of the transport itself (no connection, TLS, time-out), passed on with the network
// stack's code rather than dressed up as an APIError.
class TransportError : public std::exception {
public:
    TransportError(QNetworkReply::NetworkError code, QString message);

    // This app's own words for a failure of the network stack, a key of the "Messages" table:
    // the stack's own text is English whatever the interface language.
    static QString textFor(QNetworkReply::NetworkError code);

    QNetworkReply::NetworkError code() const { return code_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QNetworkReply::NetworkError code_;
    QString message_;
    QByteArray utf8_;
};

// The request's owner cancelled it. Never shown to anyone.
class CancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

} // namespace rondevo
