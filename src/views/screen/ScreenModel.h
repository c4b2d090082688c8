#pragma once

#include "store/AppState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>

#include <exception>
#include <functional>

namespace rondevo {

// What every screen that shows the store's snapshots shares: the store, recomputing the
// screen's values whenever the store publishes, the refresh a list offers (pull to refresh
// on a phone; a toolbar action and F5 / Ctrl+R here), which reloads everything with the place
// catalogue and ends when that reload ends, and the writes its buttons start.
class ScreenModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(rondevo::AppState* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);

    AppState* store() const { return store_; }
    void setStore(AppState* store);
    bool refreshing() const { return refreshing_; }
    // A write of this screen is running.
    bool busy() const { return writes_ > 0; }

    Q_INVOKABLE void refresh();
    QCoro::Task<> runRefresh();

signals:
    void storeChanged();
    void refreshingChanged();
    void busyChanged();

protected:
    // Recomputes the screen's values from the store (which may be null). Called once the
    // store is set, and whenever what watch() connected fires.
    virtual void rebuild() {}
    // Connects the store's signals this screen follows; by default its snapshots, squads and
    // session, each rebuilding the screen. The connections end when the store is replaced.
    virtual void watch(AppState& store);

    // Where a failed write is told.
    enum class Failure {
        Alert,    // the store's one alert, even once the screen has closed
        OnScreen, // showFailure(), only while the screen lives
    };
    // Whether a write may start while another of this screen runs.
    enum class Overlap { Refused, Allowed };
    using Operation = std::function<QCoro::Task<>()>;

    // Runs one write of this screen. Refused without a store, and while another write runs
    // unless it may overlap. The screen is busy while it runs, however it ends: success,
    // failure or cancellation. A failure other than a cancellation is told as `failure` says.
    // Yields true when the write succeeded and the screen still lives: only then may the
    // caller touch the screen after the await. The operation runs while the screen may close;
    // once it has awaited, it checks a QPointer of its own before touching the screen. Name the
    // operation before the co_await (g++ 12 destroys a lambda made inside a co_await expression
    // twice), and let it call a coroutine rather than be one (a coroutine lambda's captures die
    // with the write that holds it, before the frames it awaited are gone).
    QCoro::Task<bool> write(Operation operation, Failure failure = Failure::Alert,
                            Overlap overlap = Overlap::Refused);
    // The same for a write that holds only one row busy (a reaction on a message): refused
    // while that row's write runs; others go on. Failures go to the store's alert.
    QCoro::Task<bool> writeRow(QString row, Operation operation);
    // Starts a write that nobody awaits, as a button does.
    void startWrite(Operation operation, Failure failure = Failure::Alert);
    bool rowBusy(const QString& row) const { return busyRows_.contains(row); }

    // Tells a write's failure on the screen itself; by default in the store's alert.
    virtual void showFailure(const std::exception& error);

    // For a destructor that cancels the screen's own operations: those that end inside it
    // touch nothing of the screen, which a QPointer still calls alive until QObject's own
    // destructor runs.
    void close() { closing_ = true; }

private:
    void setRefreshing(bool refreshing);
    QCoro::Task<> runWrite(Operation operation, Failure failure);
    void addWrite(int delta);
    void setRowBusy(const QString& row, bool busy);
    static bool lives(const QPointer<ScreenModel>& screen) { return screen && !screen->closing_; }

    QPointer<AppState> store_;
    bool refreshing_ = false;
    int writes_ = 0;
    bool closing_ = false;
    QSet<QString> busyRows_;
};

} // namespace rondevo
