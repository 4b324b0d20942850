/*
 * Query is an in-memory dataset. open runs the statement through its connection's reader, records
 * column names and kinds, and stores each row as packed bytes. The first block is read at once;
 * the rest comes in short event-loop turns, or on demand when navigation runs past the rows read
 * so far. While rows remain unread the Query is registered with the connection, which drains it
 * before any write. Field reads and writes the current row through its Query. Editing copies a row
 * into a buffer, and setValue converts each value to the column's kind. post writes an insert or
 * update with bound values, using the update table and key columns, and then stores the packed row
 * back.
 */
#include "common/dataset.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/readers.h"
#include "common/schema.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <climits>

using namespace row_codec;

namespace {

QString formatNumber(double v)
{
    // Uses 15 significant digits with no trailing zeros: 3.0 gives "3" and 0.1 gives "0.1".
    return QString::number(v, 'g', 15);
}

QDateTime parseDateTimeText(const QString &s)
{
    const QString t = s.trimmed();
    // The formats are tried in order and the first valid parse wins. A date with no time matches
    // only the last format and becomes midnight. Text matching none of them gives an invalid
    // QDateTime.
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

} // namespace

// ---------------------------------------------------------------------------- Field

QString Field::name() const { return m_q->fieldName(m_col); }
QVariant Field::value() const { return m_q->currentValue(m_col); }
bool Field::isNull() const { return m_q->currentValue(m_col).isNull(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return FormatDateTime(v.toDateTime());
    case QMetaType::QDate: return FormatDate(v.toDate());
    case QMetaType::Double: return formatNumber(v.toDouble());
    default: return v.toString();
    }
}

// Doubles are rounded, so 2.5 gives 3. Integer text such as "12" is taken as is, "12.6" rounds to
// 13, and text that is no number gives 0.
qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        return qRound64(v.toString().trimmed().toDouble());
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    // A date-time becomes its day number; every other value is read through its text, so "abc"
    // gives 0.0.
    if (v.typeId() == QMetaType::QDateTime)
        return DateTimeToDays(v.toDateTime());
    return v.toString().trimmed().toDouble();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // Numbers are taken as day numbers; text goes through the same format list as stored dates.
    case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int: return DaysToDateTime(v.toDouble());
    default: return parseDateTimeText(v.toString());
    }
}

void Field::setValue(const QVariant &v) const
{
    // Field holds a const Query pointer, but writing goes through Query::setValue, which requires
    // the dataset to be editing.
    const_cast<Query *>(m_q)->setValue(m_col, v);
}

// ---------------------------------------------------------------------------- Query

Query::Query(QObject *parent, Connection *connection)
    : QObject(parent), m_conn(connection)
{
}

Query::~Query()
{
    // Unregistering here means the connection never keeps a pointer to a destroyed dataset.
    finishReading();
}

void Query::open()
{
    close();
    Connection *const conn = connection();
    if (!conn || !conn->isOpen())
        throw DbError(QStringLiteral("数据库未连接"), m_sql);

    std::unique_ptr<RowReader> reader = conn->openReader(m_sql);
    m_columns.clear();
    for (const ReaderColumn &rc : reader->columns())
        m_columns.push_back(Column{rc.name, rc.kind});
    m_index.clear();
    // The index is built from the last column to the first, so with duplicate names the earliest
    // column wins: columns "ID" and "id" both look up index 0.
    for (int i = int(m_columns.size()) - 1; i >= 0; --i)
        m_index.insert(m_columns[size_t(i)].name.toUpper(), i);
    m_rows.reset(fieldCount());
    m_reader = std::move(reader);
    m_done = false;
    m_fetchCancelled = false;
    m_state = State::Browse;

    try {
        // A fetch block of 0 or less reads the whole result before open returns.
        readRows(m_fetchBlock > 0 ? m_fetchBlock : INT_MAX);
    } catch (const DbError &) {
        // On a failed first read the dataset is left inactive before the error goes on to the
        // caller.
        close();
        throw;
    }
    if (!m_done) {
        m_readingOn = conn;
        m_readingOn->registerReader(this);
        scheduleBackground();
    }
    // An empty result has no current row (-1) and is at both BOF and EOF.
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit stateChanged();
    emit afterOpen();
    emit afterScroll();
}

void Query::exec()
{
    // Any open result is closed first, because the statement returns no rows.
    close();
    Connection *const conn = connection();
    if (!conn || !conn->isOpen())
        throw DbError(QStringLiteral("数据库未连接"), m_sql);
    conn->exec(m_sql);
}

