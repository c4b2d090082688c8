#pragma once

#include "social/SignInSheets.h"

#include <QQmlEngine>

namespace rondevo {

// Publishes the platform's sign-in sheets to QML as the singleton `SignInSheets`, for the
// sign-in screen's social sign-in. main() sets the instance before the engine loads anything.
class SignInSheetsSingleton {
    Q_GADGET
    QML_FOREIGN(rondevo::SignInSheets)
    QML_NAMED_ELEMENT(SignInSheets)
    QML_SINGLETON

public:
    static void setInstance(SignInSheets* sheets) { instance_ = sheets; }
    static SignInSheets* create(QQmlEngine*, QJSEngine*) {
        Q_ASSERT_X(instance_, "SignInSheets", "main() publishes the sheets before loading QML");
        QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
        return instance_;
    }

private:
    static inline SignInSheets* instance_ = nullptr;
};

} // namespace rondevo
