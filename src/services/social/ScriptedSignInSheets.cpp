/*
 * Plays the part of the sign-in sheets by queueing completions and feeding them prepared outcomes.
 * Opening a sheet records its arguments, stores the completion and, if the script has an entry,
 * posts a finish call to the event loop; finishing takes the oldest completion first.
 */
#include "social/ScriptedSignInSheets.h"

namespace rondevo {

bool ScriptedSignInSheets::openWebSheet(const QUrl& startURL, const QString& callbackScheme,
                                        WebCompletion completion) {
    webSheets_.append({startURL, callbackScheme});
    // A refused sheet is still recorded, but its completion is dropped and no script entry is used
    // up.
    if (refuseToOpen)
        return false;
    openWeb_.append(std::move(completion));
    if (!webScript.isEmpty()) {
        // Like a real sheet, it ends once the call that opened it has returned.
        QMetaObject::invokeMethod(
            this, [this, outcome = webScript.takeFirst()] { finishWeb(outcome); },
            Qt::QueuedConnection);
    }
    emit webSheetOpened();
    return true;
}

void ScriptedSignInSheets::performAppleRequest(const AppleIDRequest& request, const APIClient& api,
                                               AppleCompletion completion) {
    appleSheets_.append({request, api.baseURL()});
    openApple_.append(std::move(completion));
    if (!appleScript.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, outcome = appleScript.takeFirst()] { finishApple(outcome); },
            Qt::QueuedConnection);
    }
    emit appleSheetOpened();
}

bool ScriptedSignInSheets::finishWeb(WebSheetOutcome outcome) {
    if (openWeb_.isEmpty())
        return false;
    // Removed from the list before it runs, so a completion may open another sheet.
    openWeb_.takeFirst()(std::move(outcome));
    return true;
}

bool ScriptedSignInSheets::finishApple(AppleSheetOutcome outcome) {
    if (openApple_.isEmpty())
        return false;
    openApple_.takeFirst()(std::move(outcome));
    return true;
}

} // namespace rondevo
