#include "ViewFixture.h"
#include "api/Completion.h"
#include "screen/ScreenModel.h"
#include "support/LogCapture.h"

#include <QtTest>

#include <memory>

using namespace rondevo;
using namespace rondevo::test;

namespace {

enum class Ending { Success, Failure, Cancellation };

// Ends as told once `gate` is finished.
QCoro::Task<> held(Completion* gate, Ending ending) {
    co_await gate->wait();
    if (ending == Ending::Failure)
        throw APIError(409, QStringLiteral("Taken"));
    if (ending == Ending::Cancellation)
        throw CancelledError();
}

// A screen whose writes wait for the test.
class Screen : public ScreenModel {
public:
    using ScreenModel::Failure;
    std::optional<QString> shown;
    QCoro::Task<bool> run(Completion* gate, Ending ending, Failure failure) {
        Operation operation = [gate, ending] { return held(gate, ending); };
        co_return co_await write(std::move(operation), failure);
    }

protected:
    void showFailure(const std::exception& error) override { shown = messageOf(error); }
};

} // namespace

Q_DECLARE_METATYPE(Ending)

// The screen base's one write: refused while another runs, busy until it ends however it ends,
// its failure told where the screen says, and nothing touched once the screen has gone.
class TestScreenWrite : public QObject {
    Q_OBJECT

private slots:
    void endings_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("shown");
        QTest::newRow("success") << Ending::Success << false << true << ""
                                 << "";
        QTest::newRow("failure to the alert") << Ending::Failure << false << false << "Taken"
                                              << "";
        QTest::newRow("failure on the screen") << Ending::Failure << true << false << ""
                                               << "Taken";
        QTest::newRow("cancellation told nowhere") << Ending::Cancellation << true << false << ""
                                                   << "";
    }
    void endings() {
        QFETCH(Ending, ending);
        QFETCH(bool, onScreen);
        QFETCH(bool, succeeded);
        QFETCH(QString, alert);
        QFETCH(QString, shown);
        ViewFixture f;
        Screen screen;
        screen.setStore(f.store.get());
        Completion gate;
        Completion other;
        const auto failure = onScreen ? Screen::Failure::OnScreen : Screen::Failure::Alert;
        auto first = screen.run(&gate, ending, failure);
        QVERIFY(screen.busy());
        // A second write while the first runs is refused at once.
        QCOMPARE(await(screen.run(&other, Ending::Success, failure)).value, std::optional(false));
        gate.finish();
        QCOMPARE(await(std::move(first)).value, std::optional(succeeded));
        QVERIFY(!screen.busy());
        QCOMPARE(f.store->error(), alert);
        QCOMPARE(screen.shown.value_or(QString()), shown);
    }

    // The screen closes while its write runs: an alert still reaches the store, a failure meant
    // for the screen goes to the log, and the closed screen is not touched.
    void screenClosesDuringTheWrite_data() {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<QString>("alert");
        QTest::newRow("alert") << false << "Taken";
        QTest::newRow("on the screen") << true << "";
    }
    void screenClosesDuringTheWrite() {
        QFETCH(bool, onScreen);
        QFETCH(QString, alert);
        ViewFixture f;
        auto screen = std::make_unique<Screen>();
        screen->setStore(f.store.get());
        Completion gate;
        auto running = screen->run(&gate, Ending::Failure,
                                   onScreen ? Screen::Failure::OnScreen : Screen::Failure::Alert);
        screen.reset();
        LogCapture log;
        gate.finish();
        QCOMPARE(await(std::move(running)).value, std::optional(false));
        QCOMPARE(f.store->error(), alert);
        QCOMPARE(
            log.lines.contains("rondevo.store: a write ended after its screen closed: HTTP 409"),
            onScreen);
    }
};

QTEST_MAIN(TestScreenWrite)
#include "tst_screen_write.moc"
