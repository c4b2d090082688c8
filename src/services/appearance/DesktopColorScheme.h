#pragma once

#include <QDBusVariant>
#include <QObject>

namespace rondevo {

// The desktop's light or dark preference, read from the settings portal
// (org.freedesktop.appearance color-scheme) and followed as it changes. Without a portal, or
// while its answer is on the way, there is no preference.
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    enum class Preference { None, Dark, Light };

    // `listen` false makes a scheme that only holds what it is told, for tests of its users.
    explicit DesktopColorScheme(bool listen = true, QObject* parent = nullptr);

    Preference preference() const { return preference_; }
    void setPreference(Preference preference);

    // The portal's number for the setting: 1 prefers dark, 2 prefers light, anything else none.
    static Preference fromPortalValue(const QVariant& value);

signals:
    void preferenceChanged();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readCurrent();

    Preference preference_ = Preference::None;
};

} // namespace rondevo
