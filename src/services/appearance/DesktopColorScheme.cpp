/*
 * Follows the desktop's colour scheme over the D-Bus session bus. The constructor subscribes to
 * changes and then asks for the current value; the answer and the later signals both pass through
 * fromPortalValue() into setPreference(). That method holds the only state, preference_, and tells
 * listeners when it changes. Without a session bus the preference stays None until someone sets
 * it.
 */
#include "appearance/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rondevo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() answers a variant inside a variant (ReadOne, which newer portals add, answers one):
// unwrap whatever nesting arrives.
QVariant unwrapped(QVariant value) {
    // A Read() answer holding 1 arrives as a variant in a variant, so the loop turns twice; a
    // value that is already plain passes through untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(bool listen, QObject* parent)
    : QObject(parent) {
    if (!listen)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing comes before reading, so a change made while the read is on its way is still
    // heard. SLOT() matches by text at run time: renaming the slot or changing its parameter types
    // here or in the class alone breaks the connection without a compile error.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    readCurrent();
}

void DesktopColorScheme::readCurrent() {
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Asynchronous: a portal that is slow to start must not hold the window back.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // The typed reply also counts as an error when the answer's signature does not
                // match.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // No portal, or one without the setting: the desktop states no preference.
                if (reply.isError())
                    return;
                setPreference(fromPortalValue(reply.argumentAt(0)));
            });
}

void DesktopColorScheme::settingChanged(const QString& group, const QString& key,
                                        const QDBusVariant& value) {
    // The portal sends this signal for its other settings too, so both group and key must match.
    if (group == appearanceGroup && key == colorSchemeKey)
        setPreference(fromPortalValue(value.variant()));
}

DesktopColorScheme::Preference DesktopColorScheme::fromPortalValue(const QVariant& value) {
    // A value that is no number, including an empty variant, gives None, just as the numbers 0 or
    // 3 do.
    bool isNumber = false;
    const uint number = unwrapped(value).toUInt(&isNumber);
    if (!isNumber)
        return Preference::None;
    return number == 1 ? Preference::Dark : number == 2 ? Preference::Light : Preference::None;
}

void DesktopColorScheme::setPreference(Preference preference) {
    if (preference == preference_)
        return;
    // Stored before the signal goes out, so a listener that calls preference() sees the new value.
    preference_ = preference;
    emit preferenceChanged();
}

} // namespace rondevo
