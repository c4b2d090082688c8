/*
 * Joins the settings, network, platform services, store and QML engine into one running app and
 * puts its window on screen. The constructor sets the shared instances, so load() can follow
 * directly; bringToFront() then works on the root objects that load() created.
 */
#include "shell/AppAssembly.h"

#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"

#include <QQuickStyle>
#include <QQuickWindow>

namespace rondevo {

AppAssembly::AppAssembly()
    : store_(ApiConfiguration::fromBuildAndEnvironment(),
             {&network_, credentials_, clock_, notifications_, preferences_, location_}) {
    useControlsStyle();
    // The instances must be set before load(): InterfacePreferences::create(), for one, asserts
    // that its instance is there when QML asks for it.
    InterfacePreferences::setInstance(&interface_);
    StoreSingleton::setInstance(&store_);
    SignInSheetsSingleton::setInstance(&sheets_);
    engine_.addImportPath(moduleImportPath());
    interface_.applyLanguage(&engine_);
}

void AppAssembly::useControlsStyle() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

AppAssembly::~AppAssembly() {
    // The window goes before the objects its screens point at.
    const auto roots = engine_.rootObjects();
    // Iterates over a copy, since the engine drops a root from its own list when that root is
    // destroyed.
    for (QObject* root : roots)
        delete root;
}

bool AppAssembly::load() {
    engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Rondevo/shell/Main.qml")));
    return !engine_.rootObjects().isEmpty();
}

void AppAssembly::bringToFront() {
    const auto roots = engine_.rootObjects();
    for (QObject* root : roots) {
        auto* window = qobject_cast<QQuickWindow*>(root);
        if (!window)
            continue;
        // Only a minimised or hidden window goes through showNormal(), so a maximised one keeps
        // its size.
        if (window->visibility() == QWindow::Minimized || !window->isVisible())
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

} // namespace rondevo
