/*
 * Holds the window's appearance, language and device-time choices between Preferences, which
 * stores them, and QML, which shows them. A setter drops a value equal to the stored one, writes a
 * new one through, and only then emits its signal, so a getter run by that signal already reads
 * the new value. The scheme shown mixes the stored choice with the desktop's preference. The
 * engine is remembered from create() or applyLanguage(), so that a later language change can
 * retranslate its texts.
 */
#include "shell/InterfacePreferences.h"

#include <QCoreApplication>
#include <QLocale>

namespace rondevo {

InterfacePreferences::InterfacePreferences(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , preferences_(preferences) {
    // shownScheme() is computed from the stored appearance, so each change of appearance has to
    // announce it as well, or bindings to it would keep the old scheme.
    connect(this, &InterfacePreferences::appearanceChanged, this,
            &InterfacePreferences::shownSchemeChanged);
}

InterfacePreferences::~InterfacePreferences() {
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    if (instance_ == this)
        instance_ = nullptr;
}

InterfacePreferences* InterfacePreferences::create(QQmlEngine* engine, QJSEngine*) {
    Q_ASSERT_X(instance_, "InterfacePreferences", "main() publishes the preferences first");
    // The engine must not delete an object that it did not make and that static instance_ still
    // points to.
    QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
    instance_->engine_ = engine;
    return instance_;
}

InterfacePreferences::Scheme InterfacePreferences::schemeOf(const QString& appearance) {
    if (appearance == QLatin1String("system"))
        return System;
    return appearance == QLatin1String("dark") ? Dark : Light;
}

InterfacePreferences::Scheme InterfacePreferences::shownScheme() const {
    const Scheme chosen = scheme();
    if (chosen != System || !desktop_)
        return chosen;
    switch (desktop_->preference()) {
    case DesktopColorScheme::Preference::Dark:
        return Dark;
    case DesktopColorScheme::Preference::Light:
        return Light;
    case DesktopColorScheme::Preference::None:
        break;
    }
    return System;
}

void InterfacePreferences::followDesktop(DesktopColorScheme& desktop) {
    // Dropping the old source first keeps a replaced desktop object from still triggering
    // shownSchemeChanged.
    if (desktop_)
        disconnect(desktop_, nullptr, this, nullptr);
    desktop_ = &desktop;
    connect(&desktop, &DesktopColorScheme::preferenceChanged, this,
            &InterfacePreferences::shownSchemeChanged);
    emit shownSchemeChanged();
}

void InterfacePreferences::setAppearance(const QString& appearance) {
    if (appearance == this->appearance())
        return;
    preferences_.setAppearance(appearance);
    emit appearanceChanged();
}

void InterfacePreferences::setDeviceTimes(bool on) {
    if (on == deviceTimes())
        return;
    preferences_.setDeviceTimes(on);
    emit deviceTimesChanged();
}

void InterfacePreferences::setLanguage(const QString& language) {
    if (language == this->language())
        return;
    preferences_.setLanguage(language);
    // Needs the new language already stored, because applyLanguage() reads it back from
    // Preferences.
    applyLanguage(engine_);
    emit languageChanged();
}

void InterfacePreferences::applyLanguage(QQmlEngine* engine) {
    if (engine)
        engine_ = engine;
    const QString language = this->language();
    // A default-constructed QLocale takes the default of that moment, so this comes before
    // retranslate() runs the bindings again.
    QLocale::setDefault(QLocale(language));
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Without a table (English is the key language) the texts show as written.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral(":/i18n/rondevo_%1.qm").arg(language))) {
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
    }
    if (engine_)
        engine_->retranslate();
}

} // namespace rondevo
