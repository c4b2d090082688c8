/*
 * Finds items in a Qt Quick window by object name and works them with mouse and key events sent
 * straight to the window, so no real pointer or keyboard is involved. A click looks the item up,
 * scrolls it into view, lets the event loop run, then presses at its centre. Waits are short
 * nested event loops: the app's timers, animations and replies go on while the caller is held.
 * Items can therefore vanish during a wait, and a pointer kept across one may be stale.
 */
#include "tour/ScreenDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace rondevo {

namespace {

// Depth first, parent before children: with duplicate names the first in child order wins. An
// invisible item ends the search of its whole branch.
template <class Matches>
QQuickItem* findIn(QQuickItem* item, const Matches& matches) {
    if (!item || !item->isVisible())
        return nullptr;
    if (matches(item->objectName()))
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findIn(child, matches))
            return found;
    }
    return nullptr;
}

} // namespace

// The window is not owned. The QPointer turns null when the window is destroyed, which the
// lookups, drag, key and screenshot test for.
ScreenDriver::ScreenDriver(QQuickWindow* window)
    : window_(window) {}

QQuickItem* ScreenDriver::find(const QString& identifier) const {
    if (!window_)
        return nullptr;
    // Popups (dialogs) live in the overlay, a sibling of the content item: search from the root.
    QQuickItem* content = window_->contentItem();
    return findIn(content->parentItem() ? content->parentItem() : content,
                  [&](const QString& name) { return name == identifier; });
}

QQuickItem* ScreenDriver::findFirst(const QString& prefix) const {
    if (!window_)
        return nullptr;
    QQuickItem* content = window_->contentItem();
    return findIn(content->parentItem() ? content->parentItem() : content,
                  [&](const QString& name) { return name.startsWith(prefix); });
}

QQuickItem* ScreenDriver::waitFor(const QString& identifier,
                                  std::chrono::milliseconds timeout) const {
    QQuickItem* found = nullptr;
    // The condition stores each lookup in `found`, so after a timeout it holds the null of the
    // last try. An item already there is returned without running the event loop.
    waitUntil([&] { return (found = find(identifier)) != nullptr; }, timeout);
    return found;
}

void ScreenDriver::pump(std::chrono::milliseconds slice) {
    QEventLoop loop;
    QTimer::singleShot(slice, &loop, &QEventLoop::quit);
    loop.exec();
}

// `held` is the button state after the event: a press includes its own button, a release no longer
// does. The window is not checked here, so callers need a live one.
void ScreenDriver::mouse(QEvent::Type type, QPointF scene, Qt::MouseButton button,
                         Qt::MouseButtons held) {
    const QPointF global = window_->mapToGlobal(scene.toPoint());
    QMouseEvent event(type, scene, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &event);
}

void ScreenDriver::press(QQuickItem* item, Qt::MouseButton button) {
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    mouse(QEvent::MouseButtonPress, scene, button, button);
    mouse(QEvent::MouseButtonRelease, scene, button, Qt::NoButton);
}

// A missing item costs the full default wait of 20 seconds before this returns false.
bool ScreenDriver::click(const QString& identifier, Qt::MouseButton button) {
    return click(waitFor(identifier), button);
}

bool ScreenDriver::drag(QQuickItem* item, QPointF distance) {
    if (!item || !window_)
        return false;
    bringIntoView(item);
    const QPointF start = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Twelve moves 16 ms apart take about 0.2 seconds; a distance of 120 moves 10 at a time. The
    // last move already lands on the release point.
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        pump(std::chrono::milliseconds(16));
        mouse(QEvent::MouseMove, start + distance * (qreal(step) / steps), Qt::NoButton,
              Qt::LeftButton);
    }
    mouse(QEvent::MouseButtonRelease, start + distance, Qt::LeftButton, Qt::NoButton);
    pump(std::chrono::milliseconds(50));
    return true;
}

void ScreenDriver::key(Qt::Key key) {
    if (!window_)
        return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &up);
    pump(std::chrono::milliseconds(30));
}

// Null is accepted, so a lookup's result can be passed in directly. True means the events were
// sent, not that the item reacted.
bool ScreenDriver::click(QQuickItem* item, Qt::MouseButton button) {
    if (!item)
        return false;
    bringIntoView(item);
    // Gives the scrolled view time to update before press() works out where the item's centre is.
    pump(std::chrono::milliseconds(50));
    press(item, button);
    pump(std::chrono::milliseconds(50));
    return true;
}

void ScreenDriver::bringIntoView(QQuickItem* item) {
    // A control further down a scrolling form may be off screen: bring it into view first.
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        // Matched by class name because Qt keeps this class private; list and grid views inherit
        // it. The search ends at the nearest one.
        if (parent->inherits("QQuickFlickable")) {
            const QRectF inView =
                item->mapRectToItem(parent, QRectF(0, 0, item->width(), item->height()));
            // Already in view (a list's header or footer, a field at the top): leave it.
            if (inView.top() >= 0 && inView.bottom() <= parent->height())
                break;
            // A list's content starts at originY, which is negative when it has a header.
            const qreal height = parent->height();
            const qreal origin = parent->property("originY").toReal();
            const qreal contentHeight = parent->property("contentHeight").toReal();
            const qreal contentY = parent->property("contentY").toReal();
            // Puts the item's top a third of the way down. With contentY 0, top 900, height 600
            // and origin 0 the target is 700; a content height of 1200 limits it to 600. The inner
            // max keeps the upper bound from falling below the lower, which std::clamp requires.
            const qreal target = std::clamp(contentY + inView.top() - height / 3, origin,
                                            origin + std::max(0.0, contentHeight - height));
            parent->setProperty("contentY", target);
            break;
        }
    }
}

bool ScreenDriver::type(const QString& identifier, const QString& text) {
    if (!click(identifier))
        return false;
    // Looked up again because the click ran the event loop. Without active focus the keys would go
    // to another item.
    QQuickItem* field = find(identifier);
    if (!field || !field->hasActiveFocus())
        return false;
    QMetaObject::invokeMethod(field, "selectAll");
    // The key code is 0 and the character travels as the event's text, so accented letters need no
    // matching keyboard layout.
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &up);
    }
    pump(std::chrono::milliseconds(30));
    // False when the field dropped or changed characters, for example through a length limit or a
    // validator.
    return field->property("text").toString() == text;
}

void ScreenDriver::settle(std::chrono::milliseconds time) const {
    pump(time);
}

QImage ScreenDriver::screenshot() const {
    return window_ ? window_->grabWindow() : QImage();
}

} // namespace rondevo
