#pragma once

#include "social/SignInSheetError.h"
#include "social/SignInSheets.h"

#include <QList>

namespace rondevo {

// The scripted double of the sign-in sheets: records every sheet it was asked to open and ends
// each one as the test says, either from a script set beforehand or by hand while it is open.
class ScriptedSignInSheets final : public SignInSheets {
    Q_OBJECT

public:
    struct WebSheet {
        QUrl startURL;
        QString callbackScheme;
    };
    struct AppleSheet {
        AppleIDRequest request;
        QUrl serverURL; // base URL of the client the sheet was given
    };

    using SignInSheets::SignInSheets;

    // openWebSheet answers false while this is set.
    bool refuseToOpen = false;
    // How the next sheets end, in order, each right after it opened; a sheet opened with no
    // script left stays open until finishWeb() or finishApple().
    QList<WebSheetOutcome> webScript;
    QList<AppleSheetOutcome> appleScript;

    const QList<WebSheet>& webSheets() const { return webSheets_; }
    const QList<AppleSheet>& appleSheets() const { return appleSheets_; }
    int openWebSheets() const { return int(openWeb_.size()); }
    int openAppleSheets() const { return int(openApple_.size()); }

    // End the sheet of that kind opened first among those still open; false when none is.
    bool finishWeb(WebSheetOutcome outcome);
    bool finishApple(AppleSheetOutcome outcome);

    static WebSheetOutcome callback(const QString& url) { return {url, nullptr}; }
    static WebSheetOutcome webFailure(const SignInSheetError& error) {
        return {std::nullopt, std::make_exception_ptr(error)};
    }
    static WebSheetOutcome webCancel() { return webFailure(SignInSheetError::webCancelled()); }
    static AppleSheetOutcome credential(AppleIDCredential credential) {
        return {std::move(credential), nullptr};
    }
    static AppleSheetOutcome appleFailure(const SignInSheetError& error) {
        return {std::nullopt, std::make_exception_ptr(error)};
    }
    static AppleSheetOutcome appleCancel() {
        return appleFailure(SignInSheetError::appleCancelled());
    }

    bool openWebSheet(const QUrl& startURL, const QString& callbackScheme,
                      WebCompletion completion) override;
    void performAppleRequest(const AppleIDRequest& request, const APIClient& api,
                             AppleCompletion completion) override;

signals:
    void webSheetOpened();
    void appleSheetOpened();

private:
    QList<WebSheet> webSheets_;
    QList<AppleSheet> appleSheets_;
    QList<WebCompletion> openWeb_;
    QList<AppleCompletion> openApple_;
};

} // namespace rondevo
