#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWindow>

namespace rondevo {

namespace {

const QString positionKey = QStringLiteral("window/position");
const QString sizeKey = QStringLiteral("window/size");
const QString maximizedKey = QStringLiteral("window/maximized");

} // namespace

void WindowPlacement::restore(QWindow& window) const {
    const QSize size = settings_.value(sizeKey).toSize();
    if (size.isValid())
        window.resize(size.expandedTo(window.minimumSize()));
    if (settings_.contains(positionKey)) {
        // The frame's corner, so that a window manager's decorations do not move it a little
        // further on every start.
        const QPoint corner = settings_.value(positionKey).toPoint();
        const QRect frame(corner, window.frameGeometry().size());
        if (QGuiApplication::screenAt(frame.center()))
            window.setFramePosition(corner);
    }
    if (settings_.value(maximizedKey, false).toBool())
        window.showMaximized();
}

void WindowPlacement::save(const QWindow& window) {
    const bool maximized = window.visibility() == QWindow::Maximized;
    settings_.setValue(maximizedKey, maximized);
    // A maximised window keeps the size it will return to.
    if (maximized)
        return;
    settings_.setValue(sizeKey, window.size());
    settings_.setValue(positionKey, window.framePosition());
}

} // namespace rondevo
