#include "shell/AppAssembly.h"

#include "components/AccessibleItems.h"
#include "store/DesktopNewsSingleton.h"
#include "store/SignInSheetsSingleton.h"
#include "store/StoreSingleton.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>

namespace rondevo {

AppAssembly::AppAssembly()
    : store_(ApiConfiguration::fromBuildAndEnvironment(),
             {&network_, credentials_, clock_, notifications_, preferences_, location_}) {
    useControlsStyle();
    AccessibleItems::install();
    interface_.followDesktop(desktopScheme_);
    InterfacePreferences::setInstance(&interface_);
    StoreSingleton::setInstance(&store_);
    // The app follows the server's push channel; the loops of the screens are its fallback.
    store_.setLiveUpdates(true);
    DesktopNewsSingleton::setInstance(&news_);
    // The screens open the item; the window it is in has to come forward first.
    QObject::connect(&news_, &DesktopNews::openRequested, &engine_, [this] { bringToFront(); });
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

void AppAssembly::rememberWindowPlacement() {
    const auto roots = engine_.rootObjects();
    for (QObject* root : roots) {
        auto* window = qobject_cast<QQuickWindow*>(root);
        if (!window)
            continue;
        placement_.restore(*window);
        // Closing the window and quitting (Ctrl+Q) both end the app; either way the place is
        // kept while the window still has it.
        QObject::connect(window, &QWindow::visibleChanged, window, [this, window](bool visible) {
            if (!visible)
                placement_.save(*window);
        });
        QObject::connect(qGuiApp, &QGuiApplication::aboutToQuit, window, [this, window] {
            if (window->isVisible())
                placement_.save(*window);
        });
    }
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
