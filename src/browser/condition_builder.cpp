#include "browser/condition_builder.h"

#include "common/base_func.h"

#include <QRegularExpression>

namespace record_list {

QString BaseStatement(const Category &category)
{
    return QStringLiteral("select *\nfrom ") + category.recordTable() + QStringLiteral(" a where 1=1");
}

bool IsIntegerText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+$"));
    return re.match(text).hasMatch();
}

bool IsDecimalText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return re.match(text).hasMatch();
}

bool BuildConditions(const QueryPanelValues &values, const Category &category, const QString &dbMode,
                     QString *conditions, ConditionError *error, const CaptionList *captions)
{
    QString c;
    const QStringList &codes = FieldCodes();

    // Text fields: contains.
    for (const QString &f : codes) {
        const FieldFamily fam = FamilyOf(f);
        if (fam != FieldFamily::Text && fam != FieldFamily::LongText)
            continue;
        const QString t = values.texts.value(f).trimmed();
        if (!t.isEmpty())
            c += QStringLiteral(" and ") + f + QStringLiteral(" like '%") + SqlQuote(t) + QStringLiteral("%'");
    }

    // Integer, then decimal fields: equals. The value goes into the statement bare, so
    // it has to be a number; blanks around it are dropped.
    for (const FieldFamily fam : {FieldFamily::Integer, FieldFamily::Decimal}) {
        for (const QString &f : codes) {
            if (FamilyOf(f) != fam)
                continue;
            const QString typed = values.texts.value(f);
            const QString t = typed.trimmed();
            if (t.isEmpty())
                continue;
            const bool ok = fam == FieldFamily::Integer ? IsIntegerText(t) : IsDecimalText(t);
            if (!ok) {
                if (error) {
                    const QString caption = captions ? captions->caption(f) : QString();
                    error->field = f;
                    error->value = typed;
                    error->message = QStringLiteral("查询条件“%1”中的“%2”不是有效的%3，请重新输入。")
                                         .arg(caption.isEmpty() ? f : caption, typed,
                                              fam == FieldFamily::Integer ? QStringLiteral("整数")
                                                                          : QStringLiteral("数字"));
                }
                return false;
            }
            c += QStringLiteral(" and ") + f + QLatin1Char('=') + t;
        }
    }

    // Code fields: equals the chosen code.
    for (const QString &f : codes) {
        if (FamilyOf(f) != FieldFamily::Code)
            continue;
        const QString v = values.codes.value(f);
        if (!v.isEmpty())
            c += QStringLiteral(" and ") + f + QLatin1Char('=') + v;
    }

    // Date fields: from, to, or between.
    for (const QString &f : codes) {
        if (FamilyOf(f) != FieldFamily::Date)
            continue;
        const QDate s = values.dateFrom.value(f);
        const QDate e = values.dateTo.value(f);
        const bool hasS = s.isValid();
        const bool hasE = e.isValid();
        if (hasE && !hasS)
            c += QStringLiteral(" and ") + f + QStringLiteral(" <= ") + DateToSqlNumber(dbMode, e);
        else if (hasS && !hasE)
            c += QStringLiteral(" and ") + f + QStringLiteral(" >= ") + DateToSqlNumber(dbMode, s);
        else if (hasS && hasE)
            c += QStringLiteral(" and ") + f + QStringLiteral(" between ") + DateToSqlNumber(dbMode, s)
                + QStringLiteral(" and ") + DateToSqlNumber(dbMode, e);
    }

    // Attachment name: the records with an attachment whose name contains the text.
    // Written without the record table's alias, so the chain also serves the batch
    // statements that run on the bare table.
    const QString bin = values.binName.trimmed();
    if (!bin.isEmpty())
        c += QStringLiteral(" and AIID in (select IFID from ") + category.binTable()
            + QStringLiteral(" where SFILENAME like '%") + SqlQuote(bin) + QStringLiteral("%')");

    // Attachment full text: the records with an attachment whose read text holds every
    // word typed (words apart by blanks), in any letter case on both engines.
    const QStringList words = values.binText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        c += QStringLiteral(" and AIID in (select b.IFID from ") + category.binTable() + QStringLiteral(" b, ")
            + category.prefix + QStringLiteral("_BINTEXT t where t.IID=b.IID");
        for (const QString &w : words)
            c += QStringLiteral(" and lower(t.STEXT) like '%") + SqlQuote(w.toLower()) + QStringLiteral("%'");
        c += QLatin1Char(')');
    }

    if (conditions)
        *conditions = c;
    return true;
}

QString RecordStatement(const Category &category, const QString &conditions, const QString &sortClause)
{
    return BaseStatement(category) + conditions + sortClause;
}

QString AddedRecordsStatement(const Category &category, const QString &lastKey)
{
    if (lastKey.isEmpty())
        return BaseStatement(category) + QStringLiteral(" order by AIID desc");
    return BaseStatement(category) + QStringLiteral(" and AIID>") + lastKey + QStringLiteral(" order by AIID desc");
}

} // namespace record_list
