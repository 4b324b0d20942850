/*
 * Matches files to records: each file's name without extension is compared with a chosen field of
 * the category's record table, and a matching file is stored as an attachment of that record.
 * BatchFields lists the text and integer fields the user can choose from. BatchAttach::run drives
 * the loop. findRecord finds the owner of each file, either with a statement or, once buildIndex
 * has read the whole field, from hash tables. BinStore adds the files in commit groups, and the
 * outcome counts are corrected with what endBatch reports as lost.
 */
#include "attachments/bin_batch.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

QList<BatchField> BatchFields(Query &query, const Category &category)
{
    QList<BatchField> fields;
    if (!OpenQuery(query, QStringLiteral("select sfield,sfieldname1 from S_FIELD where stable='") + category.recordTable()
                              + QStringLiteral("' and idisplay=1 and (sfieldtype='S' or sfieldtype='I')  order by  ino")))
        return fields;
    for (int r = 0; r < query.recordCount(); ++r)
        fields.append({query.text(r, 0).trimmed().toUpper(), query.text(r, 1)});
    query.close();
    return fields;
}

BatchAttach::BatchAttach(const Category &category, const QString &field)
    : m_category(category)
    , m_field(field.trimmed().toUpper())
    , m_own(std::make_unique<Query>())
{
    m_qry = m_own.get();
}

bool BatchAttach::isText() const
{
    // The second letter of the code gives the type: "AS02" is text, "AI01" is a number.
    return m_field.mid(1, 1) == QLatin1String("S");
}

namespace {
bool isWholeNumber(const QString &s)
{
    // At most 18 digits, so toLongLong cannot overflow. "007" matches and looks up 7; "12a" does
    // not match.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    return re.match(s).hasMatch();
}
} // namespace

void BatchAttach::buildIndex()
{
    m_text.clear();
    m_number.clear();
    m_indexed = false;
    const QString sql = QStringLiteral("select AIID,") + m_field + QStringLiteral(" from ") + m_category.recordTable();
    // On a failed statement the tables stay empty and m_indexed stays false, so findRecord keeps
    // using statements.
    if (!OpenQuery(*m_qry, sql))
        return;
    m_qry->fetchAll();
    const int n = m_qry->recordCount();
    m_text.reserve(isText() ? n : 0);
    m_number.reserve(isText() ? 0 : n);
    // The first row of a value wins, as the first row of the statement does.
    for (int r = 0; r < n; ++r) {
        // Null values can match no file and are skipped.
        if (m_qry->isNull(r, 1))
            continue;
        const qint64 key = m_qry->value(r, 0).toLongLong();
        if (isText()) {
            const QString v = m_qry->value(r, 1).toString();
            if (!m_text.contains(v))
                m_text.insert(v, key);
        } else {
            bool ok = false;
            const qint64 v = m_qry->value(r, 1).toLongLong(&ok);
            // Values that do not convert to an integer are left out of the number table.
            if (ok && !m_number.contains(v))
                m_number.insert(v, key);
        }
    }
    m_qry->close();
    m_indexed = true;
}

qint64 BatchAttach::findRecord(const QString &b)
{
    if (m_indexed) {
        if (isText())
            return m_text.value(b, 0);
        // A name that is not a whole number skips the table and falls through to the statement
        // below.
        if (isWholeNumber(b))
            return m_number.value(b.toLongLong(), 0);
    }
    // The name is a value of the field: quoted for a text field, bare for a number (a
    // name that is no number makes the statement fail, which is shown).
    const QString sql = isText() ? QStringLiteral("select AIID from ") + m_category.recordTable() + QStringLiteral(" where ")
                                       + m_field + QStringLiteral("='") + SqlQuote(b) + QLatin1Char('\'')
                                 : QStringLiteral("select AIID from ") + m_category.recordTable() + QStringLiteral(" where ")
                                       + m_field + QLatin1Char('=') + b;
    if (!OpenQuery(*m_qry, sql) || m_qry->isEmpty()) {
        m_qry->close();
        return 0;
    }
    // When several records match, the first row returned wins.
    const qint64 key = m_qry->field(0).asInteger();
    m_qry->close();
    return key;
}

BatchAttach::Outcome BatchAttach::run(const QStringList &paths, const std::function<void(int)> &before,
                                      const std::function<void(int, const QString &, Result)> &after)
{
    Outcome out;
    BinStore &store = BinStore::instance();
    const QString table = m_category.binTable();
    const QString folder = App().category(m_category).attachRoot;
    store.beginBatch();
    for (int i = 0; i < paths.size(); ++i) {
        if (before)
            before(i);
        const QString &path = paths.at(i);
        const QFileInfo fi(path);
        const QString name = fi.fileName();
        const QString suffix = fi.suffix();
        // "a.b.pdf" gives ".pdf" and base "a.b"; "readme" gives no extension and base "readme";
        // "x." gives "." and base "x".
        const QString ext = suffix.isEmpty() && !name.endsWith(QLatin1Char('.')) ? QString() : QLatin1Char('.') + suffix;
        const QString base = ext.isEmpty() ? name : name.left(name.size() - ext.size());
        Result result = Result::NoRecord;
        // A field without an index makes each statement read the whole category: after
        // a slow first look-up of a long list, its values are read once instead.
        QElapsedTimer lookup;
        lookup.start();
        const qint64 owner = findRecord(base);
        // Only the first file is timed, and only in lists of at least kIndexFrom files. With 100
        // files and a 35 ms first lookup, the index is built, and files 2 to 100 are found in
        // memory; the first file already has its owner.
        if (i == 0 && !m_indexed && paths.size() >= kIndexFrom && lookup.elapsed() >= kSlowLookupMs)
            buildIndex();
        if (owner) {
            if (store.BinAdd(table, folder, owner, name, ext, BinStore::Content::file(path))) {
                result = Result::Attached;
                ++out.attached;
            } else {
                result = Result::Failed;
                ++out.failed;
                out.failedFiles << name;
            }
        } else {
            ++out.unmatched;
        }
        if (after)
            after(i, path, result);
    }
    // Rows of a group whose commit failed are gone with their files.
    const QStringList lost = store.endBatch();
    // Lost files were counted as attached. Moving them to failed keeps attached + unmatched +
    // failed equal to the number of paths.
    out.attached -= int(lost.size());
    out.failed += int(lost.size());
    out.failedFiles << lost;
    out.lostFiles = lost;
    return out;
}
