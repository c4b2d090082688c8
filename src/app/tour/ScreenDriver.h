#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <chrono>

namespace rondevo {

// Works the app's window the way a person does: finds controls by their identifiers, types
// into fields with key events and presses buttons with mouse events. The screenshot tour and
// the end-to-end screen tests use it.
class ScreenDriver {
public:
    explicit ScreenDriver(QQuickWindow* window);

    QQuickWindow* window() const { return window_; }

    // The visible item with this identifier, or null.
    QQuickItem* find(const QString& identifier) const;
    // The first visible item, depth first, whose identifier starts with the prefix.
    QQuickItem* findFirst(const QString& prefix) const;
    // Keeps the event loop running until the item is there and visible, or the time is up.
    QQuickItem* waitFor(const QString& identifier,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Keeps the event loop running until the condition holds, or the time is up.
    template <class Condition>
    bool waitUntil(Condition condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Clicks the middle of the item, with the left button unless told otherwise.
    bool click(const QString& identifier, Qt::MouseButton button = Qt::LeftButton);
    bool click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    // Drags from the middle of the item by `distance`, in small steps as a hand moves.
    bool drag(QQuickItem* item, QPointF distance);
    // Presses and releases a key in whatever has the keyboard focus.
    void key(Qt::Key key);
    // Focuses the field, selects what it holds and types the text over it.
    bool type(const QString& identifier, const QString& text);
    // Lets the window settle (animations, images) for a moment.
    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(600)) const;
    QImage screenshot() const;

private:
    static void pump(std::chrono::milliseconds slice);
    void press(QQuickItem* item, Qt::MouseButton button);
    void bringIntoView(QQuickItem* item);
    void mouse(QEvent::Type type, QPointF scene, Qt::MouseButton button, Qt::MouseButtons held);

    QPointer<QQuickWindow> window_;
};

template <class Condition>
bool ScreenDriver::waitUntil(Condition condition, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace rondevo
