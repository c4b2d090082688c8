/*
 * Links a screen to the store: each publish leads to rebuild(), and a reload runs under the
 * screen's own refreshing flag.
 */
#include "screen/ScreenModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

ScreenModel::ScreenModel(QObject* parent)
    : QObject(parent) {}

void ScreenModel::setStore(AppState* store) {
    if (store == store_)
        return;
    // Drops every connection from the old store to this object, including those a derived screen
    // made.
    if (store_)
        store_->disconnect(this);
    store_ = store;
    if (store_) {
        connect(store_, &AppState::dataChanged, this, [this] { rebuild(); });
        connect(store_, &AppState::squadsChanged, this, [this] { rebuild(); });
        connect(store_, &AppState::sessionChanged, this, [this] { rebuild(); });
    }
    // Listeners run before rebuild(), so a derived screen can discard what belonged to the old
    // store.
    emit storeChanged();
    rebuild();
}

void ScreenModel::refresh() {
    runDetached(store_, runRefresh());
}

QCoro::Task<> ScreenModel::runRefresh() {
    const QPointer<AppState> store = store_;
    // One reload per screen at a time; the store would only queue another behind it.
    if (!store || refreshing_)
        co_return;
    // The screen may be closed during the reload.
    const QPointer<ScreenModel> alive(this);
    setRefreshing(true);
    co_await store->refresh(true);
    if (alive)
        setRefreshing(false);
}

void ScreenModel::setRefreshing(bool refreshing) {
    if (refreshing == refreshing_)
        return;
    refreshing_ = refreshing;
    emit refreshingChanged();
}

} // namespace rondevo
