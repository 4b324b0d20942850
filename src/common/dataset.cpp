#include "common/dataset.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QTimer>

#include <climits>
#include <cstring>
#include <sqlite3.h>

namespace {

enum Tag : char { TagNull = 0, TagInt = 1, TagReal = 2, TagText = 3 };

void putVarint(QByteArray &out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

quint64 getVarint(const char *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

void putInt(QByteArray &out, qint64 v)
{
    out.append(char(TagInt));
    putVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

void putReal(QByteArray &out, double v)
{
    out.append(char(TagReal));
    char b[sizeof(double)];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

void putText(QByteArray &out, const char *data, qsizetype len)
{
    out.append(char(TagText));
    putVarint(out, quint64(len));
    out.append(data, len);
}

// Points p at the tag of the given column of a packed row.
const char *seek(const QByteArray &row, int column)
{
    const char *p = row.constData();
    for (int i = 0; i < column; ++i) {
        switch (*p++) {
        case TagNull: break;
        case TagInt: getVarint(p); break;
        case TagReal: p += sizeof(double); break;
        case TagText: { const quint64 n = getVarint(p); p += n; break; }
        }
    }
    return p;
}

struct Cell
{
    char tag = TagNull;
    qint64 i = 0;
    double d = 0;
    const char *text = nullptr;
    qsizetype len = 0;
};

Cell readCell(const QByteArray &row, int column)
{
    Cell c;
    const char *p = seek(row, column);
    c.tag = *p++;
    switch (c.tag) {
    case TagInt: { const quint64 z = getVarint(p); c.i = qint64(z >> 1) ^ -qint64(z & 1); break; }
    case TagReal: std::memcpy(&c.d, p, sizeof(double)); break;
    case TagText: c.len = qsizetype(getVarint(p)); c.text = p; break;
    default: break;
    }
    return c;
}

QString formatNumber(double v)
{
    return QString::number(v, 'g', 15);
}

QDateTime parseDateTimeText(const QString &s)
{
    const QString t = s.trimmed();
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

QString sqlError(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

} // namespace

// Reads the rows of an open statement one at a time.
struct Query::Reader
{
    virtual ~Reader() = default;
    // Packs the next row into out; false at the end. Throws DbError.
    virtual bool next(QByteArray &out) = 0;
};

namespace {

struct SqliteReader : Query::Reader
{
    sqlite3 *db;
    sqlite3_stmt *stmt = nullptr;
    QString sql;
    std::vector<bool> dateColumns;

    SqliteReader(sqlite3 *d, const QString &s) : db(d), sql(s) {}
    ~SqliteReader() override { sqlite3_finalize(stmt); }

    bool next(QByteArray &out) override
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
        const int n = sqlite3_column_count(stmt);
        out.clear();
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL: out.append(char(TagNull)); break;
            case SQLITE_INTEGER:
                if (dateColumns[i])
                    putReal(out, double(sqlite3_column_int64(stmt, i)));
                else
                    putInt(out, sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT: putReal(out, sqlite3_column_double(stmt, i)); break;
            default: {
                const char *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                const int len = sqlite3_column_bytes(stmt, i);
                putText(out, t ? t : "", len);
            }
            }
        }
        return true;
    }
};

struct SqlReader : Query::Reader
{
    QSqlQuery q;
    QString sql;
    std::vector<Query::Kind> kinds;

    bool next(QByteArray &out) override
    {
        if (!q.next()) {
            if (q.lastError().isValid())
                throw DbError(sqlError(q.lastError()), sql);
            return false;
        }
        out.clear();
        const int n = int(kinds.size());
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                out.append(char(TagNull));
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
                putInt(out, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float:
                putReal(out, v.toDouble());
                break;
            case QMetaType::QDateTime: putReal(out, DateTimeToDays(v.toDateTime())); break;
            case QMetaType::QDate: putReal(out, DateToDays(v.toDate())); break;
            default: {
                const QByteArray u = v.toString().toUtf8();
                putText(out, u.constData(), u.size());
            }
            }
        }
        return true;
    }
};

Query::Kind kindFromDeclType(const char *decl)
{
    if (!decl)
        return Query::Kind::Unknown;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.contains("INT"))
        return Query::Kind::Integer;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM"))
        return Query::Kind::Float;
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB"))
        return Query::Kind::Text;
    if (t.contains("DATE") || t.contains("TIME"))
        return Query::Kind::DateTime;
    return Query::Kind::Unknown;
}

Query::Kind kindFromMetaType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        return Query::Kind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return Query::Kind::Float;
    case QMetaType::QDateTime: case QMetaType::QDate:
        return Query::Kind::DateTime;
    case QMetaType::QString:
        return Query::Kind::Text;
    default:
        return Query::Kind::Unknown;
    }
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
    case QMetaType::Double: case QMetaType::LongLong: case QMetaType::Int: return DaysToDateTime(v.toDouble());
    default: return parseDateTimeText(v.toString());
    }
}

