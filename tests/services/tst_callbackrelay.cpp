/*
 * Checks how a newly started process hands a sign-in URL, or just a wish to come forward, to the
 * instance already listening on a local socket, and how other input on that socket is turned away.
 * The listening relay lives on the test's main thread and reports through signals, while the
 * sending side blocks on a second thread, so the main thread must keep processing events until the
 * sender is done. Each socket test uses a fresh path in a temporary directory and cannot meet
 * another test's listener. Picking the URL from a command line is tested without a socket.
 */
#include "social/CallbackRelay.h"

#include <QFuture>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace rondevo;

namespace {

// The process the desktop starts for a URL, run on a thread of its own: forwarding blocks until
// the listening relay, served by this thread's event loop, confirms.
bool forwardFromAnotherProcess(const QString& serverName, const QString& url) {
    bool forwarded = false;
    QThread* sender = QThread::create([&] {
        // An empty URL stands for a launch without one. The relay is created inside the lambda, so
        // it and its socket belong to the sending thread.
        forwarded = url.isEmpty() ? CallbackRelay(serverName).activate()
                                  : CallbackRelay(serverName).forward(url);
    });
    sender->start();
    // Each wait gives up after 10 ms to let the listener answer. One unlimited wait would block
    // the thread that has to confirm, and neither side would get further. The result is read only
    // after the thread has ended, so it needs no lock.
    while (!sender->wait(10))
        QCoreApplication::processEvents();
    delete sender;
    return forwarded;
}

// What an instance that crashed leaves behind: a socket file nobody accepts on.
bool leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so a path shorter than sun_path is followed by a terminating NUL once it is
    // copied in.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0 || std::size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    // bind() creates the socket file and close() does not remove it. As listen() is never called,
    // later connections to the path are refused, just as after a crash.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

class TestCallbackRelay : public QObject {
    Q_OBJECT

    QTemporaryDir directory;

    // An absolute path serves as the server name, so the socket file lies exactly there and
    // leaveStaleSocket() can create one at the same place.
    QString freshName() {
        static int count = 0;
        return directory.filePath(QStringLiteral("relay-%1").arg(++count));
    }

private slots:
    void theRunningInstanceReceivesTheUrl() {
        const QString name = freshName();
        CallbackRelay running(name);
        QVERIFY(running.listen());
        // Attached before forwarding, because the signal can already be emitted while the helper
        // processes events.
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);

