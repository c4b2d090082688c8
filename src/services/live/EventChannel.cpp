/*
 * Keeps one long-lived HTTP event stream open for a session token and turns its frames into
 * signals. open() sends the request, onHeaders() accepts or refuses the reply, onBytes() feeds the
 * parser and dispatch() emits, while watchSilence() aborts a stream gone quiet. An ended attempt
 * arrives in onFinished(), which either gives up or has retryLater() schedule the next open(). Two
 * things tie this together: `attempt_`, raised whenever an attempt is begun or abandoned so that
 * late callbacks see they are stale, and `waits_`, whose cancellation ends the sleeping
 * coroutines.
 */
#include "live/EventChannel.h"

#include "api/Cancellation.h"
#include "logging/Logging.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace rondevo {

namespace {

// For the log: 1500 ms becomes "1.5 s".
QString seconds(std::chrono::milliseconds pause) {
    return QString::number(double(pause.count()) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

} // namespace

// Sends nothing until start(). An empty `unit` is replaced by the global random generator; a
// caller that passes its own makes the retry pauses predictable.
EventChannel::EventChannel(QUrl url, QNetworkAccessManager* network, Clock& clock,
                           std::function<double()> unit, QObject* parent)
    : QObject(parent)
    , url_(std::move(url))
    , network_(network)
    , clock_(clock)
    , unit_(unit ? std::move(unit) : [] { return QRandomGenerator::global()->generateDouble(); }) {}

EventChannel::~EventChannel() {
    stop();
}

// Doubles the pause with each failure up to `longestPause`, then spreads it by `jitter` either way
// so that many clients do not return together. With three failures the base is four times
// `firstPause`; a draw of 0.5 gives exactly the base, 0 and 1 the two ends of the spread.
std::chrono::milliseconds EventChannel::pauseAfter(int failures, double draw,
                                                   std::chrono::milliseconds floor) {
    draw = std::clamp(draw, 0.0, 1.0);
    // The first failure doubles nothing, and the upper clamp keeps the power of two small however
    // long the outage lasts.
    const int doublings = std::clamp(failures - 1, 0, 16);
    const double base = std::min(double(firstPause.count()) * std::ldexp(1.0, doublings),
                                 double(longestPause.count()));
    double pause = base * (1.0 - jitter + 2.0 * jitter * draw);
    // Only ever later than what the server asked for, spread the same way.
    if (pause < double(floor.count()))
        pause = double(floor.count()) * (1.0 + jitter * draw);
    return std::chrono::milliseconds(std::llround(pause));
}

// Reads both forms of the header, seconds ("120" gives two minutes) or a date, as a wait from
// `now`. Empty or unreadable text gives nothing, a date already past gives zero, and a long wait
// is cut to `longestRetryAfter`.
std::optional<std::chrono::milliseconds> EventChannel::retryAfter(const QByteArray& value,
                                                                  Instant now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    std::chrono::milliseconds wait{};
    // Nine digits at most keep the number far from overflow; a longer one is tried as a date,
    // which it is not, and so is ignored.
    const bool digits = text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    if (digits) {
        wait = std::chrono::seconds(text.toLongLong());
    } else {
        // The HTTP date: always in English and in GMT.
        QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text),
                                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        // The pattern matches GMT as plain letters, so the parsed time counts as local until this
        // relabels it, keeping the clock reading, as UTC.
        when.setTimeZone(QTimeZone::utc());
        if (!when.isValid())
            return std::nullopt;
        const auto at = std::chrono::milliseconds(when.toMSecsSinceEpoch());
        wait = std::max(
            std::chrono::milliseconds::zero(),
            at - std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()));
    }
    return std::min<std::chrono::milliseconds>(wait, longestRetryAfter);
}

// Does nothing when this token already has a request under way or a retry pending, so repeated
// calls do not cut the pause short. Another token drops the old stream first.
void EventChannel::start(const QString& token) {
    if (token == token_ && (reply_ || waits_))
        return;
    stop();
    token_ = token;
    open();
}

void EventChannel::stop() {
    // Asked before the reset below, so that stopping an idle channel logs nothing.
    const bool wasRunning = running();
    token_.clear();
    // Callbacks and coroutines of the old attempt compare their number with this one and drop out.
    ++attempt_;
    close();
    if (waits_) {
        waits_->cancel();
        waits_.reset();
    }
    failures_ = 0;
    waiting_ = false;
    setUp(false);
    if (wasRunning)
        qCInfo(lcApi) << "push channel stopped";
}

