#include "auth/MailSender.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <vector>

using namespace rondevo::server;
using namespace std::chrono_literals;

namespace {

MailMessage message(const std::string& code) {
    return {.to = "mai@example.test",
            .subject = "Your Rondevo verification code",
            .text = "Enter this code: " + code,
            .code = code,
            .purpose = "verify",
            .time = ""};
}

// A relay that refuses the first `failures` sends, then takes everything.
struct Relay {
    std::atomic<int> failures = 0;
    std::atomic<bool> blocked = false;
    std::atomic<int> attempts = 0;
    std::mutex mutex;
    std::vector<std::string> received;

    void send(const MailMessage& mail) {
        ++attempts;
        while (blocked)
            std::this_thread::sleep_for(1ms);
        if (failures > 0) {
            --failures;
            throw MailError("SMTP: Couldn't connect to server");
        }
        const std::lock_guard lock(mutex);
        received.push_back(mail.code);
    }
    std::vector<std::string> codes() {
        const std::lock_guard lock(mutex);
        return received;
    }
};

} // namespace

// Mail leaves on its own thread: in order, once each, after the relay comes back, and without
// ever holding up the caller.
class MailSenderTest : public QObject {
    Q_OBJECT

    std::mutex logMutex_;
    std::vector<std::string> log_;
    MailOutbox::Log log() {
        return [this](std::string_view line) {
            const std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
    }

private slots:
    void init() { log_.clear(); }

    void sendsInOrderOnceTheRelayIsBack() {
        Relay relay;
        relay.failures = 3;
        MailSender sender([&](const MailMessage& mail) { relay.send(mail); }, log(), {1ms, 4ms});
        for (const char* code : {"111111", "222222", "333333"})
            sender.enqueue(message(code));
        QTRY_COMPARE(relay.codes(), (std::vector<std::string>{"111111", "222222", "333333"}));
        QCOMPARE(sender.waiting(), std::size_t(0));
        const std::lock_guard lock(logMutex_);
        QCOMPARE(log_.size(), std::size_t(3)); // one line per failed try
        for (const std::string& line : log_) {
            QVERIFY2(line.find("Couldn't connect") != std::string::npos, line.c_str());
            QVERIFY2(line.find("mai@example.test") == std::string::npos, line.c_str());
            QVERIFY2(line.find("111111") == std::string::npos, line.c_str());
        }
    }

    // A stuck relay holds the sender's thread, never the caller; past the limit the oldest
    // waiting messages are given up, and the one being sent is not sent twice.
    void aStuckRelayHoldsOnlyItsOwnThread() {
        Relay relay;
        relay.blocked = true;
        MailSender sender([&](const MailMessage& mail) { relay.send(mail); }, log(), {1ms, 1ms}, 2);
        sender.enqueue(message("1"));
        QTRY_COMPARE(relay.attempts.load(), 1); // "1" is on its way, and stuck
        for (const char* code : {"2", "3", "4", "5"})
            sender.enqueue(message(code)); // returns at once although nothing can be sent
        QCOMPARE(sender.waiting(), std::size_t(2));
        relay.blocked = false;
        QTRY_COMPARE(sender.waiting(), std::size_t(0));
        QCOMPARE(relay.codes(), (std::vector<std::string>{"1", "4", "5"}));
        const std::lock_guard lock(logMutex_);
        QVERIFY(!log_.empty() && log_.front().find("given up") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(MailSenderTest)
#include "tst_mail_sender.moc"
