/*
 * Runs one SQL statement and streams its result rows, one per next() call, as packed rows for
 * row_codec::RowWriter. There is one reader class per engine: SqliteReader prepares and steps a
 * statement on the connection's raw SQLite handle, and QtSqlReader runs a forward-only QSqlQuery.
 * Each constructor starts the statement and fills m_columns with each column's name and FieldKind,
 * and a column whose name IsDateColumnName accepts is marked as a date-time. Each prepare, exec,
 * step or fetch runs inside a Connection::Running scope. Failures become DbError, of kind
 * Cancelled when the run was interrupted; OpenSqliteReader and OpenQtSqlReader are the only entry
 * points outside this file.
 */
#include "common/readers.h"

#include "common/database.h"
#include "common/dates.h"
#include "common/schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

using row_codec::RowWriter;

namespace {

// Tests for substrings in a fixed order, so the first match wins: "BIGINT" gives Integer, "DOUBLE
// PRECISION" gives Float and "VARCHAR(20)" gives Text. "DATETIME" reaches DateTime only because it
// contains none of the earlier substrings. A null declared type, which SQLite returns for
// expression columns, gives Unknown.
FieldKind kindFromDeclType(const char *decl)
{
    if (!decl)
        return FieldKind::Unknown;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.contains("INT"))
        return FieldKind::Integer;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM"))
        return FieldKind::Float;
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB"))
        return FieldKind::Text;
    if (t.contains("DATE") || t.contains("TIME"))
        return FieldKind::DateTime;
    return FieldKind::Unknown;
}

// Bool counts as Integer; every type not listed, byte arrays included, gives Unknown.
FieldKind kindFromMetaType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        return FieldKind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDateTime: case QMetaType::QDate:
        return FieldKind::DateTime;
    case QMetaType::QString:
        return FieldKind::Text;
    default:
        return FieldKind::Unknown;
    }
}

QString sqlError(const QSqlError &e)
{
    // Prefers the driver's own message and falls back to Qt's combined text when the driver gave
    // none.
    QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

// ------------------------------------------------------------------------- SQLite

class SqliteReader : public RowReader
{
public:
    SqliteReader(Connection &c, const QString &sql) : m_conn(c), m_db(c.sqliteHandle()), m_sql(sql)
    {
        if (!m_db)
            throw DbError(QStringLiteral("数据库未连接"), sql);
        const QByteArray utf8 = sql.toUtf8();
        // The prepare runs inside this scope, like every step in next(); the scope ends with the
        // constructor.
        Connection::Running running(m_conn);
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
        // SQLite returns SQLITE_OK with no statement for text that is empty or only comments, so
        // that case is caught here.
        if (!m_stmt)
            throw DbError(QStringLiteral("没有可执行的语句"), sql);
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            ReaderColumn c;
            c.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            // The name test comes first, so a date column declared as INTEGER or TEXT is still
            // DateTime; m_dates keeps this flag per column for next().
            c.kind = IsDateColumnName(c.name) ? FieldKind::DateTime : kindFromDeclType(sqlite3_column_decltype(m_stmt, i));
            m_dates.push_back(c.kind == FieldKind::DateTime);
            m_columns.push_back(c);
        }
    }

    // Finalizing a null statement handle is a no-op in SQLite.
    ~SqliteReader() override { sqlite3_finalize(m_stmt); }

    bool next(RowWriter &out) override
    {
        // Each cell is packed by its storage type in this row, not by the declared kind, so one
        // column can carry different tags in different rows.
        int rc;
        {
            // The scope is closed before packing, so only the step itself runs inside it.
            Connection::Running running(m_conn);
            rc = sqlite3_step(m_stmt);
        }
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            fail();
        const int n = int(m_dates.size());
        out.clear();
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_NULL: out.putNull(); break;
            case SQLITE_INTEGER:
                // An integer in a date column is packed as a real, so integer-stored dates get the
                // same tag as real day numbers; for example, 45000 becomes 45000.0.
                if (m_dates[size_t(i)])
                    out.putReal(double(sqlite3_column_int64(m_stmt, i)));
                else
                    out.putInt(sqlite3_column_int64(m_stmt, i));
                break;
            case SQLITE_FLOAT: out.putReal(sqlite3_column_double(m_stmt, i)); break;
            // Text and blobs both land here. The byte count is read after sqlite3_column_text, as
            // SQLite requires, so the length matches the returned text; a null pointer is replaced
            // by an empty string.
            default: {
                const char *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
                out.putText(t ? t : "", sqlite3_column_bytes(m_stmt, i));
            }
            }
        }
        return true;
    }

private:
    [[noreturn]] void fail()
    {
        // SQLITE_INTERRUPT, taken from the handle's last error code, is reported as a cancel; any
        // other code carries SQLite's own message.
        const int code = sqlite3_errcode(m_db);
        if (code == SQLITE_INTERRUPT)
            throw DbError(QStringLiteral("操作已取消"), m_sql, DbError::Kind::Cancelled);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
    }

    Connection &m_conn;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    std::vector<bool> m_dates;
};

// ------------------------------------------------------------------------- QtSql

class QtSqlReader : public RowReader
{
public:
    QtSqlReader(Connection &c, const QString &sql) : m_conn(c), m_q(c.db()), m_sql(sql)
    {
        // With forward-only set, the query does not have to keep rows already read for scrolling
        // back.
        m_q.setForwardOnly(true);
        // Makes numeric and decimal columns come back as double instead of as strings, so putValue
        // packs them as reals.
        m_q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        Connection::Running running(m_conn);
        if (!m_q.exec(sql))
            fail();
        const QSqlRecord rec = m_q.record();
        for (int i = 0; i < rec.count(); ++i) {
            ReaderColumn c;
            c.name = rec.fieldName(i);
            c.kind = kindFromMetaType(rec.field(i).metaType().id());
            // Unlike the SQLite reader, a date-named column that the driver reports as a string
            // stays Text.
            if (IsDateColumnName(c.name) && c.kind != FieldKind::Text)
                c.kind = FieldKind::DateTime;
            m_columns.push_back(c);
        }
    }

    bool next(RowWriter &out) override
    {
        bool more;
        {
            Connection::Running running(m_conn);
            more = m_q.next();
        }
        // QSqlQuery::next() returns false both at the end and on an error, so lastError tells the
        // two apart.
        if (!more) {
            if (m_q.lastError().isValid())
                fail();
            return false;
        }
        out.clear();
        const int n = int(m_columns.size());
        for (int i = 0; i < n; ++i)
            out.putValue(m_q.value(i));
        return true;
    }

private:
    [[noreturn]] void fail()
    {
        // Here cancellation is read from the connection's flag rather than from an engine error
        // code.
        if (m_conn.cancelRequested())
            throw DbError(QStringLiteral("操作已取消"), m_sql, DbError::Kind::Cancelled);
        throw DbError(sqlError(m_q.lastError()), m_sql);
    }

    Connection &m_conn;
    QSqlQuery m_q;
    QString m_sql;
};

} // namespace

std::unique_ptr<RowReader> OpenSqliteReader(Connection &connection, const QString &sql)
{
    return std::make_unique<SqliteReader>(connection, sql);
}

std::unique_ptr<RowReader> OpenQtSqlReader(Connection &connection, const QString &sql)
{
    return std::make_unique<QtSqlReader>(connection, sql);
}
