/*
 * Turns a batch-edit choice into one update statement. The field code is checked first, and its
 * catalogue type letter picks the branch; the value is then either spliced as a literal or
 * replaced by null. Each statement ends with "where 1=1 " plus the condition chain, so an empty
 * chain still forms a valid clause and selects every record.
 */
#include "records/batch_edit_sql.h"

#include "common/base_func.h"
#include "common/field_catalogue.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {
QString setNull(const QString &table, const QString &field, const QString &c)
{
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + field + QStringLiteral("=null  where 1=1 ") + c;
}

QString setValue(const QString &table, const QString &field, const QString &value, const QString &c)
{
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + field + QLatin1Char('=') + value
        + QStringLiteral(" where 1=1 ") + c;
}

bool isInteger32(const QString &s, qint64 *out)
{
    // Example: "+5" passes and is written as "5". "2147483648" fits a qint64 but exceeds the
    // qint32 range, so it is refused.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    if (!re.match(s).hasMatch())
        return false;
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return false;
    *out = n;
    return true;
}

bool isDecimal(const QString &s)
{
    // Text such as "1e400" matches the pattern but is still refused, because its conversion does
    // not give a finite number.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(s).hasMatch())
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && std::isfinite(d);
}
}

QString BatchEditStatement(const QString &table, const QString &field, const BatchEditValue &value,
                           const QString &conditions, const QString &dbMode, BatchEditProblem *problem)
{
    BatchEditProblem dummy;
    // A null problem pointer writes into a local instead, so callers may ignore the reason.
    BatchEditProblem &p = problem ? *problem : dummy;
    p = BatchEditProblem::None;
    const QString f = field.trimmed().toUpper();
    if (!IsFieldCode(f)) {
        p = BatchEditProblem::NoField;
        return QString();
    }
    const QString letter = TypeLetterOf(f);
    using K = BatchEditValue::Kind;

    // For code fields, "(空白)" clears the field and a chosen key is written as a bare number.
    // Nothing, or a key that is not an integer, gives NoCode.
    if (letter == QLatin1String("C")) {
        qint64 key = 0;
        switch (value.kind) {
        case K::Blank:
            return setNull(table, f, conditions);
        case K::Code:
            if (isInteger32(value.text.trimmed(), &key))
                return setValue(table, f, QString::number(key), conditions);
            break;
        default:
            break;
        }
        p = BatchEditProblem::NoCode;
        return QString();
    }

    if (letter == QLatin1String("D")) {
        if (value.kind == K::Date && value.date.isValid())
            return setValue(table, f, DateToSqlNumber(dbMode, value.date), conditions);
        // Any date value that is not a valid picked day, Nothing included, clears the field rather
        // than reporting a problem.
        return setNull(table, f, conditions);
    }

    // Text, integer and decimal fields share one edit.
    const QString typed = value.kind == K::Text ? value.text : QString();
    if (letter == QLatin1String("S")) {
        if (typed.isEmpty())
            return setNull(table, f, conditions);
        // Text keeps its leading and trailing spaces; only the number branches below trim.
        return setValue(table, f, QLatin1Char('\'') + SqlQuote(typed) + QLatin1Char('\''), conditions);
    }
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return setNull(table, f, conditions);
    if (letter == QLatin1String("I")) {
        qint64 n = 0;
        if (!isInteger32(t, &n)) {
            p = BatchEditProblem::NotInteger;
            return QString();
        }
        return setValue(table, f, QString::number(n), conditions);
    }
    if (!isDecimal(t)) {
        p = BatchEditProblem::NotNumber;
        return QString();
    }
    return setValue(table, f, t, conditions);
}
