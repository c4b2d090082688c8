#pragma once

#include "config/BuildSettings.h"

#include <QString>

namespace rondevo {

// How the app names itself to the services it uses but does not run (tile servers, a
// Nominatim): their usage policies ask for a User-Agent that identifies the application, and
// one text everywhere lets an operator who writes to us recognise every request as ours.
inline QString appUserAgent() {
    return QStringLiteral("Rondevo/%1 (com.tessiva.rondevo; Qt desktop)")
        .arg(QString::fromUtf8(buildSettings::appVersion));
}

} // namespace rondevo