// Begins a fresh attempt with all per-attempt state reset. `failures_` and `serverRetry_` are left
// alone on purpose: the pause must go on growing over attempts, and the server's retry time
// outlives the stream that sent it.
void EventChannel::open() {
    close();
    if (waits_)
        waits_->cancel();
    waits_ = std::make_unique<Cancellation>();
    const quint64 attempt = ++attempt_;
    waiting_ = false;
    parser_ = EventStreamParser();
    status_ = 0;
    stream_ = false;
    gotReady_ = false;
    cause_.clear();
    retryAfter_.reset();
    if (!network_)
        return;

    QNetworkRequest request(url_);
    // Nowhere but here: a redirect would carry the token to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // Named, so that the network stack does not ask for a compressed stream it would inflate.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Authorization", "Bearer " + token_.toLatin1());
    reply_ = network_->get(request);
    // Limits what the reply buffers between two reads, so a fast sender cannot pile up memory.
    reply_->setReadBufferSize(readBatch);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, attempt] {
        if (attempt == attempt_)
            onHeaders();
    });
    connect(reply, &QIODevice::readyRead, this, [this, attempt] {
        if (attempt == attempt_)
            onBytes();
    });
    connect(reply, &QNetworkReply::finished, this, [this, attempt] {
        if (attempt == attempt_)
            onFinished();
    });
    // Must be set before the watch starts: the coroutine runs at once up to its first sleep and
    // measures from this time.
    lastByte_ = clock_.now();
    watchSilence(attempt, waits_.get()); // runs on its own until this attempt ends
}

// Decides from the headers alone whether this is a usable stream. A refusal records its cause
// here, and onFinished() keeps a cause that is already set.
void EventChannel::onHeaders() {
    lastByte_ = clock_.now();
    status_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    retryAfter_ = retryAfter(reply_->rawHeader("Retry-After"), clock_.now());
    const QByteArray type = reply_->rawHeader("Content-Type").trimmed().toLower();
    if (reply_->rawHeaderPairs().size() > maxReplyHeaders) {
        cause_ = QStringLiteral("too many headers");
    } else if (status_ != 200) {
        cause_ = QStringLiteral("HTTP %1").arg(status_);
    } else if (!type.startsWith("text/event-stream")) {
        cause_ = QStringLiteral("not an event stream");
    } else {
        stream_ = true;
        setUp(true);
        return;
    }
    // Nothing of a refusal's body is wanted: the status and Retry-After say it all.
    const quint64 attempt = attempt_;
    // Aborting can emit finished at once, so it waits for the event loop rather than running
    // inside the reply's own signal. By then a newer attempt may own `reply_`, hence the check.
    QTimer::singleShot(0, this, [this, attempt] {
        if (attempt == attempt_ && reply_)
            reply_->abort();
    });
}

void EventChannel::onBytes() {
    // Bytes of any kind count as a sign of life, even those that complete no event.
    lastByte_ = clock_.now();
    const QByteArray bytes = reply_->readAll();
    if (!stream_)
        return;
    std::vector<EventStreamParser::Event> frames;
    const bool whole = parser_.feed(bytes, frames);
    // Kept outside the parser, which open() replaces.
    if (parser_.retry())
        serverRetry_ = parser_.retry();
    // Listeners run inside dispatch() and may stop, restart or delete the channel, so both are
    // checked before any member is touched again.
    const QPointer<EventChannel> self(this);
    const quint64 attempt = attempt_;
    for (const auto& frame : frames) {
        dispatch(frame);
        if (!self || attempt != attempt_)
            return; // what it told closed the channel, or opened another stream
    }
    // Comes after the loop so that the events the parser did return are still delivered; the abort
    // then leads to an ordinary retry.
    if (!whole) {
        cause_ = QStringLiteral("a line or an event too long");
        reply_->abort();
    }
}

void EventChannel::dispatch(const EventStreamParser::Event& frame) {
    if (frame.type == "ready") {
        gotReady_ = true;
        // Only this frame clears the count, not the 200 reply: a server that accepts and drops
        // connections before it still meets growing pauses.
        failures_ = 0;
        emit ready();
        return;
    }
    if (frame.type == "signedOut") {
        qCInfo(lcApi) << "push channel: the session was signed out elsewhere";
        // Stopped before the signal, so that a listener calling start() with a new token is not
        // undone.
        stop();
        emit signedOut();
        return;
    }
    Event event;
    event.kind = QString::fromUtf8(frame.type);
    // Data that is not a JSON object yields an empty one: the event still goes out, with its kind
    // and empty fields.
    const QJsonObject data = QJsonDocument::fromJson(frame.data).object();
    event.squad = data.value(QLatin1String("squad")).toString();
    event.meeting = data.value(QLatin1String("meeting")).toString();
    event.user = data.value(QLatin1String("user")).toString();
    event.what = data.value(QLatin1String("what")).toString();
    emit received(event);
}

