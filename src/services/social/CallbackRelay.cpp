#include "social/CallbackRelay.h"

#include "social/SignInSteps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

namespace rondevo {

namespace {

constexpr std::chrono::milliseconds idleLimit{5000};

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}
const QByteArray accepted = "ok\n";
// Not a URL (it has no scheme), so it cannot be mistaken for a callback.
const QByteArray activation = "activate";

QString safeName(QString text) {
    for (QChar& c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    return text;
}

// A URL taken as written may still hold no line break or other control character: the relay
// sends one line, and no browser writes them into a URL.
bool isOneLineUrl(const QString& text) {
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

QString CallbackRelay::defaultServerName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return signin::callbackScheme + QLatin1Char('-') + safeName(user);
}

std::optional<QString> CallbackRelay::callbackArgument(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::TolerantMode);
        if (isOneLineUrl(argument) && url.isValid() && url.scheme() == signin::callbackScheme)
            return argument;
    }
    return std::nullopt;
}

CallbackRelay::CallbackRelay(QString serverName, QObject* parent)
    : QObject(parent)
    , serverName_(std::move(serverName)) {
    // Only processes of the same user may connect.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

bool CallbackRelay::forward(const QString& url, std::chrono::milliseconds timeout) {
    return send(url.toUtf8(), timeout);
}

bool CallbackRelay::activate(std::chrono::milliseconds timeout) {
    return send(activation, timeout);
}

bool CallbackRelay::send(const QByteArray& line, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(line + '\n');
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == accepted;
}

bool CallbackRelay::listen() {
    if (server_.isListening())
        return true;
    // Asked first, because listening with access options replaces whatever socket file holds
    // the name: a live instance accepts the connection and keeps its name; a socket file left
    // by one that died refuses it and is removed.
    QLocalSocket probe;
    probe.connectToServer(serverName_);
    if (probe.waitForConnected(int(defaultTimeout.count()))) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(serverName_);
    return server_.listen(serverName_);
}

void CallbackRelay::serve(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that connects and sends nothing must not hold a socket for ever.
    QTimer::singleShot(idleLimit, socket, [socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxMessageBytes)
                drop(socket);
            return;
        }
        const QByteArray line = socket->readLine(maxMessageBytes).trimmed();
        if (line == activation) {
            socket->write(accepted);
            socket->flush();
            socket->disconnectFromServer();
            emit activationRequested();
            return;
        }
        // Handed on as sent, read leniently: only something that is no URL at all stops here,
        // the sign-in compares the rest as written.
        const QString text = QString::fromUtf8(line);
        const QUrl url(text, QUrl::TolerantMode);
        if (!isOneLineUrl(text) || !url.isValid() || url.scheme().isEmpty()) {
            drop(socket);
            return;
        }
        // Confirmed first, so the sending process can exit while the app handles the URL.
        socket->write(accepted);
        socket->flush();
        socket->disconnectFromServer();
        emit callbackReceived(text);
    });
}

} // namespace rondevo
