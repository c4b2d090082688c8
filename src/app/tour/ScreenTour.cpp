#include "tour/ScreenTour.h"

namespace rondevo {

ScreenTour::ScreenTour(QQuickWindow* window, const QString& outputFolder)
    : driver_(window)
    , output_(outputFolder) {}

bool ScreenTour::run(const QString& email, const QString& password) {
    if (!output_.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(output_.path()));
    if (!driver_.waitFor(QStringLiteral("auth.submit")))
        return fail(QStringLiteral("the sign-in screen did not appear"));
    if (!shoot(QStringLiteral("sign-in")))
        return false;
    if (!driver_.type(QStringLiteral("auth.email"), email) ||
        !driver_.type(QStringLiteral("auth.password"), password))
        return fail(QStringLiteral("could not type into the sign-in form"));
    if (!shoot(QStringLiteral("sign-in-filled")))
        return false;
    driver_.click(QStringLiteral("auth.submit"));
    if (!driver_.waitFor(QStringLiteral("tabs.bar"))) {
        if (QQuickItem* message = driver_.find(QStringLiteral("root.alert.message")))
            return fail(QStringLiteral("signing in failed: %1")
                            .arg(message->property("text").toString()));
        return fail(QStringLiteral("signing in did not reach the tabs"));
    }
    // Let the first snapshot arrive and the pictures load.
    driver_.settle(std::chrono::milliseconds(1500));
    for (const char* tab : {"home", "meets", "squads", "profile"}) {
        if (!driver_.click(QStringLiteral("tabs.") + QLatin1String(tab)))
            return fail(QStringLiteral("no %1 tab").arg(QLatin1String(tab)));
        driver_.settle();
        if (!shoot(QLatin1String(tab)))
            return false;
    }
    return true;
}

bool ScreenTour::shoot(const QString& name) {
    driver_.settle();
    const QString file = output_.filePath(
        QStringLiteral("%1-%2.png").arg(++shots_, 2, 10, QLatin1Char('0')).arg(name));
    if (!driver_.screenshot().save(file))
        return fail(QStringLiteral("could not save %1").arg(file));
    report_ << QStringLiteral("Saved %1").arg(file);
    return true;
}

bool ScreenTour::fail(const QString& why) {
    report_ << QStringLiteral("Stopped: %1").arg(why);
    return false;
}

} // namespace rondevo
