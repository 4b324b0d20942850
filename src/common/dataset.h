#pragma once
// A dataset: the rows of one statement held as a snapshot, a current row that moves
// forward and back, fields read by name (any letter case) or position, and editing of
// the current row of its update table with bound parameters.
//
// Rows are kept compactly, one packed byte string per row, so a million records fit
// in memory. With a fetch block set, opening reads only the first block and the rest
// follows in the background while the event loop runs.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "common/database.h"

class Query;

// A field of the current row.
class Field
{
public:
    Field(const Query *q, int column) : m_q(q), m_col(column) {}
    QString name() const;
    QVariant value() const;          // null QVariant for SQL NULL; dates as QDateTime
    bool isNull() const;
    QString asString() const;        // dates as "yyyy-mm-dd"
    qint64 asInteger() const;        // 0 for null or text that is not a number
    double asFloat() const;
    QDateTime asDateTime() const;    // invalid for null
    void setValue(const QVariant &v) const;   // only while editing or inserting
    int index() const { return m_col; }

private:
    const Query *m_q;
    int m_col;
};

class Query : public QObject
{
    Q_OBJECT

public:
    struct Reader;   // reads the rows of an open statement

    enum class State { Inactive, Browse, Edit, Insert };
    enum class Kind { Unknown, Integer, Float, Text, DateTime };

    explicit Query(QObject *parent = nullptr, Connection *connection = nullptr);
    ~Query() override;

    // The connection given at creation, else the shared one at the time of use.
    Connection *connection() const { return m_conn ? m_conn : Connection::shared(); }
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // 0 reads every row on open; n > 0 reads n rows on open and the rest in the background.
    void setFetchBlock(int rows) { m_fetchBlock = rows; }
    int fetchBlock() const { return m_fetchBlock; }

    void open();                      // throws DbError; positions on the first row
    void exec();                      // statement without rows; throws DbError
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Rows read so far (all of them once fetchedAll()).
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool fetchedAll() const { return m_done; }
    void fetchAll();
    // Reads up to n more rows; returns how many were read.
    int fetchMore(int n);

    // Navigation; the current row is 0-based, -1 when there is none.
    int recNo() const { return m_cur; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);

    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;        // -1 when absent
    Kind fieldKind(int column) const;
    bool isDateField(int column) const { return fieldKind(column) == Kind::DateTime; }
    Field fieldByName(const QString &name) const;     // throws DbError when absent
    Field field(int column) const { return Field(this, column); }

    // Values of any loaded row, as stored (no edit buffer).
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // Text as shown by the grids: dates as "yyyy-mm-dd", numbers without trailing zeros.
    QString text(int row, int column) const;
    double number(int row, int column, bool *isNull = nullptr) const;
    // Packed bytes of a text cell, for fast sorting (UTF-8; empty for other kinds).
    QByteArray rawText(int row, int column) const;
    // Value of the current row, from the edit buffer while editing.
    QVariant currentValue(int column) const;

    // Editing. The update table and its key are taken from the statement
    // ("select ... from T ...") unless set here.
    void setUpdateTable(const QString &table, const QStringList &keyColumns = QStringList());
    QString updateTable() const;
    void append();
    void edit();
    void setValue(int column, const QVariant &v);
    void post();                      // throws DbError; the row stays in edit state on failure
    void cancel();
    void deleteCurrent();             // throws DbError
    bool modified() const { return m_modified; }

    // Replaces the value of a loaded row in memory only (used after statements that
    // changed the database row directly).
    void setStoredValue(int row, int column, const QVariant &v);

signals:
    void stateChanged();
    void afterOpen();
    void afterClose();
    void afterScroll();               // the current row changed
    void newRecord();                 // a row was appended; handlers preset fields
    void beforePost();                // handlers may throw to refuse
    void afterPost();
    void afterDelete(int row);
    void rowsFetched(int first, int last);
    void fetchFinished();
    void rowChanged(int row);

private:
    struct Column { QString name; Kind kind = Kind::Unknown; };

    void startReading();
    void finishReading();
    void scheduleBackground();
    void setCurrent(int row);
    void setState(State s);
    QVariant convertForColumn(int column, const QVariant &v) const;
    QVariant bindValue(int column, const QVariant &v) const;
    QStringList keyColumns() const;
    QByteArray packRow(const QVector<QVariant> &values) const;
    QVector<QVariant> unpackRow(int row) const;

    Connection *m_conn;
    Connection *m_readingOn = nullptr;   // where this query is registered as a reader
    QString m_sql;
    int m_fetchBlock = 0;
    State m_state = State::Inactive;
    std::vector<Column> m_columns;
    QHash<QString, int> m_index;        // upper-case name -> first column of that name
    std::vector<QByteArray> m_rows;
    std::unique_ptr<Reader> m_reader;
    bool m_done = true;
    bool m_backgroundPending = false;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVector<QVariant> m_buffer;
    std::vector<bool> m_changed;
    bool m_modified = false;
    QString m_updateTable;
    QStringList m_keyColumns;
};
