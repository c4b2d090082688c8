#include "support/SignedUpPerson.h"

#include <QNetworkReply>
#include <QtTest>

#include <algorithm>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

namespace {

bool holds(const AppState& store, const std::string& text) {
    const auto& messages = store.squads().messages;
    return std::any_of(messages.begin(), messages.end(),
                       [&](const SquadMessage& message) { return message.content == text; });
}

// The status the server answers GET /api/events with for this person, the stream cut at once.
int eventsStatus(Person& person, const QString& baseUrl) {
    QNetworkRequest request(QUrl(baseUrl + "/api/events"));
    request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(
                                                          person.store->session()->access_token));
    QNetworkReply* reply = person.device->network.get(request);
    int status = 0;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&status, reply] {
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->abort();
    });
    QTest::qWaitFor([&] { return status != 0 || reply->isFinished(); }, 10000);
    reply->deleteLater();
    return status;
}

} // namespace

// Two friends in one squad against the real server, the reader's app on the push channel: what
// the writer posts reaches the reader's store without the reader asking.
class TestPushAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        writer = signUp(*server, "Thảo Lê", "writer");
        reader = signUp(*server, "Minh Trần", "reader");
        QVERIFY(writer && reader);
        const QStringList members{reader->id()};
        QVERIFY(await(writer->store->createSquad("Hội lẩu", "🍜", "", members)).value);
        QCOMPARE(writer->store->squads().squads.size(), 1u);
        squadId = QString::fromStdString(writer->store->squads().squads.at(0).id);
        if (eventsStatus(*reader, server->baseUrl) == 404)
            QSKIP("this server has no push channel");
    }

    void aMessageReachesTheOtherSideWithoutARefresh() {
        reader->store->setLiveUpdates(true);
        QTRY_VERIFY(reader->store->live());
        // The stream's catch-up, on the reader's clock.
        QVERIFY(QTest::qWaitFor([&] {
            reader->device->clock.advance(10ms);
            return !reader->store->squads().squads.empty() && !reader->store->refreshing();
        }));
        const QJsonObject body{{"content", "Tối nay ăn lẩu nhé?"}};
        QVERIFY(await(writer->store->authorized<OKResponse>(
                          APIClient::path(api::Route::postText, {squadId}), "POST",
                          APIClient::json(body)))
                    .value);
        // Only the channel can bring it: the reader's store is not asked to refresh, and no
        // reload loop runs.
        QVERIFY(QTest::qWaitFor(
            [&] {
                reader->device->clock.advance(10ms);
                return holds(*reader->store, "Tối nay ăn lẩu nhé?");
            },
            5000));
    }

    void cleanupTestCase() {
        writer.reset();
        reader.reset();
        server.reset();
    }

private:
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::unique_ptr<Person> writer;
    std::unique_ptr<Person> reader;
    QString squadId;
};

QTEST_GUILESS_MAIN(TestPushAgainstServer)
#include "tst_push_against_server.moc"