void Query::close()
{
    // Signals are emitted only when the dataset was open, so closing a closed dataset stays
    // silent.
    const bool wasActive = m_state != State::Inactive;
    finishReading();
    m_rows.reset(0);
    m_columns.clear();
    m_index.clear();
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_cur = -1;
    m_bof = m_eof = true;
    m_done = true;
    m_state = State::Inactive;
    if (wasActive) {
        emit stateChanged();
        emit afterClose();
    }
}

void Query::finishReading()
{
    m_reader.reset();
    if (m_readingOn)
        m_readingOn->unregisterReader(this);
    m_readingOn = nullptr;
}

// Reads at most n rows. The end of the result, or an error, marks reading done and unregisters the
// dataset. Rows read before an error are kept, and m_fetchCancelled records whether the user
// stopped the read.
int Query::readRows(int n)
{
    if (m_done || !m_reader)
        return 0;
    RowWriter row;
    int read = 0;
    try {
        while (read < n) {
            if (!m_reader->next(row)) {
                m_done = true;
                break;
            }
            m_rows.append(row.bytes());
            ++read;
        }
    } catch (const DbError &e) {
        m_done = true;
        m_fetchCancelled = e.cancelled();
        finishReading();
        throw;
    }
    if (m_done)
        finishReading();
    return read;
}

// Errors are not passed on here: a failed read reports the message and statement (a cancelled one
// stays silent), and the count covers only rows actually added. With 1000 rows held and n = 500,
// it returns 500 and emits rowsFetched(1000, 1499).
int Query::fetchMore(int n)
{
    if (m_done || !m_reader)
        return 0;
    const int first = m_rows.size();
    int read = 0;
    try {
        read = readRows(n);
    } catch (const DbError &e) {
        read = m_rows.size() - first;
        if (!e.cancelled())
            messages().error(e.message() + QStringLiteral("\n\r") + e.sql());
    }
    if (read > 0) {
        // When the first rows arrive after an empty open, the first row becomes current.
        if (m_cur < 0 && m_state == State::Browse) {
            m_cur = 0;
            m_eof = false;
        }
        emit rowsFetched(first, first + read - 1);
    }
    if (m_done)
        emit fetchFinished();
    return read;
}

void Query::cancelFetch()
{
    // Stops reading and keeps the rows already read. Listeners get fetchFinished just as at the
    // end of the result.
    if (m_done || !m_reader)
        return;
    finishReading();
    m_done = true;
    m_fetchCancelled = true;
    emit fetchFinished();
}

void Query::fetchAll()
{
    fetchMore(INT_MAX);
}

void Query::scheduleBackground()
{
    // Only one timer is pending at a time.
    if (m_backgroundPending)
        return;
    m_backgroundPending = true;
    // The timer's context is this dataset, so a destroyed dataset's timer never fires.
    QTimer::singleShot(0, this, [this] {
        m_backgroundPending = false;
        if (m_done)
            return;
        // A turn of the event loop reads for a short while only, so the window keeps
        // answering the user while a long result comes in.
        const int most = qMax(m_fetchBlock, 20000);
        QElapsedTimer turn;
        turn.start();
        int read = 0;
        while (!m_done && read < most && turn.elapsed() < 50) {
            const int n = fetchMore(qMin(500, most - read));
            if (n == 0)
                break;
            read += n;
        }
        if (!m_done)
            scheduleBackground();
    });
}

void Query::setCurrent(int row)
{
    // Any pending edit is dropped, even when the row does not change; afterScroll fires only for a
    // real move.
    if (isEditing())
        cancel();
    if (row == m_cur)
        return;
    m_cur = row;
    emit afterScroll();
}

void Query::first()
{
    m_bof = true;
    m_eof = m_rows.empty();
    setCurrent(m_rows.empty() ? -1 : 0);
}

void Query::last()
{
    // Every remaining row is read first. On an empty result the current row becomes -1.
    fetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    setCurrent(m_rows.size() - 1);
}

