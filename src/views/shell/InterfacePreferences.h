#pragma once

#include "appearance/DesktopColorScheme.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTranslator>

#include <memory>

namespace rondevo {

// The appearance and language preferences as the window applies them: the colour scheme, and
// the interface texts, switched at once on every screen when the language changes. Published to
// QML as the singleton `InterfacePreferences`; main() sets the instance.
class InterfacePreferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(Scheme scheme READ scheme NOTIFY appearanceChanged)
    // Meeting times get a second line in the device's zone where it differs from Vietnam's.
    Q_PROPERTY(bool deviceTimes READ deviceTimes WRITE setDeviceTimes NOTIFY deviceTimesChanged)
    // What the window shows: the chosen scheme, or under "system" the desktop's preference
    // (System only when the desktop states none).
    Q_PROPERTY(Scheme shownScheme READ shownScheme NOTIFY shownSchemeChanged)

public:
    // "system" imposes nothing, "dark" is dark, and every other value is light.
    enum Scheme { System, Light, Dark };
    Q_ENUM(Scheme)

    explicit InterfacePreferences(Preferences& preferences, QObject* parent = nullptr);
    ~InterfacePreferences() override;

    static void setInstance(InterfacePreferences* instance) { instance_ = instance; }
    static InterfacePreferences* create(QQmlEngine*, QJSEngine*);

    QString appearance() const { return preferences_.appearance(); }
    void setAppearance(const QString& appearance);
    Scheme scheme() const { return schemeOf(appearance()); }
    static Scheme schemeOf(const QString& appearance);
    Scheme shownScheme() const;
    // The desktop's light or dark preference that "system" follows, live.
    void followDesktop(DesktopColorScheme& desktop);

    bool deviceTimes() const { return preferences_.deviceTimes(); }
    void setDeviceTimes(bool on);

    QString language() const { return preferences_.language(); }
    void setLanguage(const QString& language);
    // Installs the translation of the stored language and makes its locale the default; called
    // once at start, and again on every change.
    void applyLanguage(QQmlEngine* engine = nullptr);

signals:
    void appearanceChanged();
    void shownSchemeChanged();
    void languageChanged();
    void deviceTimesChanged();

private:
    static inline InterfacePreferences* instance_ = nullptr;

    Preferences& preferences_;
    QPointer<DesktopColorScheme> desktop_;
    std::unique_ptr<QTranslator> translator_;
    // The engine that last asked for this object; a test may outlive several.
    QPointer<QQmlEngine> engine_;
};

} // namespace rondevo
