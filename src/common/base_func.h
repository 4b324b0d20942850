#pragma once
// Helpers shared by every layer: the four messages, running SQL text with the standard
// error report, pick lists, the sort clause, date conversions and small text utilities.
// The fillers of drop-downs and trees are in forms/widget_func.h.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "common/dataset.h"
#include "common/scramble.h"


// Message boxes: captions "提示", "警告", "错误", "确认".
void ShowInfo(const QString &text);
void ShowWarning(const QString &text);
void ShowError(const QString &text);
bool AskConfirm(const QString &text);

// Closes the query, sets its statement, opens it on its first row. On a database
// error shows "错误" with the message and the statement and returns false; a statement
// the user stopped returns false without a box.
bool OpenQuery(Query &query, const QString &sql);
// Runs a statement without rows. On a database error shows the same box and
// throws the DbError on, so the caller's action stops (and its transaction rolls back).
void ExecSql(Query &query, const QString &sql);
// The text of the error box for a failed statement.
QString SqlErrorText(const DbError &e);

// While the dataset is being edited or inserted: asks "数据已修改，要保存吗?",
// posts on OK and cancels otherwise, returning true. Otherwise returns false.
bool AskSaveChanges(Query &dataset);


// A grid column's code-to-name list: stored values and the texts shown for them.
struct PickList
{
    QStringList values;
    QStringList items;
    bool isEmpty() const { return values.isEmpty(); }
    QString display(const QString &value) const;   // the value itself when not listed
    void clear() { values.clear(); items.clear(); }
};
bool FillPickListFromQuery(PickList &list, Query &query, const QString &sql);
void FillPickListFromLines(PickList &list, const QStringList &lines);

// Tree node data: five text fields carried by every node (Qt::UserRole).
struct TGRec
{
    QString c1, c2, c3, c4, c5;
};

// Text, numbers and dates.
QString PadNumber(qint64 n, int width);
QString ReverseText(const QString &s);
QString ChooseText(bool flag, const QString &a, const QString &b);
QString TempFolderPath();
// Single quotes doubled, for splicing a text value between quotes.
QString SqlQuote(const QString &s);

// A date typed or stored as text cannot be read.
class DateConvertError : public std::runtime_error
{
public:
    DateConvertError(const QString &text, bool silent);
    QString text;
    bool silent;   // text that is no date at all aborts without a message
};
// Eight characters are yyyymmdd (a non-digit group counts as 0); anything else is read
// as "yyyy-mm-dd[ hh:mm[:ss]]". Throws DateConvertError when no valid date results.
QDateTime ParseDateText(const QString &s);
// Decimal day number for SQL: days since 1899-12-30 in mode "0", that minus 2 in mode "1".
QString DateToSqlNumber(const QString &mode, const QDateTime &date);
QString DateToSqlNumber(const QString &mode, const QDate &date);

// " order by AS01 ,AD01 DESC" from the category's S_ORDER rows, or "".
QString BuildSortClause(Query &query, const QString &table);
