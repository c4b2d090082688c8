#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace rondevo {

// Which server this build talks to. The base URL is a build setting (the CMake cache variable
// RONDEVO_API_URL); during development the environment variable of the same name overrides it.
// Only https is accepted; anything else leaves the app pointed at a placeholder under the
// reserved ".invalid" domain, so requests fail in the transport instead of reaching a server.
struct ApiConfiguration {
    QUrl baseURL;
    std::optional<QString> error; // what the user first sees when the setting is unusable

    static ApiConfiguration fromText(const QString& configured);
    // The build setting or its development override; also trusts the certificate authorities
    // of the PEM file named by RONDEVO_CA_FILE, if set (reporting a file without any in error).
    static ApiConfiguration fromBuildAndEnvironment();

    static QString placeholder() { return QStringLiteral("https://rondevo-api.invalid"); }
    static QString notConfiguredMessage() {
        return QStringLiteral(
            QT_TRANSLATE_NOOP("Messages", "Configure RONDEVO_API_URL before running this build."));
    }
};

// Adds the certificate authorities of a PEM file (RONDEVO_CA_FILE: how a local rondevo-server is
// trusted) to those the system trusts. Verification itself is never switched off. Returns a
// readable error when the file holds no certificate.
std::optional<QString> trustCertificateAuthorities(const QString& pemFile);

} // namespace rondevo
