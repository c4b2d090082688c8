/*
 * Writes a yyyy-MM-dd day in the given language, alone or followed by a middle dot and the time,
 * and passes a date it cannot parse through as it came.
 */
#include "components/LocalDates.h"

#include <QDate>
#include <QLocale>

namespace rondevo {

namespace {

QString joined(const QString& date, const QString& time, const QString& language, bool full) {
    // Matching the pattern is not enough: 2027-02-30 is no real day, so with 19:00 it gives
    // "2027-02-30 · 19:00". The time is not checked.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return date + QStringLiteral(" \u00B7 ") + time;
    const QLocale locale(language);
    // The two shipped languages put the day and the month in their own order; the locale
    // gives the names.
    const QString shortForm = locale.language() == QLocale::Vietnamese
                                  ? QStringLiteral("ddd, d MMM, yyyy")
                                  : QStringLiteral("ddd, MMM d, yyyy");
    // The long format leaves the order of day and month to the locale; only the short patterns fix
    // it here.
    const QString dayText =
        full ? locale.toString(day, QLocale::LongFormat) : locale.toString(day, shortForm);
    return dayText + QStringLiteral(" \u00B7 ") + time;
}

} // namespace

QString LocalDates::dayAndTime(const QString& date, const QString& time, const QString& language) {
    return joined(date, time, language, false);
}

QString LocalDates::longDayAndTime(const QString& date, const QString& time,
                                   const QString& language) {
    return joined(date, time, language, true);
}

QString LocalDates::longDay(const QString& date, const QString& language) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QLocale(language).toString(day, QLocale::LongFormat) : date;
}

} // namespace rondevo
