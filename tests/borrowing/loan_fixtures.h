#pragma once
// Records and loans of category "01" for the lending tests, written straight into the
// fixture's database (dates as the engine's day numbers).

#include <QDate>
#include <QString>

#include "common/base_func.h"
#include "common/base_var.h"
#include "test_support.h"

namespace loan_fixtures {

inline const Category &V() { return Categories()[0]; }

// The first value of the first row, "<none>" when there is none.
inline QString scalar(const QString &sql)
{
    Query q;
    if (!OpenQuery(q, sql) || q.isEmpty())
        return QStringLiteral("<none>");
    return q.text(0, 0);
}

inline QString day(const QDate &d)
{
    return DateToSqlNumber(App().dbMode, d);
}

// A record; returns its key.
inline qint64 addRecord(testing_support::Fixture &f, const QString &title, int year = 2024, int office = 1,
                        int lent = 1)
{
    f.sql(QStringLiteral("insert into V_A(AS01,AI01,AC02,AC10) values('%1',%2,%3,%4)")
              .arg(title)
              .arg(year)
              .arg(office)
              .arg(lent));
    return scalar(QStringLiteral("select max(AIID) from V_A")).toLongLong();
}

// A loan of a record (of another category's table when given); returns its key.
inline qint64 addLoan(testing_support::Fixture &f, qint64 aiid, const QString &who, const QDate &lent, int state = 1,
                      const QDate &due = QDate(), const QString &table = QStringLiteral("V_aborrow"))
{
    f.sql(QStringLiteral("insert into %6(AIID,SUSER,SAIM,DSDATE,DEDATE,ISTATE) values(%1,'%2','查阅',%3,%4,%5)")
              .arg(aiid)
              .arg(SqlQuote(who), day(lent), due.isValid() ? day(due) : QStringLiteral("NULL"))
              .arg(state)
              .arg(table));
    return scalar(QStringLiteral("select max(IID) from ") + table).toLongLong();
}

} // namespace loan_fixtures
