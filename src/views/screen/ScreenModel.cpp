/*
 * Ties a screen to its store and runs the screen's refreshes and writes as coroutines. Setting a
 * store drops the old connections, lets watch() make new ones and rebuilds. Each coroutine that
 * awaits store work keeps its own QPointers to the store and the screen, because either can go
 * during the await, and asks lives() before it touches the screen again. Writes of the whole
 * screen are counted in writes_, while writes of single rows are kept by id in busyRows_; neither
 * kind blocks the other.
 */
#include "screen/ScreenModel.h"

#include "logging/Logging.h"
#include "store/DetachedTask.h"

namespace rondevo {

ScreenModel::ScreenModel(QObject* parent)
    : QObject(parent) {}

void ScreenModel::setStore(AppState* store) {
    if (store == store_)
        return;
    // This must come before store_ is replaced, or the former store would go on rebuilding the
    // screen. It ends every connection from that store to this object, including those made by an
    // overriding watch().
    if (store_)
        store_->disconnect(this);
    store_ = store;
    if (store_)
        watch(*store_);
    emit storeChanged();
    rebuild();
}

void ScreenModel::watch(AppState& store) {
    connect(&store, &AppState::dataChanged, this, [this] { rebuild(); });
    connect(&store, &AppState::squadsChanged, this, [this] { rebuild(); });
    connect(&store, &AppState::sessionChanged, this, [this] { rebuild(); });
}

void ScreenModel::refresh() {
    runDetached(store_, runRefresh());
}

QCoro::Task<> ScreenModel::runRefresh() {
    const QPointer<AppState> store = store_;
    // One reload per screen at a time; the store would only queue another behind it.
    if (!store || refreshing_)
        co_return;
    const QPointer<ScreenModel> alive(this);
    setRefreshing(true);
    co_await store->refresh(true);
    if (lives(alive))
        setRefreshing(false);
}

void ScreenModel::setRefreshing(bool refreshing) {
    if (refreshing == refreshing_)
        return;
    refreshing_ = refreshing;
    emit refreshingChanged();
}

QCoro::Task<bool> ScreenModel::write(Operation operation, Failure failure, Overlap overlap) {
    const QPointer<AppState> store = store_;
    if (!store || (overlap == Overlap::Refused && busy()))
        co_return false;
    const QPointer<ScreenModel> alive(this);
    // Busy before the first await, so that a second click finds it.
    addWrite(1);
    bool succeeded = false;
    try {
        co_await operation();
        succeeded = true;
    } catch (const std::exception& error) {
        // A cancellation is not reported, but the write still yields false. The alert goes through
        // the local store pointer, since store_ cannot be read once the screen is destroyed.
        if (!isCancellation(error)) {
            if (failure == Failure::OnScreen && lives(alive))
                showFailure(error);
            else if (failure == Failure::Alert && store)
                store->setError(messageOf(error));
            else // a sheet that closed meanwhile has nobody left to tell
                qCInfo(lcStore).noquote()
                    << "a write ended after its screen closed:" << causeOf(error);
        }
    }
    // The request finishes even when the screen has closed; only a living screen is updated.
    if (!lives(alive))
        co_return false;
    addWrite(-1);
    co_return succeeded;
}

QCoro::Task<bool> ScreenModel::writeRow(QString row, Operation operation) {
    const QPointer<AppState> store = store_;
    if (!store || busyRows_.contains(row))
        co_return false;
    const QPointer<ScreenModel> alive(this);
    // The row is marked before the first await, so a second call for the same row is refused while
    // other rows can still start theirs.
    setRowBusy(row, true);
    bool succeeded = false;
    try {
        co_await operation();
        succeeded = true;
    } catch (const std::exception& error) {
        if (store && !isCancellation(error))
            store->setError(messageOf(error));
        else if (!isCancellation(error))
            qCInfo(lcStore).noquote() << "a write ended after its store closed:" << causeOf(error);
    }
    if (!lives(alive))
        co_return false;
    setRowBusy(row, false);
    co_return succeeded;
}

void ScreenModel::startWrite(Operation operation, Failure failure) {
    runDetached(store_, runWrite(std::move(operation), failure));
}

QCoro::Task<> ScreenModel::runWrite(Operation operation, Failure failure) {
    // The result is dropped, so a write refused because the screen is busy ends without any
    // message.
    co_await write(std::move(operation), failure);
}

void ScreenModel::showFailure(const std::exception& error) {
    if (store_)
        store_->setError(messageOf(error));
}

void ScreenModel::addWrite(int delta) {
    // The signal follows the change of busy(), not of the count: with overlapping writes, going
    // from 1 to 2 and back to 1 emits nothing, and only 0 to 1 and 1 to 0 do.
    const bool was = busy();
    writes_ += delta;
    if (busy() != was)
        emit busyChanged();
}

void ScreenModel::setRowBusy(const QString& row, bool busy) {
    if (busy)
        busyRows_.insert(row);
    else
        busyRows_.remove(row);
    // A row shows its own busy flag.
    rebuild();
}

} // namespace rondevo
