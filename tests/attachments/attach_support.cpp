/*
 * Builds test fixtures for attachment storage on one of four backends (local folder, FTP, FTP over
 * TLS, or database rows only), skipping or failing when the PostgreSQL or FTP service named by
 * environment variables is absent. For the FTP backends it writes host and CA settings to
 * CliCfg.ini before start-up, then sets the FTP rows in s_set, connects the shared BinStore and
 * gives each fixture its own server folder tree. The remaining helpers find the files the store
 * wrote, map server paths onto the local disk, create input files, run superuser SQL on
 * PostgreSQL, install triggers that abort chosen writes and grant a session every right.
 */
#include "attach_support.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"
#include "common/base_var.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

using testing_support::Fixture;

namespace attach_testing {

namespace {
// Combined with the process id in backendFixture so that each fixture gets a new server folder,
// and atomic so that concurrent increments stay distinct.
std::atomic<int> g_folders{0};

// When CI is 'true' a missing service fails the current test; otherwise the test is skipped. It
// returns true in both cases.
bool serviceMissing(const char *what)
{
    if (qEnvironmentVariable("CI") == QLatin1String("true")) {
        QTest::qFail(what, __FILE__, __LINE__);
        return true;
    }
    QTest::qSkip(what, __FILE__, __LINE__);
    return true;
}
} // namespace

// Only the plain FTP port variable is checked, including for the TLS backend.
bool ftpConfigured()
{
    return !qEnvironmentVariableIsEmpty("RUVO_FTP_PORT");
}

// Each row stores the Backend as int because backendFixture reads it back with QFETCH(int,
// backend).
void addBackendRows()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("folder") << int(Backend::Folder);
    QTest::newRow("ftp") << int(Backend::Ftp);
    QTest::newRow("ftps") << int(Backend::FtpTls);
    QTest::newRow("rows only") << int(Backend::RowsOnly);
}

// Reads the current data row, so it works only in a test whose _data function called
// addBackendRows.
std::unique_ptr<Fixture> backendFixture()
{
    QFETCH(int, backend);
    return backendFixture(Backend(backend));
}

// Returns nullptr after recording a skip or a fail; QTest does not leave the calling test by
// itself, so the caller must return on null.
std::unique_ptr<Fixture> backendFixture(Backend backend)
{
    // Every backend except Folder runs in mode "1" against PostgreSQL, including RowsOnly.
    const bool network = backend != Backend::Folder;
    if (network && !testing_support::pgConfigured()) {
        serviceMissing("PostgreSQL test server not configured");
        return nullptr;
    }
    if ((backend == Backend::Ftp || backend == Backend::FtpTls) && !ftpConfigured()) {
        serviceMissing("FTP test server not configured");
        return nullptr;
    }
    auto f = std::make_unique<Fixture>(network ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f->ok()) {
        QTest::qFail(qPrintable(f->error()), __FILE__, __LINE__);
        return nullptr;
    }
    const bool ftp = backend == Backend::Ftp || backend == Backend::FtpTls;
    if (ftp) {
        QSettings ini(f->folder() + QStringLiteral("/CliCfg.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FTP/ServerName"), qEnvironmentVariable("RUVO_FTP_HOST", QStringLiteral("127.0.0.1")));
        if (backend == Backend::FtpTls)
            ini.setValue(QStringLiteral("FTP/CAFile"), qEnvironmentVariable("RUVO_FTP_CAFILE"));
    }
    if (!f->startDataModule()) {
        QTest::qFail("data module did not start", __FILE__, __LINE__);
        return nullptr;
    }
    BinStore &store = BinStore::instance();
    // BinStore is a shared instance, so the connection and hook left by an earlier fixture are
    // dropped first.
    store.FtpDisconnect();
    store.openFtpSettings = nullptr;
    if (network) {
        const QString port = backend == Backend::FtpTls ? qEnvironmentVariable("RUVO_FTP_TLS_PORT")
                                                        : qEnvironmentVariable("RUVO_FTP_PORT");
        // RowsOnly writes FTPENABLED 0, and the FTP keys below are set only for the two FTP
        // backends.
        f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPENABLED'").arg(ftp ? 1 : 0));
        if (ftp) {
            f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPPORT'").arg(port));
            f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPUSERNAME'").arg(qEnvironmentVariable("RUVO_FTP_USER")));
            f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPPASSWORD'")
                       .arg(ScrambleText(qEnvironmentVariable("RUVO_FTP_PASSWORD"))));
            f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPTLS'").arg(backend == Backend::FtpTls ? 1 : 0));
        }
        // This also runs for RowsOnly, where only the FTP backends treat a missing connection as a
        // failure.
        store.FtpConnect();
        if (ftp && !store.ftp().isConnected()) {
            QTest::qFail(qPrintable(QStringLiteral("FTP: ") + store.ftp().lastError()), __FILE__, __LINE__);
            return nullptr;
        }
        // Folders of this fixture's own on the server, so that test programs running at
        // the same time never meet.
        const QString top = QStringLiteral("/t%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_folders);
        for (const Category &c : Categories())
            App().category(c).attachRoot = top + QLatin1Char('/') + c.uploadFolder();
    }
    return f;
}

