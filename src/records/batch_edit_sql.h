#pragma once
// The single update statement of the batch edit: one field set to one value (or
// cleared) in every record that the current search selects.

#include <QDate>
#include <QString>

// What the value editors of the batch edit hold.
struct BatchEditValue
{
    enum class Kind {
        Nothing,   // code field: neither a code nor "(空白)" chosen
        Blank,     // code field: "(空白)" chosen
        Code,      // code field: a code chosen; text is its key
        Text,      // text, integer or decimal field: text is the edit's content (may be empty)
        Date,      // date field: date is the picker's day (invalid when the picker is empty)
    };
    Kind kind = Kind::Nothing;
    QString text;
    QDate date;

    static BatchEditValue nothing() { return {}; }
    static BatchEditValue blank() { return {Kind::Blank, QString(), QDate()}; }
    static BatchEditValue code(const QString &key) { return {Kind::Code, key, QDate()}; }
    static BatchEditValue ofText(const QString &t) { return {Kind::Text, t, QDate()}; }
    static BatchEditValue ofDate(const QDate &d) { return {Kind::Date, QString(), d}; }
};

// Why no statement could be made.
enum class BatchEditProblem { None, NoField, NoCode, NotInteger, NotNumber };

// The statement for field (e.g. "AS03") of table ("V_A") over conditions (the chain of
// " and ..." pieces of the current search, possibly empty). Text is spliced with its
// single quotes doubled; integers and decimals only when they are numbers; a date as
// its whole day number for the database mode ("0" local, "1" server).
// Returns "" and sets problem when the value cannot be stored.
QString BatchEditStatement(const QString &table, const QString &field, const BatchEditValue &value,
                           const QString &conditions, const QString &dbMode, BatchEditProblem *problem = nullptr);
