#include "components/Keyboard.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace rondevo::Keyboard {

namespace {

// The item that holds keyboard focus in any window of the app, if one does.
QQuickItem* focusedItem() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (quickWindow && quickWindow->activeFocusItem() &&
            quickWindow->activeFocusItem()->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
            return quickWindow->activeFocusItem();
    }
    return nullptr;
}

// Signals once, on whichever comes first: the keyboard hiding or the time-out.
class Dismissal : public QObject {
    Q_OBJECT

public:
    explicit Dismissal(QInputMethod* inputMethod) {
        connect(inputMethod, &QInputMethod::visibleChanged, this, [this, inputMethod] {
            if (!inputMethod->isVisible())
                finish();
        });
        timeout_.setSingleShot(true);
        connect(&timeout_, &QTimer::timeout, this, &Dismissal::finish);
        timeout_.start(1000);
    }

signals:
    void finished();

private:
    void finish() {
        if (done_)
            return;
        done_ = true;
        timeout_.stop();
        emit finished();
    }

    QTimer timeout_;
    bool done_ = false;
};

} // namespace

QCoro::Task<> dismiss() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        co_return;
    QQuickItem* item = focusedItem();
    if (!item)
        co_return;
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    // Without an on-screen keyboard (the desktop's usual case) there is nothing to hide, and the
    // field keeps the focus: whoever typed goes on typing.
    if (!inputMethod->isVisible())
        co_return;
    Dismissal dismissal(inputMethod);
    item->setFocus(false);
    inputMethod->hide();
    co_await qCoro(&dismissal, &Dismissal::finished);
}

} // namespace rondevo::Keyboard

#include "Keyboard.moc"
