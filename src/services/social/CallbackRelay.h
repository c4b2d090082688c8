#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace rondevo {

// Brings the sign-in callback to the app instance that waits for it. The desktop starts a new
// process for every com.tessiva.rondevo URL it opens; that process hands the URL over a local
// socket to the instance already running and exits. The first instance listens on a name of
// its own user's, so one user's callbacks never reach another's app. A second launch without a
// URL asks the running instance to come to the front instead of opening a second window.
class CallbackRelay : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{3000};
    static constexpr qsizetype maxMessageBytes = 64 * 1024;

    // "com.tessiva.rondevo-" followed by the user's login name.
    static QString defaultServerName();
    // The first command-line argument that is a com.tessiva.rondevo URL, as it was written:
    // the sign-in checks the text itself, before any parsing normalises it.
    static std::optional<QString> callbackArgument(const QStringList& arguments);

    explicit CallbackRelay(QString serverName = defaultServerName(), QObject* parent = nullptr);

    // Hands `url` to the listening instance, unchanged, and waits until it confirms. False when
    // none listens or it does not confirm within `timeout`.
    bool forward(const QString& url, std::chrono::milliseconds timeout = defaultTimeout);
    // Asks the listening instance to show its window in front, and waits until it confirms.
    // False when none listens or it does not confirm within `timeout`.
    bool activate(std::chrono::milliseconds timeout = defaultTimeout);
    // Makes this the listening instance. A name left behind by an instance that died is taken
    // over; false when a live instance holds it (or the socket cannot be made).
    bool listen();
    bool isListening() const { return server_.isListening(); }
    const QString& serverName() const { return serverName_; }

signals:
    void callbackReceived(const QString& url);
    // Another launch of the app asked this one to come to the front.
    void activationRequested();

private:
    void serve(QLocalSocket* socket);
    bool send(const QByteArray& line, std::chrono::milliseconds timeout);

    QString serverName_;
    QLocalServer server_;
};

} // namespace rondevo
