#include "support/HttpsConnection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace rondevo::server::testing;
namespace fs = std::filesystem;

namespace {

// systemd's end of sd_notify: a datagram socket the server is told about in NOTIFY_SOCKET.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) {
        descriptor_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        timeval wait{10, 0};
        ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NotifySocket() { ::close(descriptor_); }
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
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(notifyPath));
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(RONDEVO_SERVER_BINARY,
                     {"--data-dir", directory.filePath("data"), "--listen", "127.0.0.1:0"});
        QCOMPARE(notify.next(), std::string("READY=1"));
        QString printed;
        while (!printed.contains("Listening on") && server.waitForReadyRead(10000))
            printed += QString::fromUtf8(server.readAllStandardOutput());
        const int port = printed.section("https://127.0.0.1:", 1).section('\n', 0, 0).toInt();
        QVERIFY2(port > 0, qPrintable(printed));
        const fs::path ca = directory.filePath("data/tls/ca.pem").toStdString();
        const auto healthy = [&] {
            HttpsConnection connection(std::uint16_t(port), ca);
            connection.send("GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n");
            const auto reply = connection.receive();
            return reply && reply->status == 200;
        };
        QVERIFY(healthy());

        ::kill(pid_t(server.processId()), SIGHUP);
        QCOMPARE(notify.next(), std::string("RELOADING=1"));
        QCOMPARE(notify.next(), std::string("READY=1"));
        QCOMPARE(server.state(), QProcess::Running);
        QVERIFY(healthy());

        ::kill(pid_t(server.processId()), SIGTERM);
        QCOMPARE(notify.next(), std::string("STOPPING=1"));
        QVERIFY(server.waitForFinished(15000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ServerProcessTest)
#include "tst_server_process.moc"
