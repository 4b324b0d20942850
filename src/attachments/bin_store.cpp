/*
 * Implements the attachment store: each call picks its back end (local folder, FTP server or rows
 * only) from the application state, and every new file is written under its ".part" name and
 * renamed into place while its row's transaction is still open, so a commit never names an absent
 * file. BinAdd does this in its own transaction; between beginBatch and endBatch, addInBatch wraps
 * each add in a savepoint of one shared transaction, and flushBatch forces the files to disk
 * before committing the group. All methods share one query and the last error text, so they are
 * not meant to run concurrently.
 */
#include "attachments/bin_store.h"

#include "common/base_dm.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::runtime_error localError(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies a file's bytes with the kernel's copy where it can, checking every step, and
// flushes the copy to the disk so that a committed row never names a file still in
// the page cache when the machine goes down.
void copyFileChecked(const QString &from, const QString &to, bool flush = true)
{
    // Paths are converted to the file-system encoding because the copy works on POSIX descriptors,
    // not QFile.
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw localError(QStringLiteral("读不出%1：%2").arg(from, errnoText()));
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        throw localError(QStringLiteral("%1不是文件").arg(from));
    }
    // O_TRUNC empties a destination left over from an earlier attempt, so no stale bytes survive
    // past the new length.
    const int out = ::open(dst.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // Read before close, which may overwrite errno.
        const QString why = errnoText();
        ::close(in);
        throw localError(QStringLiteral("写不进%1：%2").arg(to, why));
    }
    // The source's size at open is what gets copied; a file that shrinks meanwhile ends in the
    // "shorter than expected" error.
    off_t left = st.st_size;
    bool ok = true;
    QString why;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (left > 0) {
        ssize_t n = -1;
        if (kernelCopy) {
            // Copies at most 1 GiB per call, so a 3 GiB file takes at least three calls.
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(qMin<off_t>(left, off_t(1) << 30)), 0);
            // These errors mean the kernel copy is not available between these files (for example
            // across file systems); the loop retries the same chunk through a 1 MiB buffer for the
            // rest of the file, since nothing was copied yet.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            // Allocated only once the fallback is taken; resizing to the same size later does not
            // reallocate.
            buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            if (n > 0) {
                ssize_t done = 0;
                while (done < n) {
                    const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                    if (w < 0) {
                        if (errno == EINTR)
                            continue;
                        n = -1;
                        break;
                    }
                    done += w;
                }
            }
        }
        // Both an interrupted copy_file_range and an interrupted read retry the same chunk.
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 before left reaches 0 means the source ended early; it is treated as a
        // failure, not a short copy.
        if (n <= 0) {
            ok = false;
            why = n < 0 ? errnoText() : QStringLiteral("文件比预计的短");
            break;
        }
        left -= n;
    }
    // Skipped in batch mode, where flushBatch flushes the whole folder's file system at once
    // before the group commit.
    if (ok && flush && ::fdatasync(out) != 0) {
        ok = false;
        why = errnoText();
    }
    ::close(in);
    // A failing close can report a delayed write error, so it counts as a failure too, unless an
    // earlier error is already recorded.
    if (::close(out) != 0 && ok) {
        ok = false;
        why = errnoText();
    }
    // Any failure removes the partial destination before throwing, so only complete copies remain
    // under the ".part" name.
    if (!ok) {
        QFile::remove(to);
        throw localError(QStringLiteral("复制%1失败：%2").arg(from, why));
    }
}

void writeBytesChecked(const QByteArray &bytes, const QString &to, bool flush = true)
{
    QFile f(to);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw localError(QStringLiteral("写不进%1：%2").arg(to, f.errorString()));
    // QFile's own buffer is flushed to the descriptor first; otherwise fdatasync would miss the
    // bytes still held by Qt.
    if (f.write(bytes) != bytes.size() || !f.flush() || (flush && ::fdatasync(f.handle()) != 0)) {
        const QString why = f.errorString();
        f.close();
        QFile::remove(to);
        throw localError(QStringLiteral("写%1失败：%2").arg(to, why));
    }
}

// Replaces to by from in one step (rename(2) overwrites).
void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw localError(QStringLiteral("改名为%1失败：%2").arg(to, errnoText()));
}

} // namespace

QString BinFilePath(const QString &folder, qint64 iid)
{
    return folder + QLatin1Char('/') + QString::number(iid);
}

