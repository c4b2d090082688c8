#include "components/LocalDates.h"

#include <QDate>
#include <QLocale>

namespace rondevo {

QString LocalDates::dayAndTime(const QString& date, const QString& time, const QString& language) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QString dayText =
        day.isValid() ? QLocale(language).toString(day, QLocale::LongFormat) : date;
    return dayText + QStringLiteral(" \u00B7 ") + time;
}

} // namespace rondevo
