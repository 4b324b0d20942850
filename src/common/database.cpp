/*
 * Wraps one named Qt SQL connection that is either a SQLite file or a PostgreSQL server, and
 * offers transactions, plain and bound statements, and row readers. Before any transaction step or
 * write, finishReaders drains the datasets still reading, so each keeps its snapshot. Each
 * statement runs inside a Running mark. For SQLite, a progress handler checks that mark, the
 * cancel flag and the single process-wide wait hook, and stops the statement by returning nonzero.
 * One Connection can be set as shared for datasets made without one. Transaction rolls back on
 * scope exit unless committed.
 */
#include "common/database.h"

#include "common/dataset.h"
#include "common/readers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

namespace {
Connection *g_shared = nullptr;
Connection::WaitHook g_waitHook;

// The progress handler runs every this many virtual machine steps of SQLite.
constexpr int kProgressSteps = 1000;
// The wait hook is called at most this often (ms).
constexpr qint64 kWaitHookInterval = 20;

// Prefers the database's own message and falls back to Qt's text. The driver text is put in front
// unless the message already contains it: database text "x" with driver text "y" gives "y: x".
QString driverMessage(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    const QString driver = e.driverText().trimmed();
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text;
}
}

DbError::DbError(QString message, QString sql, Kind kind)
    : m_message(std::move(message)), m_sql(std::move(sql)), m_kind(kind), m_what(m_message.toUtf8())
{
}

ServerAddress ServerAddress::parse(const QString &serverText)
{
    ServerAddress a;
    const QString t = serverText.trimmed();
    // The last comma splits host from port. "host,5432" gives port 5432, while "host", "host,abc"
    // and "host,0" keep the default 7789.
    const int comma = t.lastIndexOf(QLatin1Char(','));
    if (comma < 0) {
        a.host = t;
        return a;
    }
    a.host = t.left(comma).trimmed();
    bool ok = false;
    const int port = t.mid(comma + 1).trimmed().toInt(&ok);
    if (ok && port > 0)
        a.port = port;
    return a;
}

Connection::Connection(DbEngine engine, const QString &name)
    : m_engine(engine), m_name(name)
{
    // The connection name lets several connections exist side by side in Qt's registry.
    QSqlDatabase::addDatabase(engine == DbEngine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
}

Connection::~Connection()
{
    // The shared pointer is cleared first, so datasets created later never reach a destroyed
    // connection.
    if (g_shared == this)
        g_shared = nullptr;
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const
{
    // Passing false looks the connection up without opening it.
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return db().isOpen();
}

bool Connection::openLocal(const QString &filePath, QString *error)
{
    QSqlDatabase d = db();
    const QFileInfo fi(filePath);
    if (!fi.exists()) {
        if (error)
            *error = QStringLiteral("找不到数据库文件：%1").arg(QDir::toNativeSeparators(fi.absoluteFilePath()));
        return false;
    }
    // mode=rw: an existing file only; SQLite would otherwise create an empty one.
    QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    d.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // QSQLITE_OPEN_URI is what makes the "mode=rw" in the URI take effect. The busy timeout waits
    // up to 5000 ms for another writer's lock.
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open()) {
        if (error)
            *error = driverMessage(d.lastError());
        return false;
    }
    // A file that is not a database opens fine and fails on the first read.
    QSqlQuery probe(d);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))
        || !probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        if (error)
            *error = driverMessage(probe.lastError());
        // The probe is finished before closing, so no active statement holds the file.
        probe.finish();
        d.close();
        return false;
    }
    // Pages are read from the file's memory map instead of copied in one by one: a
    // search through a large archive visits pages all over the file.
    probe.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
    // Long statements can be stopped and waited for with a word to the user.
    sqlite3_progress_handler(sqliteHandle(), kProgressSteps, &Connection::progress, this);
    return true;
}

bool Connection::openNetwork(const QString &serverText, QString *error, const QString &databaseName,
                             const QString &user, const QString &password)
{
    QSqlDatabase d = db();
    const ServerAddress a = ServerAddress::parse(serverText);
    d.setHostName(a.host);
    d.setPort(a.port);
    d.setDatabaseName(databaseName);
    d.setUserName(user);
    d.setPassword(password);
    // connect_timeout=5 is what limits the wait to a few seconds.
    d.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!d.open()) {
        if (error)
            *error = driverMessage(d.lastError());
        return false;
    }
    return true;
}

void Connection::close()
{
    finishReaders();
    QSqlDatabase d = db();
    // The handler is removed before closing, so SQLite keeps no pointer to this object.
    if (sqlite3 *h = sqliteHandle())
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
    if (d.isOpen())
        d.close();
    m_inTransaction = false;
}

