#include "components/LocalDates.h"

#include "time/DateTools.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace rondevo {

namespace {

QString joined(const QString& date, const QString& time, const QString& language, bool full) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return date + QStringLiteral(" \u00B7 ") + time;
    const QLocale locale(language);
    // The two shipped languages put the day and the month in their own order; the locale
    // gives the names.
    const QString shortForm = locale.language() == QLocale::Vietnamese
                                  ? QStringLiteral("ddd, d MMM, yyyy")
                                  : QStringLiteral("ddd, MMM d, yyyy");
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

QString LocalDates::dayAndTimeIn(const QString& date, const QString& time, const QString& language,
                                 const QTimeZone& zone) {
    const std::optional<Instant> start =
        DateTools::meetingDate(date.toStdString(), time.toStdString());
    if (!start)
        return {};
    const auto msecs =
        std::chrono::duration_cast<std::chrono::milliseconds>(start->time_since_epoch());
    const QDateTime there = QDateTime::fromMSecsSinceEpoch(msecs.count(), zone);
    constexpr int vietnamOffset = 7 * 3600;
    if (there.offsetFromUtc() == vietnamOffset)
        return {};
    const QString offset =
        there.timeZone().displayName(there, QTimeZone::OffsetName, QLocale(language));
    return joined(there.date().toString(Qt::ISODate),
                  there.time().toString(QStringLiteral("HH:mm")), language, false) +
           QStringLiteral(" (") + offset + u')';
}

QString LocalDates::deviceDayAndTime(const QString& date, const QString& time,
                                     const QString& language) {
    return dayAndTimeIn(date, time, language, QTimeZone::systemTimeZone());
}

} // namespace rondevo
