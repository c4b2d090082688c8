#include "api/OffThread.h"
#include "logging/Logging.h"
#include "memory/FreedMemory.h"
#include "store/AppState.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace rondevo {

// Either may be absent: the server said the copy the store holds is still current.
struct AppState::Snapshots {
    APIClient::Fetched<AppData> app;
    APIClient::Fetched<SquadData> squads;
    QString appPath;
};

namespace {

// Past this many places, a replaced catalogue is freed on a worker thread and its memory handed
// back to the system.
constexpr std::size_t largeCatalogue = 20'000;

bool isCancellation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return rondevo::isCancellation(error);
    } catch (...) {
        return false;
    }
}

// Awaits the squads request; if it fails, the main request is cancelled at once rather than
// left to finish for nothing.
QCoro::Task<APIClient::Fetched<SquadData>>
cancellingOnFailure(QCoro::Task<APIClient::Fetched<SquadData>> squads,
                    QPointer<Cancellation> other) {
    try {
        co_return co_await std::move(squads);
    } catch (...) {
        if (other)
            other->cancel();
        throw;
    }
}

} // namespace

// Both requests start together and are joined before anything is applied. The first failure
// wins, except that a cancellation caused by the other request's failure gives way to it.
QCoro::Task<AppState::Snapshots> AppState::fetchSnapshots(bool full, bool withApp,
                                                          QPointer<Cancellation> cancellation) {
    Cancellation cancelApp;
    Cancellation cancelSquads;
    if (cancellation) {
        QObject::connect(cancellation, &Cancellation::cancelled, &cancelApp, &Cancellation::cancel);
        QObject::connect(cancellation, &Cancellation::cancelled, &cancelSquads,
                         &Cancellation::cancel);
    }
    const QString appPath = APIClient::path(api::Route::appData) +
                            (full ? QString() : QStringLiteral("?includeLocations=false"));
    const QString squadsPath = APIClient::path(api::Route::squadData);
    if (!withApp) {
        APIClient::Fetched<SquadData> only =
            co_await authorizedFetch<SquadData>(squadsPath, etags_.value(squadsPath), cancellation);
        co_return Snapshots{{}, std::move(only), appPath};
    }
    // Each asks for what changed since the copy the store holds; a 304 costs a few bytes.
    auto appTask = authorizedFetch<AppData>(appPath, etags_.value(appPath), &cancelApp);
    auto squadsTask = cancellingOnFailure(
        authorizedFetch<SquadData>(squadsPath, etags_.value(squadsPath), &cancelSquads),
        &cancelApp);

    std::exception_ptr failure;
    std::optional<APIClient::Fetched<AppData>> app;
    try {
        app = co_await std::move(appTask);
    } catch (...) {
        failure = std::current_exception();
        cancelSquads.cancel();
    }
    std::optional<APIClient::Fetched<SquadData>> squads;
    try {
        squads = co_await std::move(squadsTask);
    } catch (...) {
        if (!failure || isCancellation(failure))
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return Snapshots{std::move(*app), std::move(*squads), appPath};
}

// The map screens' catalogue is a copy of the places, made on a worker thread: for a large city
// that copy costs as much as decoding it.
QCoro::Task<PlaceCatalogue> AppState::prepareCatalogue(std::vector<Place>& places) {
    auto shared = std::make_shared<std::vector<Place>>(std::move(places));
    auto prepared = std::make_shared<PlaceCatalogue>();
    std::function<void()> work = [shared, prepared] { *prepared = PlaceCatalogue(*shared); };
    std::exception_ptr failure;
    try {
        co_await runOffThread(std::move(work), nullptr, &shutdown_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure); // the places stay with the worker until it is done
    places = std::move(*shared);
    co_return std::move(*prepared);
}

// Runs on its own: cancels `target` once `delay` has passed on the store's clock, unless `stop`
// fires first.
QCoro::Task<> AppState::cancelAfter(std::chrono::nanoseconds delay, QPointer<Cancellation> target,
                                    QPointer<Cancellation> stop) {
    try {
        co_await clock_.sleep(delay, stop);
    } catch (const CancelledError&) {
        co_return;
    }
    if (target)
        target->cancel();
}

// Only while a refresh waits behind the running one: nothing else waits for a refresh to end.
void AppState::watchRunningRefresh() {
    if (!runningRefresh_.overdue || runningRefresh_.watched)
        return;
    runningRefresh_.watched = true;
    // A clock that went back leaves the whole deadline, never more.
    const std::chrono::nanoseconds left =
        runningRefresh_.startedAt + refreshDeadline - clock_.now();
    cancelAfter(std::clamp<std::chrono::nanoseconds>(left, std::chrono::nanoseconds::zero(),
                                                     refreshDeadline),
                runningRefresh_.overdue, runningRefresh_.finished); // runs on its own
}

QCoro::Task<> AppState::refresh(bool includeLocations) {
    return refreshWith(includeLocations, true);
}

QCoro::Task<> AppState::refreshSquads() {
    return refreshWith(false, false);
}

QCoro::Task<> AppState::refreshWith(bool includeLocations, bool withApp) {
    if (!session_)
        co_return;
    if (refreshing_) {
        // Any number of requests while one runs collapse into one follow-up, full if any
        // of them asked for the catalogue, with the app data if any asked for it.
        refreshQueued_ = true;
        refreshQueuedForceFull_ = refreshQueuedForceFull_ || includeLocations;
        refreshQueuedApp_ = refreshQueuedApp_ || withApp;
        watchRunningRefresh();
        co_return;
    }
    const Instant now = clock_.now();
    const double age =
        catalogueFreshAt_ ? std::chrono::duration<double>(now - *catalogueFreshAt_).count() : 0;
    const bool full = withApp && (includeLocations || !catalogueFreshAt_ || age < 0 ||
                                  age >= static_cast<double>(catalogueTTL.count()));
    setRefreshing(true);
    const QUuid generation = generation_;

    // With a refresh queued behind it, one that runs past its deadline is cancelled and fails
    // as timed out, and the queued one runs. The watch ends with the refresh, however it ends.
    Cancellation overdue;
    Cancellation finished;
    struct EndsWatch {
        AppState& store;
        Cancellation& overdue;
        Cancellation& finished;
        ~EndsWatch() {
            finished.cancel();
            if (store.runningRefresh_ == &overdue)
                store.runningRefresh_ = {};
        }
    } endsWatch{*this, overdue, finished};
    runningRefresh_ = {&overdue, &finished, now, false};

    try {
        Snapshots snapshots = co_await fetchSnapshots(full, withApp, &overdue);
        std::optional<AppData>& app = snapshots.app.value;
        std::optional<SquadData>& squads = snapshots.squads.value;
        // A 304 brings no catalogue: the one the store holds is still the current one.
        const bool catalogueIncluded = app && app->locationsIncluded != false;
        std::optional<PlaceCatalogue> catalogue;
        if (generation_ == generation && session_ && app) {
            // A snapshot of someone else's account is no answer to this session's question,
            // whatever a cache or a proxy on the way mixed up.
            const std::optional<Profile>& owner = app->currentUser;
            if (owner && owner->id != session_->user.id)
                throw APIError(0, APIClient::unexpectedResponse());
            if (full && !catalogueIncluded)
                throw APIError(
                    0, QStringLiteral(QT_TRANSLATE_NOOP(
                           "Messages", "Unable to load places. Pull to refresh to retry.")));
            if (catalogueIncluded) {
                PlaceCatalogue prepared = co_await prepareCatalogue(app->locations);
                catalogue = std::move(prepared);
            }
        }
        if (generation_ == generation && session_) {
            if (app) {
                // Moved, never copied: a catalogue can hold a hundred thousand places. Freeing
                // one that large is as much work as decoding it, so that too leaves this
                // thread.
                AppData previous =
                    std::exchange(data_, std::move(*app).merging(std::move(data_.locations)));
                if (previous.locations.size() >= largeCatalogue)
                    dropOffThread(std::move(previous));
                etags_.insert(snapshots.appPath, snapshots.app.etag);
            }
            if (squads) {
                squads_ = std::move(*squads);
                etags_.insert(APIClient::path(api::Route::squadData), snapshots.squads.etag);
            }
            if (catalogueIncluded) {
                PlaceCatalogue replaced = std::exchange(catalogue_, std::move(*catalogue));
                if (replaced.size() >= largeCatalogue)
                    dropOffThread(std::move(replaced));
            }
            if (catalogueIncluded || (full && !app))
                catalogueFreshAt_ = clock_.now();
            // Nothing new is published as nothing: no screen redraws for a 304.
            if (app)
                emit dataChanged();
            if (squads)
                emit squadsChanged();
            if (app && nativeReminders()) {
                try {
                    co_await scheduleReminders(false);
                } catch (const std::exception& failure) {
                    // A reminder that cannot be planned must not fail the refresh.
                    qCInfo(lcReminders).noquote() << "reminders not planned:" << causeOf(failure);
                }
            }
        }
    } catch (const std::exception& failure) {
        // A 401 has already signed out inside authorized(), which changed the generation.
        if (generation_ == generation) {
            if (overdue.isCancelled())
                setError(APIClient::timedOut());
            else if (!isCancellation(failure))
                setError(messageOf(failure));
        } else if (!isCancellation(failure)) {
            qCInfo(lcStore).noquote()
                << "a refresh for an earlier session failed:" << causeOf(failure);
        }
    }
    finished.cancel();
    if (runningRefresh_ == &overdue)
        runningRefresh_ = {};

    if (generation_ != generation)
        co_return; // the session changed: it has already reset the flags
    setRefreshing(false);
    if (refreshQueued_) {
        const bool forceFull = refreshQueuedForceFull_;
        const bool queuedApp = refreshQueuedApp_;
        refreshQueued_ = false;
        refreshQueuedForceFull_ = false;
        refreshQueuedApp_ = false;
        refreshWith(forceFull, queuedApp); // runs on its own, as a new refresh
    }
}

} // namespace rondevo