sqlite3 *Connection::sqliteHandle() const
{
    if (m_engine != DbEngine::Sqlite)
        return nullptr;
    QSqlDatabase d = db();
    if (!d.isOpen())
        return nullptr;
    const QVariant v = d.driver()->handle();
    // The driver handle is used only when Qt reports it as "sqlite3*"; any other engine or type
    // gives nullptr.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

void Connection::beginTransaction()
{
    finishReaders();
    QSqlDatabase d = db();
    // Beginning counts as a running statement, so a blocked begin can be waited on and
    // interrupted.
    Running running(*this);
    if (!d.transaction())
        throw DbError(driverMessage(d.lastError()), QStringLiteral("begin transaction"));
    m_inTransaction = true;
}

void Connection::commit()
{
    finishReaders();
    QSqlDatabase d = db();
    Running running(*this);
    if (!d.commit()) {
        // The message is taken before rollback(), which could replace the driver's last error.
        // rollback() also clears m_inTransaction before the throw.
        const QString msg = driverMessage(d.lastError());
        rollback();
        throw DbError(msg, QStringLiteral("commit"));
    }
    m_inTransaction = false;
}

void Connection::rollback()
{
    finishReaders();
    // Only a transaction begun here is rolled back. Its result is ignored, which is why rollback
    // never throws.
    if (m_inTransaction)
        db().rollback();
    m_inTransaction = false;
}

void Connection::exec(const QString &sql)
{
    finishReaders();
    QSqlQuery q(db());
    Running running(*this);
    if (!q.exec(sql))
        throw statementError(q.lastError(), sql);
}

Connection::Outcome Connection::execBound(const QString &sql, const QList<QVariant> &values,
                                          const QString &returnColumn)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    finishReaders();
    // On PostgreSQL the new value comes from a "returning" clause: "insert into V_A(x) values(?)"
    // with "ID" becomes "... returning ID". Other engines read lastInsertId instead.
    const bool returning = !returnColumn.isEmpty() && isPostgres();
    const QString text = returning ? sql + QStringLiteral(" returning ") + returnColumn : sql;
    QSqlQuery q(db());
    Running running(*this);
    if (!q.prepare(text))
        throw statementError(q.lastError(), text);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw statementError(q.lastError(), text);
    Outcome o;
    o.rowsAffected = q.numRowsAffected();
    if (returning)
        o.returned = q.next() ? q.value(0) : QVariant();
    else if (!returnColumn.isEmpty())
        o.returned = q.lastInsertId();
    return o;
}

std::unique_ptr<RowReader> Connection::openReader(const QString &sql)
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    // SQLite readers are opened without draining the others, so those datasets keep reading
    // alongside this one.
    if (m_engine == DbEngine::Sqlite)
        return OpenSqliteReader(*this, sql);
    // The server connection streams one result at a time: a statement started while
    // another dataset is still reading would discard that dataset's remaining rows.
    finishReaders();
    return OpenQtSqlReader(*this, sql);
}

DbError Connection::statementError(const QSqlError &e, const QString &sql) const
{
    // While a cancel is pending, any failure is reported as Cancelled with the text "操作已取消",
    // whatever the driver said.
    if (cancelRequested())
        return DbError(QStringLiteral("操作已取消"), sql, DbError::Kind::Cancelled);
    const QString text = e.databaseText().trimmed();
    return DbError(text.isEmpty() ? e.text().trimmed() : text, sql);
}

void Connection::interrupt()
{
    // Only sets the flag. The progress handler sees it at its next call on the running thread and
    // aborts the statement.
    m_cancel.store(true, std::memory_order_relaxed);
}

void Connection::setWaitHook(WaitHook hook)
{
    g_waitHook = std::move(hook);
}

Connection::Running::Running(Connection &c)
    : m_c(c)
{
    // Only the outermost mark resets the cancel flag, the clock and the last wait time. Nested
    // marks therefore share the elapsed time, and a cancel left over from an earlier statement is
    // cleared here.
    if (m_c.m_running++ == 0) {
        m_c.m_cancel.store(false, std::memory_order_relaxed);
        m_c.m_clock.start();
        m_c.m_lastWait = 0;
    }
}

Connection::Running::~Running()
{
    // The cancel flag is left set here, so statementError can still classify the failure after the
    // mark ends.
    --m_c.m_running;
}

// A return of 0 lets SQLite go on; nonzero makes it abort the statement. Work outside a Running
// mark is never stopped, and a pending cancel always stops.
int Connection::progress(void *connection)
{
    Connection *c = static_cast<Connection *>(connection);
    if (c->m_running == 0)
        return 0;
    if (c->m_cancel.load(std::memory_order_relaxed))
        return 1;
    // With no hook, or while the hook itself is running, the statement simply continues; this
    // avoids nested hook calls.
    if (!g_waitHook || c->m_inWaitHook)
        return 0;
    const qint64 ms = c->m_clock.elapsed();
    // With kWaitHookInterval at 20, a call 15 ms after the last hook call returns at once, while a
    // call at 25 ms invokes the hook again.
    if (ms - c->m_lastWait < kWaitHookInterval)
        return 0;
    c->m_lastWait = ms;
    c->m_inWaitHook = true;
    const bool goOn = g_waitHook(*c, ms);
    c->m_inWaitHook = false;
    if (goOn)
        return 0;
    // A hook that declines sets the cancel flag, so the resulting error is reported as Cancelled.
    c->m_cancel.store(true, std::memory_order_relaxed);
    return 1;
}

void Connection::registerReader(Query *q)
{
    // A dataset appears in the list at most once.
    if (!m_readers.contains(q))
        m_readers.append(q);
}

void Connection::unregisterReader(Query *q)
{
    m_readers.removeAll(q);
}

void Connection::finishReaders()
{
    // Each dataset is taken off the list before it is drained, so the loop ends even when its
    // fetch stops early on an error.
    while (!m_readers.isEmpty())
        m_readers.takeFirst()->fetchAll();
}

Connection *Connection::shared()
{
    return g_shared;
}

void Connection::setShared(Connection *c)
{
    g_shared = c;
}

Transaction::Transaction(Connection *c)
    : m_c(c ? c : Connection::shared())
{
    // If beginning fails the constructor throws, so no destructor runs and nothing is rolled back.
    m_c->beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_c->rollback();
}

void Transaction::commit()
{
    // m_done is set before committing. When commit throws, Connection::commit has already rolled
    // back, so the destructor does not roll back a second time.
    m_done = true;
    m_c->commit();
}
