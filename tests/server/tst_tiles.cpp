/*
 * Writes a four-tile MBTiles file into a temporary folder, starts one server on it and requests
 * tiles over HTTP to check row numbering, 404 replies, revalidation by entity tag and HEAD. The
 * file must be complete before the server starts, and the tests then share that server without
 * changing its tiles. The expected bodies come from the same helper that filled the file, so a
 * stored tile and its reply are compared byte for byte. The last test builds the tile reader
 * directly, without the server.
 */
#include "support/TestServer.h"
#include "tiles/MbTiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <string>

using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Tile bytes that are not text: a NUL and high bytes, as real PNGs have.
std::string picture(const std::string& label) {
    // The explicit length of 9 keeps the trailing NUL: built from the bare literal, the string
    // would end before it, at 8 bytes.
    return std::string("\x89PNG\r\n\x1a\n\0", 9) + label + "\xff\xfe";
}

// A small MBTiles file as tile tools write it: rows numbered from the south.
void writeTileSet(const std::string& file) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE metadata (name TEXT, value TEXT);"
                 "INSERT INTO metadata VALUES ('format', 'png'), ('name', 'test');"
                 "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER,"
                 " tile_data BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr);
    struct Row {
        int z, column, tmsRow;
        std::string data;
    };
    // XYZ 15/26096/15397 (the city) is TMS row 32767 - 15397 = 17370.
    const Row rows[] = {{0, 0, 0, picture("world")},
                        {1, 1, 1, picture("north-east")},
                        {1, 1, 0, picture("south-east")},
                        {15, 26096, 17370, picture("city")}};
    for (const Row& row : rows) {
        sqlite3_bind_int(insert, 1, row.z);
        sqlite3_bind_int(insert, 2, row.column);
        sqlite3_bind_int(insert, 3, row.tmsRow);
        // The length is passed because the data holds a NUL, and SQLITE_TRANSIENT makes SQLite
        // take its own copy of the bytes.
        sqlite3_bind_blob(insert, 4, row.data.data(), int(row.data.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        // A stepped statement must be reset before new values can be bound for the next row.
        sqlite3_reset(insert);
    }
    // Finalized before closing, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

class TilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    // Declared after the folder, so it is destroyed before the folder that holds its tile file.
    std::unique_ptr<TestServer> server;

private slots:
    // Runs once before the first test; the path has to be in the options before start().
    void initTestCase() {
        writeTileSet(scratch.filePath("city.mbtiles").toStdString());
        server = std::make_unique<TestServer>();
        server->options().tilesFile = scratch.filePath("city.mbtiles").toStdString();
        server->start();
    }
    void cleanupTestCase() { server.reset(); }

    void servesTheTileRoutesOfTheTableWithATileFile() {
        for (const rondevo::api::Endpoint& entry : rondevo::api::endpoints())
            QVERIFY(server->application().router().serves(entry));
    }

    // Rows are asked for from the north and stored from the south.
    void servesTilesWithTheRowFlipped_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("label");
        QTest::newRow("zoom 0") << "/tiles/0/0/0.png"
                                << "world";
        // Zoom 1 has two rows, so requested row 0 is stored row (2 - 1) - 0 = 1, the north-east
        // picture. Without the flip, this case and the next would swap pictures.
        QTest::newRow("north half") << "/tiles/1/1/0.png"
                                    << "north-east";
        QTest::newRow("south half") << "/tiles/1/1/1.png"
                                    << "south-east";
        QTest::newRow("the city at 15") << "/tiles/15/26096/15397.png"
                                        << "city";
    }
    void servesTilesWithTheRowFlipped() {
        QFETCH(QString, target);
        QFETCH(QString, label);
        const Reply reply = server->request("GET", target.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, picture(label.toStdString()));
        QCOMPARE(reply.headers.at("content-type"), std::string("image/png"));
        QVERIFY(reply.headers.at("cache-control").find("max-age=") != std::string::npos);
        QVERIFY(!reply.headers.at("etag").empty());
    }

    void missingOrMalformedTilesAre404_data() {
        QTest::addColumn<QString>("target");
        // Inside the grid, but at zoom 1 the file holds only column 1.
        QTest::newRow("not in the set") << "/tiles/1/0/0.png";
        // Zoom 1 has columns 0 and 1, so column 2 cannot exist.
        QTest::newRow("outside the world") << "/tiles/1/2/0.png";
        QTest::newRow("negative") << "/tiles/1/-1/0.png";
        QTest::newRow("other format") << "/tiles/0/0/0.jpg";
        QTest::newRow("no number") << "/tiles/0/0/x.png";
        // A zoom whose row count, 2^99, fits no built-in integer type.
        QTest::newRow("huge zoom") << "/tiles/99/0/0.png";
        // The path decodes to "0 OR 1=1.png", which must not be read as row 0.
        QTest::newRow("injection attempt") << "/tiles/0/0/0%20OR%201=1.png";
    }
    void missingOrMalformedTilesAre404() {
        QFETCH(QString, target);
        const Reply reply = server->request("GET", target.toStdString());
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.body, std::string(R"({"error":"No such tile"})"));
    }

    // If-None-Match as caches send it: weak tags compare equal to strong ones, "*" names any
    // tile, and a list names the tile when one of its tags does.
    void unchangedTileRevalidates_data() {
        QTest::addColumn<QString>("ifNoneMatch"); // TAG stands for the tile's entity tag
        QTest::addColumn<int>("status");
        QTest::newRow("the tag") << "TAG" << 304;
        QTest::newRow("the weak tag") << "W/TAG" << 304;
        QTest::newRow("any") << "*" << 304;
        QTest::newRow("in a list") << R"("other", TAG)" << 304;
        QTest::newRow("in a list, no blanks") << R"(W/"other",W/TAG)" << 304;
        QTest::newRow("another tag") << R"("other")" << 200;
        QTest::newRow("another weak tag") << R"(W/"other")" << 200;
        QTest::newRow("a list without it") << R"("a", "b")" << 200;
        // TAGBARE becomes the tag without its quotes, which is no valid entity tag and so matches
        // nothing.
        QTest::newRow("not quoted") << "TAGBARE" << 200;
        QTest::newRow("empty") << "" << 200;
    }
    void unchangedTileRevalidates() {
        QFETCH(QString, ifNoneMatch);
        QFETCH(int, status);
        const Reply first = server->request("GET", "/tiles/0/0/0.png");
        const std::string tag = first.headers.at("etag");
        std::string field = ifNoneMatch.toStdString();
        // TAGBARE is looked for first because it contains TAG; the other order would leave a
        // quoted tag followed by BARE. Dropping the first and last characters turns "abc" with its
        // quotes into abc.
        if (const auto bare = field.find("TAGBARE"); bare != std::string::npos)
            field.replace(bare, 7, tag.substr(1, tag.size() - 2));
        else if (const auto at = field.find("TAG"); at != std::string::npos)
            field.replace(at, 3, tag);
        const Reply again =
            server->request("GET", "/tiles/0/0/0.png", {}, {{"If-None-Match", field}});
        QCOMPARE(again.status, status);
        // The tag comes back with a 304 as well as a 200, while only the 200 carries the picture.
        QCOMPARE(again.headers.at("etag"), tag);
        QCOMPARE(again.body.empty(), status == 304);
    }

    void answersHeadWithTheTilesLength() {
        const Reply get = server->request("GET", "/tiles/0/0/0.png");
        const auto connection = server->connect();
        // Sent as raw text, with the blank line that ends the request, and only the head is read
        // back: the announced content-length is that of the GET body, which never follows.
        connection->send("HEAD /tiles/0/0/0.png HTTP/1.1\r\nHost: x\r\n\r\n");
        const auto head = connection->receiveHead();
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->headers.at("content-length"), std::to_string(get.body.size()));
        QCOMPARE(head->headers.at("etag"), get.headers.at("etag"));
        QVERIFY(head->body.empty());
    }

    void aFileThatIsNotATileSetStopsStartUp() {
        QFile notTiles(scratch.filePath("notes.mbtiles"));
        QVERIFY(notTiles.open(QIODevice::WriteOnly));
        notTiles.write("just text");
        // Closing flushes the text to disk. SQLite accepts an empty file as an empty database, so
        // unflushed text would test a different case.
        notTiles.close();
        QVERIFY_THROWS_EXCEPTION(MbTiles::Error, MbTiles(notTiles.fileName().toStdString()));
        // SQLite's plain open creates a missing file, so this checks that a wrong path is reported
        // instead of giving an empty tile set.
        QVERIFY_THROWS_EXCEPTION(MbTiles::Error,
                                 MbTiles(scratch.filePath("missing.mbtiles").toStdString()));
    }
};

// Runs the tests under a QCoreApplication, without a display; the moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TilesTest)
#include "tst_tiles.moc"
