/*
 * Runs a task nobody awaits inside a wrapper coroutine that turns its failure into the store's
 * error, or a log line once the store is gone.
 */
#include "store/DetachedTask.h"

#include "logging/Logging.h"

namespace rondevo {

namespace {

QCoro::Task<> guarded(QPointer<AppState> store, QCoro::Task<> task, std::function<void()> finally) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        // The store is checked only now, since it may have been destroyed while the task was
        // suspended.
        if (store && !isCancellation(error))
            store->setError(messageOf(error));
        else if (!isCancellation(error))
            qCInfo(lcStore).noquote()
                << "an operation ended after its store closed:" << causeOf(error);
    }
    if (finally)
        finally();
}

} // namespace

void runDetached(QPointer<AppState> store, QCoro::Task<> task, std::function<void()> finally) {
    // The task starts at once and keeps itself alive until it ends.
    auto running = guarded(std::move(store), std::move(task), std::move(finally));
    Q_UNUSED(running);
}

} // namespace rondevo
