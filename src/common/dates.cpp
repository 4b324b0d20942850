/*
 * Converts between Qt dates and fractional day numbers and formats dates as text; invalid dates
 * become 0.0 day numbers or empty strings, and DateTimeToDays builds on DateToDays.
 */
#include "common/dates.h"

#include <cmath>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
}

double DateToDays(const QDate &d)
{
    return d.isValid() ? double(kDayZero.daysTo(d)) : 0.0;
}

double DateTimeToDays(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    return DateToDays(dt.date()) + dt.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

QDateTime DaysToDateTime(double days)
{
    // Floor rather than truncation keeps the fraction positive for negative numbers: -0.25 gives
    // whole -1 and fraction 0.75, so 18:00 on 1899-12-29.
    double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * kMsecsPerDay));
    QDate date = kDayZero.addDays(qint64(whole));
    // A fraction such as 0.9999999999 rounds to 86400000 ms, which QTime cannot hold, so it
    // becomes midnight of the next day.
    if (ms >= qint64(kMsecsPerDay)) {  // rounding reached midnight
        date = date.addDays(1);
        ms = 0;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString FormatDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FormatDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    if (dt.time().msecsSinceStartOfDay() == 0)
        return FormatDate(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
