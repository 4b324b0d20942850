/*
 * The model behind the data grid presents a Query's loaded rows as a flat table and reads each
 * cell from the dataset when it is asked for. The row being edited or inserted is read from the
 * edit buffer instead. Row order is held in m_perm (view row to dataset row) and m_inverse; both
 * are empty in loaded order. Sorting builds compact keys once per column and keeps them until rows
 * or stored values change. Dataset signals keep the row count, the insert row (always view row
 * m_rows), the permutation, the keys and the sums in step, and anything unexpected falls back to
 * resetAll. Footer sums are computed on first request after being marked dirty, and are extended
 * row by row when rows are appended.
 */
#include "forms/grid/db_grid_model.h"

#include "common/dates.h"
#include "common/schema.h"

#include <QBrush>
#include <QDate>
#include <algorithm>
#include <cstring>

namespace {

const QString kDescMark = QStringLiteral(" \u25BC");   // ▼
const QString kAscMark = QStringLiteral(" \u25B2");    // ▲

// Formats an edit-buffer value the way a stored value would look. Null or invalid values give
// empty text. A date column shows only the date, whether the value is a QDateTime, a QDate or a
// double converted by DaysToDateTime. Other doubles print with up to 15 significant digits.
QString variantText(const QVariant &v, bool dateColumn)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return dateColumn ? FormatDate(v.toDateTime().date()) : FormatDateTime(v.toDateTime());
    case QMetaType::QDate:
        return FormatDate(v.toDate());
    case QMetaType::Double:
        if (dateColumn)
            return FormatDate(DaysToDateTime(v.toDouble()).date());
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Packs the first 8 bytes into one integer, first byte highest, and pads short text with zero
// bytes. Comparing two prefixes as unsigned integers then orders them like memcmp on those bytes.
// For example, "AB" gives 0x4142000000000000, which sorts below "AC".
quint64 textPrefix(const char *p, qsizetype len)
{
    quint64 v = 0;
    const qsizetype n = qMin<qsizetype>(len, 8);
    for (qsizetype i = 0; i < 8; ++i)
        v = (v << 8) | (i < n ? quint64(static_cast<unsigned char>(p[i])) : 0);
    return v;
}

// Three-way comparison of two keys without the row tie-break.
inline int compareKeys(const DbGridModel::SortKey &a, const DbGridModel::SortKey &b, const char *text)
{
    // Key classes order first: 0 is null, 1 is a number and 2 is text. Ascending therefore puts
    // nulls first, then numbers, then text.
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    if (a.cls == 1)
        return a.num < b.num ? -1 : (b.num < a.num ? 1 : 0);
    if (a.cls == 2) {
        // Different prefixes mean the first 8 bytes already differ, so the text buffer is not
        // touched.
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        // With equal prefixes only the bytes past 8 within the shorter length remain to compare.
        // With lengths 12 and 10, memcmp compares bytes 8 and 9.
        const quint32 m = qMin(a.len, b.len);
        if (m > 8) {
            const int c = std::memcmp(text + a.off + 8, text + b.off + 8, m - 8);
            if (c)
                return c;
        }
        // When the common bytes are equal, the shorter text sorts first. This also separates text
        // that the zero padding made look equal.
        return a.len < b.len ? -1 : (a.len > b.len ? 1 : 0);
    }
    // Two nulls compare equal; the sort lambdas then break the tie by row.
    return 0;
}

} // namespace

DbGridModel::DbGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DbGridModel::~DbGridModel() = default;

// Rebinding to the same dataset does nothing. Otherwise every connection from the old dataset to
// this model is dropped before the new one is connected.
void DbGridModel::setDataSet(Query *q)
{
    if (m_q == q)
        return;
    if (m_q)
        disconnect(m_q, nullptr, this, nullptr);
    m_q = q;
    if (q) {
        connect(q, &Query::rowsFetched, this, &DbGridModel::onRowsFetched);
        connect(q, &Query::afterOpen, this, &DbGridModel::onAfterOpen);
        connect(q, &Query::afterClose, this, &DbGridModel::onAfterClose);
        connect(q, &Query::stateChanged, this, &DbGridModel::onStateChanged);
        connect(q, &Query::rowChanged, this, &DbGridModel::onRowChanged);
        connect(q, &Query::afterDelete, this, &DbGridModel::onAfterDelete);
        // A post that raised recordCount past the known rows, while no insert row is being
        // tracked, is taken as rows appended at the end.
        connect(q, &Query::afterPost, this, [this] {
            // a posted new row the view has not been told about yet
            if (m_q && m_q->isActive() && m_q->recordCount() > m_rows && !m_inserting)
                onRowsFetched(m_rows, m_q->recordCount() - 1);
        });
        connect(q, &QObject::destroyed, this, [this] { resetAll(); });
    }
    // With no columns defined, the model switches to automatic columns. These are rebuilt from the
    // dataset's fields on every reset.
    if (m_columns.isEmpty())
        m_autoColumns = true;
    resetAll();
}

