#pragma once
// The one shared database connection: SQLite in the local build, PostgreSQL in the
// network build.

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

struct sqlite3;
class Query;
class RowReader;

// A failed statement: the driver's message and the statement that failed.
class DbError : public std::exception
{
public:
    enum class Kind {
        Failed,      // the statement failed
        Cancelled,   // the user (or a newer request) stopped it
    };

    DbError(QString message, QString sql = QString(), Kind kind = Kind::Failed);
    const char *what() const noexcept override { return m_what.constData(); }
    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    bool cancelled() const { return m_kind == Kind::Cancelled; }

private:
    QString m_message;
    QString m_sql;
    Kind m_kind;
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

    // A statement with bound values ("?" placeholders). With returnColumn set, an insert
    // reports the value the database gave that column.
    struct Outcome
    {
        int rowsAffected = -1;
        QVariant returned;
    };
    Outcome execBound(const QString &sql, const QList<QVariant> &values,
                      const QString &returnColumn = QString());   // throws DbError

    // Starts reading the rows of a statement with the reader of this engine.
    std::unique_ptr<RowReader> openReader(const QString &sql);   // throws DbError

    // Stops the statement running on this connection; callable from any thread. The
    // statement fails with a DbError of kind Cancelled.
    void interrupt();

    // Called now and then on the thread that waits for a long statement, with the time
    // the statement has taken so far; returning false stops the statement. The hook must
    // not run statements itself. One hook serves every connection of the process.
    using WaitHook = std::function<bool(Connection &connection, qint64 elapsedMs)>;
    static void setWaitHook(WaitHook hook);

    // Marks a statement as running on the connection, for the wait hook's clock and for
    // interrupt(). Nested marks count as one statement.
    class Running
    {
    public:
        explicit Running(Connection &c);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
    private:
        Connection &m_c;
    };
    bool cancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }

    // Datasets that are still reading their rows register here; before anything is
    // written their remaining rows are read, so each keeps its snapshot.
    void registerReader(Query *q);
    void unregisterReader(Query *q);
    void finishReaders();

    // The process-wide connection used by datasets created without one.
    static Connection *shared();
    static void setShared(Connection *c);

private:
    static int progress(void *connection);
    DbError statementError(const QSqlError &e, const QString &sql) const;

    DbEngine m_engine;
    QString m_name;
    bool m_inTransaction = false;
    QList<Query *> m_readers;
    std::atomic<bool> m_cancel{false};
    int m_running = 0;
    QElapsedTimer m_clock;
    qint64 m_lastWait = 0;
    bool m_inWaitHook = false;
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
