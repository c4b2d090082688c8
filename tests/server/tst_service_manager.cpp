/*
 * Checks notifyServiceManager against a real datagram socket in the same process: NotifySocket is
 * bound first, the function sends to its name, and the test reads back what arrived. It also pins
 * down that the function returns false when there is nowhere to send.
 */
#include "app/ServiceManager.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace rondevo::server;

namespace {

// A service manager's notification socket: a datagram socket bound to `path`.
class NotifySocket {
public:
    // A leading '@' becomes a zero byte, which on Linux puts the name in the abstract namespace,
    // with no file. There every byte within the given length belongs to the name, so the length
    // must end exactly with the path.
    explicit NotifySocket(const std::string& path) {
        descriptor_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        if (path.front() == '@')
            address.sun_path[0] = '\0';
        ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address),
               socklen_t(offsetof(sockaddr_un, sun_path) + path.size()));
    }
    ~NotifySocket() { ::close(descriptor_); }
    // Does not wait: the send has already returned, so the datagram is queued or was never sent.
    std::string receive() {
        char buffer[256];
        const ssize_t n = ::recv(descriptor_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

private:
    int descriptor_ = -1;
};

} // namespace

// The server tells systemd when it is ready, on the socket systemd names, path or abstract.
class ServiceManagerTest : public QObject {
    Q_OBJECT

private slots:
    void tellsTheSocketItIsGiven() {
        QTemporaryDir directory;
        const std::string path = directory.filePath("notify").toStdString();
        // The process id keeps parallel runs apart.
        const std::string abstract = "@rondevo-test-" + std::to_string(::getpid());
        for (const std::string& socketPath : {path, abstract}) {
            NotifySocket socket(socketPath);
            QVERIFY(notifyServiceManager("READY=1", socketPath));
            QCOMPARE(socket.receive(), std::string("READY=1"));
        }
    }

    // An empty name, one that is neither absolute nor abstract, and a path where no socket exists.
    void nothingWithoutAServiceManager() {
        QVERIFY(!notifyServiceManager("READY=1", ""));
        QVERIFY(!notifyServiceManager("READY=1", "relative/path"));
        QVERIFY(!notifyServiceManager("READY=1", "/nonexistent/notify"));
    }
};

QTEST_GUILESS_MAIN(ServiceManagerTest)
#include "tst_service_manager.moc"