// The single end of an attempt, whether the server closed it, the network failed or the channel
// aborted it. A 401 stops for good, a 404 waits a fixed pause without counting as a failure, and
// the rest back off.
void EventChannel::onFinished() {
    const QNetworkReply::NetworkError error = reply_->error();
    if (cause_.isEmpty()) {
        if (stream_)
            cause_ = QStringLiteral("the stream ended");
        else if (error != QNetworkReply::NoError && status_ == 0)
            cause_ = QStringLiteral("network error %1").arg(int(error));
        else
            cause_ = QStringLiteral("HTTP %1").arg(status_);
    }
    const int status = status_;
    close();
    setUp(false);
    // A listener told of the change just above may have called stop().
    if (!running())
        return;
    if (status == 401) {
        qCInfo(lcApi) << "push channel refused: HTTP 401";
        stop();
        emit unauthorized();
        return;
    }
    if (status == 404) {
        retryLater(std::chrono::duration_cast<std::chrono::milliseconds>(absentPause), cause_);
        return;
    }
    ++failures_;
    // The longer of the two requests holds: Retry-After of 30 s and a stream retry of 5 s make 30
    // s the least pause.
    const std::chrono::milliseconds floor =
        std::max(retryAfter_.value_or(std::chrono::milliseconds::zero()),
                 serverRetry_.value_or(std::chrono::milliseconds::zero()));
    retryLater(pauseAfter(failures_, unit_(), floor), cause_);
}

// The member is cleared and the signals cut before the abort, since abort() can emit finished and
// would otherwise re-enter onFinished(). Deletion is deferred because the caller may be inside a
// signal of this very reply.
void EventChannel::close() {
    if (!reply_)
        return;
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

void EventChannel::retryLater(std::chrono::milliseconds pause, const QString& cause) {
    qCInfo(lcApi).noquote() << "push channel closed:" << cause << "- next attempt in"
                            << seconds(pause);
    // Retires the ended attempt, including its silence watch, before the new sleep gets a
    // cancellation of its own.
    ++attempt_;
    if (waits_)
        waits_->cancel();
    waits_ = std::make_unique<Cancellation>();
    waiting_ = true;
    reopenAfter(pause, waits_.get()); // runs on its own; stop() or start() cancels it
}

void EventChannel::setUp(bool up) {
    if (up_ == up)
        return;
    up_ = up;
    if (up)
        qCInfo(lcApi) << "push channel open";
    emit upChanged(up);
}

// Sleeps only for the rest of the allowed silence and then measures again, as arriving bytes move
// `lastByte_` without waking it. If 20 s of a 60 s limit had passed, it would sleep 40 s. After
// each sleep the channel may be gone, so `self` is checked first and the clock is held apart from
// it.
QCoro::Task<> EventChannel::watchSilence(quint64 attempt, QPointer<Cancellation> stop) {
    const QPointer<EventChannel> self(this);
    Clock* clock = &clock_;
    try {
        for (;;) {
            if (!self || self->attempt_ != attempt || !stop || stop->isCancelled())
                co_return;
            const auto quiet = clock->now() - self->lastByte_;
            if (quiet < std::chrono::microseconds::zero()) {
                self->lastByte_ = clock->now(); // the clock went back: count from now
                continue;
            }
            if (quiet >= silence) {
                // Set before the abort, so that onFinished() reports the silence and not a network
                // error.
                self->cause_ = QStringLiteral("silent for %1 s").arg(silence.count());
                if (self->reply_)
                    self->reply_->abort(); // ends the attempt: its finish retries
                co_return;
            }
            co_await clock->sleep(silence - quiet, stop);
        }
    } catch (const std::exception&) {
        // Cancelled: the attempt ended some other way.
    }
}

QCoro::Task<> EventChannel::reopenAfter(std::chrono::milliseconds pause,
                                        QPointer<Cancellation> stop) {
    const QPointer<EventChannel> self(this);
    Clock* clock = &clock_;
    try {
        co_await clock->sleep(pause, stop);
    } catch (const std::exception&) {
        co_return;
    }
    // open() replaces `waits_`, which destroys the cancellation behind `stop`, so it has to be the
    // last step here.
    if (self && self->running() && stop && !stop->isCancelled())
        self->open();
}

} // namespace rondevo
