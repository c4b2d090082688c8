#include "tour/ScreenDriver.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace rondevo {

namespace {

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
    waitUntil([&] { return (found = find(identifier)) != nullptr; }, timeout);
    return found;
}

void ScreenDriver::pump(std::chrono::milliseconds slice) {
    QEventLoop loop;
    QTimer::singleShot(slice, &loop, &QEventLoop::quit);
    loop.exec();
}

void ScreenDriver::press(QQuickItem* item) {
    const QPointF local(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    const QPointF global = window_->mapToGlobal(scene.toPoint());
    QMouseEvent down(QEvent::MouseButtonPress, scene, global, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, scene, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &up);
}

bool ScreenDriver::click(const QString& identifier) {
    return click(waitFor(identifier));
}

bool ScreenDriver::click(QQuickItem* item) {
    if (!item)
        return false;
    // A control further down a scrolling form may be off screen: bring it into view first.
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable")) {
            const QPointF inContent = item->mapToItem(parent->childItems().value(0), QPointF());
            const qreal height = parent->height();
            const qreal contentHeight = parent->property("contentHeight").toReal();
            const qreal target = std::clamp(inContent.y() - height / 3, 0.0,
                                            std::max(0.0, contentHeight - height));
            parent->setProperty("contentY", target);
            break;
        }
    }
    pump(std::chrono::milliseconds(50));
    press(item);
    pump(std::chrono::milliseconds(50));
    return true;
}

bool ScreenDriver::type(const QString& identifier, const QString& text) {
    if (!click(identifier))
        return false;
    QQuickItem* field = find(identifier);
    if (!field || !field->hasActiveFocus())
        return false;
    QMetaObject::invokeMethod(field, "selectAll");
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window_, &up);
    }
    pump(std::chrono::milliseconds(30));
    return field->property("text").toString() == text;
}

void ScreenDriver::settle(std::chrono::milliseconds time) const {
    pump(time);
}

QImage ScreenDriver::screenshot() const {
    return window_ ? window_->grabWindow() : QImage();
}

} // namespace rondevo
