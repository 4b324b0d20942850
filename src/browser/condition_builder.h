#pragma once
// The record list's statements: the base statement of a category, the condition
// chain built from the values of a query panel, and the listings built from them.

#include <QDate>
#include <QHash>
#include <QString>

#include "common/category.h"
#include "common/field_catalogue.h"

// What a category's query panel holds, read off its controls (hidden ones included).
struct QueryPanelValues
{
    QHash<QString, QString> texts;      // AS01 .. AS50, AI01 .., AF01 ..: the edit's text
    QHash<QString, QString> codes;      // AC01 .. AC10: the chosen entry's code, "" for none
    QHash<QString, QDate> dateFrom;     // AD01 .. AD04: from-picker (null = empty)
    QHash<QString, QDate> dateTo;       // AD01 .. AD04: to-picker (null = empty)
    QString binName;                    // the attachment-name edit
    QString binText;                    // the attachment full-text edit: words, all to be found
};

// A number typed or pasted into an integer or decimal field that is no number.
struct ConditionError
{
    QString field;      // field code
    QString value;      // the text as typed
    QString message;    // what the user is told
};

namespace record_list {

// "select *" + line break + "from V_A a where 1=1".
QString BaseStatement(const Category &category);

// The condition chain of a panel, each condition beginning with " and ". Returns false
// (and fills *error) when an integer or decimal field holds text that is no number.
bool BuildConditions(const QueryPanelValues &values, const Category &category, const QString &dbMode,
                     QString *conditions, ConditionError *error = nullptr, const CaptionList *captions = nullptr);

// Whether a text is a whole number / a decimal number as a condition may take it.
bool IsIntegerText(const QString &text);
bool IsDecimalText(const QString &text);

// base statement + conditions + sort clause.
QString RecordStatement(const Category &category, const QString &conditions, const QString &sortClause);
// The records added after lastKey, newest first (every record when lastKey is empty).
QString AddedRecordsStatement(const Category &category, const QString &lastKey);

} // namespace record_list
