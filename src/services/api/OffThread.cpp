#include "api/OffThread.h"

#include "api/APIError.h"
#include "api/Completion.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace rondevo {

namespace {

bool isCancelled(const QPointer<Cancellation>& cancellation) {
    return cancellation && cancellation->isCancelled();
}

} // namespace

QCoro::Task<> runOffThread(std::function<void()> work, QPointer<Cancellation> cancellation,
                           QPointer<Cancellation> shutdown) {
    if (isCancelled(cancellation) || isCancelled(shutdown))
        throw CancelledError();

    // Deleted later: the watcher and the completion signal this coroutine, which may run to
    // its end inside that emission.
    const auto deleteLater = [](QObject* object) { object->deleteLater(); };
    const std::unique_ptr<Completion, decltype(deleteLater)> done(new Completion, deleteLater);
    const std::unique_ptr<QFutureWatcher<void>, decltype(deleteLater)> watcher(
        new QFutureWatcher<void>, deleteLater);
    QObject::connect(watcher.get(), &QFutureWatcherBase::finished, done.get(), &Completion::finish);
    for (const auto& source : {cancellation, shutdown})
        if (source)
            QObject::connect(source, &Cancellation::cancelled, done.get(), &Completion::finish);
    watcher->setFuture(QtConcurrent::run(std::move(work)));

    if (!done->isFinished())
        co_await done->wait();
    // A cancelled caller never sees the result, even one that arrived in the same moment.
    if (!watcher->isFinished() || isCancelled(cancellation) || isCancelled(shutdown))
        throw CancelledError();
}

} // namespace rondevo
