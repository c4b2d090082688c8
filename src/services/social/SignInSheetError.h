#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace rondevo {

// An error reported by one of the platform's sign-in sheets, passed on to the caller exactly as
// the sheet gave it. Each platform keeps its own codes within these two domains.
class SignInSheetError : public std::exception {
public:
    enum class Domain { WebAuthentication, AppleAuthorization };

    // The person closed the sheet: the sign-in screen stays silent for exactly these two.
    static constexpr int webCancelledLogin = 1;
    static constexpr int appleCanceled = 1001;
    // Apple authorization codes besides the cancellation, as the Apple-ID service numbers them.
    static constexpr int appleNotHandled = 1003;
    static constexpr int appleFailed = 1004;

    SignInSheetError(Domain domain, int code, QString message);

    static SignInSheetError webCancelled();
    static SignInSheetError appleCancelled();

    Domain domain() const { return domain_; }
    int code() const { return code_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

    bool isCancellation() const;

private:
    Domain domain_;
    int code_;
    QString message_;
    QByteArray utf8_;
};

} // namespace rondevo
