/*
 * Turns the catalogue's tree set-up into SQL. Each level statement lists the distinct values of
 * one field among the category's records, restricted to the values of the levels above, which come
 * from the chosen node's path c1..c3. A path value is written according to the type of the level
 * it came from. Every statement returns the same columns: a display column, then the path
 * constants of the levels above, then the level's own value, the text 'null' for the unused deeper
 * slots up to the fifth column, and the category code in the sixth. This lets the tree be filled
 * from any level in the same way. Code levels also select the ORDER column of their code table as
 * a seventh column.
 */
#include "browser/tree_levels.h"

#include "common/dates.h"

namespace tree_levels {

QString DateValueSql(const QString &value, const QString &dbMode)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return QString();
    // A number is tried first, as a day count. It still goes through DaysToDateTime and
    // DateToSqlNumber, so the mode's shift is applied.
    bool isNumber = false;
    const double days = v.toDouble(&isNumber);
    if (isNumber)
        return DateToSqlNumber(dbMode, DaysToDateTime(days));
    try {
        return DateToSqlNumber(dbMode, ParseDateText(v));
    } catch (const DateConvertError &) {
        // A value that is neither a number nor date text gives an empty result, with no message.
        return QString();
    }
}

QString PathValueSql(const QString &type, const QString &value, const QString &dbMode)
{
    if (type == QLatin1String("S"))
        return QLatin1Char('\'') + SqlQuote(value) + QLatin1Char('\'');
    if (type == QLatin1String("D")) {
        // A date level compares the deeper levels with the node's day; text that
        // is no date gives a statement that finds nothing rather than one that fails.
        const QString n = DateValueSql(value, dbMode);
        return n.isEmpty() ? QStringLiteral("null") : n;
    }
    // I, F and C values, and unknown types, are written bare.
    return value;
}

namespace {
// A path value as a constant column of the statement.
QString Constant(const QString &value)
{
    // The leading comma appends the value as one more select column; it is always quoted, whatever
    // the level's type.
    return QStringLiteral(",'") + SqlQuote(value) + QLatin1Char('\'');
}
}

