/*
 * Computes the preset for a new record's field from the user's remembered text and the field's
 * rule. It also builds the statements that read and store that text, quoting each spliced value
 * with SqlQuote.
 */
#include "records/presets.h"

#include "common/base_func.h"
#include "common/dates.h"

#include <limits>

namespace {
// The remembered text read as an integer plus one; empty when it is no integer.
QString incremented(const QString &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // The largest qint64 has no successor, so it yields empty instead of overflowing.
    if (!ok || n == std::numeric_limits<qint64>::max())
        return QString();
    // Leading zeros are lost: "0041" becomes "42".
    return QString::number(n + 1);
}
}

QVariant PresetValue(const QString &remembered, int rule, const QString &typeLetter, bool dateEditor)
{
    QString v = remembered;
    // With nothing remembered, every rule leaves the field empty.
    if (v.isEmpty())
        return QVariant();
    const QString t = typeLetter.trimmed().toUpper();
    // Repeat, and any unknown rule, keep the text unchanged.
    if (rule == PresetEmpty)
        v.clear();
    else if (rule == PresetIncrement && t == QLatin1String("S"))
        v = incremented(v);
    else if (rule == PresetIncrement && t == QLatin1String("I") && !dateEditor)
        v = incremented(v);
    if (v.isEmpty())
        return QVariant();
    if (dateEditor) {
        bool ok = false;
        // Example: "45000" is read as 45000 days and passed to DaysToDateTime. Text that is not a
        // number gives no value.
        const double days = v.trimmed().toDouble(&ok);
        if (!ok)
            return QVariant();
        return DaysToDateTime(days);
    }
    return v;
}

QString RememberedDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The cast drops any fraction of the day count.
    return QString::number(qint64(DateToDays(date)));
}

QString PresetSql(const QString &table, const QString &field, const QString &userId)
{
    return QStringLiteral("select a.inewtype, b.snewvalue, a.sfieldtype from S_FIELD a ,S_NEWVALUE b where "
                          "a.STABLE=b.STABLE and a.SFIELD=B.SFIELD and a.SFIELD='")
        + SqlQuote(field) + QStringLiteral("' and a.STABLE='") + SqlQuote(table) + QStringLiteral("' and b.SUSERID='")
        + SqlQuote(userId) + QStringLiteral("'");
}

QString RememberValueSql(const QString &table, const QString &field, const QString &userId, const QString &value)
{
    // This only changes an existing S_NEWVALUE row. When the user has no row for this field,
    // nothing is stored.
    return QStringLiteral("update S_NEWVALUE set snewvalue='") + SqlQuote(value) + QStringLiteral("' where sfield='")
        + SqlQuote(field) + QStringLiteral("' and SUSERID='") + SqlQuote(userId) + QStringLiteral("' and STABLE='")
        + SqlQuote(table) + QStringLiteral("'");
}
