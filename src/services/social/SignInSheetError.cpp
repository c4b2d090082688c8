/*
 * Carries a sign-in failure as a domain, a code and a message, where domain and code together mark
 * a cancellation.
 */
#include "social/SignInSheetError.h"

namespace rondevo {

// The parameter is moved from by the time utf8_ is built, so it reads message_, which must be
// declared before it.
SignInSheetError::SignInSheetError(Domain domain, int code, QString message)
    : domain_(domain)
    , code_(code)
    , message_(std::move(message))
    , utf8_(message_.toUtf8()) {}

SignInSheetError SignInSheetError::webCancelled() {
    // QT_TRANSLATE_NOOP only marks the text for translation; the message stays in English.
    return {Domain::WebAuthentication, webCancelledLogin,
            QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The sign-in was cancelled."))};
}

SignInSheetError SignInSheetError::appleCancelled() {
    return {Domain::AppleAuthorization, appleCanceled,
            QStringLiteral(QT_TRANSLATE_NOOP("Messages", "The sign-in was cancelled."))};
}

bool SignInSheetError::isCancellation() const {
    return (domain_ == Domain::WebAuthentication && code_ == webCancelledLogin) ||
           (domain_ == Domain::AppleAuthorization && code_ == appleCanceled);
}

} // namespace rondevo