void Field::setValue(const QVariant &v) const
{
    const_cast<Query *>(m_q)->setValue(m_col, v);
}

// ---------------------------------------------------------------------------- Query

Query::Query(QObject *parent, Connection *connection)
    : QObject(parent), m_conn(connection)
{
}

Query::~Query()
{
    finishReading();
}

void Query::open()
{
    close();
    Connection *const conn = connection();
    if (!conn || !conn->isOpen())
        throw DbError(QStringLiteral("数据库未连接"), m_sql);

    std::unique_ptr<Reader> reader;
    std::vector<Column> columns;
    if (conn->engine() == DbEngine::Sqlite) {
        sqlite3 *db = conn->sqliteHandle();
        auto r = std::make_unique<SqliteReader>(db, m_sql);
        const QByteArray utf8 = m_sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &r->stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), m_sql);
        if (!r->stmt)
            throw DbError(QStringLiteral("没有可执行的语句"), m_sql);
        const int n = sqlite3_column_count(r->stmt);
        for (int i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(r->stmt, i));
            c.kind = IsDateColumnName(c.name) ? Kind::DateTime : kindFromDeclType(sqlite3_column_decltype(r->stmt, i));
            r->dateColumns.push_back(c.kind == Kind::DateTime);
            columns.push_back(c);
        }
        reader = std::move(r);
    } else {
        // The server connection streams one result at a time: a statement started while
        // another dataset is still reading would discard that dataset's remaining rows.
        conn->finishReaders();
        auto r = std::make_unique<SqlReader>();
        r->sql = m_sql;
        r->q = QSqlQuery(conn->db());
        r->q.setForwardOnly(true);
        r->q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!r->q.exec(m_sql))
            throw DbError(sqlError(r->q.lastError()), m_sql);
        const QSqlRecord rec = r->q.record();
        for (int i = 0; i < rec.count(); ++i) {
            Column c;
            c.name = rec.fieldName(i);
            c.kind = kindFromMetaType(rec.field(i).metaType().id());
            if (IsDateColumnName(c.name) && c.kind != Kind::Text)
                c.kind = Kind::DateTime;
            r->kinds.push_back(c.kind);
            columns.push_back(c);
        }
        reader = std::move(r);
    }

    m_columns = std::move(columns);
    m_index.clear();
    for (int i = int(m_columns.size()) - 1; i >= 0; --i)
        m_index.insert(m_columns[size_t(i)].name.toUpper(), i);
    m_reader = std::move(reader);
    m_done = false;
    m_state = State::Browse;

    if (m_fetchBlock > 0) {
        fetchMore(m_fetchBlock);
        if (!m_done) {
            m_readingOn = connection();
            m_readingOn->registerReader(this);
            scheduleBackground();
        }
    } else {
        fetchAll();
    }
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit stateChanged();
    emit afterOpen();
    emit afterScroll();
}

void Query::exec()
{
    close();
    Connection *const conn = connection();
    if (!conn || !conn->isOpen())
        throw DbError(QStringLiteral("数据库未连接"), m_sql);
    conn->finishReaders();
    QSqlQuery q(conn->db());
    if (!q.exec(m_sql))
        throw DbError(sqlError(q.lastError()), m_sql);
}

