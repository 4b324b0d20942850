/*
 * Builds the SQL text for the loan screens of a category and carries out its two writes, lending
 * and returning. The statement builders only join strings. The register's listing is
 * RegisterBaseStatement, then the condition chain from RegisterConditions, then a fixed ordering.
 * Reminders and overdue counts keep open loans (istate=1) due at or before a moment. LendRecord
 * and ReturnLoan each hold a Transaction and reach commit only after every write has posted, so an
 * exception thrown on the way leaves nothing committed. Table names come from the category's
 * prefix or from its borrowTable() and recordTable().
 */
#include "borrowing/borrow_sql.h"

#include "common/base_func.h"
#include "common/dataset.h"

#include <QRegularExpression>

namespace borrowing {

namespace {

// " and col <= E", " and col >= S" or " and col between S and E"; nothing when both
// are empty.
QString rangeCondition(const QString &column, const QDate &from, const QDate &to, const QString &dbMode)
{
    // Only an invalid QDate counts as empty. For example, a valid from with an invalid to takes
    // the second branch and gives " and col >= " followed by the day number of from.
    const bool hasFrom = from.isValid();
    const bool hasTo = to.isValid();
    if (hasTo && !hasFrom)
        return QStringLiteral(" and ") + column + QStringLiteral(" <= ") + DateToSqlNumber(dbMode, to);
    if (hasFrom && !hasTo)
        return QStringLiteral(" and ") + column + QStringLiteral(" >= ") + DateToSqlNumber(dbMode, from);
    if (hasFrom && hasTo)
        return QStringLiteral(" and ") + column + QStringLiteral(" between ") + DateToSqlNumber(dbMode, from)
            + QStringLiteral(" and ") + DateToSqlNumber(dbMode, to);
    return QString();
}

bool isNumberText(const QString &text, bool wholeNumber)
{
    // The whole pattern is an optional minus and then digits. "-12" passes, while "1.0" and "+3"
    // fail. The text is trimmed before the call, so surrounding spaces never reach it.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    // The decimal pattern accepts "3.", ".5" and "-0.25". It rejects a lone ".", "1e3" and "1,5".
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return (wholeNumber ? whole : decimal).match(text).hasMatch();
}

QString registerColumns()
{
    // The select list ends in a comma on purpose, because both statements append the loan's state
    // and remark after it. That keeps the register and the reminders on the same columns: the
    // loan's IID first, then every record column, then the loan fields.
    return QStringLiteral("select c.IID,a.*,c.SUSER,c.SAIM,c.DSDATE,c.DEDATE,c.DSJEDATE,");
}

} // namespace

QString RegisterBaseStatement(const Category &category)
{
    // a is the record table and c the loan table. The join gives one row per loan, so a record
    // without loans never appears, and a record with three loans appears three times.
    return registerColumns() + QStringLiteral("\nc.ISTATE as IBSTATE,c.SREMARK \nfrom ") + category.prefix
        + QStringLiteral("_a a, ") + category.prefix + QStringLiteral("_aborrow c where a.aiid=c.aiid");
}

bool RegisterConditions(const RegisterFilter &filter, const QString &dbMode, const CaptionList *captions,
                        QString *conditions, QString *message)
{
    QString c;
    const QStringList &codes = FieldCodes();
    // Conditions collect by family first, so the chain holds every text condition, then every
    // number condition, then codes, then dates, each group in FieldCodes order. For example, a
    // filled AI01 and a filled AS01 give the AS01 like-condition before AI01=…, whatever their
    // order in FieldCodes.
    QString fieldsByFamily[4];   // text, number, code, date conditions in the field order
    for (const QString &f : codes) {
        switch (FamilyOf(f)) {
        case FieldFamily::Text:
        case FieldFamily::LongText: {
            // A text filter matches anywhere in the field: "abc" becomes like '%abc%', with the
            // quotes in the text doubled by SqlQuote.
            const QString t = filter.texts.value(f).trimmed();
            if (!t.isEmpty())
                fieldsByFamily[0] += QStringLiteral(" and ") + f + QStringLiteral(" like '%") + SqlQuote(t)
                    + QStringLiteral("%'");
            break;
        }
        case FieldFamily::Integer:
        case FieldFamily::Decimal: {
            // The value goes into the statement bare: it has to be a number.
            const QString typed = filter.texts.value(f);
            // The untrimmed text is kept for the message, so the user sees exactly what was typed.
            const QString t = typed.trimmed();
            if (t.isEmpty())
                break;
            // "2.5" passes for a decimal field, but an integer field rejects it and the whole call
            // fails.
            const bool whole = FamilyOf(f) == FieldFamily::Integer;
            if (!isNumberText(t, whole)) {
                if (message) {
                    const QString caption = captions ? captions->caption(f) : QString();
                    *message = QStringLiteral("查询条件“%1”中的“%2”不是有效的%3，请重新输入。")
                                   .arg(caption.isEmpty() ? f : caption, typed,
                                        whole ? QStringLiteral("整数") : QStringLiteral("数字"));
                }
                // Failing here leaves *conditions untouched, even for the fields already handled,
                // so the caller keeps its previous chain.
                return false;
            }
            fieldsByFamily[1] += QStringLiteral(" and ") + f + QLatin1Char('=') + t;
            break;
        }
        case FieldFamily::Code: {
            // An empty code means that no code was chosen, and it adds nothing.
            const QString v = filter.codes.value(f);
            if (!v.isEmpty())
                fieldsByFamily[2] += QStringLiteral(" and ") + f + QLatin1Char('=') + v;
            break;
        }
        case FieldFamily::Date:
            // Either end of a date range may be empty; rangeCondition chooses <=, >= or between.
            fieldsByFamily[3] += rangeCondition(f, filter.dateFrom.value(f), filter.dateTo.value(f), dbMode);
            break;
        default:
            break;
        }
    }
    // The four groups join in the fixed order text, number, code, date.
    for (const QString &part : fieldsByFamily)
        c += part;
    // The loan's own conditions (state, borrower, lending range, due range) follow all the field
    // conditions.
    if (!filter.state.isEmpty())
        c += QStringLiteral(" and c.istate=") + filter.state;
    const QString who = filter.borrower.trimmed();
    if (!who.isEmpty())
        c += QStringLiteral(" and c.suser like '%") + SqlQuote(who) + QStringLiteral("%'");
    c += rangeCondition(QStringLiteral("c.dsdate"), filter.lentFrom, filter.lentTo, dbMode);
    c += rangeCondition(QStringLiteral("c.dedate"), filter.dueFrom, filter.dueTo, dbMode);
    // Both out-pointers are optional. With null conditions the call only validates.
    if (conditions)
        *conditions = c;
    return true;
}

QString RegisterStatement(const Category &category, const QString &conditions)
{
    // The earliest lending date comes first, and the due date breaks ties.
    return RegisterBaseStatement(category) + conditions + QStringLiteral(" order by c.dsdate,c.dedate");
}

QString RemindStatement(const Category &category, const QDateTime &moment, const QString &dbMode,
                        const QString &borrower)
{
    // Only open loans (istate=1) due at or before the moment are kept. The moment is passed on as
    // a QDateTime, not a QDate.
    QString s = registerColumns() + QStringLiteral(" c.ISTATE as IBSTATE,c.SREMARK from ") + category.prefix
        + QStringLiteral("_a a, ") + category.prefix
        + QStringLiteral("_aborrow c where a.aiid=c.aiid  and c.istate=1  and c.DEDATE<=")
        + DateToSqlNumber(dbMode, moment);
    // A null borrower means everyone. An empty but non-null string still adds SUSER='', and then
    // only loans without a borrower are kept.
    if (!borrower.isNull())
        s += QStringLiteral(" and c.SUSER='") + SqlQuote(borrower) + QLatin1Char('\'');
    return s + QStringLiteral(" order by c.dedate");
}

QString OverdueCountStatement(const Category &category, const QDateTime &moment, const QString &dbMode)
{
    // This applies the same open-and-due filter as RemindStatement, without a borrower, but names
    // the table through borrowTable(). count(*) always returns exactly one row.
    return QStringLiteral("select count(*) from ") + category.borrowTable()
        + QStringLiteral(" c where c.istate=1 and c.DEDATE<=") + DateToSqlNumber(dbMode, moment);
}

QString HistoryStatement(const Category &category, const QString &aiid)
{
    // Lists every loan of the record, open and returned, newest lending date first.
    return QStringLiteral("select * from ") + category.borrowTable() + QStringLiteral(" where aiid=") + aiid
        + QStringLiteral(" order by dsdate desc");
}

QString BorrowersStatement()
{
    // The statement has one select per category, and the union drops names that repeat across
    // categories. "order by 1" sorts on the single SUSER column. Empty names are left out in each
    // category.
    QStringList parts;
    for (const Category &c : Categories())
        parts << QStringLiteral("select SUSER from ") + c.borrowTable() + QStringLiteral(" where SUSER<>''");
    return parts.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1");
}

void LendRecord(const Category &category, qint64 aiid, const LoanInput &input, Query *recordList)
{
    // "where 1<>1" opens the loan table's columns with no rows, so append() starts from a blank
    // row.
    Query loan;
    loan.setSql(QStringLiteral("select * from ") + category.borrowTable() + QStringLiteral(" where 1<>1"));
    Query record;
    // mark is the caller's record list when one is given; otherwise it is later pointed at the
    // record read by key.
    Query *mark = recordList;
    int markRow = -1;
    QVariant oldMark;
    int markColumn = -1;
    // The Transaction is committed only at the end of the try block.
    Transaction t;
    try {
        loan.open();
        loan.append();
        loan.fieldByName(QStringLiteral("AIID")).setValue(aiid);
        loan.fieldByName(QStringLiteral("SUSER")).setValue(input.borrower);
        loan.fieldByName(QStringLiteral("SAIM")).setValue(input.aim);
        loan.fieldByName(QStringLiteral("DSDATE")).setValue(input.lent.isValid() ? QVariant(input.lent) : QVariant());
        loan.fieldByName(QStringLiteral("DEDATE")).setValue(input.due.isValid() ? QVariant(input.due) : QVariant());
        // A new loan is always open (state 1).
        loan.fieldByName(QStringLiteral("ISTATE")).setValue(1);
        loan.fieldByName(QStringLiteral("SREMARK")).setValue(input.remark);
        loan.post();

        // Without a list the record row must still exist. If it is gone, the throw comes before
        // commit, so the posted loan is not committed either.
        if (!mark) {
            record.setSql(QStringLiteral("select * from ") + category.recordTable() + QStringLiteral(" where AIid=")
                          + QString::number(aiid));
            record.open();
            if (record.isEmpty())
                throw DbError(QStringLiteral("档案记录已不存在"), record.sql());
            mark = &record;
        }
        // The row position and its old AC10 value are taken before the edit, so the catch block
        // can put the list row back after a failed post or commit.
        markRow = mark->recNo();
        markColumn = mark->fieldIndex(QStringLiteral("AC10"));
        oldMark = markRow >= 0 && markColumn >= 0 ? mark->value(markRow, markColumn) : QVariant();
        mark->edit();
        // AC10 = 2 marks the record as lent; ReturnLoan sets it back to 1.
        mark->fieldByName(QStringLiteral("AC10")).setValue(2);
        mark->post();
        t.commit();
    } catch (...) {
        // The record list shows the database as it is again.
        if (mark && mark->isEditing())
            mark->cancel();
        else if (mark == recordList && recordList && markRow >= 0 && markColumn >= 0
                 && recordList->value(markRow, markColumn) != oldMark)
            recordList->setStoredValue(markRow, markColumn, oldMark);
        // The exception is rethrown unchanged once the list is restored, so the caller still sees
        // the failure.
        throw;
    }
}

void ReturnLoan(const Category &category, qint64 iid, qint64 aiid, const QDate &returned, const QString &remark)
{
    const QString id = QString::number(iid);
    const QString recordId = QString::number(aiid);
    Transaction t;
    Query loan;
    // The loan is read by its key, and a missing row throws before anything is written.
    loan.setSql(QStringLiteral("select * from ") + category.borrowTable() + QStringLiteral(" where iid=") + id);
    loan.open();
    if (loan.isEmpty())
        throw DbError(QStringLiteral("借阅记录已不存在"), loan.sql());
    loan.edit();
    // State 2 marks the loan as returned.
    loan.fieldByName(QStringLiteral("ISTATE")).setValue(2);
    loan.fieldByName(QStringLiteral("DSJEDATE")).setValue(returned);
    loan.fieldByName(QStringLiteral("SREMARK")).setValue(remark);
    loan.post();

    // The record stays marked lent while another of its loans is open.
    Query others;
    // Counts the record's other open loans, leaving out the loan being returned. For example, with
    // two open loans on one record, returning one leaves the count at 1, and AC10 stays 2.
    others.setSql(QStringLiteral("select count(*) from ") + category.borrowTable()
                  + QStringLiteral(" where istate=1 and AIid=") + recordId + QStringLiteral(" and iid<>") + id);
    others.open();
    if (others.number(0, 0) == 0) {
        Query record;
        record.setSql(QStringLiteral("select * from ") + category.recordTable() + QStringLiteral(" where AIid=")
                      + recordId);
        record.open();
        // A missing record row is skipped here, unlike in LendRecord, and the return still
        // commits.
        if (!record.isEmpty()) {
            record.edit();
            record.fieldByName(QStringLiteral("AC10")).setValue(1);
            record.post();
        }
    }
    // The loan update and the mark update commit together.
    t.commit();
}

} // namespace borrowing
