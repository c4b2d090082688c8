/*
 * Moves a piece of work to a thread pool and suspends the calling coroutine until the work
 * finishes or a cancellation fires. One Completion joins these endings, and whichever comes first
 * resumes the caller. The state is then checked again to choose between a normal return and
 * CancelledError.
 */
#include "api/OffThread.h"

#include "api/APIError.h"
#include "api/Completion.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace rondevo {

namespace {

bool isCancelled(const QPointer<Cancellation>& cancellation) {
    return cancellation && cancellation->isCancelled();
}

} // namespace

QCoro::Task<> runOffThread(std::function<void()> work, QPointer<Cancellation> cancellation,
                           QPointer<Cancellation> shutdown, QThreadPool* pool) {
    // A cancellation that has already fired will not signal again, so its flag is read before the
    // work is queued.
    if (isCancelled(cancellation) || isCancelled(shutdown))
        throw CancelledError();

    const DeletedLater<Completion> done(new Completion);
    const DeletedLater<QFutureWatcher<void>> watcher(new QFutureWatcher<void>);
    // Connected before setFuture(), so that work which ends very quickly cannot finish unnoticed.
    done->finishOn(watcher.get(), &QFutureWatcherBase::finished);
    for (const auto& source : {cancellation, shutdown})
        if (source)
            done->cancelOn(source.data(), &Cancellation::cancelled);
    watcher->setFuture(
        QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(work)));

    if (!done->isFinished())
        co_await done->wait();
    // A cancelled caller never sees the result, even one that arrived in the same moment.
    if (!watcher->isFinished() || isCancelled(cancellation) || isCancelled(shutdown))
        throw CancelledError();
}

} // namespace rondevo
