#pragma once
// The one shared database connection: SQLite in the local build, PostgreSQL in the
// network build.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <exception>

struct sqlite3;
class Query;

// A failed statement: the driver's message and the statement that failed.
class DbError : public std::exception
{
public:
    DbError(QString message, QString sql = QString());
    const char *what() const noexcept override { return m_what.constData(); }
    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
    QByteArray m_what;
};

enum class DbEngine { Sqlite, Postgres };

// Where the network build finds its server.
struct ServerAddress
{
    QString host;
    int port = 7789;
    // "address,7789" -> host "address", port 7789; a missing port means 7789.
    static ServerAddress parse(const QString &serverText);
};

class Connection
{
public:
    static constexpr const char *kDatabaseName = "ruvo100";
    static constexpr const char *kLoginRole = "ruvo100_login";
    static constexpr const char *kPassword = "pqwzmvhk3rtsyeb7xlna";

    explicit Connection(DbEngine engine, const QString &name = QStringLiteral("conPublic"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file; a missing file is an error, never a new file.
    bool openLocal(const QString &filePath, QString *error);
    // Opens the server database; gives up after a few seconds when nobody answers.
    bool openNetwork(const QString &serverText, QString *error,
                     const QString &databaseName = QString::fromLatin1(kDatabaseName),
                     const QString &user = QString::fromLatin1(kLoginRole),
                     const QString &password = QString::fromLatin1(kPassword));
    void close();

    bool isOpen() const;
    DbEngine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == DbEngine::Postgres; }
    QSqlDatabase db() const;
    QString name() const { return m_name; }
    sqlite3 *sqliteHandle() const;   // local engine only

    // Transactions on the connection. Readers still fetching are finished first.
    void beginTransaction();          // throws DbError
    void commit();                    // throws DbError
    void rollback();                  // never throws
    bool inTransaction() const { return m_inTransaction; }

    // Runs a statement that returns no rows, outside any dataset.
    void exec(const QString &sql);    // throws DbError

    // Datasets that are still reading their rows register here; before anything is
    // written their remaining rows are read, so each keeps its snapshot.
    void registerReader(Query *q);
    void unregisterReader(Query *q);
    void finishReaders();

    // The process-wide connection used by datasets created without one.
    static Connection *shared();
    static void setShared(Connection *c);

private:
    DbEngine m_engine;
    QString m_name;
    bool m_inTransaction = false;
    QList<Query *> m_readers;
};

// Rolls back on scope exit unless committed.
class Transaction
{
public:
    explicit Transaction(Connection *c = nullptr);
    ~Transaction();
    void commit();
private:
    Connection *m_c;
    bool m_done = false;
};
