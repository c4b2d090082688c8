/*
 * Turns events from the push channel into refreshes of the store. An event passes through a filter
 * into `want`, which in the background only records what is owed and in the foreground opens a
 * short window. When the window closes, `refreshAfterWindow` asks the store for one refresh
 * covering what gathered in it. Losing the session, or a usable token, drops both the recorded and
 * the pending work.
 */
#include "store/LiveUpdates.h"

#include "api/Cancellation.h"
#include "logging/Logging.h"
#include "store/AppState.h"

#include <algorithm>

namespace rondevo {

namespace {

// The kinds this client knows; the `what` inside them only ever narrows what changed.
// What in a squad changes its conversation only; its members change the app data too.
bool touchesOnlySquads(const EventChannel::Event& event) {
    static const QStringList conversation{"message", "reaction", "bill", "settlement", "read"};
    return event.kind == QLatin1String("squad") && conversation.contains(event.what);
}

bool isKnownKind(const QString& kind) {
    return kind == QLatin1String("squad") || kind == QLatin1String("meeting") ||
           kind == QLatin1String("position") || kind == QLatin1String("notification") ||
           kind == QLatin1String("profile");
}

} // namespace

LiveUpdates::LiveUpdates(AppState& store, QUrl url, QNetworkAccessManager* network, Clock& clock,
                         std::function<double()> unit)
    : store_(store)
    , clock_(clock)
    , channel_(std::move(url), network, clock, std::move(unit)) {
    connect(&channel_, &EventChannel::upChanged, this, &LiveUpdates::upChanged);
    // `withApp` keeps its default of true here, so catching up refreshes the app data and not just
    // the squads.
    connect(&channel_, &EventChannel::ready, this, [this] { want(false); });
    connect(&channel_, &EventChannel::received, this, &LiveUpdates::onEvent);
    connect(&channel_, &EventChannel::signedOut, this, &LiveUpdates::endSession);
    connect(&channel_, &EventChannel::unauthorized, this, &LiveUpdates::endSession);
}

LiveUpdates::~LiveUpdates() {
    cancelPending();
    channel_.stop();
}

void LiveUpdates::setEnabled(bool enabled) {
    enabled_ = enabled;
    follow();
}

void LiveUpdates::follow() {
    const auto& session = store_.session();
    if (enabled_ && session && APIClient::isUsableToken(session->access_token)) {
        channel_.start(QString::fromStdString(session->access_token));
        return;
    }
    cancelPending();
    stale_ = false;
    staleFull_ = false;
    staleApp_ = false;
    channel_.stop();
}

void LiveUpdates::setForeground(bool active) {
    // Set before `want` runs, which would otherwise mark the snapshots stale again instead of
    // refreshing them.
    foreground_ = active;
    if (active && std::exchange(stale_, false))
        want(std::exchange(staleFull_, false), std::exchange(staleApp_, false));
}

void LiveUpdates::showMeetingMap(const QString& meetingId, bool shown) {
    int& count = shownMaps_[meetingId];
    count = std::max(0, count + (shown ? 1 : -1));
    // `onEvent` tests only whether the key is there, so an entry left at zero would still count as
    // a shown map.
    if (count == 0)
        shownMaps_.remove(meetingId);
}

void LiveUpdates::onEvent(const EventChannel::Event& event) {
    if (event.kind == QLatin1String("position") && !shownMaps_.contains(event.meeting))
        return;
    // A squad "message" gives `want(false, false)` and ends in `refreshSquads()`; an unknown kind
    // gives `want(true, true)` and ends in `refresh(true)`.
    want(!isKnownKind(event.kind), !touchesOnlySquads(event));
}

void LiveUpdates::want(bool full, bool withApp) {
    if (!foreground_) {
        stale_ = true;
        staleFull_ = staleFull_ || full;
        staleApp_ = staleApp_ || withApp;
        return;
    }
    // Flags only widen while a window is open: a squad message followed by a meeting event makes
    // one `refresh(false)`. Later events don't restart the window, so a steady stream cannot put
    // the refresh off.
    pendingFull_ = pendingFull_ || full;
    pendingApp_ = pendingApp_ || withApp;
    if (pending_)
        return;
    pending_ = true;
    window_ = std::make_unique<Cancellation>();
    refreshAfterWindow(window_.get()); // runs on its own; a sign-out cancels it
}

// The way a 401 on any route ends it: the channel always holds the current session's token.
void LiveUpdates::endSession() {
    cancelPending();
    if (!store_.session())
        return;
    qCInfo(lcStore) << "the server ended this session";
    store_.clearSession();
}

void LiveUpdates::cancelPending() {
    pending_ = false;
    pendingFull_ = false;
    pendingApp_ = false;
    if (auto window = std::exchange(window_, nullptr))
        window->cancel();
}

QCoro::Task<> LiveUpdates::refreshAfterWindow(QPointer<Cancellation> stop) {
    const QPointer<LiveUpdates> self(this);
    try {
        co_await clock_.sleep(coalesceWindow, stop);
    } catch (const std::exception&) {
        co_return; // signed out, or the store went
    }
    // After a cancel, `pending_` may already belong to a newer window, which this one must not
    // clear.
    if (!self || !stop || stop->isCancelled())
        co_return;
    // Cleared before refreshing, so an event that arrives during the refresh opens a new window.
    pending_ = false;
    const bool full = std::exchange(pendingFull_, false);
    // Each runs on its own, and reports its own failures.
    if (std::exchange(pendingApp_, false))
        store_.refresh(full);
    else
        store_.refreshSquads();
}

} // namespace rondevo
