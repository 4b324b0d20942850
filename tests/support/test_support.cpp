/*
 * Builds the per-test environment: a fixture owns a temporary folder, a fresh SQLite file or
 * PostgreSQL database, the data module started on it, and the recorder that receives program
 * messages while the fixture lives. Tests get a fixture per data row through engineFixture, call
 * startDataModule, then prepare rows with sql; the destructor releases the data module before
 * dropping the PostgreSQL database. whenModal polls for a modal dialog on a timer, so a test arms
 * it first and then triggers the action that opens the dialog.
 */
#include "test_support.h"

#include "tools/admin_db.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace testing_support {

namespace {
// Numbers the PostgreSQL databases made within one process, so two fixtures in it get distinct
// names.
std::atomic<int> g_counter{0};

admin::PgServer pgServer()
{
    admin::PgServer s;
    s.host = qEnvironmentVariable("RUVO_PG_HOST", QStringLiteral("127.0.0.1"));
    // An unset or non-numeric port reads as 0.
    s.port = qEnvironmentVariableIntValue("RUVO_PG_PORT");
    s.superUser = qEnvironmentVariable("RUVO_PG_SUPERUSER", QStringLiteral("postgres"));
    return s;
}
}

bool pgConfigured()
{
    return !qEnvironmentVariableIsEmpty("RUVO_PG_PORT");
}

bool mustHavePg()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

Fixture::Fixture(const QString &mode)
    : m_mode(mode)
{
    // Messages go to the recorder from the start, so anything reported during set-up can be
    // checked; the destructor unhooks it.
    setMessages(&m_msgs);
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The SQLite mode needs only the file; the INI below is written for the server mode alone.
    if (mode == QLatin1String("0")) {
        m_ok = admin::createSqliteDatabase(m_dir.path() + QStringLiteral("/data100.dbf"), &m_error);
        return;
    }
    // Example: process 4242 and its third fixture give the suffix 4242_3; the lower-case prefix
    // keeps the name within validDatabaseName's pattern.
    m_dbName = QStringLiteral("ruvo_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    const admin::PgServer s = pgServer();
    m_ok = admin::createPostgresDatabase(s, m_dbName, &m_error);
    QSettings ini(m_dir.path() + QStringLiteral("/CliCfg.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Database/ServerName"), QStringLiteral("%1,%2").arg(s.host).arg(s.port));
    ini.setValue(QStringLiteral("FTP/ServerName"), s.host);
}

Fixture::~Fixture()
{
    // Releasing the data module first closes its connections before the database they use is
    // dropped.
    m_dm.reset();
    // Only a database this fixture created is dropped; when creation failed, for instance because
    // the name existed, m_ok is false and nothing is touched.
    if (m_mode == QLatin1String("1") && m_ok) {
        QString err;
        admin::dropPostgresDatabase(pgServer(), m_dbName, &err);
    }
    setMessages(nullptr);
}

Tfrm_base_dm *Fixture::startDataModule()
{
    // Any earlier data module is destroyed before the new one opens the same database.
    m_dm.reset();
    m_dm = std::make_unique<Tfrm_base_dm>(m_dir.path(), m_mode);
    if (m_mode == QLatin1String("1"))
        m_dm->networkDatabaseName = m_dbName;
    m_dm->askServerAddress = [](QString &) { return false; };
    // nullptr on failure; RUVO_ENGINE_FIXTURE turns that into a failed QVERIFY.
    if (!m_dm->create() || !m_dm->connected())
        return nullptr;
    return m_dm.get();
}

void Fixture::sql(const QString &statement)
{
    Connection *c = m_dm ? m_dm->conPublic.get() : nullptr;
    // QFAIL returns from this helper only; the failure is recorded, but the calling test function
    // keeps running.
    if (!c)
        QFAIL("data module not started");
    c->exec(statement);
}

void whenModal(std::function<void(QWidget *)> fn, bool *ran, std::function<void(QWidget *)> closer)
{
    // A loaded machine may take a while to build the dialog: wait up to 20 seconds.
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    // The lambda holds copies of fn, closer and the shared start time, so it outlives this call;
    // the ticks arrive while the triggered dialog runs its own event loop.
    QObject::connect(timer, &QTimer::timeout, [timer, fn, ran, closer, since] {
        QWidget *w = QApplication::activeModalWidget();
        // No modal widget yet: keep polling every 10 ms until 20 seconds have passed.
        if (!w && since->elapsed() < 20000)
            return;
        timer->stop();
        timer->deleteLater();
        // When the wait runs out with no dialog, fn never runs and *ran keeps whatever the caller
        // set.
        if (!w)
            return;
        fn(w);
        *ran = true;
        // fn may already have closed the dialog; it is not closed a second time.
        if (!w->isVisible())
            return;
        if (closer)
            closer(w);
        else
            w->close();
    });
    timer->start();
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("0");
    QTest::newRow("postgres") << QStringLiteral("1");
}

std::unique_ptr<Fixture> engineFixture()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("1") && !pgConfigured()) {
        if (mustHavePg()) {
            QTest::qFail("PostgreSQL test server not configured", __FILE__, __LINE__);
            return nullptr;
        }
        QTest::qSkip("PostgreSQL test server not configured", __FILE__, __LINE__);
        return nullptr;
    }
    return std::make_unique<Fixture>(engine);
}

} // namespace testing_support
