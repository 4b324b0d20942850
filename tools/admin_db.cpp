/*
 * Creates, upgrades and drops the program's databases on SQLite or PostgreSQL from SQL scripts
 * built into the resources. Each public function opens a short-lived Connection with a unique name
 * and runs statements through exec, which puts the failing statement into the error text; schema
 * work goes through runInTransaction, so a failure leaves nothing half-built. Creation refuses an
 * existing file or database and removes what it made when filling fails. splitSqlStatements cuts
 * scripts at semicolons that stand outside quotes, comments and dollar-quoted bodies.
 */
#include "admin_db.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace admin {

namespace {

// Resource paths of the built-in scripts; readResource reports an error naming the path when one
// cannot be opened.
const char *const kSqliteSchema = ":/ruvo-db/sqlite/schema.sql";
const char *const kPostgresSchema = ":/ruvo-db/postgres/schema.sql";
const char *const kPostgresDayNumbers = ":/ruvo-db/postgres/daynumber.sql";
const char *const kSeed = ":/ruvo-db/seed.sql";

// error may be null in every function here; the message is then simply dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A connection of its own, removed again when the object goes.  Queries on it must be gone
// before then.
class Connection
{
public:
    explicit Connection(const QString &driver)
    {
        // The pid plus a process-wide counter keeps names distinct, so two live Connections never
        // share or replace one another's registered QSqlDatabase.
        static QAtomicInt counter;
        m_name = QStringLiteral("ruvo-admin-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase::addDatabase(driver, m_name);
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // false means the handle is returned unopened, so callers set the name and options before
    // opening.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

bool readResource(const char *path, QString *text, QString *error)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read the built-in script %1").arg(QLatin1String(path)));
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

QString shortened(const QString &statement)
{
    const QString s = statement.simplified();
    // Error texts show at most 200 characters of the statement, with whitespace collapsed, then "
    // ...".
    return s.size() > 200 ? s.left(200) + QStringLiteral(" ...") : s;
}

bool exec(QSqlDatabase db, const QString &statement, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    setError(error, QStringLiteral("%1\nin: %2").arg(q.lastError().text(), shortened(statement)));
    return false;
}

// Scripts run in the given order and stop at the first failing statement, whose error is the one
// left in error.
bool runScripts(QSqlDatabase db, std::initializer_list<const char *> scripts, QString *error)
{
    for (const char *path : scripts) {
        QString text;
        if (!readResource(path, &text, error))
            return false;
        for (const QString &statement : splitSqlStatements(text)) {
            if (!exec(db, statement, error))
                return false;
        }
    }
    return true;
}

// Runs the scripts in one transaction on an open connection.
bool runInTransaction(QSqlDatabase db, std::initializer_list<const char *> scripts,
                      const QStringList &extra, QString *error)
{
    if (!db.transaction()) {
        setError(error, QStringLiteral("cannot begin a transaction: %1").arg(db.lastError().text()));
        return false;
    }
    bool ok = runScripts(db, scripts, error);
    // ok short-circuits the loop, so no extra statement runs after a script has failed.
    for (int i = 0; ok && i < extra.size(); ++i)
        ok = exec(db, extra.at(i), error);
    if (ok && !db.commit()) {
        setError(error, QStringLiteral("cannot commit: %1").arg(db.lastError().text()));
        ok = false;
    }
    // Any failure, a failed commit included, rolls back the whole set.
    if (!ok)
        db.rollback();
    return ok;
}

void removeSqliteFiles(const QString &path)
{
    // WAL mode and rollback journaling leave these side files next to the database; all are
    // removed so a later attempt finds no trace.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

bool validDatabaseName(const QString &name, QString *error)
{
    // Names are spliced into SQL unquoted, so only lower-case identifiers of up to 63 characters
    // pass; "Data" or "1db" fail.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!re.match(name).hasMatch()) {
        setError(error, QStringLiteral("invalid database name \"%1\": use lower-case letters, digits and _, "
                                       "starting with a letter or _").arg(name));
        return false;
    }
    return true;
}

bool openPostgres(QSqlDatabase db, const PgServer &server, const QString &dbName, QString *error)
{
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.superUser);
    db.setPassword(server.superPassword);
    db.setDatabaseName(dbName);
    // A server that does not answer fails after 10 seconds instead of blocking.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (db.open())
        return true;
    setError(error, QStringLiteral("cannot connect to %1:%2 database %3 as %4: %5")
                        .arg(server.host).arg(server.port).arg(dbName, server.superUser,
                                                               db.lastError().text()));
    return false;
}

// One value read with a query, or nothing when no row came back.
std::optional<QString> value(QSqlDatabase db, const QString &sql, QString *error, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(sql);
    if (!*ok) {
        setError(error, QStringLiteral("%1\nin: %2").arg(q.lastError().text(), shortened(sql)));
        return std::nullopt;
    }
    // A query that succeeds with no row gives nullopt with *ok true; callers tell an absent value
    // from a failed query by *ok.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool ensureLoginRole(QSqlDatabase db, QString *error)
{
    const QString role = QLatin1String(kLoginRole);
    const QString exists = QStringLiteral("select 1 from pg_roles where rolname='%1'").arg(role);
    bool ok = false;
    // An existing role (a value came back) or a failed lookup ends here: ok is true for the first,
    // false for the second.
    if (value(db, exists, error, &ok) || !ok)
        return ok;
    const QString create = QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                               .arg(role, QLatin1String(kLoginPassword));
    if (exec(db, create, error))
        return true;
    // Another set-up running at the same time may have created it first.
    QString ignored;
    // The role counts as present if this second lookup finds it; the create error stays in error.
    return value(db, exists, &ignored, &ok).has_value();
}

} // namespace

QStringList splitSqlStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    // flush trims the collected text and keeps it only when non-empty, so ";;" or a trailing ";"
    // adds no statement.
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            statements << s;
        current.clear();
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            // Quoted text or name; a doubled quote inside simply closes and reopens it.
            qsizetype end = script.indexOf(c, i + 1);
            if (end < 0)
                end = n - 1;
            // An unterminated quote takes the rest of the script as one piece: "x'; y" gives the
            // single statement "x'; y".
            current += script.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == u'-' && next == u'-') {
            qsizetype end = script.indexOf(u'\n', i);
            // The comment is dropped up to its newline, which the next pass copies, so the line
            // break still separates the tokens around it.
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += u' ';
        } else if (c == u'$') {
            // $$ or $tag$ opens a body that runs to the same marker; $1 is a parameter.
            static const QRegularExpression tag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
            // \G anchors the match at i, so only a marker starting exactly here counts; "$1" fails
            // the pattern and is copied as text.
            const QRegularExpressionMatch m = tag.match(script, i);
            if (m.hasMatch()) {
                const QString marker = m.captured(0);
                qsizetype end = script.indexOf(marker, i + marker.size());
                // An unclosed body runs to the script's end. Example: "do $f$ begin; end $f$;"
                // keeps the inner ";" and splits only at the one after the closing $f$.
                end = end < 0 ? n : end + marker.size();
                current += script.mid(i, end - i);
                i = end;
            } else {
                current += c;
                ++i;
            }
        } else if (c == u';') {
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement needs no closing semicolon.
    flush();
    return statements;
}

bool createSqliteDatabase(const QString &filePath, QString *error)
{
    if (filePath.isEmpty()) {
        setError(error, QStringLiteral("no file name given"));
        return false;
    }
    // Claim the name first: creating the file only when it does not exist yet is atomic, so an
    // existing database is never opened, let alone changed.
    {
        QFile f(filePath);
        // NewOnly makes the open fail if the file appears between the check and the open; the
        // exists test only chooses the message.
        if (QFileInfo::exists(filePath) || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(filePath))
                setError(error, QStringLiteral("the file already exists: %1").arg(filePath));
            else
                setError(error, QStringLiteral("cannot create %1: %2").arg(filePath, f.errorString()));
            return false;
        }
    }

