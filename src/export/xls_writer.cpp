/*
 * Writes sheets as an Excel 97-2003 workbook: a stream of BIFF records wrapped in a compound file.
 * XlsWriter::write runs a fixed order. collect reads every cell to build the shared string table
 * and column widths, then a blank header sector is reserved and the globals record each sheet's
 * offset field. Each sheet patches its own offset before its cells are written, and
 * finishCompoundFile pads the stream and adds the directory, FAT, DIFAT and the real header. Every
 * cell is requested twice, so the sheet callback must answer the same both times.
 */
#include "export/xls_writer.h"

#include <QHash>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "export/export_file.h"

// File layout: the 512-byte header, the workbook stream in consecutive sectors, one
// directory sector, the FAT sectors and, for large files, DIFAT sectors. The stream is
// at least 4096 bytes long so that it never lives in the mini stream.

namespace {

inline void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
// Every multi-byte field in the file is written little-endian.
inline void put16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
inline void put32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
inline QByteArray le32(quint32 v)
{
    QByteArray b;
    put32(b, v);
    return b;
}

// A single character above 0xFF puts the whole string in two-byte form. "café" stays one byte per
// character, while "题名" takes two.
bool needsHighBytes(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

// Characters from..from+n of s, one byte each (all below 256) or UTF-16LE.
void putChars(QByteArray &b, const QString &s, int from, int n, bool high)
{
    // The cast to quint8 keeps the character only when high is false because needsHighBytes found
    // nothing above 0xFF; callers pass that result for the same string.
    for (int i = from; i < from + n; ++i) {
        const ushort u = s.at(i).unicode();
        if (high)
            put16(b, u);
        else
            put8(b, quint8(u));
    }
}

// ShortXLUnicodeString: 8-bit length, flags, characters.
void putShortString(QByteArray &b, const QString &s)
{
    // The text is cut to 255 characters so the length fits its byte.
    const QString t = s.left(255);
    const bool high = needsHighBytes(t);
    put8(b, quint8(t.size()));
    put8(b, high ? 1 : 0);
    putChars(b, t, 0, int(t.size()), high);
}

// XLUnicodeString: 16-bit length, flags, characters.
void putString(QByteArray &b, const QString &s)
{
    const bool high = needsHighBytes(s);
    // The length is 16 bits, so s must stay under 65536 characters; here it carries only format
    // codes.
    put16(b, quint16(s.size()));
    put8(b, high ? 1 : 0);
    putChars(b, s, 0, int(s.size()), high);
}

namespace biff {
constexpr quint16 BOF = 0x0809, EOF_ = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D,
                  DATEMODE = 0x0022, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0,
                  STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C,
                  EXTSST = 0x00FF, COLINFO = 0x007D, DIMENSIONS = 0x0200,
                  LABELSST = 0x00FD, NUMBER = 0x0203, WINDOW2 = 0x023E;
// This is the largest data part of one record; the shared string table spills into CONTINUE
// records beyond it.
constexpr int kMaxRecord = 8224;
// 15 is the XF that writeGlobals writes as the default cell; the cell XFs from cellXf follow at
// 16.
constexpr quint16 XF_DEFAULT = 15, XF_FIRST_CELL = 16;
// These are the indices given to the two FORMAT records in writeGlobals.
constexpr quint16 FMT_DATE = 164, FMT_DATETIME = 165;
constexpr quint16 COLOUR_AUTO = 0x7FFF, COLOUR_RED = 0x000A;   // default palette
}

namespace cfb {
constexpr quint32 FREESECT = 0xFFFFFFFF, ENDOFCHAIN = 0xFFFFFFFE, FATSECT = 0xFFFFFFFD,
                  DIFSECT = 0xFFFFFFFC, NOSTREAM = 0xFFFFFFFF;
constexpr int kSector = 512;
// Each sector holds 128 four-byte sector numbers; the header itself holds 109 FAT sector numbers.
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
}

// Cell XFs: one for every look (bold, centred, red) and number format (general,
// date, date and time), from XF_FIRST_CELL on.
constexpr int kLooks = 8;
constexpr int kNumberFormats = 3;

quint16 cellXf(const SheetCell &c)
{
    // The index is 16 + look * 3 + format, matching the XF loop in writeGlobals, which runs looks
    // outer and formats inner. A bold centred date gives 16 + 3 * 3 + 1 = 26. Look bits above Red
    // are masked off.
    const int fmt = c.type == SheetCell::Date ? 1 : c.type == SheetCell::DateTime ? 2 : 0;
    return quint16(biff::XF_FIRST_CELL + (c.look & (kLooks - 1)) * kNumberFormats + fmt);
}

// Font index of a look: 0 regular, 5 bold, 6 red, 7 bold red (index 4 does not exist).
quint16 fontOf(int look)
{
    const bool bold = look & SheetCell::Bold, red = look & SheetCell::Red;
    // Centred alone changes no font, so it gives 0.
    return bold ? (red ? 7 : 5) : (red ? 6 : 0);
}

// Keeps references to the sheets and the output, so both must outlive it. write is meant to run
// once, since collect appends to the member tables.
class XlsWriter
{
public:
    XlsWriter(const QList<Sheet> &sheets, ExportOutput &out) : m_sheets(sheets), m_out(out) {}

    void write()
    {
        collect();
        // A blank sector reserves room for the header, which depends on sizes known only at the
        // end; the Workbook stream therefore starts at file offset 512.
        m_out.write(QByteArray(cfb::kSector, '\0'));   // header, written last
        writeGlobals();
        for (int s = 0; s < m_sheets.size(); ++s) {
            // The offset field of the sheet's BOUNDSHEET record gets the stream position of the
            // BOF about to be written.
            m_out.patch(m_sheetPosFields.at(s), le32(quint32(streamPos())));
            writeSheet(s);
        }
        finishCompoundFile();
    }

private:
    // Offsets inside records are relative to the Workbook stream, which starts right after the
    // header sector.
    qint64 streamPos() const { return m_out.pos() - cfb::kSector; }

    void record(quint16 type, const QByteArray &data) { record(type, data.constData(), int(data.size())); }
    void record(quint16 type, const char *data, int size)
    {
        char head[4];
        qToLittleEndian(type, head);
        qToLittleEndian(quint16(size), head + 2);
        m_out.write(head, 4);
        m_out.write(data, size);
    }

    // First pass: the shared strings and the widths of the columns to fit.
    void collect()
    {
        for (const Sheet &sheet : m_sheets) {
            QVector<int> widest(sheet.columns, 0);
            for (int r = 0; r < sheet.rows; ++r) {
                for (int c = 0; c < sheet.columns; ++c) {
                    const SheetCell v = sheet.cell(r, c);
                    widest[c] = std::max(widest[c], CellDisplayWidth(v));
                    // Only non-empty texts become shared strings, but the widths count every cell.
                    if (v.type != SheetCell::Text || v.text.isEmpty())
                        continue;
                    // The stored key is the limited text, and writeSheet looks cells up by the
                    // same CellLimited text, so both passes agree.
                    const QString text = CellLimited(v.text);
                    auto it = m_sstIndex.constFind(text);
                    if (it == m_sstIndex.constEnd()) {
                        m_sstIndex.insert(text, quint32(m_sst.size()));
                        m_sst.append(text);
                    }
                    // The total counts every use, while the table holds only distinct texts: "a",
                    // "b", "a" give a total of 3 and 2 entries.
                    ++m_sstTotal;
                }
            }
            QVector<int> widths(sheet.columns);
            for (int c = 0; c < sheet.columns; ++c) {
                const int given = sheet.widths.value(c);
                // A given width is capped at 255 so that width * 256 fits the 16-bit COLINFO
                // field; a width of 0 or a missing one falls back to fitting.
                widths[c] = given > 0 ? std::min(given, 255) : FittedColumnWidth(widest[c]);
            }
            m_widths.append(widths);
        }
    }

    void writeBof(quint16 kind)
    {
        QByteArray b;
        put16(b, 0x0600); put16(b, kind); put16(b, 0x0DBB); put16(b, 0x07CC);
        put32(b, 0x00000041); put32(b, 0x00000006);
        record(biff::BOF, b);
    }

    void writeGlobals()
    {
        writeBof(0x0005);   // workbook globals

        QByteArray b;
        put16(b, 0x04B0);   // UTF-16
        record(biff::CODEPAGE, b);

        b.clear();
        put16(b, 0); put16(b, 0); put16(b, 0x4000); put16(b, 0x2000);
        put16(b, 0x0038); put16(b, 0); put16(b, 0); put16(b, 1); put16(b, 0x0258);
        record(biff::WINDOW1, b);

        b.clear(); put16(b, 0);         // dates count from 1900
        record(biff::DATEMODE, b);

        // Fonts 0-3 regular, then 5 bold, 6 red, 7 bold red.
        auto font = [this](bool bold, bool red) {
            QByteArray f;
            put16(f, 220);              // 11 pt
            put16(f, 0);
            put16(f, red ? biff::COLOUR_RED : biff::COLOUR_AUTO);
            put16(f, bold ? 700 : 400);
            put16(f, 0); put8(f, 0);
            put8(f, 0);                 // family
            put8(f, 134);               // GB2312 character set
            put8(f, 0);
            putShortString(f, QStringLiteral("宋体"));
            record(biff::FONT, f);
        };
        // Four regular fonts fill indices 0-3, so the next three records land at 5, 6 and 7, as
        // fontOf expects.
        for (int i = 0; i < 4; ++i)
            font(false, false);
        font(true, false);
        font(false, true);
        font(true, true);

        auto format = [this](quint16 index, const QString &code) {
            QByteArray f;
            put16(f, index);
            putString(f, code);
            record(biff::FORMAT, f);
        };
        format(biff::FMT_DATE, QStringLiteral("yyyy-mm-dd"));
        format(biff::FMT_DATETIME, QStringLiteral("yyyy-mm-dd hh:mm:ss"));

        auto xf = [this](quint16 font, quint16 fmt, bool style, quint8 align, quint8 used) {
            QByteArray x;
            put16(x, font);
            put16(x, fmt);
            put16(x, style ? 0xFFF5 : 0x0001);   // locked; style XFs have no parent
            put8(x, align);
            put8(x, 0);
            put8(x, 0);
            put8(x, used);
            put32(x, 0);                         // no borders
            put32(x, 0);
            put16(x, 0x20C0);                    // default pattern colours
            record(biff::XF, x);
        };
        // XFs 0-14 are style XFs and 15 is the default cell, so the cell XFs begin at
        // XF_FIRST_CELL, 16.
        xf(0, 0, true, 0x20, 0x00);               // 0: Normal style
        for (int i = 1; i < 15; ++i)
            xf(0, 0, true, 0x20, 0xF4);
        xf(0, 0, false, 0x20, 0x00);              // 15: default cell
        const quint16 formats[kNumberFormats] = {0, biff::FMT_DATE, biff::FMT_DATETIME};
        for (int look = 0; look < kLooks; ++look) {
            const quint16 f = fontOf(look);
            const bool centred = look & SheetCell::Centred;
            for (int n = 0; n < kNumberFormats; ++n) {
                // One bit each is set for a non-general format, a non-regular font and centring.
                const quint8 used = quint8((n ? 0x04 : 0) | (f ? 0x08 : 0) | (centred ? 0x10 : 0));
                xf(f, formats[n], false, centred ? 0x22 : 0x20, used);
            }
        }

        b.clear(); put16(b, 0x8000); put8(b, 0); put8(b, 0xFF);   // built-in Normal
        record(biff::STYLE, b);

        for (const Sheet &sheet : m_sheets) {
            b.clear();
            // The first data byte follows the 4-byte record header; write patches it for each
            // sheet.
            m_sheetPosFields.append(m_out.pos() + 4);   // lbPlyPos, patched later
            put32(b, 0);
            put8(b, 0);   // visible
            put8(b, 0);   // worksheet
            putShortString(b, sheet.name);
            record(biff::BOUNDSHEET, b);
        }

        writeSst();

        record(biff::EOF_, QByteArray());
    }

    // The shared string table, continued over CONTINUE records; a string may break
    // between characters, the continuation starting with the string's flag byte.
    void writeSst()
    {
        const quint32 unique = quint32(m_sst.size());
        // EXTSST indexes every perBucket-th string, at least every 8th: 1000 strings give (1000 +
        // 127) / 128 = 8, and 5000 give 40.
        const quint32 perBucket = std::max<quint32>(8, (unique + 127) / 128);
        QByteArray ext;
        put16(ext, quint16(perBucket));

        QByteArray rec;
        put32(rec, m_sstTotal);
        put32(rec, unique);
        quint16 type = biff::SST;
        // After the first flush, every further record is a CONTINUE.
        auto flushRecord = [&]() {
            record(type, rec);
            rec.clear();
            type = biff::CONTINUE;
        };

        for (quint32 i = 0; i < unique; ++i) {
            const QString &s = m_sst.at(int(i));
            const bool high = needsHighBytes(s);
            const int charBytes = high ? 2 : 1;
            // With 8222 bytes used, a two-byte string needs 3 + 2 = 5 bytes for its header and
            // first character, so the check below starts a CONTINUE record.
            const int len = int(s.size());
            // The 3-byte header and at least the first character stay together.
            if (rec.size() + 3 + (len ? charBytes : 0) > biff::kMaxRecord)
                flushRecord();
            // Some readers (FreeXL among them) follow a string into one continuation
            // record only: a string that would run into a third record starts a new
            // record when that lets it end in the next one.
            auto fitsInTwo = [&](int free) {
                // Checks for space for the header and len + 2 characters within the free bytes
                // plus one full continuation, less that continuation's flag byte.
                return 3 + qint64(len + 2) * charBytes <= free + biff::kMaxRecord - 1;
            };
            // The SST record starts with 8 bytes of counts and a CONTINUE with none, so only bytes
            // beyond those mean a string is already there; an empty record is never flushed early.
            const bool hasStrings = rec.size() > (type == biff::SST ? 8 : 0);
            if (hasStrings && !fitsInTwo(biff::kMaxRecord - int(rec.size()))
                && fitsInTwo(biff::kMaxRecord))
                flushRecord();
            if (i % perBucket == 0) {
                // The absolute offset counts the 4-byte header of the record still being built,
                // since all earlier records are already written; the second value is the offset
                // inside that record.
                put32(ext, quint32(streamPos() + 4 + rec.size()));
                put16(ext, quint16(4 + rec.size()));
                put16(ext, 0);
            }
            put16(rec, quint16(len));
            put8(rec, high ? 1 : 0);
            int pos = 0;
            while (pos < len) {
                // Room is counted in whole characters. A full record is flushed and the
                // continuation restarts with the flag byte, leaving room for (8224 - 1) / 2 = 4111
                // two-byte characters.
                int room = (biff::kMaxRecord - int(rec.size())) / charBytes;
                if (room == 0) {
                    flushRecord();
                    put8(rec, high ? 1 : 0);
                    room = (biff::kMaxRecord - 1) / charBytes;
                }
                // The n > 1 test below keeps at least one character per step, so the loop always
                // advances.
                int n = std::min(room, len - pos);
                // Keep surrogate pairs within one record.
                if (n < len - pos && n > 1 && s.at(pos + n - 1).isHighSurrogate())
                    --n;
                putChars(rec, s, pos, n, high);
                pos += n;
            }
        }
        // The last record is written even when it holds only the counts, as for a book with no
        // texts.
        record(type, rec);
        record(biff::EXTSST, ext);
    }

    void writeSheet(int index)
    {
        const Sheet &sheet = m_sheets.at(index);
        writeBof(0x0010);   // worksheet

        QByteArray b;
        for (int c = 0; c < sheet.columns; ++c) {
            b.clear();
            put16(b, quint16(c)); put16(b, quint16(c));
            put16(b, quint16(m_widths.at(index).at(c) * 256));
            put16(b, biff::XF_DEFAULT);
            put16(b, 0);
            put16(b, 0);
            record(biff::COLINFO, b);
        }

        // A sheet without columns writes no cells.
        const int rows = sheet.columns > 0 ? sheet.rows : 0;
        b.clear();
        put32(b, 0); put32(b, quint32(rows));
        put16(b, 0); put16(b, quint16(sheet.columns));
        put16(b, 0);
        record(biff::DIMENSIONS, b);

        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < sheet.columns; ++c) {
                const SheetCell v = sheet.cell(r, c);
                char rec[14];
                // Row and column are stored in 16 bits, so sheets must keep within kXlsMaxRows and
                // kXlsMaxColumns.
                qToLittleEndian(quint16(r), rec);
                qToLittleEndian(quint16(c), rec + 2);
                qToLittleEndian(cellXf(v), rec + 4);
                // Empty cells write nothing, though the callback is still asked for them.
                if (v.type == SheetCell::Text && !v.text.isEmpty()) {
                    qToLittleEndian(m_sstIndex.value(CellLimited(v.text)), rec + 6);
                    record(biff::LABELSST, rec, 10);
                } else if (v.type == SheetCell::Number || v.type == SheetCell::Date
                           || v.type == SheetCell::DateTime) {
                    quint64 bits;
                    // Dates and date-times are NUMBER records too; only the format in their XF
                    // makes them show as dates.
                    std::memcpy(&bits, &v.number, 8);
                    qToLittleEndian(bits, rec + 6);
                    record(biff::NUMBER, rec, 14);
                }
            }
        }

        b.clear();
        put16(b, index == 0 ? 0x06B6 : 0x00B6);   // grid, headers, zeros; the first sheet shown
        put16(b, 0); put16(b, 0);
        put16(b, 64); put16(b, 0);
        put16(b, 0); put16(b, 0);
        put32(b, 0);
        record(biff::WINDOW2, b);

        record(biff::EOF_, QByteArray());
    }

