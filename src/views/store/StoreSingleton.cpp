#include "store/StoreSingleton.h"

namespace rondevo {

AppState* StoreSingleton::create(QQmlEngine*, QJSEngine* engine) {
    Q_ASSERT_X(instance_, "Store", "main() publishes the store before loading QML");
    // The store outlives the engine; QML must never delete it.
    QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
    Q_ASSERT(!instance_->thread() || instance_->thread() == engine->thread());
    return instance_;
}

} // namespace rondevo