QString LevelStatement(const Category &category, const TreeLevels &levels, int k, const TGRec &node,
                       const QString &dbMode)
{
    // Only levels 1..4 exist; k counts from 1 while levels.level counts from 0.
    if (k < 1 || k > 4)
        return QString();
    const QString t = levels.level[k - 1].type;
    // F and P are indexed from 1, so F[k] and P[k] belong to level k; slot 0 stays empty.
    const QString F[5] = {QString(), levels.level[0].field, levels.level[1].field, levels.level[2].field,
                          levels.level[3].field};
    if (F[k].isEmpty())
        return QString();
    const QString P[4] = {QString(), node.c1, node.c2, node.c3};
    QString Q[4];
    // Q[i] is typed by level i's own type, not by level k's. Only the levels above k are filled.
    for (int i = 1; i < k; ++i)
        Q[i] = PathValueSql(levels.level[i - 1].type, P[i], dbMode);
    const QString table = category.recordTable();
    const QString code = category.code;
    // The code table is the prefix, an underscore and the field; prefix R with field AC01 gives
    // R_AC01.
    const QString codeTable = category.prefix + QLatin1Char('_');

    // For plain types the display and value columns are both the raw field, and records with no
    // value are skipped.
    if (t == QLatin1String("S") || t == QLatin1String("I") || t == QLatin1String("F") || t == QLatin1String("D")) {
        switch (k) {
        case 1:
            // The first level has no path, so only the non-null filter applies.
            return QStringLiteral("select distinct a.") + F[1] + QStringLiteral(",a.") + F[1]
                + QStringLiteral(" as a1,'null','null','null','") + code + QStringLiteral("'") + QStringLiteral(" from ")
                + table + QStringLiteral(" a where a.") + F[1] + QStringLiteral(" is not null") + QStringLiteral(" order by ")
                + F[1];
        case 2:
            return QStringLiteral("select distinct a.") + F[2] + Constant(P[1]) + QStringLiteral(",a.") + F[2]
                + QStringLiteral(" as a1,'null','null','") + code + QStringLiteral("' from ") + table + QStringLiteral(" a")
                + QStringLiteral(" where a.") + F[1] + QLatin1Char('=') + Q[1] + QStringLiteral(" and a.") + F[2]
                + QStringLiteral(" is not null") + QStringLiteral(" order by ") + F[2];
        case 3:
            return QStringLiteral("select distinct a.") + F[3] + Constant(P[1]) + Constant(P[2]) + QStringLiteral(",a.")
                + F[3] + QStringLiteral(" as a1,'null','") + code + QStringLiteral("' from ") + table + QStringLiteral(" a")
                + QStringLiteral(" where a.") + F[1] + QLatin1Char('=') + Q[1] + QStringLiteral(" and a.") + F[2]
                + QLatin1Char('=') + Q[2] + QStringLiteral(" and a.") + F[3] + QStringLiteral(" is not null")
                + QStringLiteral(" order by ") + F[3];
        case 4:
            return QStringLiteral("select distinct a.") + F[4] + Constant(P[1]) + Constant(P[2]) + Constant(P[3])
                + QStringLiteral(",a.") + F[4] + QStringLiteral(" as a1,'") + code + QStringLiteral("' from ") + table
                + QStringLiteral(" a") + QStringLiteral(" where a.") + F[1] + QLatin1Char('=') + Q[1]
                + QStringLiteral(" and a.") + F[2] + QLatin1Char('=') + Q[2] + QStringLiteral(" and a.") + F[3]
                + QLatin1Char('=') + Q[3] + QStringLiteral(" and a.") + F[4] + QStringLiteral(" is not null")
                + QStringLiteral(" order by ") + F[4];
        }
    }
    // Code levels join the records to their code table on the field and show its NAME column. The
    // inner join already drops records with no code, so no null filter is needed. ORDER is
    // selected as well because, with select distinct, an order-by column must be among the
    // selected ones on engines such as PostgreSQL.
    if (t == QLatin1String("C")) {
        switch (k) {
        case 1:
            return QStringLiteral("select distinct b.") + F[1] + QStringLiteral("NAME,a.") + F[1]
                + QStringLiteral(",'null','null','null','") + code + QStringLiteral("',b.") + F[1] + QStringLiteral("ORDER ")
                + QStringLiteral(" from ") + table + QStringLiteral(" a , ") + codeTable + F[1] + QStringLiteral(" b ")
                + QStringLiteral(" where a.") + F[1] + QStringLiteral("=b.") + F[1] + QStringLiteral(" order by b.") + F[1]
                + QStringLiteral("ORDER");
        case 2:
            return QStringLiteral("select distinct b.") + F[2] + QStringLiteral("NAME") + Constant(P[1])
                + QStringLiteral(",a.") + F[2] + QStringLiteral(",'null','null','") + code + QStringLiteral("',b.") + F[2]
                + QStringLiteral("ORDER ") + QStringLiteral(" from ") + table + QStringLiteral(" a, ") + codeTable + F[2]
                + QStringLiteral(" b ") + QStringLiteral(" where a.") + F[2] + QStringLiteral("=b.") + F[2]
                + QStringLiteral(" and a.") + F[1] + QLatin1Char('=') + Q[1] + QStringLiteral(" order by b.") + F[2]
                + QStringLiteral("ORDER");
        case 3:
            return QStringLiteral("select distinct b.") + F[3] + QStringLiteral("NAME") + Constant(P[1]) + Constant(P[2])
                + QStringLiteral(",a.") + F[3] + QStringLiteral(",'null','") + code + QStringLiteral("',b.") + F[3]
                + QStringLiteral("ORDER ") + QStringLiteral(" from ") + table + QStringLiteral(" a, ") + codeTable + F[3]
                + QStringLiteral(" b ") + QStringLiteral(" where a.") + F[3] + QStringLiteral("=b.") + F[3]
                + QStringLiteral(" and a.") + F[1] + QLatin1Char('=') + Q[1] + QStringLiteral(" and a.") + F[2]
                + QLatin1Char('=') + Q[2] + QStringLiteral(" order by b.") + F[3] + QStringLiteral("ORDER");
        case 4:
            return QStringLiteral("select distinct b.") + F[4] + QStringLiteral("NAME") + Constant(P[1]) + Constant(P[2])
                + Constant(P[3]) + QStringLiteral(",a.") + F[4] + QStringLiteral(" ,'") + code + QStringLiteral("',b.")
                + F[4] + QStringLiteral("ORDER ") + QStringLiteral(" from ") + table + QStringLiteral(" a, ") + codeTable
                + F[4] + QStringLiteral(" b ") + QStringLiteral(" where a.") + F[4] + QStringLiteral("=b.") + F[4]
                + QStringLiteral(" and a.") + F[1] + QLatin1Char('=') + Q[1] + QStringLiteral(" and a.") + F[2]
                + QLatin1Char('=') + Q[2] + QStringLiteral(" and a.") + F[3] + QLatin1Char('=') + Q[3]
                + QStringLiteral(" order by b.") + F[4] + QStringLiteral("ORDER");
        }
    }
    // Reached only by a type other than S, I, F, D and C.
    return QString();
}

} // namespace tree_levels
