#pragma once
// How a new record is preset from the values a user saved last ("重复", "递增", "空值"),
// and the statements that read and remember those values.

#include <QDate>
#include <QString>
#include <QVariant>

// Preset rules of the catalogue (S_FIELD.INEWTYPE).
enum PresetRule { PresetRepeat = 1, PresetIncrement = 2, PresetEmpty = 3 };

// The value a new record's field starts with.
// remembered: S_NEWVALUE.SNEWVALUE of the user (empty when none); rule: INEWTYPE;
// typeLetter: SFIELDTYPE; dateEditor: whether the field is edited with a date picker.
// Returns a null QVariant when the field stays empty, a QDateTime for a date picker,
// otherwise the text the field takes.
QVariant PresetValue(const QString &remembered, int rule, const QString &typeLetter, bool dateEditor);

// The text remembered for a date: its whole day count ("45000"); empty for no date.
QString RememberedDateText(const QDate &date);

// select a.inewtype, b.snewvalue, a.sfieldtype ... for one field of one user.
QString PresetSql(const QString &table, const QString &field, const QString &userId);
// update S_NEWVALUE set snewvalue=... for one field of one user.
QString RememberValueSql(const QString &table, const QString &field, const QString &userId, const QString &value);
