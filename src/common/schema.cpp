/*
 * Answers from a table name alone which columns identify a row. Names are trimmed and upper-cased,
 * then matched against fixed names and patterns. IdentityColumnOf covers tables keyed by a
 * database-assigned column, and KeyColumnsOf checks three tables with their own key columns before
 * falling back to it. IsDateColumnName lets the readers mark date-time columns.
 */
#include "common/schema.h"

#include <QRegularExpression>

QString IdentityColumnOf(const QString &table)
{
    const QString t = table.trimmed().toUpper();
    // For example, "t_ac03" gives "AC03", while AC00 and AC11 do not match.
    static const QRegularExpression codeTable(QStringLiteral("^[VUTR]_(AC(0[1-9]|10))$"));
    if (auto m = codeTable.match(t); m.hasMatch())
        return m.captured(1);
    static const QRegularExpression recordTable(QStringLiteral("^[VUTR]_A$"));
    if (recordTable.match(t).hasMatch())
        return QStringLiteral("AIID");
    static const QRegularExpression idTable(QStringLiteral("^([VUTR]_(BIN|ABORROW)|S_(EASY|QUERY|TREE|ORDER|NEWVALUE))$"));
    if (idTable.match(t).hasMatch())
        return QStringLiteral("IID");
    return QString();
}

QStringList KeyColumnsOf(const QString &table)
{
    const QString t = table.trimmed().toUpper();
    if (t == QLatin1String("S_SET"))
        return {QStringLiteral("SNAME")};
    if (t == QLatin1String("S_USER"))
        return {QStringLiteral("SUSERID")};
    if (t == QLatin1String("S_FIELD"))
        return {QStringLiteral("STABLE"), QStringLiteral("SFIELD")};
    const QString id = IdentityColumnOf(t);
    return id.isEmpty() ? QStringList() : QStringList{id};
}

bool IsDateColumnName(const QString &column)
{
    static const QRegularExpression re(QStringLiteral("^(AD0[1-4]|DSDATE|DEDATE|DSJEDATE)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(column.trimmed()).hasMatch();
}