    void finishCompoundFile()
    {
        // A 10000-byte stream is padded by 240 to 10240 bytes, which is 20 sectors; a shorter one
        // is first padded to 4096, keeping it out of the mini stream.
        qint64 length = streamPos();
        if (length < 4096) {
            m_out.write(QByteArray(int(4096 - length), '\0'));
            length = 4096;
        }
        const qint64 tail = length % cfb::kSector;
        if (tail)
            m_out.write(QByteArray(int(cfb::kSector - tail), '\0'));
        const quint32 streamSectors = quint32((length + cfb::kSector - 1) / cfb::kSector);

        // FAT and DIFAT sizes depend on each other: settle them.
        quint32 fatSectors = 1, difatSectors = 0;
        // The sizes only grow, so the loop ends. For a 20000-sector stream, 20002 sectors need 157
        // FAT sectors, more than the header's 109, so one DIFAT sector is added. 20159 sectors
        // then need 158 FAT sectors, and 20160 still need 158, so the loop stops.
        for (;;) {
            const quint64 total = quint64(streamSectors) + 1 + fatSectors + difatSectors;
            const quint32 fat = quint32((total + cfb::kIdsPerSector - 1) / cfb::kIdsPerSector);
            const quint32 difat = fat > quint32(cfb::kHeaderDifat)
                ? (fat - cfb::kHeaderDifat + cfb::kIdsPerSector - 2) / (cfb::kIdsPerSector - 1)
                : 0;
            if (fat == fatSectors && difat == difatSectors)
                break;
            fatSectors = std::max(fat, fatSectors);
            difatSectors = std::max(difat, difatSectors);
        }
        // The sectors come in this order: the stream, one directory sector, the FAT, then the
        // DIFAT.
        const quint32 dirSector = streamSectors;
        const quint32 firstFat = dirSector + 1;
        const quint32 firstDifat = firstFat + fatSectors;

        // Directory: root entry and the Workbook stream.
        QByteArray dir;
        // Each entry is 128 bytes, so four of them fill the one directory sector. The name length
        // counts UTF-16 bytes including the terminating zero, 18 for "Workbook".
        auto entry = [&dir](const QString &name, quint8 type, quint32 child, quint32 start,
                            quint32 size) {
            QByteArray e;
            for (QChar c : name)
                put16(e, c.unicode());
            e.append(QByteArray(64 - e.size(), '\0'));
            put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            put8(e, type);
            put8(e, name.isEmpty() ? 0 : 1);   // black
            put32(e, cfb::NOSTREAM);
            put32(e, cfb::NOSTREAM);
            put32(e, child);
            e.append(QByteArray(16 + 4 + 8 + 8, '\0'));   // class id, state, times
            put32(e, start);
            put32(e, size);
            put32(e, 0);
            dir += e;
        };
        // The root's child is entry 1, the Workbook; with no mini stream, the root has no sectors.
        entry(QStringLiteral("Root Entry"), 5, 1, cfb::ENDOFCHAIN, 0);
        // The stream starts at sector 0, and its size is at least 4096.
        entry(QStringLiteral("Workbook"), 2, cfb::NOSTREAM, 0, quint32(length));
        entry(QString(), 0, cfb::NOSTREAM, 0, 0);
        entry(QString(), 0, cfb::NOSTREAM, 0, 0);
        m_out.write(dir);

        // FAT
        QByteArray fat;
        fat.reserve(int(fatSectors) * cfb::kSector);
        // Each stream sector points to the next and the last ends the chain. The entries then
        // follow the sector order: directory, FAT, DIFAT, and free slots up to whole sectors.
        for (quint32 i = 0; i + 1 < streamSectors; ++i)
            put32(fat, i + 1);
        put32(fat, cfb::ENDOFCHAIN);
        put32(fat, cfb::ENDOFCHAIN);   // directory
        for (quint32 i = 0; i < fatSectors; ++i)
            put32(fat, cfb::FATSECT);
        for (quint32 i = 0; i < difatSectors; ++i)
            put32(fat, cfb::DIFSECT);
        while (fat.size() < qsizetype(fatSectors) * cfb::kSector)
            put32(fat, cfb::FREESECT);
        m_out.write(fat);

        // DIFAT sectors beyond the 109 entries of the header
        for (quint32 d = 0; d < difatSectors; ++d) {
            QByteArray s;
            // Each DIFAT sector lists 127 further FAT sectors and ends with the number of the next
            // DIFAT sector.
            for (int j = 0; j < cfb::kIdsPerSector - 1; ++j) {
                const quint32 k = cfb::kHeaderDifat + d * (cfb::kIdsPerSector - 1) + j;
                put32(s, k < fatSectors ? firstFat + k : cfb::FREESECT);
            }
            put32(s, d + 1 < difatSectors ? firstDifat + d + 1 : cfb::ENDOFCHAIN);
            m_out.write(s);
        }

        QByteArray h;
        h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        h.append(QByteArray(16, '\0'));
        put16(h, 0x003E); put16(h, 0x0003); put16(h, 0xFFFE);
        put16(h, 9); put16(h, 6);
        h.append(QByteArray(6, '\0'));
        put32(h, 0);                 // directory sectors (always 0 with 512-byte sectors)
        put32(h, fatSectors);
        put32(h, dirSector);
        put32(h, 0);
        put32(h, 4096);              // mini stream cut-off
        put32(h, cfb::ENDOFCHAIN);   // no mini FAT
        put32(h, 0);
        put32(h, difatSectors ? firstDifat : cfb::ENDOFCHAIN);
        put32(h, difatSectors);
        // The header lists the first 109 FAT sectors; later ones are listed in the DIFAT sectors.
        for (int i = 0; i < cfb::kHeaderDifat; ++i)
            put32(h, quint32(i) < fatSectors ? firstFat + quint32(i) : cfb::FREESECT);
        // Overwrites the blank sector reserved at the start.
        m_out.patch(0, h);
    }

    const QList<Sheet> &m_sheets;
    ExportOutput &m_out;
    // Maps each limited text to its index in m_sst, which holds the strings in write order.
    QHash<QString, quint32> m_sstIndex;
    QStringList m_sst;
    quint32 m_sstTotal = 0;
    QList<QVector<int>> m_widths;
    QList<qint64> m_sheetPosFields;
};

} // namespace

bool WriteXlsWorkbook(const QList<Sheet> &sheets, const QString &path, QString *error)
{
    // The sheets are checked before the file is opened, so a book that fails the check never opens
    // an output.
    const QString problem = SheetsProblem(sheets, kXlsMaxRows, kXlsMaxColumns);
    if (!problem.isEmpty())
        return SetExportError(error, CannotWriteText(path, problem));
    ExportOutput out(path);
    if (!out.open(error))
        return false;
    XlsWriter(sheets, out).write();
    return out.commit(error);
}
