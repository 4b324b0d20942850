/*
 * For each category, compares the names of the stored attachment files with the iids in the
 * attachment table. It reports rows whose file is missing and files that no row names. The options
 * decide whether such orphan files and file-less rows are also removed. A store that keeps only
 * rows has nothing to compare, and the check returns at once. FTP and database errors are
 * collected as problems, and the check goes on with the next category.
 */
#include "attachments/bin_check.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"

#include <QFileInfo>
#include <QSet>

namespace {

std::optional<QDateTime> modifiedAt(BinStore &store, const QString &folder, const QString &name)
{
    // The folder backend reads the local file's time and gives nullopt when the file does not
    // exist; other backends ask the FTP server.
    if (store.backend() == BinStore::Backend::Folder) {
        const QFileInfo fi(folder + QLatin1Char('/') + name);
        return fi.exists() ? std::optional<QDateTime>(fi.lastModified()) : std::nullopt;
    }
    return store.ftp().modified(folder, name);
}

} // namespace

BinCheckReport CheckAttachmentStore(const BinCheckOptions &options)
{
    BinCheckReport report;
    BinStore &store = BinStore::instance();
    if (store.backend() == BinStore::Backend::RowsOnly) {
        report.rowsOnly = true;
        return report;
    }
    Query q;
    for (const Category &c : Categories()) {
        const QString folder = App().category(c).attachRoot;
        // Files first, rows after: a file renamed into place just before its row was
        // committed is then found with its row.
        QStringList names;
        try {
            names = store.storedNames(folder);
        } catch (const FtpError &e) {
            report.problems << QStringLiteral("%1: %2").arg(folder, e.message);
            continue;
        }
        const QString sql = QStringLiteral("select iid,ifid,sfilename from ") + c.binTable() + QStringLiteral(" order by iid");
        if (!OpenQuery(q, sql)) {
            report.problems << QStringLiteral("%1: 读不出附件表").arg(c.binTable());
            continue;
        }
        q.fetchAll();
        const QSet<QString> present(names.cbegin(), names.cend());
        QSet<QString> named;
        QList<qint64> rowsToRemove;
        for (int r = 0; r < q.recordCount(); ++r) {
            // Stored files are named by their row's iid in decimal, so rows and files are compared
            // by that string.
            const QString key = QString::number(q.value(r, 0).toLongLong());
            named.insert(key);
            if (present.contains(key))
                continue;
            BinCheckItem item{c.code, folder, key, q.value(r, 0).toLongLong(), q.value(r, 1).toLongLong(),
                              q.text(r, 2)};
            report.rowsWithoutFiles << item;
            rowsToRemove << item.iid;
        }
        q.close();
        for (const QString &name : names) {
            if (named.contains(name))
                continue;
            report.filesWithoutRows << BinCheckItem{c.code, folder, name, 0, 0, QString()};
            if (!options.removeFiles)
                continue;
            try {
                const std::optional<QDateTime> when = modifiedAt(store, folder, name);
                // A file younger than graceSeconds is kept and reported, since its row may not be
                // committed yet: with graceSeconds 600, a file written two minutes ago stays. A
                // file with no known time is removed.
                if (when && when->secsTo(QDateTime::currentDateTime()) < options.graceSeconds) {
                    report.problems << QStringLiteral("%1/%2: 刚刚写入，未删除").arg(folder, name);
                    continue;
                }
                store.removeName(folder, name);
                ++report.filesRemoved;
            } catch (const FtpError &e) {
                report.problems << QStringLiteral("%1/%2: %3").arg(folder, name, e.message);
            } catch (const std::runtime_error &e) {
                report.problems << QStringLiteral("%1/%2: %3").arg(folder, name, QString::fromStdString(e.what()));
            }
        }
        if (options.removeRows && !rowsToRemove.isEmpty()) {
            try {
                Transaction t;
                // Deletes 500 keys per statement: 1234 rows give statements of 500, 500 and 234,
                // all in one transaction, so rowsRemoved is counted only after the commit.
                for (int from = 0; from < rowsToRemove.size(); from += 500) {
                    QStringList keys;
                    for (int i = from; i < qMin(from + 500, int(rowsToRemove.size())); ++i)
                        keys << QString::number(rowsToRemove.at(i));
                    ExecSql(q, QStringLiteral("delete from ") + c.binTable() + QStringLiteral(" where iid in (")
                                   + keys.join(QLatin1Char(',')) + QLatin1Char(')'));
                }
                t.commit();
                report.rowsRemoved += int(rowsToRemove.size());
            } catch (const DbError &e) {
                report.problems << QStringLiteral("%1: %2").arg(c.binTable(), e.message());
            }
        }
    }
    return report;
}
