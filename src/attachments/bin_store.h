#pragma once
// The attachment store: where an attachment's file lives and the operations every
// screen uses to add, find, fetch and remove it.
//
// An attachment is a row of the category's attachment table (V_BIN ..) and one file
// named by the row's IID, without extension, in the category's attachment folder:
// beside the program in the local edition, on the FTP server in the network edition
// with the FTP switch on. With the switch off the network edition keeps rows only.
//
// Rows and files never disagree: a new row is committed only once its file is in place
// (the file is written under a temporary name and renamed inside the transaction), and
// callers remove files only after the removal of their rows is committed. A crash at
// any point leaves at most a file that no row names, which "ruvo-admin check" finds.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "attachments/ftp_client.h"

class Query;

class BinStore
{
public:
    enum class Backend { Folder, Ftp, RowsOnly };

    // The process's store, with its one FTP client.
    static BinStore &instance();

    BinStore();
    ~BinStore();

    FtpClient &ftp() { return *m_ftp; }
    Backend backend() const;

    // Reloads the FTP settings of S_SET and connects when the switch is "1". A failed
    // connect or login is silent; the reason stays in ftp().lastError().
    void FtpConnect();
    // Connects with the settings start-up has already loaded (network edition).
    void connectAtStartUp();
    void FtpDisconnect();
    // Network edition with the client not connected: tells the user and opens the FTP
    // settings (openFtpSettings). The caller's action goes on either way.
    void BinCheckFtp();

    // What an attachment is made from: a file, or bytes in memory (a scanned page).
    struct Content
    {
        QString path;
        QByteArray bytes;
        static Content file(const QString &p) { return Content{p, {}}; }
        static Content data(const QByteArray &b) { return Content{QString(), b}; }
    };

    // Adds one attachment to record owner: the row and its file, in one transaction.
    // Returns the new IID, or 0 when nothing was added; lastError() says why (a failed
    // statement has also been shown by ExecSql).
    qint64 BinAdd(const QString &table, const QString &folder, qint64 owner, const QString &name,
                  const QString &ext, const Content &content);

    // Many adds in a row (a multi-file add, batch attachment): each add is still all or
    // nothing, but their rows are committed together now and then, after the files
    // written since have been flushed to the disk, instead of one commit and one flush
    // per file. endBatch() commits the rest; it returns the names whose rows were lost
    // because a group commit failed (their files are removed again).
    void beginBatch();
    QStringList endBatch();
    bool inBatch() const { return m_batch; }

    // Whether the stored file is there. Throws FtpError when the server cannot answer.
    bool BinFileExists(const QString &folder, qint64 iid);
    // Copies the stored file to dest, overwriting it. Throws FtpError (server) or
    // std::runtime_error (local copy) on failure.
    void BinFetchFile(const QString &folder, qint64 iid, const QString &dest);
    // Removes the stored file; a missing file is no error. Throws FtpError when the
    // server cannot answer.
    void BinRemoveFile(const QString &folder, qint64 iid);
    // Removes files after their rows are gone; returns the names that stayed (the
    // server did not answer). Never throws.
    QStringList removeFiles(const QString &folder, const QList<qint64> &iids);

    // The names of the files in a folder, for the consistency check.
    QStringList storedNames(const QString &folder);
    // Removes a file by its stored name (check tool).
    void removeName(const QString &folder, const QString &name);

    QString lastError() const { return m_lastError; }

    // Opens the FTP settings dialog (installed by the screens).
    std::function<void()> openFtpSettings;
    // Lets the window repaint while a transfer runs.
    std::function<void()> whileWaiting;

    // The temporary name a file has until its row is committed.
    static QString partName(qint64 iid) { return QString::number(iid) + QStringLiteral(".part"); }

private:
    void storeLocal(const QString &folder, qint64 iid, const Content &content);
    void storeFtp(const QString &folder, qint64 iid, const Content &content);
    void applyConnectionSettings(const QString &tls);

    struct Pending
    {
        QString folder;
        qint64 iid;
        QString name;
    };
    qint64 addInBatch(const QString &table, const QString &folder, qint64 owner, const QString &name,
                      const QString &ext, const Content &content);
    QStringList flushBatch();

    bool m_batch = false;
    QList<Pending> m_pending;
    QStringList m_lost;
    qint64 m_batchStarted = 0;
    std::unique_ptr<FtpClient> m_ftp;
    std::unique_ptr<Query> m_qry;
    QString m_lastError;
};

// The connection's query helpers need a query; the store keeps its own.
QString BinFilePath(const QString &folder, qint64 iid);
