/*
 * Runs the built server as a child process and drives it only from outside: with environment and
 * arguments, signals, HTTPS requests and the datagrams it sends to NotifySocket. Those datagrams
 * also set the pace, because a test waits for READY=1 before it connects and again after a SIGHUP
 * before it relies on the reloaded state. The port is chosen at start and read from standard
 * output, and the CA certificate comes from the server's data directory. What the server logged is
 * examined only after it has exited, when the output is complete.
 */
#include "support/HttpsConnection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace rondevo::server::testing;
namespace fs = std::filesystem;

namespace {

// systemd's end of sd_notify: a datagram socket the server is told about in NOTIFY_SOCKET.
class NotifySocket {
public:
    // Binds at once, so it must be constructed before the server starts; datagrams then queue here
    // even while nobody is reading. The path has to be shorter than sun_path, and the zeroed rest
    // of the address ends the string.
    explicit NotifySocket(const std::string& path) {
        descriptor_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Gives up after ten seconds, so a server that never reports fails the test instead of
        // hanging it.
        timeval wait{10, 0};
        ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NotifySocket() { ::close(descriptor_); }
    // One recv takes one datagram, so messages never run together and are compared whole and in
    // order. A timeout or error yields an empty string, which matches none of the expected
    // messages.
    std::string next() {
        char buffer[256];
        const ssize_t n = ::recv(descriptor_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

private:
    int descriptor_ = -1;
};

} // namespace

// The executable as a service manager runs it: it says when it is ready, survives SIGHUP (which
// reloads its certificate) and stops cleanly on SIGTERM.
class ServerProcessTest : public QObject {
    Q_OBJECT

private slots:
    void signalsAsAServiceManagerSendsThem() {
        QTemporaryDir directory;
        const std::string notifyPath = directory.filePath("notify").toStdString();
        NotifySocket notify(notifyPath);
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the test's own environment, so the child keeps everything else it may
        // need to run.
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(notifyPath));
        server.setProcessEnvironment(environment);
        // Sends the server's errors straight to the test's error output, leaving standard output
        // to be read for the port.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system pick a free one, so parallel runs do not collide.
        server.start(RONDEVO_SERVER_BINARY,
                     {"--data-dir", directory.filePath("data"), "--listen", "127.0.0.1:0"});
        QCOMPARE(notify.next(), std::string("READY=1"));
        QString printed;
        // The line may arrive in pieces, so output is collected until the text appears. If nothing
        // comes for ten seconds or the server exits, the loop ends and the port check below
        // reports what was printed.
        while (!printed.contains("Listening on") && server.waitForReadyRead(10000))
            printed += QString::fromUtf8(server.readAllStandardOutput());
        const int port = printed.section("https://127.0.0.1:", 1).section('\n', 0, 0).toInt();
        QVERIFY2(port > 0, qPrintable(printed));
        const fs::path ca = directory.filePath("data/tls/ca.pem").toStdString();
        // Opens a new connection on each call, so the check after SIGHUP makes a fresh TLS
        // handshake with the reloaded server instead of reusing an old one. No reply counts as
        // unhealthy.
        const auto healthy = [&] {
            HttpsConnection connection(std::uint16_t(port), ca);
            connection.send("GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n");
            const auto reply = connection.receive();
            return reply && reply->status == 200;
        };
        QVERIFY(healthy());

        ::kill(pid_t(server.processId()), SIGHUP);
        // The second READY=1 marks the end of the reload; without waiting for it, the health check
        // could run while the reload is still going on.
        QCOMPARE(notify.next(), std::string("RELOADING=1"));
        QCOMPARE(notify.next(), std::string("READY=1"));
        // A process that does not handle SIGHUP is ended by it, so still running is part of the
        // result.
        QCOMPARE(server.state(), QProcess::Running);
        QVERIFY(healthy());

        ::kill(pid_t(server.processId()), SIGTERM);
        QCOMPARE(notify.next(), std::string("STOPPING=1"));
        QVERIFY(server.waitForFinished(15000));
        // Death by an unhandled SIGTERM would be reported as a crash exit, so this and the zero
        // code show that the server ended by itself.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    // Options from a configuration file and the environment; the log one JSON object a line,
    // at the level the file sets, which SIGHUP reads again.
    void logsJsonAtTheConfiguredLevel() {
        QTemporaryDir directory;
        const std::string notifyPath = directory.filePath("notify").toStdString();
        NotifySocket notify(notifyPath);
        const QString config = directory.filePath("rondevo-server.conf");
        // Opening the stream truncates the old file, and the temporary is destroyed at the end of
        // the statement, which closes and flushes it. The new level is therefore on disk before
        // the server starts or receives SIGHUP.
        const auto configure = [&](const char* level) {
            std::ofstream(config.toStdString())
                << "# as the package installs it, with two lines changed\n"
                << "log-format = json\n"
                << "log-level = " << level << "\n";
        };
        configure("info");
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(notifyPath));
        // Address and data directory come only from the environment here, and format and level
        // only from the file, so the test fails if either source is ignored.
        environment.insert("RONDEVO_LISTEN", "127.0.0.1:0");
        environment.insert("RONDEVO_DATA_DIR", directory.filePath("data"));
        server.setProcessEnvironment(environment);
        // Standard error is not forwarded in this test: QProcess keeps it, and the log is read
        // from there at the end.
        server.start(RONDEVO_SERVER_BINARY, {"--config", config});
        QCOMPARE(notify.next(), std::string("READY=1"));
        QString printed;
        while (!printed.contains("Listening on") && server.waitForReadyRead(10000))
            printed += QString::fromUtf8(server.readAllStandardOutput());
        const int port = printed.section("https://127.0.0.1:", 1).section('\n', 0, 0).toInt();
        QVERIFY2(port > 0, qPrintable(printed));
        const fs::path ca = directory.filePath("data/tls/ca.pem").toStdString();
        // Returns 0 when there is no reply, which no expected status equals.
        const auto statusOf = [&](const std::string& target) {
            HttpsConnection connection(std::uint16_t(port), ca);
            connection.send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
            const auto reply = connection.receive();
            return reply ? reply->status : 0;
        };
        QCOMPARE(statusOf("/api/health"), 200); // a probe: debug, not shown at info
        // The query value is a marker: 123456 is searched for in every log line further down.
        QCOMPARE(statusOf("/api/nothing?code=123456"), 404);
        // Rewritten before the signal, since the reload reads the file. The next probe waits for
        // READY=1, so it is logged at the new level.
        configure("debug");
        ::kill(pid_t(server.processId()), SIGHUP);
        QCOMPARE(notify.next(), std::string("RELOADING=1"));
        QCOMPARE(notify.next(), std::string("READY=1"));
        QCOMPARE(statusOf("/api/health"), 200);
        ::kill(pid_t(server.processId()), SIGTERM);
        QVERIFY(server.waitForFinished(15000));
        QCOMPARE(server.exitCode(), 0);

        std::vector<QJsonObject> lines;
        // Splitting after the last newline leaves an empty piece, which is skipped; anything else
        // must parse as a JSON object by itself. A line that does not parse gives a null document,
        // and the check prints that line.
        for (const QByteArray& line : server.readAllStandardError().split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            QVERIFY2(document.isObject(), line.constData());
            const QJsonObject object = document.object();
            for (const char* field : {"time", "level", "message"})
                QVERIFY2(object.value(field).isString(), line.constData());
            QVERIFY2(!line.contains("123456"), line.constData()); // query values stay out
            lines.push_back(object);
        }
        // Finds request lines by message text. The match stops at the end of the target, so it
        // holds whatever the message says after the path.
        const auto requests = [&](const QString& target) {
            std::vector<QJsonObject> found;
            for (const QJsonObject& line : lines)
                if (line.value("message").toString().contains(" GET " + target))
                    found.push_back(line);
            return found;
        };
        const auto health = requests("/api/health");
        QCOMPARE(health.size(), std::size_t(1)); // the one after the reload
        QCOMPARE(health[0].value("level").toString(), QString("debug"));
        QCOMPARE(health[0].value("route").toString(), QString("/api/health"));
        QCOMPARE(health[0].value("method").toString(), QString("GET"));
        QCOMPARE(health[0].value("status").toInt(), 200);
        QCOMPARE(health[0].value("clientAddress").toString(), QString("127.0.0.1"));
        QVERIFY(QRegularExpression("^[0-9a-f]{16}$")
                    .match(health[0].value("requestId").toString())
                    .hasMatch());
        QVERIFY(health[0].value("durationMs").isDouble());
        QVERIFY(
            QDateTime::fromString(health[0].value("time").toString(), Qt::ISODateWithMs).isValid());
        // Sent before the reload, so the 404 had to be logged at info already. It has no route
        // field, unlike the health request, whose path the server knows.
        const auto missing = requests("/api/nothing");
        QCOMPARE(missing.size(), std::size_t(1));
        QCOMPARE(missing[0].value("level").toString(), QString("info"));
        QCOMPARE(missing[0].value("status").toInt(), 404);
        QVERIFY(!missing[0].contains("route"));
        // The reload itself must leave a line as well.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QJsonObject& line) {
            return line.value("message").toString().startsWith("Reloaded the configuration");
        }));
    }

    // A secret on the command line is refused before anything starts, with where it goes.
    void refusesASecretOnTheCommandLine() {
        // Needs no socket or data directory, because the process must exit with code 2 by itself.
        // Its message has to name the environment variable to use instead, without repeating the
        // value it was given.
        QProcess server;
        server.start(RONDEVO_SERVER_BINARY, {"--smtp-password", "hunter22"});
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 2);
        const QString said = QString::fromUtf8(server.readAllStandardError());
        QVERIFY2(said.contains("RONDEVO_SMTP_PASSWORD") && !said.contains("hunter22"),
                 qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(ServerProcessTest)
#include "tst_server_process.moc"
