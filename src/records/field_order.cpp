/*
 * Keeps S_FIELD.INO as the display order. The catalogue is read in one order and the whole result
 * is fetched; setIno then rewrites INO row by row inside one transaction. FieldMoveChanges gives
 * 1-based positions while setIno takes 0-based rows, hence c.first - 1.
 */
#include "records/field_order.h"

#include "common/base_func.h"
#include "common/dataset.h"

QList<QPair<int, int>> FieldMoveChanges(int rowCount, int a, bool up)
{
    if (a < 1 || a > rowCount)
        return {};
    if (up) {
        if (a == 1)
            return {};
        // Example: rowCount 5, a 3 and up give {(2,3),(3,2)}, and MoveField returns 2.
        return {{a - 1, a}, {a, a - 1}};
    }
    if (a == rowCount)
        return {};
    return {{a, a + 1}, {a + 1, a}};
}

QString FieldOrderSql(const QString &table)
{
    return QStringLiteral("select * from S_FIELD  where stable='") + SqlQuote(table) + QStringLiteral("' order by ino");
}

QString FieldRenumberSql(const QString &table)
{
    return QStringLiteral("select * from S_FIELD  where stable='") + SqlQuote(table)
        + QStringLiteral("'  order by idisplay desc, ino");
}

namespace {
// Sets INO of the row at a 0-based position when it differs.
void setIno(Query &q, int row, int ino)
{
    q.moveTo(row);
    const int col = q.fieldIndex(QStringLiteral("INO"));
    // A row that already holds the wanted INO is not written, so renumbering a table already in
    // order posts nothing.
    if (!q.isNull(row, col) && q.number(row, col) == ino)
        return;
    q.edit();
    q.setValue(col, ino);
    q.post();
}
}

int MoveField(Query &q, const QString &table, int a, bool up)
{
    if (!OpenQuery(q, FieldOrderSql(table)))
        return a;
    q.fetchAll();
    const QList<QPair<int, int>> changes = FieldMoveChanges(q.recordCount(), a, up);
    if (changes.isEmpty())
        return a;
    try {
        Transaction t(q.connection());
        for (const auto &c : changes)
            setIno(q, c.first - 1, c.second);
        t.commit();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return a;
    }
    return up ? a - 1 : a + 1;
}

bool RenumberFields(Query &q, const QString &table)
{
    if (!OpenQuery(q, FieldRenumberSql(table)))
        return false;
    q.fetchAll();
    try {
        Transaction t(q.connection());
        // FieldRenumberSql returns rows with the larger IDISPLAY first, so those rows receive the
        // lowest numbers.
        for (int r = 0; r < q.recordCount(); ++r)
            setIno(q, r, r + 1);
        t.commit();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return false;
    }
    return true;
}