void Query::next()
{
    // At the end of the rows read so far, at least 1000 more are fetched before deciding. At the
    // true end, EOF is set and the current row stays.
    if (m_cur + 1 >= m_rows.size() && !m_done)
        fetchMore(qMax(m_fetchBlock, 1000));
    if (m_cur + 1 < m_rows.size()) {
        m_bof = false;
        setCurrent(m_cur + 1);
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    if (m_cur > 0) {
        m_eof = false;
        setCurrent(m_cur - 1);
    } else {
        m_bof = true;
    }
}

bool Query::moveTo(int row)
{
    // Keeps fetching until the row exists or the result ends. A negative or past-the-end row
    // returns false without moving.
    while (row >= m_rows.size() && !m_done)
        fetchMore(qMax(m_fetchBlock, 1000));
    if (row < 0 || row >= m_rows.size())
        return false;
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

QString Query::fieldName(int column) const
{
    return column >= 0 && column < fieldCount() ? m_columns[size_t(column)].name : QString();
}

int Query::fieldIndex(const QString &name) const
{
    // Lookup ignores case and surrounding spaces; an unknown name gives -1.
    return m_index.value(name.trimmed().toUpper(), -1);
}

Query::Kind Query::fieldKind(int column) const
{
    return column >= 0 && column < fieldCount() ? m_columns[size_t(column)].kind : Kind::Unknown;
}

Field Query::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("找不到字段“%1”").arg(name), m_sql);
    return Field(this, i);
}

QVariant Query::value(int row, int column) const
{
    if (!validCell(row, column))
        return QVariant();
    const Cell c = ReadCell(m_rows.row(row), column);
    switch (c.tag) {
    // Integer and real cells of a DateTime column hold day numbers and come back as QDateTime; a
    // null cell gives an invalid QVariant.
    case TagInt:
        if (fieldKind(column) == Kind::DateTime)
            return DaysToDateTime(double(c.i));
        return QVariant(c.i);
    case TagReal:
        if (fieldKind(column) == Kind::DateTime)
            return DaysToDateTime(c.d);
        return QVariant(c.d);
    case TagText:
        return QString::fromUtf8(c.text, c.len);
    default:
        return QVariant();
    }
}

bool Query::isNull(int row, int column) const
{
    if (!validCell(row, column))
        return true;
    return *SeekCell(m_rows.row(row), column) == TagNull;
}

QString Query::text(int row, int column) const
{
    if (!validCell(row, column))
        return QString();
    const Cell c = ReadCell(m_rows.row(row), column);
    const bool date = fieldKind(column) == Kind::DateTime;
    switch (c.tag) {
    case TagInt: return date ? FormatDateTime(DaysToDateTime(double(c.i))) : QString::number(c.i);
    case TagReal: return date ? FormatDateTime(DaysToDateTime(c.d)) : formatNumber(c.d);
    case TagText: return QString::fromUtf8(c.text, c.len);
    default: return QString();
    }
}

