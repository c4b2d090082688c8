#pragma once

#include "social/SignInSheets.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace rondevo {

// The sign-in sheets of a Linux desktop, where the system browser stands in for both. A sheet
// opens its page in the browser and waits until the app is handed a com.tessiva.rondevo URL
// (the desktop entry registers the scheme; see CallbackRelay), or until the person gives up
// through cancel().
//
// There is no Apple-ID service on Linux. The server's development identity provider can play
// its part for a server on this computer: it serves an Apple-style sheet at
// /api/auth/apple/sheet that ends at com.tessiva.rondevo://auth/apple#state=…&identityToken=…
// &name=…. Where the server offers no such sheet, Sign in with Apple is not available.
class DesktopSignInSheets final : public SignInSheets {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // Opens a URL in the person's default browser (QDesktopServices, which needs a
    // QGuiApplication).
    static BrowserOpener systemBrowser();
    static QString appleUnavailableMessage();

    explicit DesktopSignInSheets(QObject* parent = nullptr);
    explicit DesktopSignInSheets(BrowserOpener openBrowser, QObject* parent = nullptr);
    ~DesktopSignInSheets() override;

    // A new sheet replaces a waiting one of its kind, which ends as cancelled.
    bool openWebSheet(const QUrl& startURL, const QString& callbackScheme,
                      WebCompletion completion) override;
    void performAppleRequest(const AppleIDRequest& request, const APIClient& api,
                             AppleCompletion completion) override;

    // Whether a sheet waits for its callback: the sign-in screen offers "Cancel" meanwhile.
    bool waiting() const { return web_.has_value() || apple_.has_value(); }

public slots:
    // A URL the app was opened with, as the browser wrote it. True when a waiting sheet took it.
    bool deliverCallback(const QString& callback);
    // Ends every waiting sheet as cancelled by the person.
    void cancel();

signals:
    void waitingChanged();

private:
    struct WebWait {
        QString callbackScheme;
        WebCompletion completion;
    };
    struct AppleWait {
        quint64 id = 0;
        AppleCompletion completion;
        bool opened = false; // the page is in the browser, so its callback may arrive
    };

    QCoro::Task<> openAppleSheet(quint64 id, AppleIDRequest request, APIClient api);
    void endWeb(WebSheetOutcome outcome);
    void endApple(AppleSheetOutcome outcome);

    BrowserOpener openBrowser_;
    std::optional<WebWait> web_;
    std::optional<AppleWait> apple_;
    quint64 appleRequests_ = 0;
};

} // namespace rondevo
