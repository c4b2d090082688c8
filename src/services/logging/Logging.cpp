/*
 * Defines the logging categories and words a failure's cause by testing its dynamic type against
 * the known error classes. The exception_ptr overload unwraps its pointer and passes the error on,
 * so both word it alike.
 */
#include "logging/Logging.h"

#include "api/APIError.h"
#include "json/DecodeError.h"
#include "location/LocationManager.h"
#include "vault/CredentialStore.h"

namespace rondevo {

Q_LOGGING_CATEGORY(lcApi, "rondevo.api")
Q_LOGGING_CATEGORY(lcStore, "rondevo.store")
Q_LOGGING_CATEGORY(lcMap, "rondevo.map")
Q_LOGGING_CATEGORY(lcLocation, "rondevo.location")
Q_LOGGING_CATEGORY(lcVault, "rondevo.vault")
Q_LOGGING_CATEGORY(lcReminders, "rondevo.reminders")

QString causeOf(const std::exception& error) {
    // The first match wins, so a class derived from another one tested here must come before it. A
    // status of 404 gives "HTTP 404".
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return QStringLiteral("HTTP %1").arg(api->status());
    if (const auto* transport = dynamic_cast<const TransportError*>(&error))
        return QStringLiteral("network error %1").arg(int(transport->code()));
    if (dynamic_cast<const CancelledError*>(&error))
        return QStringLiteral("cancelled");
    if (dynamic_cast<const DecodeError*>(&error))
        return QStringLiteral("undecodable reply");
    if (const auto* store = dynamic_cast<const CredentialStoreFailure*>(&error))
        return QStringLiteral("credential store error %1").arg(store->code());
    if (dynamic_cast<const LocationError*>(&error))
        return QStringLiteral("position unavailable");
    return QStringLiteral("unexpected failure");
}

QString causeOf(const std::exception_ptr& error) {
    try {
        // Rethrowing a null pointer is undefined behaviour; null skips to the last return, where
        // anything thrown that is no std::exception also ends.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        // Caught by reference, the failure keeps the dynamic type the casts need; a copy would be
        // sliced and match none.
        return causeOf(failure);
    } catch (...) {
    }
    return QStringLiteral("unexpected failure");
}

} // namespace rondevo