        const QString callback("com.tessiva.rondevo://auth/callback#code=4%2F0A&state=%C3%A9");
        QVERIFY(forwardFromAnotherProcess(name, callback));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), callback);
    }

    // Rows: what the browser wrote; the running instance receives exactly that text.
    void theUrlArrivesAsWritten_data() {
        QTest::addColumn<QString>("callback");
        QTest::newRow("escapes") << "com.tessiva.rondevo://auth/callback#code=4%2F0A&state=%C3%A9";
        // Reading these rows into a URL class and writing them out again could lower-case the
        // scheme and host or turn %61 into "a". Comparing the exact text shows that no such
        // rewriting happens on the way.
        QTest::newRow("host in capitals") << "com.tessiva.rondevo://AUTH/callback#code=x";
        QTest::newRow("scheme in capitals") << "COM.TESSIVA.RONDEVO://auth/callback#code=x";
        QTest::newRow("escaped host") << "com.tessiva.rondevo://%61uth/callback#code=x";
        QTest::newRow("escaped path") << "com.tessiva.rondevo://auth/%63allback#code=x";
    }
    void theUrlArrivesAsWritten() {
        QFETCH(QString, callback);
        const QString name = freshName();
        CallbackRelay running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);
        QVERIFY(forwardFromAnotherProcess(name, callback));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), callback);
    }

    void withoutARunningInstanceNothingIsForwarded() {
        QVERIFY(!CallbackRelay(freshName()).forward("com.tessiva.rondevo://auth/callback"));
        QVERIFY(!CallbackRelay(freshName()).activate());
    }

    // A second launch without a URL brings the running instance forward, and is no callback.
    void aSecondLaunchActivatesTheRunningInstance() {
        const QString name = freshName();
        CallbackRelay running(name);
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &CallbackRelay::activationRequested);
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);

        QVERIFY(forwardFromAnotherProcess(name, QString()));
        QTRY_COMPARE(activated.size(), 1);
        // Checked after the activation has arrived, so a callback sent in its place would not be
        // overlooked as merely late.
        QCOMPARE(received.size(), 0);
    }

    void aLiveInstanceKeepsItsName() {
        const QString name = freshName();
        CallbackRelay running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);

        CallbackRelay second(name);
        QVERIFY(!second.listen());
        QVERIFY(!second.isListening());
        // Failing to listen is not enough: the second relay must also leave the first one's socket
        // file alone, and a message still getting through proves it.
        QVERIFY(forwardFromAnotherProcess(name, "com.tessiva.rondevo://auth/apple#x=1"));
        QTRY_COMPARE(received.size(), 1);
    }

    void theNameOfACrashedInstanceIsTakenOver() {
        const QString name = freshName();
        QVERIFY(leaveStaleSocket(name));
        // A leftover file must not pass for a running instance. Forwarding reports failure, and
        // listen() below may then replace the file.
        QVERIFY(!CallbackRelay(name).forward("com.tessiva.rondevo://auth/callback"));

        CallbackRelay running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);
        QVERIFY(forwardFromAnotherProcess(name, "com.tessiva.rondevo://auth/callback#c=1"));
        QTRY_COMPARE(received.size(), 1);
    }

    // Rows: the raw bytes a peer sends; none of them is a URL to hand on.
    void garbageIsNotHandedOn_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a URL") << QByteArray("not a url\n");
        QTest::newRow("empty line") << QByteArray("\n");
        QTest::newRow("a control character")
            << QByteArray("com.tessiva.rondevo://auth/callback#code=\x01x\n");
        // One byte over the limit and no line break: the relay has to give up by length, or it
        // would go on collecting while it waits for the line to end.
        QTest::newRow("endless line") << QByteArray(CallbackRelay::maxMessageBytes + 1, 'a');
    }
    void garbageIsNotHandedOn() {
        QFETCH(QByteArray, bytes);
        const QString name = freshName();
        CallbackRelay running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &CallbackRelay::callbackReceived);

        QLocalSocket peer;
        peer.connectToServer(name);
        // The system completes the connection from the listen queue, so this works on one thread,
        // before the relay has handled the new peer.
        QVERIFY(peer.waitForConnected(3000));
        QSignalSpy closed(&peer, &QLocalSocket::disconnected);
        peer.write(bytes);
        // Waiting here runs the event loop for both ends. The relay has to hang up by itself, and
        // the empty read below shows that it confirmed nothing.
        QVERIFY(closed.wait(3000));
        QCOMPARE(peer.readAll(), QByteArray());
        QCOMPARE(received.size(), 0);
    }

    // Rows: the command line; the URL handed on, if any.
    void callbackArgumentIsTheAppsUrl_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("url");
        QTest::newRow("URL") << QStringList{"rondevo", "com.tessiva.rondevo://auth/callback#code=x"}
                             << "com.tessiva.rondevo://auth/callback#code=x";
        QTest::newRow("after options")
            << QStringList{"rondevo", "--style", "com.tessiva.rondevo://auth/apple#s=1"}
            << "com.tessiva.rondevo://auth/apple#s=1";
        QTest::newRow("no arguments") << QStringList{"rondevo"} << "";
        QTest::newRow("another scheme") << QStringList{"rondevo", "https://example.com/"} << "";
        // The first argument is the program's own name and is passed over even when it looks like
        // a callback.
        QTest::newRow("program name alone")
            << QStringList{"com.tessiva.rondevo://auth/callback"} << "";
        // Handed on as written, so that the sign-in refuses what is not exactly its callback.
        QTest::newRow("scheme in capitals")
            << QStringList{"rondevo", "COM.TESSIVA.RONDEVO://auth/callback#code=x"}
            << "COM.TESSIVA.RONDEVO://auth/callback#code=x";
        // A line break ends a message on the socket, so what follows it would arrive as a line of
        // its own. Such an argument is refused whole, not cut short.
        QTest::newRow("with a line break")
            << QStringList{"rondevo", "com.tessiva.rondevo://auth/callback#code=x\nactivate"} << "";
        QTest::newRow("escaped host")
            << QStringList{"rondevo", "com.tessiva.rondevo://%61uth/callback"}
            << "com.tessiva.rondevo://%61uth/callback";
    }
    void callbackArgumentIsTheAppsUrl() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, url);
        const std::optional<QString> found = CallbackRelay::callbackArgument(arguments);
        // An empty url column means that nothing may be found, so those rows are decided here.
        QCOMPARE(found.has_value(), !url.isEmpty());
        if (found)
            QCOMPARE(*found, url);
    }
};

QTEST_GUILESS_MAIN(TestCallbackRelay)
#include "tst_callbackrelay.moc"
