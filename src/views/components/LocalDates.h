#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace rondevo {

// Meeting days as the interface language writes them. A meeting's date and time are Vietnam's
// wall clock as the record gives them; only the way of writing the day changes.
class LocalDates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "2027-01-04" and "19:00" in "en": "Mon, Jan 4, 2027 · 19:00"; in "vi":
    // "Th 2, 4 thg 1, 2027 · 19:00": short enough for a list row of the narrowest window to
    // keep the time. A date that is no yyyy-MM-dd day stays as given. The language is an
    // argument so that a binding calling this follows a change of it.
    Q_INVOKABLE static QString dayAndTime(const QString& date, const QString& time,
                                          const QString& language);
    // The same with the names written out, where there is room (a meeting's own page):
    // "Monday, January 4, 2027 · 19:00", "Thứ Hai, 4 tháng 1, 2027 · 19:00".
    static QString longDayAndTime(const QString& date, const QString& time,
                                  const QString& language);
    // The day alone, names written out: "Monday, January 4, 2027", "Thứ Hai, 4 tháng 1, 2027".
    static QString longDay(const QString& date, const QString& language);
};

} // namespace rondevo
