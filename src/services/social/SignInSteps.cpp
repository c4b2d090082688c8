/*
 * Prepares the values a sign-in sends out and reads the callback a browser sign-in ends with. The
 * functions share no state and are meant to be chained: the verifier is hashed into the challenge,
 * the challenge goes into the start URL, and the verifier itself is held back until a code has
 * been read from the callback. Failures come back as an empty optional or false, not as exceptions
 * of their own.
 */
#include "social/SignInSteps.h"

#include "api/Endpoints.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace rondevo::signin {

namespace {

// A host under the reserved .invalid top-level domain never resolves; it only lends the
// fragment an absolute URL to be parsed as a query in.
const QString fragmentParsingBase = QStringLiteral("https://callback.invalid/?");

} // namespace

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> makeVerifier(const RandomSource& random) {
    QByteArray bytes(32, '\0');
    // Stops on a missing or failing source, since the buffer still starts as zeros and would
    // encode to a predictable verifier.
    if (!random || !random(bytes))
        return std::nullopt;
    return base64Url(bytes);
}

QString codeChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QString appleNonce(const QString& serverNonce) {
    return QString::fromLatin1(
        QCryptographicHash::hash(serverNonce.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QUrl googleStartURL(const QUrl& base, const QString& challenge) {
    QUrl url = base;
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The pattern's first character is dropped because `path` already ends in a slash: "/v1"
    // becomes "/v1/", then "/v1/api/auth/google".
    const std::string_view start = api::endpoint(api::Route::googleStart).pattern.substr(1);
    url.setPath(path + QString::fromLatin1(start.data(), start.size()), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("ios"));
    query.addQueryItem(QStringLiteral("app_challenge"), challenge);
    url.setQuery(query);
    return url;
}

bool isAppCallback(QStringView callback, QStringView path) {
    const QString start = callbackScheme + QStringLiteral("://auth") + path.toString();
    if (!callback.startsWith(start))
        return false;
    // The path must end here: "/callback#code=x" passes, "/callbacks" does not.
    const QStringView rest = callback.mid(start.size());
    return rest.isEmpty() || rest.front() == u'?' || rest.front() == u'#';
}

std::optional<QString> callbackCode(const QString& text) {
    if (!isAppCallback(text, u"/callback"))
        return std::nullopt;
    const QUrl callback(text, QUrl::TolerantMode);
    if (!callback.isValid() || !callback.hasFragment())
        return std::nullopt;
    // The fragment stays encoded until it is split into items, so "code=a%26b" is read as the one
    // value "a&b" and not cut at the ampersand.
    const QUrl items(fragmentParsingBase + callback.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!items.isValid())
        return std::nullopt;
    for (const auto& [name, value] : QUrlQuery(items).queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("code"))
            return value.isNull() ? std::nullopt : std::optional(value);
    }
    return std::nullopt;
}

} // namespace rondevo::signin
