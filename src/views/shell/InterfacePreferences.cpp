/*
 * Turns the stored appearance and language into what the running app shows. A setter writes the
 * preference first and signals last; for the language, applyLanguage() reads the stored value back
 * in between and swaps the translator. The engine to retranslate is the one last given to
 * applyLanguage() or create().
 */
#include "shell/InterfacePreferences.h"

#include <QCoreApplication>
#include <QLocale>

namespace rondevo {

InterfacePreferences::InterfacePreferences(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , preferences_(preferences) {}

InterfacePreferences::~InterfacePreferences() {
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    if (instance_ == this)
        instance_ = nullptr;
}

InterfacePreferences* InterfacePreferences::create(QQmlEngine* engine, QJSEngine*) {
    Q_ASSERT_X(instance_, "InterfacePreferences", "main() publishes the preferences first");
    // The object belongs to C++ code; without this the QML engine would take ownership of the
    // singleton and delete it.
    QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
    instance_->engine_ = engine;
    return instance_;
}

InterfacePreferences::Scheme InterfacePreferences::schemeOf(const QString& appearance) {
    if (appearance == QLatin1String("system"))
        return System;
    return appearance == QLatin1String("dark") ? Dark : Light;
}

void InterfacePreferences::setAppearance(const QString& appearance) {
    if (appearance == this->appearance())
        return;
    preferences_.setAppearance(appearance);
    emit appearanceChanged();
}

void InterfacePreferences::setLanguage(const QString& language) {
    if (language == this->language())
        return;
    preferences_.setLanguage(language);
    applyLanguage(engine_);
    emit languageChanged();
}

void InterfacePreferences::applyLanguage(QQmlEngine* engine) {
    // A null engine keeps the one already known, so setLanguage() can pass engine_ even when it is
    // empty.
    if (engine)
        engine_ = engine;
    const QString language = this->language();
    QLocale::setDefault(QLocale(language));
    if (translator_) {
        // The application holds only a raw pointer, so the old translator is taken out before it
        // is destroyed.
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Without a table (English is the key language) the texts show as written.
    auto translator = std::make_unique<QTranslator>();
    // For "vi" this loads :/i18n/rondevo_vi.qm. An installed translator must stay alive, so
    // translator_ takes it over.
    if (translator->load(QStringLiteral(":/i18n/rondevo_%1.qm").arg(language))) {
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
    }
    if (engine_)
        engine_->retranslate();
}

} // namespace rondevo
