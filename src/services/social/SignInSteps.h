#pragma once

// The platform-independent steps of social sign-in: the PKCE proof (RFC 7636, S256) for the
// browser route, the Apple nonce, the start URL and the reading of the callback.

#include "social/RandomSource.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace rondevo::signin {

inline const QString callbackScheme = QStringLiteral("com.tessiva.rondevo");

// Base64url without padding (RFC 4648 section 5): 43 characters for 32 bytes.
QString base64Url(const QByteArray& bytes);
// A fresh verifier: 32 random bytes as base64url. None when the random source fails.
std::optional<QString> makeVerifier(const RandomSource& random);
// BASE64URL(SHA-256(ASCII(verifier))).
QString codeChallenge(const QString& verifier);
// What Apple is given for the server's nonce: SHA-256 of its UTF-8 bytes, 64 lowercase hex
// digits. The nonce itself stays between the app and the server.
QString appleNonce(const QString& serverNonce);
// `base` with the path component "api/auth/google" appended and the query
// platform=ios&app_challenge=<challenge>.
QUrl googleStartURL(const QUrl& base, const QString& challenge);
// Whether `callback`, the URL exactly as the browser handed it over, is
// com.tessiva.rondevo://auth<path>, then at most a query and a fragment. Scheme, host and path
// are compared as written: parsing first would lower-case the scheme and host and decode
// escapes, and accept "COM.TESSIVA.RONDEVO://%61uth/…" as the app's own.
bool isAppCallback(QStringView callback, QStringView path);
// The one-time code of a callback com.tessiva.rondevo://auth/callback#…&code=…&…, or none when
// the URL is anything else. `callback` is the text the browser handed over.
std::optional<QString> callbackCode(const QString& callback);

} // namespace rondevo::signin
