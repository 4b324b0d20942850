#pragma once
// The loan statements and writes of a category, without widgets: the register's
// listing and its conditions, the reminders, the history, lending and returning.
// Dates are written as day numbers (DateToSqlNumber), never quoted; text values are
// spliced with their quotes doubled.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include "common/category.h"
#include "common/field_catalogue.h"

class Query;

namespace borrowing {

// What the register's query panel holds (hidden controls are empty).
struct RegisterFilter
{
    QHash<QString, QString> texts;      // AS01 .., AI01 .., AF01 ..: the edit's text
    QHash<QString, QString> codes;      // AC01 .. AC10: the chosen code, "" for none
    QHash<QString, QDate> dateFrom;     // AD01 .. AD04 (null = empty)
    QHash<QString, QDate> dateTo;
    QString state;                      // "1" lent, "2" returned, "" any
    QString borrower;
    QDate lentFrom, lentTo;             // borrowing date range
    QDate dueFrom, dueTo;               // due date range
};

// "select c.IID,a.*,c.SUSER,...\n...\nfrom V_a a, V_aborrow c where a.aiid=c.aiid"
QString RegisterBaseStatement(const Category &category);
// The register's condition chain, each condition beginning with " and ". Returns false
// with a message for the user when an integer or decimal field holds no number.
bool RegisterConditions(const RegisterFilter &filter, const QString &dbMode, const CaptionList *captions,
                        QString *conditions, QString *message);
// Base statement + conditions + " order by c.dsdate,c.dedate".
QString RegisterStatement(const Category &category, const QString &conditions);

// Open loans due up to a moment (its time of day counts), earliest due first; with a
// borrower, only that borrower's.
QString RemindStatement(const Category &category, const QDateTime &moment, const QString &dbMode,
                        const QString &borrower = QString());
// The same loans counted.
QString OverdueCountStatement(const Category &category, const QDateTime &moment, const QString &dbMode);
// Every loan of a record, newest borrowing date first.
QString HistoryStatement(const Category &category, const QString &aiid);
// The borrowers of earlier loans in every category, each once, in order.
QString BorrowersStatement();

// A new loan as the lend dialog takes it.
struct LoanInput
{
    QString borrower;
    QString aim;
    QDate lent;
    QDate due;          // null: no agreed return date
    QString remark;
};

// Lends the record aiid: a new open loan and the record's lent mark AC10 = 2, in one
// transaction. With a record list positioned on the record, the mark is posted through
// it, so that the list shows it at once; otherwise the record row is read by key.
// Throws DbError and leaves the database and the list as they were.
void LendRecord(const Category &category, qint64 aiid, const LoanInput &loan, Query *recordList);

// Returns loan iid of record aiid: state 2 with the actual return date and the
// remark; the record's lent mark becomes 1 unless another loan of the record is still
// open. One transaction; throws DbError and writes nothing then.
void ReturnLoan(const Category &category, qint64 iid, qint64 aiid, const QDate &returned, const QString &remark);

} // namespace borrowing
