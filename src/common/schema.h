#pragma once
// Which columns address a row of each table, so a dataset can update or delete one row.

#include <QString>
#include <QStringList>

// Key columns of a table (upper case); empty when the table is unknown.
QStringList KeyColumnsOf(const QString &table);
// The key column the database assigns on insert, or empty.
QString IdentityColumnOf(const QString &table);
// Whether a result column holds a date-time, told by its name: AD01..AD04 and the
// loan dates DSDATE, DEDATE, DSJEDATE.
bool IsDateColumnName(const QString &column);