BinStore &BinStore::instance()
{
    static BinStore store;
    return store;
}

// The client's callback forwards to the store's whileWaiting at call time, so screens may install
// or replace it after the store is built.
BinStore::BinStore()
    : m_ftp(std::make_unique<FtpClient>())
    , m_qry(std::make_unique<Query>())
{
    m_ftp->whileWaiting = [this] {
        if (whileWaiting)
            whileWaiting();
    };
}

BinStore::~BinStore() = default;

BinStore::Backend BinStore::backend() const
{
    // Local edition always uses the folder; the network edition uses FTP only when the switch is
    // exactly "1", otherwise rows only.
    if (!App().isNetwork())
        return Backend::Folder;
    return App().ftpEnabled == QLatin1String("1") ? Backend::Ftp : Backend::RowsOnly;
}

void BinStore::applyConnectionSettings(const QString &tls)
{
    const AppState &app = App();
    FtpClient &c = *m_ftp;
    c.host = app.ftpHost;
    c.port = app.ftpPort;
    c.userName = app.ftpUser;
    c.password = app.ftpPassword;
    c.readTimeoutMs = 10000;
    c.passive = true;
    // Only the value "1" enables TLS; an empty or any other value connects without it.
    c.useTls = tls == QLatin1String("1");
    // A site whose server has a certificate of its own names the authority in CliCfg.ini.
    QSettings ini(CliCfgPath(app.programFolder), QSettings::IniFormat);
    // No CAFile entry leaves caFile empty.
    c.caFile = ini.value(QStringLiteral("FTP/CAFile")).toString();
}

void BinStore::FtpConnect()
{
    Tfrm_base_dm *dm = Tfrm_base_dm::instance();
    if (!dm)
        return;
    // Settings are reread from the database on every call, so changes made in the settings dialog
    // take effect here.
    try {
        dm->loadFtpSettings();
    } catch (const DbError &) {
        // A port that is no number: the client stays as it is, not connected.
        m_ftp->disconnectFromServer();
        return;
    }
    // With the switch off, the settings are reloaded but nothing connects.
    if (App().ftpEnabled != QLatin1String("1"))
        return;
    QString tls;
    // A missing FTPTLS row or a failed query leaves tls empty, which means no TLS.
    if (OpenQuery(*m_qry, QStringLiteral("select svalue from s_set where sname='FTPTLS'")) && !m_qry->isEmpty())
        tls = m_qry->text(0, 0).trimmed();
    m_qry->close();
    applyConnectionSettings(tls);
    m_ftp->connectToServer();
}

void BinStore::connectAtStartUp()
{
    // Unlike FtpConnect this reloads nothing and checks the edition itself.
    if (!App().isNetwork() || App().ftpEnabled != QLatin1String("1"))
        return;
    QString tls;
    if (OpenQuery(*m_qry, QStringLiteral("select svalue from s_set where sname='FTPTLS'")) && !m_qry->isEmpty())
        tls = m_qry->text(0, 0).trimmed();
    m_qry->close();
    applyConnectionSettings(tls);
    m_ftp->connectToServer();
}

void BinStore::FtpDisconnect()
{
    if (m_ftp->isConnected())
        m_ftp->disconnectFromServer();
}

void BinStore::BinCheckFtp()
{
    // This also fires in the network edition with the FTP switch off, since the client is then
    // never connected.
    if (!App().isNetwork() || m_ftp->isConnected())
        return;
    ShowInfo(QStringLiteral("请开启附件FTP功能!"));
    if (openFtpSettings)
        openFtpSettings();
}

