#pragma once

#include <QSettings>

class QWindow;

namespace rondevo {

// Where the window was and how large, kept across starts. The position is restored only while
// some screen still shows the window's middle: a monitor unplugged since the last run must not
// open the app out of sight.
class WindowPlacement {
public:
    explicit WindowPlacement(QSettings& settings)
        : settings_(settings) {}

    void restore(QWindow& window) const;
    void save(const QWindow& window);

private:
    QSettings& settings_;
};

} // namespace rondevo
