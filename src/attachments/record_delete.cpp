/*
 * Deletes records and their attachment rows in chunks of kDeleteChunk keys, so no statement
 * carries more than that many keys. DeleteAttachmentRows first selects the IIDs of the attachment
 * rows that match a chunk and then deletes those rows with the same condition. DeleteRecordRows
 * deletes the record rows by AIID. Both build their where clause with keyCondition.
 */
#include "attachments/record_delete.h"

#include "common/base_func.h"
#include "common/dataset.h"

namespace {

// " where ifid=7" for one key, " where ifid in (7,8,9)" for several.
QString keyCondition(const QString &column, const QList<qint64> &keys, int from, int count)
{
    // Count is at least 1 here, because both loops call this only while from is below keys.size().
    if (count == 1)
        return QStringLiteral(" where ") + column + QLatin1Char('=') + QString::number(keys.at(from));
    QString list;
    // Eight characters per key is only a capacity hint; longer numbers just grow the string.
    list.reserve(count * 8);
    for (int i = from; i < from + count; ++i) {
        if (i > from)
            list += QLatin1Char(',');
        list += QString::number(keys.at(i));
    }
    return QStringLiteral(" where ") + column + QStringLiteral(" in (") + list + QLatin1Char(')');
}

} // namespace

QList<qint64> DeleteAttachmentRows(Query &query, const Category &category, const QList<qint64> &keys)
{
    QList<qint64> iids;
    const QString table = category.binTable();
    // With 1200 keys and chunks of 500, the chunks start at 0, 500 and 1000, holding 500, 500 and
    // 200 keys. An empty list runs no statement and returns an empty list.
    for (int from = 0; from < keys.size(); from += kDeleteChunk) {
        const int count = qMin(kDeleteChunk, int(keys.size()) - from);
        const QString where = keyCondition(QStringLiteral("ifid"), keys, from, count);
        // Selecting with the same where as the delete makes the returned IIDs exactly the rows
        // this chunk removes.
        const QString select = QStringLiteral("select iid,sfilename,sfileext from ") + table + where;
        if (!OpenQuery(query, select))
            throw DbError(QStringLiteral("读不出附件"), select);
        query.fetchAll();
        for (int r = 0; r < query.recordCount(); ++r)
            iids << query.value(r, 0).toLongLong();
        query.close();
        ExecSql(query, QStringLiteral("delete from ") + table + where);
    }
    return iids;
}

void DeleteRecordRows(Query &query, const Category &category, const QList<qint64> &keys)
{
    const QString table = category.recordTable();
    for (int from = 0; from < keys.size(); from += kDeleteChunk) {
        const int count = qMin(kDeleteChunk, int(keys.size()) - from);
        // Record rows are keyed by AIID, while attachment rows are found by ifid.
        ExecSql(query, QStringLiteral("delete from ") + table + keyCondition(QStringLiteral("AIID"), keys, from, count));
    }
}