    bool ok = false;
    {
        Connection conn(QStringLiteral("QSQLITE"));
        QSqlDatabase db = conn.db();
        db.setDatabaseName(filePath);
        if (!db.open()) {
            setError(error, QStringLiteral("cannot open %1: %2").arg(filePath, db.lastError().text()));
        } else {
            // WAL is kept in the file, so every later connection uses it too.
            bool read = false;
            const QString mode = value(db, QStringLiteral("PRAGMA journal_mode=WAL"), error, &read).value_or(QString());
            if (read && mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                setError(error, QStringLiteral("cannot switch %1 to WAL (journal mode \"%2\")").arg(filePath, mode));
            else if (read)
                ok = runInTransaction(db, {kSqliteSchema, kSeed}, {}, error);
        }
    }
    // The Connection block has closed the file by now; every failure after the claim, a failed
    // open included, removes it and its side files so a retry can claim the name again.
    if (!ok)
        removeSqliteFiles(filePath);
    return ok;
}

bool createPostgresDatabase(const PgServer &server, const QString &dbName, QString *error)
{
    // The name is checked before connecting because it goes unquoted into CREATE DATABASE and DROP
    // DATABASE.
    if (!validDatabaseName(dbName, error))
        return false;

    Connection admin(QStringLiteral("QPSQL"));
    QSqlDatabase adminDb = admin.db();
    // Administrative work runs connected to the "postgres" database, since the target does not
    // exist yet.
    if (!openPostgres(adminDb, server, QStringLiteral("postgres"), error))
        return false;

    bool ok = false;
    const auto super = value(adminDb, QStringLiteral("select rolsuper from pg_roles where rolname=current_user"),
                             error, &ok);
    if (!ok)
        return false;
    // No row for the current user counts like a non-superuser.
    if (!super || (*super != QLatin1String("true") && *super != QLatin1String("t"))) {
        setError(error, QStringLiteral("%1 is not a superuser; the database set-up needs one").arg(server.superUser));
        return false;
    }
    const auto exists = value(adminDb, QStringLiteral("select 1 from pg_database where datname='%1'").arg(dbName),
                              error, &ok);
    if (!ok)
        return false;
    // An existing database is refused, never reused or dropped here.
    if (exists) {
        setError(error, QStringLiteral("the database already exists: %1").arg(dbName));
        return false;
    }
    // The login role must exist before the grants run at the end of filling.
    if (!ensureLoginRole(adminDb, error))
        return false;
    // template0 with UTF8 gives an empty database whose encoding does not follow whatever
    // template1 holds.
    if (!exec(adminDb, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(dbName), error))
        return false;

    // From here on the database is ours: on any failure it goes again.
    bool filled = false;
    {
        Connection conn(QStringLiteral("QPSQL"));
        QSqlDatabase db = conn.db();
        if (openPostgres(db, server, dbName, error)) {
            const QString role = QLatin1String(kLoginRole);
            const QStringList grants = {
                QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
                QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role),
            };
            // Day numbers, schema, seed, then grants, in one transaction; the grants come last
            // because ALL TABLES covers only tables that exist when they run.
            filled = runInTransaction(db, {kPostgresDayNumbers, kPostgresSchema, kSeed}, grants, error);
        }
    }
    if (!filled) {
        QString ignored;
        // The admin connection still works and the target's own connection has closed; FORCE ends
        // any other sessions on the target before dropping it.
        exec(adminDb, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName), &ignored);
    }
    return filled;
}