// An empty list selects automatic columns. The sort is dropped because a stored sort column index
// may now name a different column.
void DbGridModel::setColumns(const QList<DbGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_autoColumns = columns.isEmpty();
    if (m_autoColumns)
        makeAutoColumns();
    clearSort();
    resolveFields();
    endResetModel();
    markSumsDirty();
    emit sortChanged();
}

// Called after a column's field, title or pick list was changed in place. Fields are resolved
// again, and the column's cells and title repaint. Sums are marked dirty because the column may
// have started or stopped counting as numeric.
void DbGridModel::columnChanged(int c)
{
    if (c < 0 || c >= m_columns.size())
        return;
    resolveFields();
    // Without rows, index(rowCount() - 1, c) would not be a valid index, so no signal is sent.
    if (m_rows > 0 || m_inserting)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit headerDataChanged(Qt::Horizontal, c, c);
    markSumsDirty();
}

// The model uses visibility only to choose which columns get sums.
void DbGridModel::setColumnVisible(int c, bool visible)
{
    if (c < 0 || c >= m_columns.size() || m_columns[c].visible == visible)
        return;
    m_columns[c].visible = visible;
    markSumsDirty();
}

// Makes one column per dataset field, titled with the field name and otherwise using the defaults.
// It makes none while the dataset is closed.
void DbGridModel::makeAutoColumns()
{
    m_columns.clear();
    if (!m_q || !m_q->isActive())
        return;
    for (int i = 0; i < m_q->fieldCount(); ++i) {
        DbGridColumn c;
        c.field = m_q->fieldName(i);
        c.title = c.field;
        m_columns << c;
    }
}

// Fills m_fields with each column's dataset field index, or -1 when no field has that name or the
// dataset is inactive. It also finds the update table's identity field, which flags() keeps
// read-only.
void DbGridModel::resolveFields()
{
    const bool active = m_q && m_q->isActive();
    m_identityField = -1;
    if (active) {
        const QString identity = IdentityColumnOf(m_q->updateTable());
        if (!identity.isEmpty())
            m_identityField = m_q->fieldIndex(identity);
    }
    m_fields.assign(size_t(m_columns.size()), -1);
    if (!active)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fields[size_t(c)] = m_q->fieldIndex(m_columns[c].field);
}

int DbGridModel::fieldOf(int column) const
{
    return column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
}

Query::Kind DbGridModel::kindOf(int column) const
{
    const int f = fieldOf(column);
    return f >= 0 && m_q ? m_q->fieldKind(f) : Query::Kind::Unknown;
}

// Numeric columns are Integer or Float fields with no pick list and no check box. Only these are
// right-aligned by default and summed.
bool DbGridModel::isNumberColumn(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return false;
    const DbGridColumn &c = m_columns[column];
    const Query::Kind k = kindOf(column);
    return (k == Query::Kind::Integer || k == Query::Kind::Float) && c.pickList.isEmpty() && !c.checkBox;
}

bool DbGridModel::isDateColumn(int column) const
{
    return kindOf(column) == Query::Kind::DateTime;
}

// The empty roles list repaints every role, so views ask for flags() again.
void DbGridModel::setEditable(bool on)
{
    if (m_editable == on)
        return;
    m_editable = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

// ----------------------------------------------------------------------------- rows

int DbGridModel::rowCount(const QModelIndex &parent) const
{
    // While inserting, one extra row follows the loaded rows.
    return parent.isValid() ? 0 : m_rows + (m_inserting ? 1 : 0);
}

int DbGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The insert row (viewRow == m_rows) and out-of-range rows map to -1. In loaded order the mapping
// is the identity.
int DbGridModel::datasetRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= m_rows)
        return -1;
    return m_perm.empty() ? viewRow : m_perm[size_t(viewRow)];
}

