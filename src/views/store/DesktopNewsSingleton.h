#pragma once

#include "desktop/DesktopNews.h"

#include <QQmlEngine>

namespace rondevo {

// Publishes the app's desktop notices to QML as the singleton `DesktopNews`: the profile's
// switches, the conversation on screen, and the requests to open what a notice was about.
// Set before the engine loads anything, like the store.
class DesktopNewsSingleton {
    Q_GADGET
    QML_FOREIGN(rondevo::DesktopNews)
    QML_NAMED_ELEMENT(DesktopNews)
    QML_SINGLETON

public:
    static void setInstance(DesktopNews* news) { instance_ = news; }
    static DesktopNews* create(QQmlEngine*, QJSEngine* engine) {
        Q_ASSERT_X(instance_, "DesktopNews", "the notices are published before QML loads");
        // They outlive the engine; QML must never delete them.
        QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
        Q_ASSERT(instance_->thread() == engine->thread());
        return instance_;
    }

private:
    static inline DesktopNews* instance_ = nullptr;
};

} // namespace rondevo
