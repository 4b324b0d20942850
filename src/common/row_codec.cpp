/*
 * Packs result rows into bytes and keeps them in RowStore. RowWriter appends one tag byte per cell
 * followed by its payload. SeekCell walks a packed row cell by cell, and ReadCell and RowSize
 * build on it, which is why the store must know the column count. RowStore copies each packed row
 * into blocks of at least 1 MiB and keeps the row starts in m_index. replace and erase only
 * redirect or remove index entries and lower m_live while m_placed keeps counting, and
 * compactIfWasteful copies the live rows into fresh blocks once the gap is large, so pointers from
 * row() are valid only until the next replace or erase.
 */
#include "common/row_codec.h"

#include "common/dates.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace row_codec {

namespace {

// A row longer than this gets a block of exactly its own size.
constexpr qsizetype kBlockSize = qsizetype(1) << 20;
// Dropped rows are given back once they take more than this and more than the live rows.
constexpr qsizetype kWasteWorthCompacting = qsizetype(8) << 20;

// Little-endian base-128: seven bits per byte, with the high bit set on every byte but the last;
// for example, 300 becomes 0xAC 0x02. A 64-bit value needs at most ten bytes, hence buf[10].
void putVarint(QByteArray &out, quint64 v)
{
    char buf[10];
    int n = 0;
    while (v >= 0x80) {
        buf[n++] = char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    buf[n++] = char(v);
    out.append(buf, n);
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

} // namespace

// ------------------------------------------------------------------------- RowWriter

void RowWriter::putInt(qint64 v)
{
    m_bytes.append(char(TagInt));
    // Zig-zag moves the sign into bit 0 so that small negative numbers stay short: 0→0, -1→1, 1→2,
    // -2→3. v >> 63 is all ones for negatives and zero otherwise.
    putVarint(m_bytes, (quint64(v) << 1) ^ quint64(v >> 63));
}

void RowWriter::putReal(double v)
{
    char b[1 + sizeof(double)];
    b[0] = char(TagReal);
    // The double's bytes are copied in host order with no alignment, so a real always takes 9
    // bytes; ReadCell copies them back with memcpy in the same way.
    std::memcpy(b + 1, &v, sizeof v);
    m_bytes.append(b, sizeof b);
}

void RowWriter::putText(const char *data, qsizetype len)
{
    m_bytes.append(char(TagText));
    // The length is in bytes, not characters, and the text has no terminator.
    putVarint(m_bytes, quint64(len));
    m_bytes.append(data, len);
}

void RowWriter::putValue(const QVariant &v)
{
    // The null check comes before the type switch, so a null of any type packs as TagNull.
    if (v.isNull()) {
        putNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        putInt(v.toLongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        putReal(v.toDouble());
        break;
    // Dates and date-times are stored as reals, so they carry the same tag as plain reals.
    case QMetaType::QDateTime: putReal(DateTimeToDays(v.toDateTime())); break;
    case QMetaType::QDate: putReal(DateToDays(v.toDate())); break;
    // Anything else, strings and byte arrays included, is stored as the UTF-8 of its toString().
    default: {
        const QByteArray u = v.toString().toUtf8();
        putText(u.constData(), u.size());
    }
    }
}

// ------------------------------------------------------------------------- cells

const char *SeekCell(const char *p, int column)
{
    // Skips cells by reading each tag and its payload length, so the cost grows with the column
    // number; a byte that is not a known tag advances by one.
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

Cell ReadCell(const char *row, int column)
{
    Cell c;
    const char *p = SeekCell(row, column);
    c.tag = *p++;
    switch (c.tag) {
    // Undoes the zig-zag: 3 gives (3 >> 1) ^ -1 = -2.
    case TagInt: { const quint64 z = getVarint(p); c.i = qint64(z >> 1) ^ -qint64(z & 1); break; }
    case TagReal: std::memcpy(&c.d, p, sizeof(double)); break;
    // text points into the row and is not null-terminated; len is its byte count.
    case TagText: c.len = qsizetype(getVarint(p)); c.text = p; break;
    default: break;
    }
    return c;
}

qsizetype RowSize(const char *row, int columns)
{
    // Seeking to the cell one past the last gives the row's length.
    return SeekCell(row, columns) - row;
}

// ------------------------------------------------------------------------- RowStore

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_index.clear();
    // The shrink_to_fit calls release the memory of the index and the block list, not just their
    // contents.
    m_index.shrink_to_fit();
    m_first = 0;
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_free = nullptr;
    m_left = 0;
    m_live = 0;
    m_placed = 0;
}

char *RowStore::place(qsizetype len)
{
    // When the current block cannot hold len, a new block is started and the old block's unused
    // tail is abandoned. That tail is never added to m_placed, so it does not count toward
    // compaction.
    if (len > m_left) {
        const qsizetype size = std::max(kBlockSize, len);
        // Not zeroed: the pages of a block are touched only as rows arrive.
        m_blocks.emplace_back(new char[size_t(size)]);
        m_free = m_blocks.back().get();
        m_left = size;
    }
    char *p = m_free;
    m_free += len;
    m_left -= len;
    m_placed += len;
    m_live += len;
    return p;
}

void RowStore::append(const QByteArray &packed)
{
    char *p = place(packed.size());
    std::memcpy(p, packed.constData(), size_t(packed.size()));
    m_index.push_back(p);
}

void RowStore::forget(int r)
{
    // Only the live count falls; the row's bytes stay in their block until compaction.
    m_live -= RowSize(row(r), m_columns);
}

void RowStore::replace(int r, const QByteArray &packed)
{
    // forget() must measure the old row before its index slot is overwritten.
    forget(r);
    char *p = place(packed.size());
    std::memcpy(p, packed.constData(), size_t(packed.size()));
    m_index[m_first + size_t(r)] = p;
    compactIfWasteful();
}

void RowStore::erase(int r)
{
    forget(r);
    const auto at = m_index.begin() + std::ptrdiff_t(m_first) + r;
    // The rows before r are the shorter side, so they shift one slot right and m_first advances;
    // with 10 rows, erasing row 2 moves only rows 0 and 1.
    if (r < size() / 2) {
        std::move_backward(m_index.begin() + std::ptrdiff_t(m_first), at, at + 1);
        ++m_first;
        // The room in front is given back once it outgrows the rows.
        if (m_first > 4096 && m_first > m_index.size() / 2) {
            m_index.erase(m_index.begin(), m_index.begin() + std::ptrdiff_t(m_first));
            m_first = 0;
        }
    } else {
        // Otherwise the later entries move left, which vector::erase does.
        m_index.erase(at);
    }
    compactIfWasteful();
}

std::vector<int> RowStore::erase(std::vector<int> rows)
{
    const int n = size();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return rows;
    // Slots before the first dropped row stay where they are; out trails in by the number of rows
    // dropped so far.
    size_t out = m_first + size_t(rows.front());
    size_t next = 0;
    for (size_t in = out; in < m_index.size(); ++in) {
        // Because rows is sorted and unique, one comparison per slot finds every dropped row.
        if (next < rows.size() && m_first + size_t(rows[next]) == in) {
            m_live -= RowSize(m_index[in], m_columns);
            ++next;
            continue;
        }
        m_index[out++] = m_index[in];
    }
    m_index.resize(out);
    compactIfWasteful();
    return rows;
}

void RowStore::compactIfWasteful()
{
    const qsizetype waste = m_placed - m_live;
    // Compacts only when the dropped bytes are at least 8 MiB and at least the live bytes: 10 MiB
    // dropped against 4 MiB live compacts, but 10 MiB against 12 MiB does not.
    if (waste < kWasteWorthCompacting || waste < m_live)
        return;
    std::vector<std::unique_ptr<char[]>> old;
    // The old blocks stay alive in old until every row has been copied out of them, and they are
    // freed on return.
    old.swap(m_blocks);
    m_free = nullptr;
    m_left = 0;
    m_live = 0;
    m_placed = 0;
    // The dead slots in front of m_first are dropped at the same time.
    m_index.erase(m_index.begin(), m_index.begin() + std::ptrdiff_t(m_first));
    m_first = 0;
    for (const char *&entry : m_index) {
        const qsizetype len = RowSize(entry, m_columns);
        char *p = place(len);
        std::memcpy(p, entry, size_t(len));
        entry = p;
    }
}

} // namespace row_codec