// Every statement is repeatable without change on a second run: IF NOT EXISTS on tables and
// indexes, and an insert guarded by NOT EXISTS. For each of the four prefixes it adds a text table
// and an index on AS14 of that prefix's _A table; the column types differ between engines only in
// letter case.
QStringList upgradeStatements(bool postgres)
{
    QStringList l;
    for (const char *p : {"V", "U", "T", "R"}) {
        const QString x = QString::fromLatin1(p);
        l << QStringLiteral("CREATE TABLE IF NOT EXISTS %1_BINTEXT (\n  IID %2,\n  STEXT %3\n)")
                 .arg(x, postgres ? QStringLiteral("integer PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"),
                      postgres ? QStringLiteral("text") : QStringLiteral("TEXT"));
        l << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_A_AS14 ON %1_A (AS14)").arg(x);
    }
    l << QStringLiteral("INSERT INTO S_SET(SNAME,SVALUE) SELECT 'FTPTLS','0' WHERE NOT EXISTS "
                        "(SELECT 1 FROM S_SET WHERE SNAME='FTPTLS')");
    // Granting again covers the tables just created, which an earlier grant on ALL TABLES did not
    // include.
    if (postgres)
        l << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1")
                 .arg(QLatin1String(kLoginRole));
    return l;
}

