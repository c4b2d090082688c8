/*
 * Supplies the default profile settings and the session expiry test for the account records.
 */
#include "records/Account.h"

#include "records/Fields.h"

#include <chrono>

namespace rondevo {

const ProfileSettings ProfileSettings::defaults{
    .shareMyLocation = false,
    .meetingInvites = true,
    .pollReminders = false,
    .privateAccount = true,
};

bool AuthSession::isExpired(Instant now) const {
    // Fractions of a second are kept: with expires_at 100, a time of 99.9 is still valid and 100.0
    // is expired.
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    return nowSeconds >= static_cast<double>(expires_at);
}

RONDEVO_JSON_RECORD(AuthUser)
RONDEVO_JSON_RECORD(AuthSession)
RONDEVO_JSON_RECORD(UserLocation)
RONDEVO_JSON_RECORD(ProfileSettings)
RONDEVO_JSON_RECORD(Profile)

} // namespace rondevo