qint64 BinStore::BinAdd(const QString &table, const QString &folder, qint64 owner, const QString &name,
                        const QString &ext, const Content &content)
{
    m_lastError.clear();
    // In batch mode the add joins the shared transaction instead of opening its own.
    if (m_batch)
        return addInBatch(table, folder, owner, name, ext, content);
    const QString a = QString::number(owner);
    qint64 iid = 0;
    bool stored = false;
    // Order matters: row first to obtain the IID that names the file, then the file, then the
    // commit; a crash between rename and commit leaves only a file without a row.
    try {
        Transaction t;
        ExecSql(*m_qry, QStringLiteral("insert into ") + table + QStringLiteral("(ifid,sfilename,sfileext) values(") + a
                            + QStringLiteral(",'") + SqlQuote(name) + QStringLiteral("','") + SqlQuote(ext)
                            + QStringLiteral("')"));
        // The row just inserted is the newest of its owner and name: an earlier
        // attachment of the same name keeps its file.
        if (!OpenQuery(*m_qry, QStringLiteral("select iid from ") + table + QStringLiteral(" where ifid=") + a
                                   + QStringLiteral(" and sfilename='") + SqlQuote(name)
                                   + QStringLiteral("' order by iid desc"))
            || m_qry->isEmpty())
            throw localError(QStringLiteral("读不到新附件的编号"));
        // The newest IID of this owner and name is taken, so two same-named attachments added one
        // after the other each get their own IID.
        iid = m_qry->text(0, 0).toLongLong();
        m_qry->close();
        switch (backend()) {
        case Backend::Folder:
            storeLocal(folder, iid, content);
            break;
        case Backend::Ftp:
            storeFtp(folder, iid, content);
            break;
        case Backend::RowsOnly:
            break;
        }
        // Set only once the file is in place; a failing store function cleans up its own ".part"
        // file, so only a failed commit needs the stored file removed below.
        stored = true;
        t.commit();
        return iid;
    } catch (const DbError &e) {
        m_lastError = e.message();
    } catch (const FtpError &e) {
        m_lastError = e.message;
    } catch (const std::runtime_error &e) {
        m_lastError = QString::fromStdString(e.what());
    }
    m_qry->close();
    // The row is gone with the rollback; its file must not stay behind under its name.
    if (stored) {
        try {
            BinRemoveFile(folder, iid);
        } catch (const FtpError &) {
        }
    }
    return 0;
}

namespace {
// A group commit comes after this many adds or this many milliseconds.
constexpr int kBatchRows = 200;
// For example, the 200th pending add, or the first add 2000 ms after the last group commit,
// triggers flushBatch; the check runs only inside an add, so a quiet batch waits for the next add
// or endBatch.
constexpr qint64 kBatchMs = 2000;

QString insertSql(const QString &table, qint64 owner, const QString &name, const QString &ext)
{
    return QStringLiteral("insert into ") + table + QStringLiteral("(ifid,sfilename,sfileext) values(")
           + QString::number(owner) + QStringLiteral(",'") + SqlQuote(name) + QStringLiteral("','") + SqlQuote(ext)
           + QStringLiteral("')");
}
} // namespace

void BinStore::beginBatch()
{
    m_batch = true;
    m_pending.clear();
    m_lost.clear();
    // The time limit counts from here and from each group commit.
    m_batchStarted = QDateTime::currentMSecsSinceEpoch();
}

QStringList BinStore::endBatch()
{
    flushBatch();
    m_batch = false;
    QStringList lost = m_lost;
    m_lost.clear();
    return lost;
}

QStringList BinStore::flushBatch()
{
    Connection *conn = Connection::shared();
    // No open transaction means nothing has been added since the last group commit; the lost list
    // is not returned then.
    if (!conn->inTransaction())
        return {};
    try {
        // Only the local folder needs this; FTP and rows-only files are not on the local disk.
        if (backend() == Backend::Folder) {
            QSet<QString> folders;
            for (const Pending &p : std::as_const(m_pending))
                folders.insert(p.folder);
            for (const QString &f : std::as_const(folders)) {
                const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                // syncfs flushes the whole file system holding each distinct folder once,
                // replacing the per-file fdatasync skipped in batch mode.
                if (fd < 0 || ::syncfs(fd) != 0) {
                    if (fd >= 0)
                        ::close(fd);
                    throw localError(QStringLiteral("附件文件写入磁盘失败：%1").arg(errnoText()));
                }
                ::close(fd);
            }
        }
        // Rows are committed only after every file they name is on disk.
        conn->commit();
    } catch (const std::exception &e) {
        // A failed flush or commit drops the whole group: every pending name is reported lost and
        // its file removed, so no file outlives its row.
        conn->rollback();
        m_lastError = QString::fromStdString(e.what());
        for (const Pending &p : std::as_const(m_pending)) {
            m_lost << p.name;
            try {
                BinRemoveFile(p.folder, p.iid);
            } catch (const FtpError &) {
            }
        }
    }
    m_pending.clear();
    m_batchStarted = QDateTime::currentMSecsSinceEpoch();
    // Returns all names lost since beginBatch, not just this group's.
    return m_lost;
}

