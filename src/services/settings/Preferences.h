#pragma once

#include <QSettings>
#include <QString>

namespace rondevo {

// The three interface preferences kept on the device; everything else comes from the server.
class Preferences {
public:
    explicit Preferences(QSettings& settings)
        : settings_(settings) {}

    QString appearance() const;   // "system", "light" or "dark"; default "system"
    QString language() const;     // "vi" or "en"; default "vi"
    bool nativeReminders() const; // default false

    void setAppearance(const QString& appearance);
    void setLanguage(const QString& language);
    void setNativeReminders(bool on);

private:
    QSettings& settings_;
};

} // namespace rondevo
