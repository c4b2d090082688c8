#pragma once

// The snapshot routes of the server, answered over real TLS by a child process, so that the
// benchmarks see only the client's work on the main thread and only the client's memory.
// The child is the benchmark program itself, started again with `serve <folder>`: it answers
// GET /api/rondevo/app-data with the file appdata.json of that folder as it is at the time of
// the request, and the squads route with an empty list. Compressed, it gzips every reply of
// 2 KB or more to a client that accepts gzip, as the real server does.

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace rondevo::bench {

class SnapshotServer {
public:
    // Starts the child; the process must have a QCoreApplication.
    explicit SnapshotServer(const QString& program);
    ~SnapshotServer();

    QUrl baseUrl() const { return baseUrl_; }
    // What the app-data route answers from now on.
    void setAppData(const QByteArray& json);
    // Whether replies go out compressed from now on.
    void setCompressed(bool compressed);

    // The child's side: call from main() when argv is `serve <folder>`; runs until killed.
    static int serve(int argc, char** argv);

    // A generated app-data reply with this many places, the same for every run.
    static QByteArray snapshotWith(std::size_t places);

private:
    QTemporaryDir folder_;
    QProcess child_;
    QUrl baseUrl_;
};

} // namespace rondevo::bench