namespace {
QString serverRoot()
{
    return BinStore::instance().ftp().useTls ? qEnvironmentVariable("RUVO_FTP_TLS_ROOT")
                                                      : qEnvironmentVariable("RUVO_FTP_ROOT");
}

// In network mode the attachment root is a server path, so it is made local by prefixing the
// server root that matches the TLS choice; in folder mode it is already a local path.
QString localFolder(const QString &attachRoot)
{
    return App().isNetwork() ? serverRoot() + attachRoot : attachRoot;
}
} // namespace

// Files are named by their iid: the root '/t4242_2/X' and iid 17 give the local folder of that
// root plus '/17'.
QString storedPath(const QString &attachRoot, qint64 iid)
{
    return localFolder(attachRoot) + QLatin1Char('/') + QString::number(iid);
}

// A null array means the file could not be opened, while an existing empty file is returned as a
// non-null empty array so tests can tell the two apart.
QByteArray storedBytes(const QString &attachRoot, qint64 iid)
{
    QFile f(storedPath(attachRoot, iid));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray b = f.readAll();
    if (b.isNull())
        b = QByteArray("");
    return b;
}

QStringList storedNames(const QString &attachRoot)
{
    // Hidden files are listed too, sorted by name.
    return QDir(localFolder(attachRoot)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // The folder is created first, and if the open fails the path is still returned with nothing
    // written.
    QDir().mkpath(folder);
    const QString p = folder + QLatin1Char('/') + name;
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

// Runs each statement as the PostgreSQL superuser on a named connection. The inner scope destroys
// the QSqlDatabase handle before removeDatabase. A failing QVERIFY2 returns from this helper, not
// from the calling test.
void pgSuperSql(const QString &databaseName, const QStringList &statements)
{
    const QString name = QStringLiteral("super_%1").arg(databaseName);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("RUVO_PG_HOST", QStringLiteral("127.0.0.1")));
        db.setPort(qEnvironmentVariableIntValue("RUVO_PG_PORT"));
        db.setUserName(qEnvironmentVariable("RUVO_PG_SUPERUSER", QStringLiteral("postgres")));
        db.setDatabaseName(databaseName);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        for (const QString &s : statements) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(s), qPrintable(q.lastError().text() + QStringLiteral("\n") + s));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Installs a BEFORE trigger on the table that aborts the event with 'refused' when the condition
// holds; 'ROW.' in the condition is rewritten, so 'ROW.IID=5' on delete becomes 'old.IID=5'.
void refuse(Fixture &f, const QString &table, const QString &event, const QString &when)
{
    // Numbered names keep several triggers in one program from clashing.
    static int n = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++n);
    // A delete has only the old row, while inserts and updates are checked on the new one.
    const QString row = event.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0 ? QStringLiteral("old")
                                                                                           : QStringLiteral("new");
    const QString cond = QString(when).replace(QStringLiteral("ROW."), row + QLatin1Char('.'));
    if (f.mode() == QLatin1String("0")) {
        f.sql(QStringLiteral("create trigger %1 before %2 on %3 when %4 begin select raise(abort, 'refused'); end")
                  .arg(name, event, table, cond));
        return;
    }
    // PostgreSQL needs a trigger function first, and returning the row lets writes that do not
    // match go ahead.
    pgSuperSql(f.databaseName(),
               {QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin if %2 then raise "
                               "exception 'refused'; end if; return %3; end $$")
                    .arg(name, cond, row),
                QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, event, table)});
}

// Resets the session as user '0000' and grants the value 1 for every column from RightColumns.
void logInWithAllRights()
{
    Session().clear();
    Session().userId = QStringLiteral("0000");
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
}

} // namespace attach_testing
