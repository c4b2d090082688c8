#pragma once

#include "live/EventStreamParser.h"
#include "time/Clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace rondevo {

class Cancellation;

// The server's push channel: one long GET of /api/events while a session is signed in, read as
// a stream of small events that name what changed (never the data itself, which still comes
// through the snapshot routes). The token goes in the Authorization header only, through the
// app's network access, so the channel is held to the same TLS trust as every other request.
//
// A stream that brings no byte for `silence` is taken for dead and dropped. Every failure is
// followed by another attempt after a pause on the injected clock: 1 s doubling to 60 s, each
// drawn within ±30 % so that many clients a server dropped at once do not return at once, and
// never shorter than a Retry-After the server sent; a server without the channel (404) is
// asked again every 5 minutes only. A 401 ends the channel: the token is no longer good.
class EventChannel : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds silence{45};
    static constexpr std::chrono::milliseconds firstPause{1000};
    static constexpr std::chrono::milliseconds longestPause{60'000};
    static constexpr double jitter = 0.3;
    static constexpr std::chrono::minutes absentPause{5};
    // A Retry-After is honoured up to this: a server must not be able to park its clients.
    static constexpr std::chrono::minutes longestRetryAfter{15};
    static constexpr qint64 readBatch = qint64(64) << 10;
    static constexpr int maxReplyHeaders = 100;

    // One frame as the store reads it. An id the data does not hold stays empty.
    struct Event {
        QString kind;
        QString squad;
        QString meeting;
        QString user;
        QString what;
    };

    // `unit` draws a number in [0, 1) for the jitter; by default the system's generator.
    EventChannel(QUrl url, QNetworkAccessManager* network, Clock& clock,
                 std::function<double()> unit = {}, QObject* parent = nullptr);
    ~EventChannel() override;

    // Opens the stream for this token (at once), replacing any other; stop() closes it.
    void start(const QString& token);
    void stop();
    bool running() const { return !token_.isEmpty(); }
    // Whether a stream is open now: between its 200 and its end.
    bool up() const { return up_; }
    // Whether it is pausing before the next attempt (a quiet "reconnecting" for a screen).
    bool waitingToRetry() const { return waiting_; }
    // Failed attempts since the last good stream; the next pause grows with it.
    int failures() const { return failures_; }

    // The pause after `failures` failed attempts (1 for the first), with `draw` in [0, 1)
    // placing it within the jitter, and never below `floor`.
    static std::chrono::milliseconds pauseAfter(int failures, double draw,
                                                std::chrono::milliseconds floor = {});
    // A Retry-After value (seconds, or an HTTP date seen from `now`), or nothing if unreadable.
    static std::optional<std::chrono::milliseconds> retryAfter(const QByteArray& value,
                                                               Instant now);

signals:
    void upChanged(bool up);
    // The stream's first frame: whatever happened while it was closed is now to be caught up.
    void ready();
    void received(const rondevo::EventChannel::Event& event);
    // This session was signed out elsewhere; the channel has stopped.
    void signedOut();
    // The server no longer takes the token (401); the channel has stopped.
    void unauthorized();

private:
    void open();
    void onHeaders();
    void onBytes();
    void onFinished();
    void dispatch(const EventStreamParser::Event& frame);
    void close(); // the stream only
    void retryLater(std::chrono::milliseconds pause, const QString& cause);
    void setUp(bool up);
    QCoro::Task<> watchSilence(quint64 attempt, QPointer<Cancellation> stop);
    QCoro::Task<> reopenAfter(std::chrono::milliseconds pause, QPointer<Cancellation> stop);

    QUrl url_;
    QPointer<QNetworkAccessManager> network_;
    Clock& clock_;
    std::function<double()> unit_;
    QString token_;
    quint64 attempt_ = 0;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<Cancellation> waits_; // the silence watch and the pause before a retry
    EventStreamParser parser_;
    Instant lastByte_{};
    int status_ = 0;
    bool stream_ = false;
    QString cause_; // why this attempt ends, for the log
    bool gotReady_ = false;
    std::optional<std::chrono::milliseconds> retryAfter_;
    std::optional<std::chrono::milliseconds> serverRetry_;
    int failures_ = 0;
    bool up_ = false;
    bool waiting_ = false;
};

} // namespace rondevo
