#pragma once
// How a dataset keeps its rows. A row is packed into bytes, one tagged cell after the
// other: integers as zig-zag varints, reals as their 8 bytes, text as UTF-8 with its
// length in front, dates as day numbers (reals). Packed rows lie end to end in large
// blocks (one allocation per block), and an index says where each row starts.

#include <QByteArray>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <vector>

// What a result column holds, as far as the dataset needs to know.
enum class FieldKind { Unknown, Integer, Float, Text, DateTime };

namespace row_codec {

enum Tag : char { TagNull = 0, TagInt = 1, TagReal = 2, TagText = 3 };

// Builds one packed row, cell by cell.
class RowWriter
{
public:
    void clear() { m_bytes.clear(); }
    void putNull() { m_bytes.append(char(TagNull)); }
    void putInt(qint64 v);
    void putReal(double v);
    void putText(const char *data, qsizetype len);
    // The one routine that packs a value of any type: whole numbers as integers,
    // reals, dates and date-times as day numbers, anything else as its text.
    void putValue(const QVariant &v);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One cell of a packed row; text points into the row.
struct Cell
{
    char tag = TagNull;
    qint64 i = 0;
    double d = 0;
    const char *text = nullptr;
    qsizetype len = 0;
};

// Where the given cell of a packed row starts (its tag).
const char *SeekCell(const char *row, int column);
Cell ReadCell(const char *row, int column);
// Bytes of a packed row of the given number of cells.
qsizetype RowSize(const char *row, int columns);

// The packed rows of a result, in order. Rows are copied into blocks; replacing or
// dropping a row only changes the index, and the space of dropped rows is given back
// once it outweighs the rows still held.
class RowStore
{
public:
    explicit RowStore(int columns = 0) : m_columns(columns) {}
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Drops every row and frees the blocks; rows then have the given number of cells.
    void reset(int columns);
    int size() const { return int(m_index.size() - m_first); }
    bool empty() const { return m_index.size() == m_first; }
    const char *row(int r) const { return m_index[m_first + size_t(r)]; }

    void append(const QByteArray &packed);
    void replace(int r, const QByteArray &packed);
    void erase(int r);   // moves the index entries on the shorter side of r
    // Drops the given rows (any order; duplicates and numbers out of range are left
    // out) in one pass; returns the dropped row numbers in ascending order.
    std::vector<int> erase(std::vector<int> rows);

    // Bytes of the rows held, and bytes taken in blocks (with dropped rows not yet given back).
    qsizetype liveBytes() const { return m_live; }
    qsizetype placedBytes() const { return m_placed; }

private:
    char *place(qsizetype len);
    void forget(int r);
    void compactIfWasteful();

    int m_columns;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr;
    qsizetype m_left = 0;
    // Row r starts at m_index[m_first + r]: a single erase moves the shorter side of the
    // index, so rows leave the front as cheaply as the back.
    std::vector<const char *> m_index;
    size_t m_first = 0;
    qsizetype m_live = 0;     // bytes of the rows in the index
    qsizetype m_placed = 0;   // bytes written into the blocks
};

} // namespace row_codec
