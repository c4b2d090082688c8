/*
 * Reads and writes each preference straight through QSettings, with no copy held here; a default
 * is returned when the key is absent but never stored.
 */
#include "settings/Preferences.h"

namespace rondevo {

QString Preferences::appearance() const {
    return settings_.value("appearance", QStringLiteral("system")).toString();
}

QString Preferences::language() const {
    // Any English locale, British or American, gives "en"; a German one gives "vi". Until
    // setLanguage() stores a choice, this follows the locale passed at construction.
    const QString firstStart =
        desktop_.language() == QLocale::English ? QStringLiteral("en") : QStringLiteral("vi");
    return settings_.value("language", firstStart).toString();
}

bool Preferences::nativeReminders() const {
    return settings_.value("nativeReminders", false).toBool();
}

bool Preferences::desktopNotices(const QString& kind) const {
    // Kind "messages" is kept under "desktopNotices/messages"; the setter must build the same key.
    return settings_.value(QStringLiteral("desktopNotices/") + kind, true).toBool();
}

void Preferences::setDesktopNotices(const QString& kind, bool on) {
    settings_.setValue(QStringLiteral("desktopNotices/") + kind, on);
}

void Preferences::setAppearance(const QString& appearance) {
    settings_.setValue("appearance", appearance);
}

void Preferences::setLanguage(const QString& language) {
    settings_.setValue("language", language);
}

bool Preferences::deviceTimes() const {
    return settings_.value("deviceTimes", true).toBool();
}

void Preferences::setDeviceTimes(bool on) {
    settings_.setValue("deviceTimes", on);
}

void Preferences::setNativeReminders(bool on) {
    settings_.setValue("nativeReminders", on);
}

} // namespace rondevo
