/*
 * Builds an archive number and a short-code query by plain string concatenation, with no quoting.
 */
#include "records/archive_number.h"

QString ComposeArchiveNumber(const ArchiveNumberParts &p)
{
    // An empty fonds also drops its dash, so the number then starts with "WS·".
    QString s = p.fonds;
    if (!p.fonds.isEmpty())
        s += QLatin1Char('-');
    s += QStringLiteral("WS·") + p.year + QLatin1Char('-');
    if (p.retention)
        s += *p.retention + QLatin1Char('-');
    if (p.department)
        s += *p.department + QLatin1Char('-');
    // An empty item number leaves a trailing dash. Padding never truncates, so "12345" keeps all
    // five digits.
    if (!p.itemNumber.isEmpty())
        s += p.itemNumber.rightJustified(4, QLatin1Char('0'));
    return s;
}

QString ArchiveCodeSql(const QString &prefix, const QString &codeField, const QString &key)
{
    const QString c = codeField.toUpper();
    return QStringLiteral("select %1CODE from %2_%1 where %1=%3").arg(c, prefix, key);
}
