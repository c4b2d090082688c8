#pragma once

#include "store/AppState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

// What every screen that shows the store's snapshots shares: the store, recomputing the
// screen's values whenever the store publishes, and the refresh a list offers (pull to refresh
// on a phone; a toolbar action and F5 / Ctrl+R here), which reloads everything with the place
// catalogue and ends when that reload ends.
class ScreenModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(rondevo::AppState* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);

    AppState* store() const { return store_; }
    void setStore(AppState* store);
    bool refreshing() const { return refreshing_; }

    Q_INVOKABLE void refresh();
    QCoro::Task<> runRefresh();

signals:
    void storeChanged();
    void refreshingChanged();

protected:
    // Recomputes the screen's values from the store (which may be null).
    virtual void rebuild() {}

private:
    void setRefreshing(bool refreshing);

    QPointer<AppState> store_;
    bool refreshing_ = false;
};

} // namespace rondevo