void Query::close()
{
    const bool wasActive = m_state != State::Inactive;
    finishReading();
    m_rows.clear();
    m_rows.shrink_to_fit();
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

int Query::fetchMore(int n)
{
    if (m_done || !m_reader)
        return 0;
    const int first = int(m_rows.size());
    int read = 0;
    QByteArray row;
    try {
        while (read < n) {
            if (!m_reader->next(row)) {
                m_done = true;
                break;
            }
            m_rows.push_back(row);
            ++read;
        }
    } catch (const DbError &e) {
        m_done = true;
        messages().error(e.message() + QStringLiteral("\n\r") + e.sql());
    }
    if (m_done)
        finishReading();
    if (read > 0) {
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

void Query::fetchAll()
{
    fetchMore(INT_MAX);
}

void Query::scheduleBackground()
{
    if (m_backgroundPending)
        return;
    m_backgroundPending = true;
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
    fetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    setCurrent(int(m_rows.size()) - 1);
}

void Query::next()
{
    if (m_cur + 1 >= int(m_rows.size()) && !m_done)
        fetchMore(qMax(m_fetchBlock, 1000));
    if (m_cur + 1 < int(m_rows.size())) {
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
    while (row >= int(m_rows.size()) && !m_done)
        fetchMore(qMax(m_fetchBlock, 1000));
    if (row < 0 || row >= int(m_rows.size()))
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
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return QVariant();
    const Cell c = readCell(m_rows[size_t(row)], column);
    switch (c.tag) {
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
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return true;
    return *seek(m_rows[size_t(row)], column) == TagNull;
}

QString Query::text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return QString();
    const Cell c = readCell(m_rows[size_t(row)], column);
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
    if (null)
        *null = true;
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return 0.0;
    const Cell c = readCell(m_rows[size_t(row)], column);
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
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return QByteArray();
    const Cell c = readCell(m_rows[size_t(row)], column);
    return c.tag == TagText ? QByteArray(c.text, c.len) : QByteArray();
}

QVariant Query::currentValue(int column) const
{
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
    QByteArray out;
    for (const QVariant &v : values) {
        if (v.isNull()) {
            out.append(char(TagNull));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
            putInt(out, v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float: putReal(out, v.toDouble()); break;
        case QMetaType::QDateTime: putReal(out, DateTimeToDays(v.toDateTime())); break;
        case QMetaType::QDate: putReal(out, DateToDays(v.toDate())); break;
        default: {
            const QByteArray u = v.toString().toUtf8();
            putText(out, u.constData(), u.size());
        }
        }
    }
    return out;
}

void Query::setStoredValue(int row, int column, const QVariant &v)
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= fieldCount())
        return;
    QVector<QVariant> values = unpackRow(row);
    values[column] = convertForColumn(column, v);
    m_rows[size_t(row)] = packRow(values);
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
    m_buffer = QVector<QVariant>(fieldCount());
    m_changed.assign(size_t(fieldCount()), false);
    m_modified = false;
    setState(State::Insert);
    emit newRecord();
}

void Query::edit()
{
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
    if (isText && s.isEmpty() && kind != Kind::Text && kind != Kind::Unknown)
        return QVariant();
    switch (kind) {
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
    conn->finishReaders();

    QSqlQuery q(conn->db());
    QString sql;
    if (m_state == State::Insert) {
        QStringList cols;
        QList<QVariant> vals;
        for (int i = 0; i < fieldCount(); ++i) {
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
        if (!identity.isEmpty() && conn->isPostgres())
            sql += QStringLiteral(" returning ") + identity;
        if (!q.prepare(sql))
            throw DbError(sqlError(q.lastError()), sql);
        for (const QVariant &v : vals)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(sqlError(q.lastError()), sql);
        const int idCol = identity.isEmpty() ? -1 : fieldIndex(identity);
        if (idCol >= 0) {
            QVariant id = conn->isPostgres() ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
            m_buffer[idCol] = QVariant(id.toLongLong());
        }
        m_rows.push_back(packRow(m_buffer));
        m_buffer.clear();
        m_modified = false;
        m_cur = int(m_rows.size()) - 1;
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
            vals << bindValue(c, value(m_cur, c));
        }
        sql = QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and ")));
        if (!q.prepare(sql))
            throw DbError(sqlError(q.lastError()), sql);
        for (const QVariant &v : vals)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(sqlError(q.lastError()), sql);
        m_rows[size_t(m_cur)] = packRow(m_buffer);
    }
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
    conn->finishReaders();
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
    QSqlQuery q(conn->db());
    if (!q.prepare(sql))
        throw DbError(sqlError(q.lastError()), sql);
    for (const QVariant &v : vals)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(sqlError(q.lastError()), sql);
    const int removed = m_cur;
    m_rows.erase(m_rows.begin() + removed);
    m_cur = m_rows.empty() ? -1 : qMin(removed, int(m_rows.size()) - 1);
    m_eof = m_rows.empty();
    emit afterDelete(removed);
    emit afterScroll();
}