qint64 BinStore::addInBatch(const QString &table, const QString &folder, qint64 owner, const QString &name,
                            const QString &ext, const Content &content)
{
    Connection *conn = Connection::shared();
    qint64 iid = 0;
    bool stored = false;
    bool inSavepoint = false;
    try {
        // The first add after beginBatch or after a group commit opens the shared transaction.
        if (!conn->inTransaction())
            conn->beginTransaction();
        // The savepoint makes each add all or nothing without undoing the earlier adds of the
        // group.
        conn->exec(QStringLiteral("savepoint binadd"));
        inSavepoint = true;
        ExecSql(*m_qry, insertSql(table, owner, name, ext));
        if (!OpenQuery(*m_qry, QStringLiteral("select iid from ") + table + QStringLiteral(" where ifid=")
                                   + QString::number(owner) + QStringLiteral(" and sfilename='") + SqlQuote(name)
                                   + QStringLiteral("' order by iid desc"))
            || m_qry->isEmpty())
            throw localError(QStringLiteral("读不到新附件的编号"));
        iid = m_qry->text(0, 0).toLongLong();
        m_qry->close();
        switch (backend()) {
        case Backend::Folder:
            storeLocal(folder, iid, content);
            break;
        case Backend::Ftp:
            storeFtp(folder, iid, content);
            break;
        case Backend::RowsOnly:
            break;
        }
        stored = true;
        conn->exec(QStringLiteral("release savepoint binadd"));
        // Kept so the group's files can be removed if the group commit later fails.
        m_pending.append({folder, iid, name});
        if (m_pending.size() >= kBatchRows || QDateTime::currentMSecsSinceEpoch() - m_batchStarted >= kBatchMs)
            flushBatch();
        return iid;
    } catch (const DbError &e) {
        m_lastError = e.message();
    } catch (const FtpError &e) {
        m_lastError = e.message;
    } catch (const std::runtime_error &e) {
        m_lastError = QString::fromStdString(e.what());
    }
    m_qry->close();
    // Only an add that got as far as its savepoint has one to roll back.
    if (inSavepoint) {
        try {
            conn->exec(QStringLiteral("rollback to savepoint binadd"));
            conn->exec(QStringLiteral("release savepoint binadd"));
        } catch (const DbError &) {
            conn->rollback();   // the whole group goes: its files go with it
            for (const Pending &p : std::as_const(m_pending)) {
                m_lost << p.name;
                try {
                    BinRemoveFile(p.folder, p.iid);
                } catch (const FtpError &) {
                }
            }
            m_pending.clear();
        }
    }
    // The current add is not in m_pending yet, so its file is removed here in both failure paths.
    if (stored) {
        try {
            BinRemoveFile(folder, iid);
        } catch (const FtpError &) {
        }
    }
    return 0;
}