bool upgradeSqliteDatabase(const QString &filePath, QString *error)
{
    // The file check keeps SQLite from creating a new empty database when the path is wrong.
    if (!QFileInfo(filePath).isFile()) {
        setError(error, QStringLiteral("no database file: %1").arg(filePath));
        return false;
    }
    Connection conn(QStringLiteral("QSQLITE"));
    QSqlDatabase db = conn.db();
    db.setDatabaseName(filePath);
    if (!db.open()) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(filePath, db.lastError().text()));
        return false;
    }
    // No scripts here, only the upgrade statements, in one transaction.
    return runInTransaction(db, {}, upgradeStatements(false), error);
}

bool upgradePostgresDatabase(const PgServer &server, const QString &dbName, QString *error)
{
    if (!validDatabaseName(dbName, error))
        return false;
    Connection conn(QStringLiteral("QPSQL"));
    QSqlDatabase db = conn.db();
    if (!openPostgres(db, server, dbName, error))
        return false;
    return runInTransaction(db, {}, upgradeStatements(true), error);
}

bool dropPostgresDatabase(const PgServer &server, const QString &dbName, QString *error)
{
    if (!validDatabaseName(dbName, error))
        return false;
    // The name pattern still admits "postgres" and "template0" or "template1", so these are
    // refused by name.
    if (dbName == QLatin1String("postgres") || dbName.startsWith(QLatin1String("template"))) {
        setError(error, QStringLiteral("refusing to drop the system database %1").arg(dbName));
        return false;
    }
    Connection admin(QStringLiteral("QPSQL"));
    QSqlDatabase adminDb = admin.db();
    if (!openPostgres(adminDb, server, QStringLiteral("postgres"), error))
        return false;
    bool ok = false;
    const auto exists = value(adminDb, QStringLiteral("select 1 from pg_database where datname='%1'").arg(dbName),
                              error, &ok);
    // A database that does not exist counts as success: ok is true and nothing is dropped.
    if (!ok || !exists)
        return ok;
    return exec(adminDb, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName), error);
}

// Unlike the fixture's pgServer, this gives nothing when no host is set, and leaves port and user
// as PgServer initialises them when their variables are empty or the port is not numeric.
std::optional<PgServer> pgServerFromEnvironment()
{
    const QString host = qEnvironmentVariable("RUVO_PG_HOST");
    if (host.isEmpty())
        return std::nullopt;
    PgServer server;
    server.host = host;
    bool ok = false;
    const int port = qEnvironmentVariable("RUVO_PG_PORT").toInt(&ok);
    if (ok)
        server.port = port;
    const QString user = qEnvironmentVariable("RUVO_PG_SUPERUSER");
    if (!user.isEmpty())
        server.superUser = user;
    server.superPassword = qEnvironmentVariable("RUVO_PG_SUPERPASSWORD");
    return server;
}

} // namespace admin
