#pragma once

#include "store/AppState.h"

#include <QQmlEngine>

namespace rondevo {

// Publishes the app's one store to QML as the singleton `Store`. main() sets the instance
// before the engine loads anything; screens reach the store only through here, and tests hand
// their own store to screen models directly.
class StoreSingleton {
    Q_GADGET
    QML_FOREIGN(rondevo::AppState)
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON

public:
    static void setInstance(AppState* store) { instance_ = store; }
    static AppState* create(QQmlEngine*, QJSEngine* engine);

private:
    static inline AppState* instance_ = nullptr;
};

} // namespace rondevo