void BinStore::storeLocal(const QString &folder, qint64 iid, const Content &content)
{
    if (!QDir().mkpath(folder))
        throw localError(QStringLiteral("附件文件夹%1无法建立").arg(folder));
    const QString part = folder + QLatin1Char('/') + partName(iid);
    // Removes a leftover from an interrupted earlier attempt with the same IID.
    QFile::remove(part);
    // In a batch the files are flushed together before their rows commit.
    if (!content.path.isEmpty())
        copyFileChecked(content.path, part, !m_batch);
    else
        writeBytesChecked(content.bytes, part, !m_batch);
    // The rename replaces any file already named by the IID; if it fails, the ".part" file is
    // removed so nothing is left under either name.
    try {
        renameOver(part, BinFilePath(folder, iid));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

void BinStore::storeFtp(const QString &folder, qint64 iid, const Content &content)
{
    const QString part = partName(iid);
    const QString final = QString::number(iid);
    QFile file;
    QBuffer buffer;
    QIODevice *in = nullptr;
    if (!content.path.isEmpty()) {
        file.setFileName(content.path);
        if (!file.open(QIODevice::ReadOnly))
            throw localError(QStringLiteral("读不出%1：%2").arg(content.path, file.errorString()));
        in = &file;
    } else {
        buffer.setData(content.bytes);
        buffer.open(QIODevice::ReadOnly);
        in = &buffer;
    }
    // Appending to a leftover of an interrupted upload would corrupt the file: that is
    // removed first; the upload becomes the stored file only by the final rename.
    try {
        m_ftp->upload(folder, part, *in, true, {QStringLiteral("*DELE ") + folder + QLatin1Char('/') + part},
                      {QStringLiteral("RNFR ") + part, QStringLiteral("RNTO ") + final});
    } catch (const FtpError &e) {
        // When the connection itself was lost, no cleanup command is tried; the leftover ".part"
        // file is then one the consistency check finds.
        if (!e.lost) {
            try {
                m_ftp->commands(folder, {QStringLiteral("*DELE ") + part});
            } catch (const FtpError &) {
            }
        }
        throw;
    }
}

bool BinStore::BinFileExists(const QString &folder, qint64 iid)
{
    switch (backend()) {
    case Backend::Folder:
        // Only a regular file counts; a folder of that name does not.
        return QFileInfo(BinFilePath(folder, iid)).isFile();
    case Backend::Ftp:
        return m_ftp->size(folder, QString::number(iid)).has_value();
    case Backend::RowsOnly:
        break;
    }
    // Rows only: there is no file to miss, so every row counts as having one.
    return true;
}

void BinStore::BinFetchFile(const QString &folder, qint64 iid, const QString &dest)
{
    switch (backend()) {
    case Backend::Folder: {
        // The local copy goes to dest plus ".part" and is flushed, so dest is replaced only by a
        // complete file.
        const QString part = dest + QStringLiteral(".part");
        QFile::remove(part);
        copyFileChecked(BinFilePath(folder, iid), part);
        QFile::remove(dest);
        renameOver(part, dest);
        return;
    }
    case Backend::Ftp: {
        // The FTP download writes straight into dest, truncating it first; a failed download
        // removes dest, so a previous copy there is lost.
        QFile out(dest);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw localError(QStringLiteral("写不进%1：%2").arg(dest, out.errorString()));
        try {
            m_ftp->download(folder, QString::number(iid), out);
        } catch (...) {
            out.close();
            QFile::remove(dest);
            throw;
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(dest);
            throw localError(QStringLiteral("写%1失败").arg(dest));
        }
        return;
    }
    case Backend::RowsOnly:
        // Rows only: nothing is fetched and dest stays as it was.
        return;
    }
}

void BinStore::BinRemoveFile(const QString &folder, qint64 iid)
{
    switch (backend()) {
    case Backend::Folder:
        QFile::remove(BinFilePath(folder, iid));
        return;
    case Backend::Ftp: {
        const QString name = QString::number(iid);
        // The size query first makes a missing file no error; only a server that does not answer
        // throws.
        if (m_ftp->size(folder, name).has_value())
            m_ftp->remove(folder, name);
        return;
    }
    case Backend::RowsOnly:
        return;
    }
}

QStringList BinStore::removeFiles(const QString &folder, const QList<qint64> &iids)
{
    QStringList left;
    bool lost = false;
    for (qint64 iid : iids) {
        // After the connection is lost, no further removals are tried: with iids 5, 6, 7 and a
        // lost connection at 6, the result is "6" and "7".
        if (lost) {
            left << QString::number(iid);
            continue;
        }
        try {
            BinRemoveFile(folder, iid);
        } catch (const FtpError &e) {
            m_lastError = e.message;
            left << QString::number(iid);
            lost = e.lost;
        }
    }
    return left;
}

QStringList BinStore::storedNames(const QString &folder)
{
    switch (backend()) {
    case Backend::Folder:
        // Includes hidden and system entries and ".part" leftovers, sorted by name, so the check
        // sees every stored name.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    case Backend::Ftp:
        return m_ftp->list(folder);
    case Backend::RowsOnly:
        break;
    }
    return {};
}

void BinStore::removeName(const QString &folder, const QString &name)
{
    switch (backend()) {
    case Backend::Folder:
        // A file that is already gone is no error; only one that still exists after the remove
        // throws.
        if (!QFile::remove(folder + QLatin1Char('/') + name) && QFileInfo::exists(folder + QLatin1Char('/') + name))
            throw localError(QStringLiteral("删不掉%1").arg(name));
        return;
    case Backend::Ftp:
        m_ftp->remove(folder, name);
        return;
    case Backend::RowsOnly:
        return;
    }
}