int DbGridModel::viewRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= m_rows)
        return -1;
    return m_perm.empty() ? datasetRow : m_inverse[size_t(datasetRow)];
}

// True for the insert row while inserting, or for the dataset's current record in Edit state.
// These rows show values that are not yet stored.
bool DbGridModel::readsBuffer(int viewRow) const
{
    if (!m_q || !m_q->isEditing())
        return false;
    if (m_inserting)
        return viewRow == m_rows;
    return m_q->state() == Query::State::Edit && datasetRow(viewRow) == m_q->recNo();
}

// The buffer holds only the current record, so the view row is not needed.
QVariant DbGridModel::bufferValue(int, int field) const
{
    return m_q->currentValue(field);
}

// DateTime fields are stored as numbers and shown as dates. A null number falls back to the raw
// text.
QString DbGridModel::storedText(int dsRow, int column) const
{
    const int f = fieldOf(column);
    if (kindOf(column) == Query::Kind::DateTime) {
        bool null = true;
        const double d = m_q->number(dsRow, f, &null);
        if (!null)
            return FormatDate(DaysToDateTime(d).date());
    }
    return m_q->text(dsRow, f);
}

QString DbGridModel::valueText(int viewRow, int column) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return QString();
    if (readsBuffer(viewRow))
        return variantText(bufferValue(viewRow, f), isDateColumn(column));
    const int ds = datasetRow(viewRow);
    return ds < 0 ? QString() : storedText(ds, column);
}

QString DbGridModel::cellText(int viewRow, int column) const
{
    const QString text = valueText(viewRow, column);
    // The list is read as it is now: a screen may refill a column's list in place.
    const PickList &p = m_columns[column].pickList;
    return p.isEmpty() ? text : p.display(text);
}

// isNull is set to true first, so each early return reports a null.
double DbGridModel::cellNumber(int viewRow, int column, bool *isNull) const
{
    if (isNull)
        *isNull = true;
    const int f = fieldOf(column);
    if (f < 0)
        return 0.0;
    if (readsBuffer(viewRow)) {
        const QVariant v = bufferValue(viewRow, f);
        if (v.isNull())
            return 0.0;
        bool ok = false;
        const double d = v.typeId() == QMetaType::QDateTime ? DateTimeToDays(v.toDateTime()) : v.toDouble(&ok);
        if (isNull)
            *isNull = v.typeId() != QMetaType::QDateTime && !ok;
        return d;
    }
    const int ds = datasetRow(viewRow);
    if (ds < 0)
        return 0.0;
    return m_q->number(ds, f, isNull);
}

