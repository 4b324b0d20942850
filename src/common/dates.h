#pragma once
// Day numbers are how dates travel in SQL text and in the local database file:
// days since 1899-12-30, the fraction being the time of day.

#include <QDate>
#include <QDateTime>
#include <QString>

double DateTimeToDays(const QDateTime &dt);
double DateToDays(const QDate &d);
QDateTime DaysToDateTime(double days);

// "yyyy-mm-dd", with " hh:mm:ss" only when the value carries a time of day.
QString FormatDateTime(const QDateTime &dt);
QString FormatDate(const QDate &d);
