#pragma once
// A dataset: the rows of one statement held as a snapshot, a current row that moves
// forward and back, fields read by name (any letter case) or position, and editing of
// the current row of its update table with bound parameters.
//
// Rows are kept packed (common/row_codec.h), so a million records fit in memory; the
// connection's reader (common/readers.h) delivers them. With a fetch block set, opening
// reads only the first block and the rest follows in the background while the event
// loop runs.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "common/database.h"
#include "common/row_codec.h"

class Query;
class RowReader;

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
    enum class State { Inactive, Browse, Edit, Insert };
    using Kind = FieldKind;

    explicit Query(QObject *parent = nullptr, Connection *connection = nullptr);
    ~Query() override;

    // The connection given at creation, else the shared one at the time of use.
    Connection *connection() const { return m_conn ? m_conn : Connection::shared(); }
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // 0 reads every row on open; n > 0 reads n rows on open and the rest in the background.
    void setFetchBlock(int rows) { m_fetchBlock = rows; }
    int fetchBlock() const { return m_fetchBlock; }

    // Throws DbError (of kind Cancelled when the statement was stopped before its first
    // block was in); positions on the first row. Opening again drops a statement still
    // being read without reading the rest of it.
    void open();
    void exec();                      // statement without rows; throws DbError
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Rows read so far (all of them once fetchedAll()).
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.empty(); }
    bool fetchedAll() const { return m_done; }
    void fetchAll();
    // Reads up to n more rows; returns how many were read.
    int fetchMore(int n);
    // Stops reading: the rows read so far stay, and the dataset counts as complete.
    void cancelFetch();
    // Whether reading was stopped (cancelFetch, or the statement interrupted) before
    // the last row.
    bool fetchCancelled() const { return m_fetchCancelled; }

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

    // Drops rows from the snapshot only (after they were deleted from the database by
    // other statements), all in one pass however many there are. Numbers out of range
    // and duplicates are left out. The current row stays on the same record, or moves
    // to the row that took the place of a dropped one. Returns the dropped rows, ascending.
    std::vector<int> dropRows(std::vector<int> rows);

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
    void rowsDropped(const std::vector<int> &rows);   // ascending, numbers before the drop
    void rowsFetched(int first, int last);
    void fetchFinished();
    void rowChanged(int row);

private:
    struct Column { QString name; Kind kind = Kind::Unknown; };

    // Reads up to n rows into the snapshot; throws DbError, leaving the dataset complete.
    int readRows(int n);
    void finishReading();
    void scheduleBackground();
    void setCurrent(int row);
    void setState(State s);
    QVariant convertForColumn(int column, const QVariant &v) const;
    QVariant bindValue(int column, const QVariant &v) const;
    QStringList keyColumns() const;
    QByteArray packRow(const QVector<QVariant> &values) const;
    QVector<QVariant> unpackRow(int row) const;
    bool validCell(int row, int column) const
    {
        return row >= 0 && row < m_rows.size() && column >= 0 && column < fieldCount();
    }

    Connection *m_conn;
    Connection *m_readingOn = nullptr;   // where this query is registered as a reader
    QString m_sql;
    int m_fetchBlock = 0;
    State m_state = State::Inactive;
    std::vector<Column> m_columns;
    QHash<QString, int> m_index;        // upper-case name -> first column of that name
    row_codec::RowStore m_rows;
    std::unique_ptr<RowReader> m_reader;
    bool m_done = true;
    bool m_fetchCancelled = false;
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
