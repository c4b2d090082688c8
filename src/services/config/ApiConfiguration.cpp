/*
 * Decides which server address the app uses and which extra certificate authorities it accepts.
 * fromBuildAndEnvironment() picks the text, fromText() checks it, and
 * trustCertificateAuthorities() then extends Qt's default TLS configuration for the whole process.
 * Problems are returned as text in error, not thrown.
 */
#include "config/ApiConfiguration.h"

#include "config/BuildSettings.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace rondevo {

ApiConfiguration ApiConfiguration::fromText(const QString& configured) {
    // The scheme is compared as written: "HTTPS://…" is not taken for "https://…".
    const QUrl parsed(configured, QUrl::StrictMode);
    const bool https = configured.startsWith(QLatin1String("https:")) && parsed.isValid();
    const QString accepted = https ? configured : QString();

    ApiConfiguration configuration;
    configuration.baseURL = accepted.isEmpty() ? QUrl(placeholder()) : QUrl(accepted);
    if (accepted.isEmpty() || configuration.baseURL.host().isEmpty())
        configuration.error = notConfiguredMessage();
    return configuration;
}

ApiConfiguration ApiConfiguration::fromBuildAndEnvironment() {
    // A variable that is set but empty counts as unset, and the build setting is used.
    const QString overridden = qEnvironmentVariable("RONDEVO_API_URL");
    ApiConfiguration configuration =
        fromText(overridden.isEmpty() ? QString::fromUtf8(buildSettings::apiUrl) : overridden);
    const QString caFile = qEnvironmentVariable("RONDEVO_CA_FILE");
    if (!caFile.isEmpty()) {
        const std::optional<QString> trustError = trustCertificateAuthorities(caFile);
        // There is room for one error, and the one about the address wins.
        if (trustError && !configuration.error)
            configuration.error = trustError;
    }
    return configuration;
}

std::optional<QString> trustCertificateAuthorities(const QString& pemFile) {
    // The list is also empty when the file is missing or cannot be read, so those cases give the
    // same error.
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(pemFile);
    if (authorities.isEmpty())
        return QCoreApplication::translate("Messages", "No certificate authority found in %1")
            .arg(pemFile);
    // Starts from a copy of the current default, so the authorities already in it are kept. Only
    // connections made after the default is set use the new list.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return std::nullopt;
}

} // namespace rondevo