QVariant DbGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_q || !index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    const DbGridColumn &col = m_columns[c];
    switch (role) {
    case Qt::DisplayRole:
        // Check-box columns show no text, only their check state.
        return col.checkBox ? QVariant() : QVariant(cellText(r, c));
    case Qt::EditRole: {
        if (fieldOf(c) < 0)
            return QVariant();
        // Date columns hand a QDate to the editor, or a null variant for an empty date.
        if (isDateColumn(c)) {
            bool null = true;
            const double d = cellNumber(r, c, &null);
            return null ? QVariant() : QVariant(DaysToDateTime(d).date());
        }
        if (!col.pickList.isEmpty()) {
            // the stored value, which the drop-down editor selects
            const int f = fieldOf(c);
            if (readsBuffer(r))
                return variantText(bufferValue(r, f), false);
            const int ds = datasetRow(r);
            return ds < 0 ? QString() : m_q->text(ds, f);
        }
        return cellText(r, c);
    }
    case Qt::CheckStateRole: {
        if (!col.checkBox)
            return QVariant();
        bool null = true;
        const double d = cellNumber(r, c, &null);
        // Any non-null value other than zero counts as checked, e.g. 2; null shows unchecked.
        return (!null && d != 0.0) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole: {
        // The row colour callback comes before the read-only shade. An invalid colour falls
        // through to the shade or the default.
        if (m_rowColour) {
            const int ds = datasetRow(r);
            if (ds >= 0) {
                const QColor rc = m_rowColour(ds);
                if (rc.isValid())
                    return QBrush(rc);
            }
        }
        if (col.readOnly && m_readOnlyShade.isValid())
            return QBrush(m_readOnlyShade);
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        if (col.checkBox)
            return QVariant(Qt::AlignCenter);
        // A numeric column left at the default left alignment is shown right-aligned; an explicit
        // centre or right alignment is kept.
        if (isNumberColumn(c) && (col.alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(col.alignment);
    default:
        return QVariant();
    }
}

void DbGridModel::setRowColour(std::function<QColor(int)> fn)
{
    m_rowColour = std::move(fn);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DbGridModel::setReadOnlyShade(const QColor &c)
{
    if (c == m_readOnlyShade)
        return;
    m_readOnlyShade = c;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// A cell is editable only when the grid is editable and the column is not read-only. The column
// must also be bound to a field other than the identity field. Check-box columns get
// user-checkable instead of editable.
Qt::ItemFlags DbGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    if (!m_editable || !m_q || c >= m_columns.size() || m_columns[c].readOnly)
        return f;
    const int field = fieldOf(c);
    if (field < 0)
        return f;
    if (field == m_identityField)
        return f;   // the database assigns the key
    return f | (m_columns[c].checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

// On success it returns true. On failure DbError leaves the function, and setData's handler shows
// it.
bool DbGridModel::postPendingEdit()
{
    // Throws DbError; the dataset stays in its editing state then.
    m_q->post();
    return true;
}

bool DbGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_q || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int r = index.row();
    const int c = index.column();
    const int f = fieldOf(c);
    QVariant v;
    if (role == Qt::CheckStateRole) {
        if (!m_columns[c].checkBox)
            return false;
        // A check box is stored as the integer 1 or 0.
        v = QVariant(qint64(Qt::CheckState(value.toInt()) == Qt::Checked ? 1 : 0));
    } else if (role == Qt::EditRole) {
        // An editor that commits unchanged text does not put the record into Edit state.
        if (value == data(index, Qt::EditRole))
            return true;   // nothing changed: the row stays as it was
        v = value;
    } else {
        return false;
    }
    try {
        // The insert row writes straight into the insert buffer without moving the dataset.
        const bool onInsertRow = m_inserting && r == m_rows;
        if (!onInsertRow) {
            const int ds = datasetRow(r);
            if (ds < 0)
                return false;
            // A pending insert, or an edit of another record, is posted first. If that post
            // throws, the value is not written and the dataset stays on the pending row.
            if (m_q->isEditing() && (m_q->state() == Query::State::Insert || m_q->recNo() != ds))
                postPendingEdit();
            if (m_q->recNo() != ds)
                m_q->moveTo(ds);
            if (m_q->state() == Query::State::Browse)
                m_q->edit();
        }
        // If the dataset did not enter editing, the value is not written.
        if (!m_q->isEditing())
            return false;
        m_q->setValue(f, v);
        return true;
    } catch (const DbError &e) {
        // The SQL error text is shown when the error carries a statement. Returning false keeps
        // the view on the old value.
        ShowError(e.sql().isEmpty() ? e.message() : SqlErrorText(e));
        return false;
    }
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return (m_inserting && section == m_rows) ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole) {
        QString t = m_columns[section].title;
        // Only the sorted column gets the mark for its direction.
        if (section == m_sortColumn && m_sortMark == DbGrid::SortMark::Descending)
            t += kDescMark;
        else if (section == m_sortColumn && m_sortMark == DbGrid::SortMark::Ascending)
            t += kAscMark;
        return t;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QVariant();
}

// -------------------------------------------------------------------------- dataset

void DbGridModel::resetAll()
{
    // Everything is recomputed from the dataset. The sort is dropped because the permutation
    // indexes the old rows.
    beginResetModel();
    const bool active = m_q && m_q->isActive();
    m_rows = active ? m_q->recordCount() : 0;
    m_inserting = active && m_q->state() == Query::State::Insert;
    if (m_autoColumns)
        makeAutoColumns();
    clearSort();
    resolveFields();
    endResetModel();
    markSumsDirty();
    emit sortChanged();
}

void DbGridModel::clearSort()
{
    // shrink_to_fit releases the memory of large permutations and keys, not only their contents.
    m_perm.clear();
    m_perm.shrink_to_fit();
    m_inverse.clear();
    m_inverse.shrink_to_fit();
    m_sortColumn = -1;
    m_sortMark = DbGrid::SortMark::None;
    invalidateKeys();
}

void DbGridModel::invalidateKeys()
{
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keyText = QByteArray();
    m_keyColumn = -1;
}

void DbGridModel::onAfterOpen()
{
    resetAll();
}

void DbGridModel::onAfterClose()
{
    resetAll();
}

void DbGridModel::onRowsFetched(int first, int last)
{
    if (!m_q)
        return;
    // A one-row fetch at m_rows after Insert state has ended is the posted insert row. The view
    // row count stays the same (m_rows loaded plus one insert row becomes m_rows + 1 loaded), so
    // only a repaint is needed.
    if (m_inserting && m_q->state() != Query::State::Insert && first == m_rows && last == first) {
        // The row being entered was posted: it becomes a loaded row in place.
        m_inserting = false;
        // In a sorted view the posted row stays at the end rather than at its sort position. With
        // 10 rows sorted, dataset row 10 becomes view row 10.
        if (!m_perm.empty()) {
            m_inverse.push_back(int(m_perm.size()));
            m_perm.push_back(first);
        }
        ++m_rows;
        invalidateKeys();
        emit dataChanged(index(first, 0), index(first, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, first, first);
        // Sums are extended only while they are current; dirty sums are recomputed in full later
        // anyway.
        if (m_sumsEnabled && !m_sumsDirty)
            addToSums(first, first);
        emit sumsChanged();
        return;
    }
    // A fetch starting at 0 is a new statement. A fetch that does not start right after the known
    // rows cannot be appended, so both cases reset.
    if (first == 0 || first != m_rows || last < first) {
        resetAll();   // the first rows of a statement, or rows the view does not follow
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    // Appended rows go to the end of a sorted view as well.
    if (!m_perm.empty()) {
        for (int i = first; i <= last; ++i) {
            m_inverse.push_back(int(m_perm.size()));
            m_perm.push_back(i);
        }
    }
    endInsertRows();
    // The keys no longer cover every row, so the next sort rebuilds them.
    invalidateKeys();
    if (m_sumsEnabled && !m_sumsDirty)
        addToSums(first, last);
    emit sumsChanged();
}

void DbGridModel::onStateChanged()
{
    if (!m_q)
        return;
    const bool inserting = m_q->state() == Query::State::Insert;
    // Entering Insert adds view row m_rows, and leaving it removes that row.
    if (inserting && !m_inserting) {
        beginInsertRows(QModelIndex(), m_rows, m_rows);
        m_inserting = true;
        endInsertRows();
    } else if (!inserting && m_inserting) {
        beginRemoveRows(QModelIndex(), m_rows, m_rows);
        m_inserting = false;
        endRemoveRows();
    } else {
        // Other state changes, such as Browse to Edit, repaint the current record. The row then
        // switches between buffer and stored values.
        const int v = viewRow(m_q->recNo());
        if (v >= 0 && columnCount() > 0)
            emit dataChanged(index(v, 0), index(v, columnCount() - 1));
    }
}

void DbGridModel::onRowChanged(int row)
{
    if (!m_q || columnCount() == 0)
        return;
    const int v = viewRow(row);
    if (v >= 0)
        emit dataChanged(index(v, 0), index(v, columnCount() - 1));
    if (m_inserting)
        emit dataChanged(index(m_rows, 0), index(m_rows, columnCount() - 1));
    // In Browse a stored value has changed, so cached sort keys and sums are out of date.
    if (m_q->state() == Query::State::Browse) {
        // a stored value changed (post, or a value replaced in memory)
        invalidateKeys();
        markSumsDirty();
    }
}

void DbGridModel::onAfterDelete(int row)
{
    // A deleted row the view does not know about forces a full reset.
    const int v = viewRow(row);
    if (v < 0) {
        resetAll();
        return;
    }
    beginRemoveRows(QModelIndex(), v, v);
    --m_rows;
    // Removes the row from the order, moves higher dataset rows down by one and rebuilds the
    // inverse. With perm [2,0,1] and dataset row 0 deleted (view row 1), this gives [2,1], then
    // [1,0], and the inverse [1,0].
    if (!m_perm.empty()) {
        m_perm.erase(m_perm.begin() + v);
        for (int &p : m_perm)
            if (p > row)
                --p;
        m_inverse.assign(m_perm.size(), 0);
        for (size_t i = 0; i < m_perm.size(); ++i)
            m_inverse[size_t(m_perm[i])] = int(i);
    }
    endRemoveRows();
    invalidateKeys();
    markSumsDirty();
}

// -------------------------------------------------------------------------- sorting

void DbGridModel::buildKeys(int column, int f)
{
    // Builds one key per dataset row, with key.row holding the dataset row. Text bytes are
    // concatenated into m_keyText and found by offset and length.
    invalidateKeys();
    const Query::Kind kind = m_q->fieldKind(f);
    const bool textKind = kind == Query::Kind::Text || kind == Query::Kind::Unknown;
    m_keys.resize(size_t(m_rows));
    if (textKind) {
        // Guess the room the column's text needs from its first rows.
        qint64 sample = 0;
        // Reserves the average length of up to the first 256 rows, times the row count, plus a
        // tenth and 64 bytes. For an average of 20 bytes over 1000 rows that is 22064.
        const int probe = qMin(m_rows, 256);
        for (int r = 0; r < probe; ++r)
            sample += m_q->rawText(r, f).size();
        if (probe > 0)
            m_keyText.reserve(qsizetype(sample / probe * m_rows * 11 / 10 + 64));
    }
    // Offsets stay valid because m_keyText is only appended to; a pointer into it is taken only
    // after all keys are built.
    const auto setText = [this](SortKey &k, const QByteArray &b) {
        k.cls = 2;
        k.off = quint32(m_keyText.size());
        k.len = quint32(b.size());
        k.prefix = textPrefix(b.constData(), b.size());
        m_keyText.append(b);
    };
    for (int r = 0; r < m_rows; ++r) {
        SortKey &k = m_keys[size_t(r)];
        k.row = r;
        // For text fields, non-empty text is a text key and empty null is a null key. Empty
        // non-null text becomes a number key when the field yields a number, otherwise an empty
        // text key.
        if (textKind) {
            const QByteArray b = m_q->rawText(r, f);
            if (!b.isEmpty()) {
                setText(k, b);
            } else if (m_q->isNull(r, f)) {
                k.cls = 0;
            } else {
                bool null = true;
                const double d = m_q->number(r, f, &null);
                if (!null) {
                    k.cls = 1;
                    k.num = d;
                } else {
                    k.cls = 2;   // empty text
                }
            }
        } else {
            // Number fields use the number, or a null key when the value is null. Otherwise the
            // raw text becomes a text key, which sorts after all numbers.
            bool null = true;
            const double d = m_q->number(r, f, &null);
            if (!null) {
                k.cls = 1;
                k.num = d;
            } else if (m_q->isNull(r, f)) {
                k.cls = 0;
            } else {
                setText(k, m_q->rawText(r, f));
            }
        }
    }
    // Records which column the keys belong to so the next sort can reuse them.
    m_keyColumn = column;
}

void DbGridModel::sortBy(int column, DbGrid::SortMark mark)
{
    if (!m_q || column < 0 || column >= m_columns.size())
        return;
    std::vector<int> perm;
    const int f = fieldOf(column);
    if (mark != DbGrid::SortMark::None) {
        m_q->fetchAll();
        if (f >= 0 && m_rows > 1) {
            if (m_keyColumn != column || m_keys.size() != size_t(m_rows))
                buildKeys(column, f);
            const char *text = m_keyText.constData();
            if (mark == DbGrid::SortMark::Ascending)
                std::sort(m_keys.begin(), m_keys.end(), [text](const SortKey &a, const SortKey &b) {
                    const int c = compareKeys(a, b, text);
                    return c ? c < 0 : a.row < b.row;
                });
            else
                std::sort(m_keys.begin(), m_keys.end(), [text](const SortKey &a, const SortKey &b) {
                    const int c = compareKeys(a, b, text);
                    return c ? c > 0 : a.row < b.row;
                });
            // perm maps each view row to the dataset row at that position.
            perm.resize(size_t(m_rows));
            for (int i = 0; i < m_rows; ++i)
                perm[size_t(i)] = m_keys[size_t(i)].row;
        }
    } else {
        // Mark None leaves perm empty, which restores loaded order.
        invalidateKeys();
    }
    applyPermutation(std::move(perm));
    const int oldColumn = m_sortColumn;
    m_sortColumn = mark == DbGrid::SortMark::None ? -1 : column;
    m_sortMark = mark;
    // The previous sort column's title repaints to drop its mark.
    if (oldColumn >= 0 && oldColumn != column)
        emit headerDataChanged(Qt::Horizontal, oldColumn, oldColumn);
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit sortChanged();
}

void DbGridModel::applyPermutation(std::vector<int> perm)
{
    // Persistent indexes, such as the current index and selection, are remembered by dataset row
    // and moved to that row's new view position. The current record therefore stays current. The
    // insert row (dataset row -1) keeps its index at m_rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    std::vector<int> dsRows(size_t(from.size()));
    for (qsizetype i = 0; i < from.size(); ++i)
        dsRows[size_t(i)] = datasetRow(from[i].row());
    m_perm = std::move(perm);
    m_inverse.assign(m_perm.size(), 0);
    for (size_t i = 0; i < m_perm.size(); ++i)
        m_inverse[size_t(m_perm[i])] = int(i);
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int ds = dsRows[size_t(i)];
        to << (ds < 0 ? from[i] : index(viewRow(ds), from[i].column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ----------------------------------------------------------------------------- sums

void DbGridModel::setSumsEnabled(bool on)
{
    // Turning sums on or off discards the old results; they are computed again on the next
    // request.
    if (m_sumsEnabled == on)
        return;
    m_sumsEnabled = on;
    m_sums.clear();
    m_sumHas.clear();
    m_sumCols.clear();
    markSumsDirty();
}

// sumsChanged lets the footer repaint whenever sums must be recomputed.
void DbGridModel::markSumsDirty()
{
    m_sumsDirty = true;
    emit sumsChanged();
}

std::vector<int> DbGridModel::sumColumns() const
{
    std::vector<int> cols;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].visible && isNumberColumn(c))
            cols.push_back(c);
    return cols;
}

// Runs lazily from const accessors. Dirty is cleared before the early returns, so an empty result
// is also cached. m_sumPasses counts each full pass over the rows.
void DbGridModel::ensureSums() const
{
    if (!m_sumsEnabled || !m_sumsDirty)
        return;
    m_sumCols = sumColumns();
    m_sums.assign(m_sumCols.size(), 0.0);
    m_sumHas.assign(m_sumCols.size(), 0);
    m_sumsDirty = false;
    if (!m_q || m_sumCols.empty() || m_rows == 0)
        return;
    ++m_sumPasses;
    addToSums(0, m_rows - 1);
}

// Reads stored values by dataset row, skips nulls, and marks a column as having a value once any
// row is non-null.
void DbGridModel::addToSums(int first, int last) const
{
    const size_t n = m_sumCols.size();
    if (n == 0)
        return;
    std::vector<int> fields(n);
    for (size_t j = 0; j < n; ++j)
        fields[j] = fieldOf(m_sumCols[j]);
    double *sums = m_sums.data();
    char *has = m_sumHas.data();
    for (int r = first; r <= last; ++r) {
        for (size_t j = 0; j < n; ++j) {
            bool null = true;
            const double d = m_q->number(r, fields[j], &null);
            if (!null) {
                sums[j] += d;
                has[j] = 1;
            }
        }
    }
}

// Columns that are not summed, and every column while sums are off, give 0 with hasValue false.
double DbGridModel::sum(int column, bool *hasValue) const
{
    if (hasValue)
        *hasValue = false;
    if (!m_sumsEnabled)
        return 0.0;
    ensureSums();
    for (size_t j = 0; j < m_sumCols.size(); ++j) {
        if (m_sumCols[j] == column) {
            if (hasValue)
                *hasValue = m_sumHas[j] != 0;
            return m_sums[j];
        }
    }
    return 0.0;
}

QString DbGridModel::sumText(int column) const
{
    bool has = false;
    const double s = sum(column, &has);
    if (!has)
        return QString();
    // Integer sums below 9.0e15 in magnitude are rounded to a whole number, so rounding drift in
    // the running total does not show. A total of 12.0000001 prints as "12".
    if (kindOf(column) == Query::Kind::Integer && std::abs(s) < 9.0e15)
        return QString::number(qint64(std::llround(s)));
    return QString::number(s, 'g', 15);
}
