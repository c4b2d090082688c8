#pragma once

#include <QLocale>
#include <QSettings>
#include <QString>

namespace rondevo {

// The interface preferences kept on the device; everything else comes from the server.
class Preferences {
public:
    // Until the user chooses a language, the app speaks the desktop's when it has that table.
    explicit Preferences(QSettings& settings, const QLocale& desktop = QLocale::system())
        : settings_(settings)
        , desktop_(desktop) {}

    QString appearance() const;   // "system", "light" or "dark"; default "system"
    QString language() const;     // "vi" or "en"; default: the desktop's if English, else "vi"
    bool nativeReminders() const; // default false
    // Meeting times also in the device's own zone, where it is not Vietnam's; default true.
    bool deviceTimes() const;
    // Whether desktop notices of one kind ("messages", "invitations", ...) show; default true.
    bool desktopNotices(const QString& kind) const;

    void setAppearance(const QString& appearance);
    void setLanguage(const QString& language);
    void setNativeReminders(bool on);
    void setDeviceTimes(bool on);
    void setDesktopNotices(const QString& kind, bool on);

private:
    QSettings& settings_;
    QLocale desktop_;
};

} // namespace rondevo
