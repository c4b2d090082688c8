/*
 * Drives a server through requests that leave traces, then looks at its data directory and
 * database directly instead of through the API. The first test uploads an avatar and signs up a
 * user so that there are several kinds of files whose permissions can be checked. The other two
 * follow a sign-up's e-mail code: into the database, where only a hash may be found, and into the
 * outbox, whose file and route depend on an option.
 */
#include "RondevoWorld.h"
#include "base/Random.h"
#include "storage/Database.h"

#include <QTest>

#include <filesystem>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;

// What the server leaves on disk: private to its user, and no e-mail code recoverable from it.
class DataFilesTest : public QObject {
    Q_OBJECT

private slots:
    void everythingInTheDataDirectoryIsPrivate() {
        RondevoWorld world;
        // Used in the body and in the Content-Type header; the two have to agree for the upload to
        // be parsed.
        const std::string boundary = "B0UNDARY";
        QCOMPARE(world.server
                     .call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/avatar",
                           world.owner.token, multipartJpeg(boundary, tinyJpeg()),
                           "multipart/form-data; boundary=" + boundary)
                     .status,
                 200);
        QCOMPARE(world.server.server()
                     .request("POST", "/api/auth/signup",
                              R"({"fullName":"Mai","email":"mai@example.test",)"
                              R"("password":"correct horse"})")
                     .status,
                 200);

        const fs::path data = world.server.options().dataDirectory;
        QCOMPARE(fs::status(data).permissions(), fs::perms::owner_all);
        // Counted so that the loop cannot pass by finding almost nothing.
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            // A file of mode 0600 leaves nothing under this mask; 0644 would leave 0044 and fail.
            // Directories are checked too, but only regular files are counted.
            const fs::perms others = fs::perms::group_all | fs::perms::others_all;
            QVERIFY2((entry.status().permissions() & others) == fs::perms::none,
                     entry.path().c_str());
            files += entry.is_regular_file();
        }
        QVERIFY(files >= 5); // database, its journal, outbox, an avatar, TLS material
        QVERIFY(fs::exists(data / "outbox.jsonl"));
    }

    // Six digits hashed without a key are found by trying them all.
    void emailCodesCannotBeRecoveredFromTheDatabase() {
        RondevoHarness harness;
        harness.server().request("POST", "/api/auth/signup",
                                 R"({"fullName":"Mai","email":"mai@example.test",)"
                                 R"("password":"correct horse"})");
        // The outbox holds the code in plain text, which gives the test the value to look for in
        // the database.
        const std::string code = harness.auth().outbox().messages("mai@example.test").at(0).code;
        // Declared before the statement, so it is released after it: the row is read while the
        // database is still held.
        auto held = harness.server().application().database().lock();
        Statement row = held.prepare("SELECT code_hash FROM email_codes");
        QVERIFY(row.step());
        const std::string stored = row.text(0);
        QVERIFY(stored.find(code) == std::string::npos);
        // Both guesses are hashes anyone could compute without a key. If either matched, a million
        // tries, 000000 to 999999, would find the code.
        for (const std::string& guess :
             {sha256Hex("verify\nmai@example.test\n" + code), sha256Hex(code)})
            QVERIFY(stored != guess);
    }

    void theDevelopmentOutboxExistsOnlyWhenAskedFor() {
        // The option is changed before the server starts, so the route is missing from the outset
        // and answers 404.
        RondevoHarness harness([](Options& options) { options.devOutbox = false; });
        TestServer& server = harness.server();
        QCOMPARE(server.request("GET", "/api/dev/outbox").status, 404);
        const Reply signUp = server.request("POST", "/api/auth/signup",
                                            R"({"fullName":"Mai","email":"mai@example.test",)"
                                            R"("password":"correct horse"})");
        // No mail transport: the code could not be sent, which the answer does not tell.
        QCOMPARE(signUp.status, 200);
        // The message still waits in the queue, though no file was written for it.
        QCOMPARE(harness.auth().outbox().queued(), std::size_t(1));
        QVERIFY(!fs::exists(harness.options().dataDirectory / "outbox.jsonl"));
    }
};

QTEST_GUILESS_MAIN(DataFilesTest)
#include "tst_data_files.moc"