double Query::number(int row, int column, bool *null) const
{
    // *null is true for a missing cell, a null cell, or text that is no number. " 12.5 " gives
    // 12.5 with *null false, while "abc" gives 0 with *null true.
    if (null)
        *null = true;
    if (!validCell(row, column))
        return 0.0;
    const Cell c = ReadCell(m_rows.row(row), column);
    if (null)
        *null = c.tag == TagNull;
    switch (c.tag) {
    case TagInt: return double(c.i);
    case TagReal: return c.d;
    case TagText: {
        bool ok = false;
        const double d = QByteArray(c.text, c.len).trimmed().toDouble(&ok);
        if (null)
            *null = !ok;
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

QByteArray Query::rawText(int row, int column) const
{
    if (!validCell(row, column))
        return QByteArray();
    const Cell c = ReadCell(m_rows.row(row), column);
    return c.tag == TagText ? QByteArray(c.text, c.len) : QByteArray();
}

QVariant Query::currentValue(int column) const
{
    // While editing, values come from the buffer, including an inserted row that is not yet
    // stored.
    if (isEditing())
        return column >= 0 && column < m_buffer.size() ? m_buffer[column] : QVariant();
    return value(m_cur, column);
}

QVector<QVariant> Query::unpackRow(int row) const
{
    QVector<QVariant> values(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        values[i] = value(row, i);
    return values;
}

QByteArray Query::packRow(const QVector<QVariant> &values) const
{
    RowWriter out;
    for (const QVariant &v : values)
        out.putValue(v);
    return out.bytes();
}

void Query::setStoredValue(int row, int column, const QVariant &v)
{
    if (!validCell(row, column))
        return;
    // The whole row is unpacked, changed and repacked, because cells are packed one after another.
    // Only memory changes, not the database.
    QVector<QVariant> values = unpackRow(row);
    values[column] = convertForColumn(column, v);
    m_rows.replace(row, packRow(values));
    emit rowChanged(row);
}

void Query::setUpdateTable(const QString &table, const QStringList &keyColumns)
{
    m_updateTable = table;
    m_keyColumns = keyColumns;
}

QString Query::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    // Without an explicit table, the first identifier after "from" is used: "select * from V_A
    // where ..." gives "V_A". For a join, that is only the first table.
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList Query::keyColumns() const
{
    return m_keyColumns.isEmpty() ? KeyColumnsOf(updateTable()) : m_keyColumns;
}

void Query::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void Query::append()
{
    if (m_state == State::Inactive)
        return;
    if (isEditing())
        cancel();
    // The new record starts with every value null and is not in the rows until post. The current
    // row number stays as it was.
    m_buffer = QVector<QVariant>(fieldCount());
    m_changed.assign(size_t(fieldCount()), false);
    m_modified = false;
    setState(State::Insert);
    emit newRecord();
}

void Query::edit()
{
    // Only a current row in Browse state can be edited.
    if (m_state != State::Browse || m_cur < 0)
        return;
    m_buffer = unpackRow(m_cur);
    m_changed.assign(size_t(fieldCount()), false);
    m_modified = false;
    setState(State::Edit);
}

QVariant Query::convertForColumn(int column, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const Kind kind = fieldKind(column);
    const bool isText = v.typeId() == QMetaType::QString;
    const QString s = isText ? v.toString().trimmed() : QString();
    // Blank text becomes null in any typed column, except text columns and columns of unknown
    // kind.
    if (isText && s.isEmpty() && kind != Kind::Text && kind != Kind::Unknown)
        return QVariant();
    switch (kind) {
    // Integer text must parse exactly: " 7 " gives 7 while "12.5" throws. A double such as 7.6 is
    // rounded to 8.
    case Kind::Integer: {
        if (!isText)
            return v.typeId() == QMetaType::Double ? QVariant(qRound64(v.toDouble())) : QVariant(v.toLongLong());
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的整数").arg(v.toString()));
        return QVariant(i);
    }
    case Kind::Float: {
        bool ok = false;
        const double d = isText ? s.toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的数值").arg(v.toString()));
        return QVariant(d);
    }
    case Kind::DateTime: {
        switch (v.typeId()) {
        case QMetaType::QDateTime: return v;
        case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
        case QMetaType::QString: {
            const QDateTime dt = parseDateTimeText(s);
            if (!dt.isValid())
                throw DbError(QStringLiteral("“%1”不是有效的日期").arg(v.toString()));
            return dt;
        }
        default: return DaysToDateTime(v.toDouble());
        }
    }
    case Kind::Text:
        return v.typeId() == QMetaType::QDateTime ? QVariant(FormatDateTime(v.toDateTime())) : QVariant(v.toString());
    default:
        return v;
    }
}

QVariant Query::bindValue(int column, const QVariant &v) const
{
    if (v.isNull())
        return QVariant();
    // Date-times go to PostgreSQL as QDateTime and to SQLite as day numbers. A QDateTime value
    // bound to a non-date column is converted the same way.
    if (fieldKind(column) == Kind::DateTime || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : DaysToDateTime(v.toDouble());
        if (connection()->isPostgres())
            return dt;
        return DateTimeToDays(dt);
    }
    return v;
}

void Query::setValue(int column, const QVariant &v)
{
    if (!isEditing())
        throw DbError(QStringLiteral("数据集不在编辑状态"), m_sql);
    // A column out of range is ignored without an error.
    if (column < 0 || column >= fieldCount())
        return;
    m_buffer[column] = convertForColumn(column, v);
    m_changed[size_t(column)] = true;
    m_modified = true;
    emit rowChanged(m_cur);
}

void Query::post()
{
    if (!isEditing())
        return;
    emit beforePost();
    const QString table = updateTable();
    const QStringList keys = keyColumns();
    if (table.isEmpty() || keys.isEmpty())
        throw DbError(QStringLiteral("无法确定要更新的表"), m_sql);
    const QString identity = IdentityColumnOf(table);
    Connection *const conn = connection();
    QString sql;
    if (m_state == State::Insert) {
        QStringList cols;
        QList<QVariant> vals;
        for (int i = 0; i < fieldCount(); ++i) {
            // Null values and the identity column are left out, so the database supplies their
            // defaults. With nothing left, the statement uses "default values".
            if (m_buffer[i].isNull() || fieldName(i).compare(identity, Qt::CaseInsensitive) == 0)
                continue;
            cols << fieldName(i);
            vals << bindValue(i, m_buffer[i]);
        }
        if (cols.isEmpty())
            sql = QStringLiteral("insert into %1 default values").arg(table);
        else
            sql = QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(table, cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        const Connection::Outcome done = conn->execBound(sql, vals, identity);
        // The new row gets the identity value the database assigned; a result without that column
        // skips this step.
        const int idCol = identity.isEmpty() ? -1 : fieldIndex(identity);
        if (idCol >= 0)
            m_buffer[idCol] = QVariant(done.returned.toLongLong());
        // The inserted row is added at the end and becomes current, whatever the statement's
        // order.
        m_rows.append(packRow(m_buffer));
        m_buffer.clear();
        m_modified = false;
        m_cur = m_rows.size() - 1;
        m_bof = false;
        m_state = State::Browse;
        emit rowsFetched(m_cur, m_cur);
        emit stateChanged();
        emit afterPost();
        emit afterScroll();
        return;
    }

    QStringList sets;
    QList<QVariant> vals;
    // Only changed columns are written. Changed AC01 and AC03 with key ID give "update V_A set
    // AC01=?,AC03=? where ID=?".
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_changed[size_t(i)])
            continue;
        sets << fieldName(i) + QStringLiteral("=?");
        vals << bindValue(i, m_buffer[i]);
    }
    if (!sets.isEmpty()) {
        QStringList where;
        for (const QString &k : keys) {
            const int c = fieldIndex(k);
            if (c < 0)
                throw DbError(QStringLiteral("结果中没有关键字段“%1”").arg(k), m_sql);
            where << k + QStringLiteral("=?");
            // Key values come from the stored row, not the buffer, so a row whose key column was
            // edited is still found.
            vals << bindValue(c, value(m_cur, c));
        }
        sql = QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and ")));
        conn->execBound(sql, vals);
        // The stored row changes only after the statement succeeds. When execBound throws, the
        // dataset stays in its editing state with the buffer intact.
        m_rows.replace(m_cur, packRow(m_buffer));
    }
    // With no changed column, no statement runs, but the dataset still returns to Browse and
    // signals as after a post.
    m_buffer.clear();
    m_modified = false;
    m_state = State::Browse;
    emit stateChanged();
    emit afterPost();
    emit rowChanged(m_cur);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    setState(State::Browse);
    emit rowChanged(m_cur);
}

void Query::deleteCurrent()
{
    if (isEditing())
        cancel();
    if (m_state != State::Browse || m_cur < 0)
        return;
    const QString table = updateTable();
    const QStringList keys = keyColumns();
    if (table.isEmpty() || keys.isEmpty())
        throw DbError(QStringLiteral("无法确定要更新的表"), m_sql);
    Connection *const conn = connection();
    QStringList where;
    QList<QVariant> vals;
    for (const QString &k : keys) {
        const int c = fieldIndex(k);
        if (c < 0)
            throw DbError(QStringLiteral("结果中没有关键字段“%1”").arg(k), m_sql);
        where << k + QStringLiteral("=?");
        vals << bindValue(c, value(m_cur, c));
    }
    const QString sql = QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and ")));
    conn->execBound(sql, vals);
    const int removed = m_cur;
    m_rows.erase(removed);
    // The current row keeps its position, which now holds the following row. When the last of 5
    // rows (row 4) is deleted, row 3 becomes current.
    m_cur = m_rows.empty() ? -1 : qMin(removed, m_rows.size() - 1);
    m_eof = m_rows.empty();
    emit afterDelete(removed);
    emit afterScroll();
}

// Drops rows from memory only; the database is not touched. The lower_bound and binary_search
// below rely on the dropped rows being in ascending order.
std::vector<int> Query::dropRows(std::vector<int> rows)
{
    if (isEditing())
        cancel();
    const std::vector<int> dropped = m_rows.erase(std::move(rows));
    if (dropped.empty())
        return dropped;
    const int oldCur = m_cur;
    if (m_cur >= 0) {
        // Rows dropped before the current one move it up; a dropped current row gives
        // its place to the next row kept.
        const auto below = std::lower_bound(dropped.begin(), dropped.end(), m_cur);
        // With current row 5 and dropped rows {1, 3, 5}, two dropped rows lie below it, so it
        // becomes 3. That position now holds the former row 6, the next row kept.
        m_cur -= int(below - dropped.begin());
        m_cur = m_rows.empty() ? -1 : qMin(m_cur, m_rows.size() - 1);
    }
    m_eof = m_rows.empty();
    if (m_rows.empty())
        m_bof = true;
    emit rowsDropped(dropped);
    // Only a new current record counts as a move: a record that just changed its number
    // is still the one shown.
    if (oldCur >= 0 && std::binary_search(dropped.begin(), dropped.end(), oldCur))
        emit afterScroll();
    return dropped;
}
