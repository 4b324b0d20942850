/*
 * Helpers shared across the program: message shortcuts, statement runners that show error boxes,
 * pick-list filling, small text and path helpers, SQL quoting, date parsing with day-number
 * conversion, and building a table's sort clause from s_order. OpenQuery and ExecSql both close
 * and reuse the query they are given, so any earlier result on it is lost. On failure OpenQuery
 * reports the error and returns false, while ExecSql reports it and rethrows.
 */
#include "common/base_func.h"

#include "common/dates.h"
#include "common/messages.h"

#include <QDir>

#include <algorithm>

void ShowInfo(const QString &text) { messages().info(text); }
void ShowWarning(const QString &text) { messages().warning(text); }
void ShowError(const QString &text) { messages().error(text); }
bool AskConfirm(const QString &text) { return messages().confirm(text); }

QString SqlErrorText(const DbError &e)
{
    return e.message() + QStringLiteral("\n\r") + e.sql();
}

bool OpenQuery(Query &query, const QString &sql)
{
    // The query is closed before its SQL is replaced, so one query object can run any number of
    // statements in turn.
    query.close();
    query.setSql(sql);
    try {
        query.open();
        return true;
    } catch (const DbError &e) {
        // A failed query is left closed.
        query.close();
        // A statement the user stopped needs no box.
        if (!e.cancelled())
            ShowError(e.message() + QStringLiteral("\n\r") + sql);
        return false;
    }
}

void ExecSql(Query &query, const QString &sql)
{
    query.close();
    query.setSql(sql);
    try {
        query.exec();
    } catch (const DbError &e) {
        ShowError(e.message() + QStringLiteral("\n\r") + sql);
        // Rethrown after the box, so the caller decides whether to go on.
        throw;
    }
}

bool AskSaveChanges(Query &dataset)
{
    // The result tells whether there was an edit to settle; it is also true when the user chose to
    // discard it.
    if (!dataset.isEditing())
        return false;
    if (AskConfirm(QStringLiteral("数据已修改，要保存吗?")))
        dataset.post();
    else
        dataset.cancel();
    return true;
}


QString PickList::display(const QString &value) const
{
    const int i = values.indexOf(value);
    // An unknown value, or one with no matching item, is shown as it is.
    return i >= 0 && i < items.size() ? items[i] : value;
}

bool FillPickListFromQuery(PickList &list, Query &query, const QString &sql)
{
    list.clear();
    if (!OpenQuery(query, sql))
        return false;
    for (int r = 0; r < query.recordCount(); ++r) {
        // Column 0 gives the values and column 1 the items, both trimmed.
        list.values << query.text(r, 0).trimmed();
        list.items << query.text(r, 1).trimmed();
    }
    return true;
}

void FillPickListFromLines(PickList &list, const QStringList &lines)
{
    list.clear();
    for (const QString &line : lines) {
        // Only the first tab splits the line, so "Red\tR" gives item Red with value R. A line
        // without a tab becomes an item with an empty value.
        const int tab = line.indexOf(QLatin1Char('\t'));
        list.items << (tab < 0 ? line : line.left(tab));
        list.values << (tab < 0 ? QString() : line.mid(tab + 1));
    }
}


QString PadNumber(qint64 n, int width)
{
    QString s = QString::number(n);
    // PadNumber(7, 3) gives "007"; a number already as wide or wider is kept whole.
    while (s.size() < width)
        s.prepend(QLatin1Char('0'));
    return s;
}

QString ReverseText(const QString &s)
{
    // Only the first 255 characters are kept and reversed, so "abc" gives "cba".
    QString r = s.left(255);
    std::reverse(r.begin(), r.end());
    return r;
}

QString ChooseText(bool flag, const QString &a, const QString &b)
{
    return flag ? a : b;
}

QString TempFolderPath()
{
    // The path is cut to 254 characters so that the added slash keeps it within 255.
    QString p = QDir::tempPath().left(254);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString SqlQuote(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

DateConvertError::DateConvertError(const QString &t, bool s)
    : std::runtime_error(t.toStdString()), text(t), silent(s)
{
}

QDateTime ParseDateText(const QString &s)
{
    // Exactly eight characters are read as yyyymmdd without trimming. A group that is no number
    // counts as 0, which makes the date invalid and raises a non-silent error.
    if (s.size() == 8) {
        auto group = [&](int from, int len) {
            bool ok = false;
            const int v = s.mid(from, len).toInt(&ok);
            return ok ? v : 0;
        };
        const QDate d(group(0, 4), group(4, 2), group(6, 2));
        if (!d.isValid())
            throw DateConvertError(QStringLiteral("“%1”不是有效的日期").arg(s), false);
        return QDateTime(d, QTime(0, 0));
    }
    const QString t = s.trimmed();
    // Month and day may have one or two digits, separated by dashes or slashes.
    for (const char *fmt : {"yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // A time after one or more spaces is accepted with or without seconds.
    const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 2) {
        const QDate d = QDate::fromString(parts[0], QStringLiteral("yyyy-M-d"));
        QTime tm = QTime::fromString(parts[1], QStringLiteral("H:m:s"));
        if (!tm.isValid())
            tm = QTime::fromString(parts[1], QStringLiteral("H:m"));
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
    }
    // Errors from these forms are marked silent, while the eight-digit form's error is not.
    throw DateConvertError(QStringLiteral("“%1”不是有效的日期").arg(s), true);
}

QString DateToSqlNumber(const QString &mode, const QDateTime &date)
{
    double days = DateTimeToDays(date);
    if (mode == QLatin1String("1"))
        days -= 2;
    // With 15 significant digits a time of day survives as a fraction. In mode "1", a
    // DateTimeToDays result of 100.5 prints as "98.5".
    return QString::number(days, 'g', 15);
}

QString DateToSqlNumber(const QString &mode, const QDate &date)
{
    return DateToSqlNumber(mode, QDateTime(date, QTime(0, 0)));
}

QString BuildSortClause(Query &query, const QString &table)
{
    if (!OpenQuery(query, QStringLiteral("select sfield, stype from  s_order where stable='") + table
                              + QStringLiteral("' order by ino")))
        return QString();
    QString s;
    for (int r = 0; r < query.recordCount(); ++r) {
        const QString field = query.text(r, 0);
        if (field.isEmpty())
            continue;
        // Only an exact "DESC" sorts downward; any other value sorts upward.
        if (query.text(r, 1) == QLatin1String("DESC"))
            s += field + QStringLiteral(" DESC,");
        else
            s += field + QStringLiteral(" ,");
    }
    if (s.isEmpty())
        return QString();
    // The trailing comma is dropped. Rows (A, DESC) and (B, ASC) give " order by A DESC,B ".
    s.chop(1);
    return QStringLiteral(" order by ") + s;
}
