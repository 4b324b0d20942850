/*
 * Writes a grid table, given as column titles, a kind letter per column and callbacks for a cell's
 * shown text and number, to a file in one of six formats. ExportGrid asks for a file through
 * AskExportFile, then WriteExport hands the table to the writer for the chosen format. Every
 * writer ends in Output::commit, so the target file is replaced only when all bytes were written.
 * The spreadsheet writers sort each cell through readCell into text, number, date or date-time,
 * while the RTF, HTML, text and CSV writers copy the shown text. The .xls writer builds its
 * records and their compound-file container itself in two passes over the table; the .xlsx writer
 * goes through libxlsxwriter into a temporary file that is then copied.
 */
#include "forms/export.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include <xlsxwriter.h>

#include "common/base_func.h"
#include "common/dates.h"

const QString kExportFilterPipe =
    QStringLiteral("Excel文件|*.XLS|Word文件|*.RTF|网页文件|*.HTM|文本文件|*.TXT");

namespace {

// ---------------------------------------------------------------------------
// Formats, filters, file names

struct FormatInfo
{
    ExportFormat format;
    const char *extension;
    const char *filterName;   // UTF-8
};

// Ordered by format number: entry n-1 belongs to the format whose enum value is n. info,
// ExportFormatFromNumber and ExportFilterList all rely on this, so the entries must keep the
// enum's order.
const FormatInfo kFormats[] = {
    {ExportFormat::Xls, "xls", "Excel文件"},
    {ExportFormat::Rtf, "rtf", "Word文件"},
    {ExportFormat::Htm, "htm", "网页文件"},
    {ExportFormat::Txt, "txt", "文本文件"},
    {ExportFormat::Xlsx, "xlsx", "Excel 2007文件"},
    {ExportFormat::Csv, "csv", "CSV文件"},
};
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));

// Maps a format to its table entry. A value outside 1..kFormatCount falls back to the first entry,
// so an unknown format is written and named as .xls.
const FormatInfo &info(ExportFormat f)
{
    int n = int(f);
    if (n < 1 || n > kFormatCount)
        n = 1;
    return kFormats[n - 1];
}

// Stores the message only when the caller asked for one, and returns false so that failure paths
// can end with return setError(...).
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// ---------------------------------------------------------------------------
// Cells

struct CellValue
{
    enum Type { Empty, Text, Number, Date, DateTime };
    Type type = Empty;
    QString text;       // as shown
    double number = 0;  // Number: the value; Date/DateTime: Excel serial day number
};

// Columns past the end of kinds count as 'S', so they export as plain text.
char kindOf(const GridExportTable &t, int column)
{
    return column < t.kinds.size() ? t.kinds.at(column) : 'S';
}

// Excel serial day of a date, or -1 when Excel cannot hold it as a date: before
// 1900-03-01 Excel counts a 29 February 1900 that never was, and other readers do not,
// so such dates travel as text.
double excelSerial(const QDate &d, const QTime &time)
{
    static const QDate first(1900, 3, 1);
    static const QDate last(9999, 12, 31);
    if (!d.isValid() || d < first || d > last)
        return -1;
    // The time of day is added as a fraction of a day, so 18:00 adds 0.75.
    return DateToDays(d) + time.msecsSinceStartOfDay() / 86400000.0;
}

// Digits at s[from], s[from + n) as a number, or -1.
int digits(const QString &s, int from, int n)
{
    int v = 0;
    // Any non-digit, a sign or a space included, makes the whole field -1. Callers must keep from
    // + n within the string, as parseShownDate does through its length check.
    for (int i = from; i < from + n; ++i) {
        const ushort u = s.at(i).unicode();
        if (u < '0' || u > '9')
            return -1;
        v = v * 10 + (u - '0');
    }
    return v;
}

// A date as the grid shows it: "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or "yyyy-mm-dd hh:mm:ss".
bool parseShownDate(const QString &text, QDate *date, QTime *time)
{
    // The length alone selects the shape: 10 characters for a date, 16 with hours and minutes, 19
    // with seconds. Anything else is not a shown date.
    const QString s = text.trimmed();
    if ((s.size() != 10 && s.size() != 16 && s.size() != 19) || s.at(4) != QLatin1Char('-')
        || s.at(7) != QLatin1Char('-'))
        return false;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    int hour = 0, minute = 0, second = 0;
    if (s.size() > 10) {
        if (s.at(10) != QLatin1Char(' ') || s.at(13) != QLatin1Char(':')
            || (s.size() == 19 && s.at(16) != QLatin1Char(':')))
            return false;
        hour = digits(s, 11, 2);
        minute = digits(s, 14, 2);
        second = s.size() == 19 ? digits(s, 17, 2) : 0;
    }
    // A field that failed digits is -1 here. Range errors such as month 13 or hour 25 are left to
    // the QDate and QTime validity checks below.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second);
    // Both outputs are assigned even when invalid, so callers must go by the return value.
    return date->isValid() && time->isValid();
}

CellValue readCell(const GridExportTable &t, int row, int column)
{
    CellValue v;
    v.text = t.cell ? t.cell(row, column) : QString();
    // 'N' columns are numeric, 'D' columns dates, and every other kind is text. An empty shown
    // text gives Empty in every kind, and a 'D' cell holding only whitespace does too.
    switch (kindOf(t, column)) {
    case 'N': {
        // The number behind the cell, unless the grid shows something else: nothing,
        // or a name in place of a code.
        if (v.text.isEmpty())
            return v;
        // From here on, a non-empty cell that fails any test stays Text and keeps its shown text.
        v.type = CellValue::Text;
        // A shown text with no digit at all, such as a name, stays text without the number being
        // asked for.
        if (!std::any_of(v.text.cbegin(), v.text.cend(), [](QChar c) { return c.isDigit(); }))
            return v;
        bool isNull = false;
        double x = 0;
        bool ok = false;
        // When the table supplies a number callback, its value wins over the shown text, and a
        // null report keeps the cell as text. Otherwise the trimmed shown text is parsed, so
        // "1,234" fails and stays text.
        if (t.number) {
            x = t.number(row, column, &isNull);
            ok = !isNull;
        } else {
            x = v.text.trimmed().toDouble(&ok);
        }
        // NaN and infinities are never written as numbers.
        if (ok && std::isfinite(x)) {
            v.type = CellValue::Number;
            v.number = x;
        }
        return v;
    }
    case 'D': {
        if (v.text.trimmed().isEmpty())
            return v;
        QDate d;
        QTime time;
        // A date that does not parse, or that falls outside excelSerial's range, becomes a text
        // cell with the shown text.
        const double serial = parseShownDate(v.text, &d, &time) ? excelSerial(d, time) : -1;
        if (serial >= 0) {
            // Exactly midnight counts as a plain date, so "yyyy-mm-dd 00:00" gets the date-only
            // format.
            v.type = time.msecsSinceStartOfDay() != 0 ? CellValue::DateTime : CellValue::Date;
            v.number = serial;
        } else {
            v.type = CellValue::Text;
        }
        return v;
    }
    default:
        if (!v.text.isEmpty())
            v.type = CellValue::Text;
        return v;
    }
}

// Cuts a text to what one spreadsheet cell holds, never between the halves of a
// surrogate pair.
QString cellLimited(const QString &s)
{
    if (s.size() <= kExcelMaxCellText)
        return s;
    // When the character at the cut is the first half of a pair, the pair is dropped whole and the
    // result is one character shorter than the limit.
    int n = kExcelMaxCellText;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// Width of a text in character cells: East Asian wide characters take two.
int displayWidth(const QString &s)
{
    // best holds the widest finished line and w the current one, so "ab\n中文x" gives max(2, 5) = 5.
    int best = 0;
    int w = 0;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\n') {
            best = std::max(best, w);
            w = 0;
        } else if (c.isLowSurrogate()) {
            continue;
        } else if (c.isHighSurrogate()
                   || (u >= 0x1100
                       && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF)
                           || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
                           || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                           || (u >= 0xFFE0 && u <= 0xFFE6)))) {
            w += 2;
        } else {
            w += 1;
        }
    }
    return std::max(best, w);
}

// Column widths in character cells from the titles and the first rows.
QVector<int> sampleWidths(const GridExportTable &t, int columns, int sampleRows = 1000)
{
    // Each column starts at the width of its title, so columns must not exceed titles.size(). Only
    // the first sampleRows rows are measured, which bounds the cost on large tables.
    QVector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c)
        widths[c] = displayWidth(t.titles.at(c));
    const int rows = std::min(t.rowCount, sampleRows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], displayWidth(t.cell ? t.cell(r, c) : QString()));
    return widths;
}

// ---------------------------------------------------------------------------
// Output through QSaveFile: the target is replaced only on commit.

class Output
{
public:
    // Writes collect in m_buffer and reach the file in chunks. The first failed write clears m_ok
    // for good; after that, data is dropped and commit reports the error.
    explicit Output(const QString &path) : m_file(path), m_path(path) {}

    bool open(QString *error)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            return setError(error, cannotWrite(m_path, m_file.errorString()));
        return true;
    }
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void write(const char *data, qsizetype size)
    {
        m_buffer.append(data, size);
        // 1 << 20 is 1 MiB.
        if (m_buffer.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // The buffer is cleared even after a failure, so memory does not grow while nothing
        // reaches the file.
        if (m_ok && m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
    }
    // Writes at an absolute position and returns to the end.
    void patch(qint64 pos, const QByteArray &bytes)
    {
        // Flushing first makes the file position the true end of the data, which is where the
        // write returns to.
        flush();
        const qint64 end = m_file.pos();
        if (!m_ok || !m_file.seek(pos) || m_file.write(bytes) != bytes.size() || !m_file.seek(end))
            m_ok = false;
    }
    // Counts the bytes still in the buffer, so callers see the logical end of the output even
    // before a flush.
    qint64 pos() const { return m_file.pos() + m_buffer.size(); }
    bool commit(QString *error)
    {
        flush();
        if (!m_ok) {
            // The reason is read before cancelWriting. The commit that follows then discards the
            // temporary file, and the target keeps its old content.
            const QString reason = m_file.errorString();
            m_file.cancelWriting();
            m_file.commit();
            return setError(error, cannotWrite(m_path, reason));
        }
        if (!m_file.commit())
            return setError(error, cannotWrite(m_path, m_file.errorString()));
        return true;
    }

private:
    QSaveFile m_file;
    QString m_path;
    QByteArray m_buffer;
    bool m_ok = true;
};

// ---------------------------------------------------------------------------
// Little-endian building blocks

inline void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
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
// Four little-endian bytes, the form in which the sheet offsets are patched in.
inline QByteArray le32(quint32 v)
{
    QByteArray b;
    put32(b, v);
    return b;
}

// One character above 0xFF makes the whole string UTF-16LE; otherwise every character is one byte.
bool needsHighBytes(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Characters from..from+n of s, one byte each (all below 256) or UTF-16LE.
void putChars(QByteArray &b, const QString &s, int from, int n, bool high)
{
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
    // Longer texts are cut to 255 characters to fit the 8-bit length.
    const QString t = s.left(255);
    const bool high = needsHighBytes(t);
    put8(b, quint8(t.size()));
    put8(b, high ? 1 : 0);
    putChars(b, t, 0, int(t.size()), high);
}

// XLUnicodeString: 16-bit length, flags, characters.
void putString(QByteArray &b, const QString &s)
{
    // Nothing is cut here; the length is cast to 16 bits, and the only callers pass the short
    // number format codes.
    const bool high = needsHighBytes(s);
    put16(b, quint16(s.size()));
    put8(b, high ? 1 : 0);
    putChars(b, s, 0, int(s.size()), high);
}

// ---------------------------------------------------------------------------
// .xls: BIFF8 workbook stream inside an OLE2 compound file
//
// File layout: the 512-byte header, the workbook stream in consecutive sectors,
// one directory sector, the FAT sectors and, for large files, DIFAT sectors.
// The stream is at least 4096 bytes long so that it never lives in the mini stream.

namespace biff {
// Record type codes, written into each record's 4-byte header.
constexpr quint16 BOF = 0x0809, EOF_ = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D,
                  DATEMODE = 0x0022, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0,
                  STYLE = 0x0293, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C,
                  EXTSST = 0x00FF, COLINFO = 0x007D, DIMENSIONS = 0x0200,
                  LABELSST = 0x00FD, NUMBER = 0x0203, WINDOW2 = 0x023E;
// The largest record body emitted; content beyond it goes on in CONTINUE records.
constexpr int kMaxRecord = 8224;
// An XF index is the position of its record in the order writeGlobals writes them. Records 0-14
// are style XFs, so the cell XFs start at 15.
constexpr quint16 XF_DEFAULT = 15, XF_TITLE = 16, XF_DATE = 17, XF_DATETIME = 18;
// The indexes declared by the two FORMAT records and referred to by XFs 17 and 18.
constexpr quint16 FMT_DATE = 164, FMT_DATETIME = 165;
}

namespace cfb {
// Special sector ids used in the FAT and the directory.
constexpr quint32 FREESECT = 0xFFFFFFFF, ENDOFCHAIN = 0xFFFFFFFE, FATSECT = 0xFFFFFFFD,
                  DIFSECT = 0xFFFFFFFC, NOSTREAM = 0xFFFFFFFF;
constexpr int kSector = 512;
// 128 ids of 4 bytes fit in one sector.
constexpr int kIdsPerSector = kSector / 4;
// The header holds this many FAT sector ids; more FAT sectors need DIFAT sectors.
constexpr int kHeaderDifat = 109;
}

// Writes one .xls file to an Output in the order write() sets. It holds the table by reference and
// reads every cell twice, so the table's callbacks must return the same text in collect and in
// writeSheet.
class XlsWriter
{
public:
    XlsWriter(const GridExportTable &t, Output &out) : m_t(t), m_out(out) {}

    void write()
    {
        // Columns past kXlsMaxColumns are left out of every sheet.
        m_columns = std::min<int>(int(m_t.titles.size()), kXlsMaxColumns);
        // collect must run first, because the shared string table and the sheet count go into the
        // globals, which come before all sheets.
        collect();
        // Placeholder: finishCompoundFile patches the real header over these 512 bytes once the
        // FAT layout is known.
        m_out.write(QByteArray(cfb::kSector, '\0'));   // header, written last
        writeGlobals();
        // Row 0 of each sheet holds the titles, so a sheet takes one row fewer than kXlsMaxRows of
        // data, and data row r goes to sheet r / perSheet.
        const int perSheet = kXlsMaxRows - 1;
        for (int s = 0; s < m_sheetCount; ++s) {
            // This sheet's BOUNDSHEET record was written with a zero offset. It now gets the
            // stream offset where the sheet's BOF starts.
            m_out.patch(m_sheetPosFields.at(s), le32(quint32(streamPos())));
            const int first = s * perSheet;
            writeSheet(s, first, std::min(m_t.rowCount, first + perSheet));
        }
        finishCompoundFile();
    }

private:
    // Offsets inside the workbook stream, which begins right after the header sector.
    qint64 streamPos() const { return m_out.pos() - cfb::kSector; }

    void record(quint16 type, const QByteArray &data) { record(type, data.constData(), int(data.size())); }
    // Each record is a 4-byte header holding type and body length, followed by the body. Callers
    // keep bodies within kMaxRecord.
    void record(quint16 type, const char *data, int size)
    {
        char head[4];
        qToLittleEndian(type, head);
        qToLittleEndian(quint16(size), head + 2);
        m_out.write(head, 4);
        m_out.write(data, size);
    }

    // First pass: the shared strings, the column widths and the sheet count.
    void collect()
    {
        // Every occurrence counts towards m_sstTotal, duplicates included, but only the first
        // occurrence of a text gets an index. Titles are added first, so they take the lowest
        // indexes.
        auto add = [this](const QString &s) {
            auto it = m_sstIndex.constFind(s);
            if (it == m_sstIndex.constEnd()) {
                m_sstIndex.insert(s, quint32(m_sst.size()));
                m_sst.append(s);
            }
            ++m_sstTotal;
        };
        m_widths.fill(0, m_columns);
        for (int c = 0; c < m_columns; ++c) {
            const QString title = cellLimited(m_t.titles.at(c));
            if (!title.isEmpty())
                add(title);
            // Title widths are not capped, while cell widths below are capped at 60 before COLINFO
            // clamps them again.
            m_widths[c] = displayWidth(title);
        }
        for (int r = 0; r < m_t.rowCount; ++r) {
            for (int c = 0; c < m_columns; ++c) {
                const CellValue v = readCell(m_t, r, c);
                // Texts are cut the same way here and in writeSheet, so the lookup by the cut text
                // finds the index collected here. A text missing from m_sstIndex would read as
                // index 0.
                if (v.type == CellValue::Text)
                    add(cellLimited(v.text));
                if (!v.text.isEmpty())
                    m_widths[c] = std::max(m_widths[c], std::min(displayWidth(v.text), 60));
            }
        }
        const int perSheet = kXlsMaxRows - 1;
        // Rounds up and keeps at least one sheet, so an empty table still gets a sheet with its
        // title row, and perSheet + 1 data rows give two sheets.
        m_sheetCount = std::max(1, (m_t.rowCount + perSheet - 1) / perSheet);
    }

    void writeGlobals()
    {
        QByteArray b;
        // BOF: BIFF8, workbook globals
        put16(b, 0x0600); put16(b, 0x0005); put16(b, 0x0DBB); put16(b, 0x07CC);
        put32(b, 0x00000041); put32(b, 0x00000006);
        record(biff::BOF, b);

        b.clear(); put16(b, 0x04B0);   // UTF-16
        record(biff::CODEPAGE, b);

        b.clear();
        put16(b, 0); put16(b, 0); put16(b, 0x4000); put16(b, 0x2000);
        put16(b, 0x0038); put16(b, 0); put16(b, 0); put16(b, 1); put16(b, 0x0258);
        record(biff::WINDOW1, b);

        b.clear(); put16(b, 0);         // dates count from 1900
        record(biff::DATEMODE, b);

        // Fonts 0-3 regular, then (index 5, as index 4 does not exist) bold.
        for (int i = 0; i < 5; ++i) {
            const bool bold = i == 4;
            b.clear();
            put16(b, 220);              // 11 pt
            put16(b, 0);
            put16(b, 0x7FFF);           // automatic colour
            put16(b, bold ? 700 : 400);
            put16(b, 0); put8(b, 0);
            put8(b, 0);                 // family
            put8(b, 134);               // GB2312 character set
            put8(b, 0);
            putShortString(b, QStringLiteral("宋体"));
            record(biff::FONT, b);
        }

        // Each FORMAT record pairs an index with a number format code.
        auto format = [this](quint16 index, const QString &code) {
            QByteArray f;
            put16(f, index);
            putString(f, code);
            record(biff::FORMAT, f);
        };
        format(biff::FMT_DATE, QStringLiteral("yyyy-mm-dd"));
        format(biff::FMT_DATETIME, QStringLiteral("yyyy-mm-dd hh:mm:ss"));

        // One XF record holds the font index, the format index, the locked and parent bits, the
        // alignment and the used-attribute byte. The order of the calls below fixes each XF's
        // index.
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
        xf(0, 0, true, 0x20, 0x00);               // 0: Normal style
        for (int i = 1; i < 15; ++i)
            xf(0, 0, true, 0x20, 0xF4);
        xf(0, 0, false, 0x20, 0x00);              // 15: default cell
        // Font 5 is the bold font from the loop above.
        xf(5, 0, false, 0x22, 0x18);              // 16: title, bold and centred
        xf(0, biff::FMT_DATE, false, 0x20, 0x04); // 17: date
        xf(0, biff::FMT_DATETIME, false, 0x20, 0x04);  // 18: date and time

        b.clear(); put16(b, 0x8000); put8(b, 0); put8(b, 0xFF);   // built-in Normal
        record(biff::STYLE, b);

        for (int s = 0; s < m_sheetCount; ++s) {
            b.clear();
            // m_out.pos() is the record's start, so +4 skips its header to the first body field.
            // write() patches this file offset once the sheet's start is known.
            m_sheetPosFields.append(m_out.pos() + 4);   // lbPlyPos, patched later
            put32(b, 0);
            put8(b, 0);   // visible
            put8(b, 0);   // worksheet
            putShortString(b, QStringLiteral("Sheet%1").arg(s + 1));
            record(biff::BOUNDSHEET, b);
        }

        // writeSst derives EXTSST offsets from streamPos, so it must run exactly where its records
        // land in the stream.
        writeSst();

        record(biff::EOF_, QByteArray());
    }

    // The shared string table, continued over CONTINUE records; a string may break
    // between characters, the continuation starting with the string's flag byte.
    void writeSst()
    {
        const quint32 unique = quint32(m_sst.size());
        // Strings per EXTSST bucket: at least 8, and more when needed to keep at most 128 buckets.
        // For example, 3000 unique strings give (3000 + 127) / 128 = 24 per bucket.
        const quint32 perBucket = std::max<quint32>(8, (unique + 127) / 128);
        QByteArray ext;
        put16(ext, quint16(perBucket));

        QByteArray rec;
        // The SST body starts with the total and the unique counts, the 8 bytes that hasStrings
        // below discounts.
        put32(rec, m_sstTotal);
        put32(rec, unique);
        quint16 type = biff::SST;
        // The first record flushed is the SST; every later one is a CONTINUE.
        auto flushRecord = [&]() {
            record(type, rec);
            rec.clear();
            type = biff::CONTINUE;
        };

        for (quint32 i = 0; i < unique; ++i) {
            const QString &s = m_sst.at(int(i));
            const bool high = needsHighBytes(s);
            const int charBytes = high ? 2 : 1;
            const int len = int(s.size());
            // The 3-byte header and at least the first character stay together.
            if (rec.size() + 3 + (len ? charBytes : 0) > biff::kMaxRecord)
                flushRecord();
            // Some readers (FreeXL among them) follow a string into one continuation
            // record only: a string that would run into a third record starts a new
            // record when that lets it end in the next one.
            auto fitsInTwo = [&](int free) {
                // Checks whether the string, its 3-byte header and two characters of slack fit in
                // the free bytes plus one whole continuation less its flag byte. For example, 5000
                // UTF-16 characters need 10007 bytes: with 1224 bytes free they miss 1224 + 8223,
                // so the string starts a fresh record, where 8224 + 8223 is enough.
                return 3 + qint64(len + 2) * charBytes <= free + biff::kMaxRecord - 1;
            };
            // A record holding only the counts, or an empty CONTINUE, is never flushed, so no
            // empty record is written.
            const bool hasStrings = rec.size() > (type == biff::SST ? 8 : 0);
            if (hasStrings && !fitsInTwo(biff::kMaxRecord - int(rec.size()))
                && fitsInTwo(biff::kMaxRecord))
                flushRecord();
            // A bucket entry holds the stream offset where this string will begin and its offset
            // inside its record. Both count the 4-byte record header, because the pending record
            // will be written at the current streamPos.
            if (i % perBucket == 0) {
                put32(ext, quint32(streamPos() + 4 + rec.size()));
                put16(ext, quint16(4 + rec.size()));
                put16(ext, 0);
            }
            put16(rec, quint16(len));
            put8(rec, high ? 1 : 0);
            int pos = 0;
            while (pos < len) {
                // Room is counted in whole characters. When the record is full, the continuation
                // repeats the flag byte before the rest, which leaves (8224 - 1) / 2 = 4111 UTF-16
                // characters in a fresh continuation.
                int room = (biff::kMaxRecord - int(rec.size())) / charBytes;
                if (room == 0) {
                    flushRecord();
                    put8(rec, high ? 1 : 0);
                    room = (biff::kMaxRecord - 1) / charBytes;
                }
                int n = std::min(room, len - pos);
                // Keep surrogate pairs within one record.
                if (n < len - pos && n > 1 && s.at(pos + n - 1).isHighSurrogate())
                    --n;
                putChars(rec, s, pos, n, high);
                pos += n;
            }
        }
        // The last record still has to be written; it is the SST itself when all strings fit in
        // one.
        record(type, rec);
        record(biff::EXTSST, ext);
    }

    void writeSheet(int index, int firstRow, int endRow)
    {
        QByteArray b;
        // Same BOF layout as in the globals, except for the type field, which marks a worksheet.
        put16(b, 0x0600); put16(b, 0x0010); put16(b, 0x0DBB); put16(b, 0x07CC);
        put32(b, 0x00000041); put32(b, 0x00000006);
        record(biff::BOF, b);

        for (int c = 0; c < m_columns; ++c) {
            // The width is the measured width plus two, kept within 6..62 characters and stored in
            // 1/256 of a character: a measured 10 gives 12, stored as 3072.
            const int chars = std::clamp(m_widths.at(c) + 2, 6, 62);
            b.clear();
            put16(b, quint16(c)); put16(b, quint16(c));
            put16(b, quint16(chars * 256));
            put16(b, biff::XF_DEFAULT);
            put16(b, 0);
            put16(b, 0);
            record(biff::COLINFO, b);
        }

        // DIMENSIONS holds one past the last row, that is the title row plus the data rows, so a
        // sheet of 100 data rows gives 101. With no columns it records an empty sheet.
        const int rows = m_columns > 0 ? 1 + (endRow - firstRow) : 0;
        b.clear();
        put32(b, 0); put32(b, quint32(rows));
        put16(b, 0); put16(b, quint16(m_columns));
        put16(b, 0);
        record(biff::DIMENSIONS, b);

        auto label = [this](int row, int col, quint16 xf, const QString &s) {
            char r[10];
            qToLittleEndian(quint16(row), r);
            qToLittleEndian(quint16(col), r + 2);
            qToLittleEndian(xf, r + 4);
            // The index collected for this text in collect.
            qToLittleEndian(m_sstIndex.value(s), r + 6);
            record(biff::LABELSST, r, 10);
        };
        auto number = [this](int row, int col, quint16 xf, double v) {
            char r[14];
            qToLittleEndian(quint16(row), r);
            qToLittleEndian(quint16(col), r + 2);
            qToLittleEndian(xf, r + 4);
            quint64 bits;
            // The double's bits are copied unchanged and stored little-endian.
            std::memcpy(&bits, &v, 8);
            qToLittleEndian(bits, r + 6);
            record(biff::NUMBER, r, 14);
        };

        for (int c = 0; c < m_columns; ++c) {
            const QString title = cellLimited(m_t.titles.at(c));
            if (!title.isEmpty())
                label(0, c, biff::XF_TITLE, title);
        }
        for (int r = firstRow; r < endRow; ++r) {
            // Sheet rows restart after the title row, so each sheet's first data row is row 1.
            const int row = r - firstRow + 1;
            for (int c = 0; c < m_columns; ++c) {
                const CellValue v = readCell(m_t, r, c);
                switch (v.type) {
                case CellValue::Text: label(row, c, biff::XF_DEFAULT, cellLimited(v.text)); break;
                case CellValue::Number: number(row, c, biff::XF_DEFAULT, v.number); break;
                case CellValue::Date: number(row, c, biff::XF_DATE, v.number); break;
                case CellValue::DateTime: number(row, c, biff::XF_DATETIME, v.number); break;
                // Empty cells get no record.
                case CellValue::Empty: break;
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
        qint64 length = streamPos();
        if (length < 4096) {
            m_out.write(QByteArray(int(4096 - length), '\0'));
            length = 4096;
        }
        // Pads to a whole sector; the length recorded in the directory stays the unpadded value.
        const qint64 tail = length % cfb::kSector;
        if (tail)
            m_out.write(QByteArray(int(cfb::kSector - tail), '\0'));
        const quint32 streamSectors = quint32((length + cfb::kSector - 1) / cfb::kSector);

        // FAT and DIFAT sizes depend on each other: settle them.
        quint32 fatSectors = 1, difatSectors = 0;
        // Each pass counts the stream, one directory sector and the FAT and DIFAT sectors, then
        // raises both counts until they hold steady. They only grow, so the loop ends. For
        // example, 1000 stream sectors give 1002 sectors and 8 FAT sectors, then 1009 sectors and
        // still 8.
        for (;;) {
            const quint64 total = quint64(streamSectors) + 1 + fatSectors + difatSectors;
            const quint32 fat = quint32((total + cfb::kIdsPerSector - 1) / cfb::kIdsPerSector);
            // Each DIFAT sector holds 127 FAT sector ids plus one link to the next DIFAT sector.
            const quint32 difat = fat > quint32(cfb::kHeaderDifat)
                ? (fat - cfb::kHeaderDifat + cfb::kIdsPerSector - 2) / (cfb::kIdsPerSector - 1)
                : 0;
            if (fat == fatSectors && difat == difatSectors)
                break;
            fatSectors = std::max(fat, fatSectors);
            difatSectors = std::max(difat, difatSectors);
        }
        // After the stream come the directory sector, then the FAT sectors, then the DIFAT
        // sectors.
        const quint32 dirSector = streamSectors;
        const quint32 firstFat = dirSector + 1;
        const quint32 firstDifat = firstFat + fatSectors;

        // Directory: root entry and the Workbook stream.
        QByteArray dir;
        // Each entry is 128 bytes: a 64-byte UTF-16 name, its byte length counting the terminator
        // (18 for "Workbook"), then type, colour, siblings, child, start sector and size. Four
        // entries fill the single directory sector.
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
        // The root's only child is the Workbook entry, number 1, and it has no mini stream.
        entry(QStringLiteral("Root Entry"), 5, 1, cfb::ENDOFCHAIN, 0);
        // The stream starts at sector 0, right after the header.
        entry(QStringLiteral("Workbook"), 2, cfb::NOSTREAM, 0, quint32(length));
        // Two unused entries pad the directory to a full sector.
        entry(QString(), 0, cfb::NOSTREAM, 0, 0);
        entry(QString(), 0, cfb::NOSTREAM, 0, 0);
        m_out.write(dir);

        // FAT
        QByteArray fat;
        fat.reserve(int(fatSectors) * cfb::kSector);
        // The stream's sectors chain each to the next, and the last one ends the chain.
        for (quint32 i = 0; i + 1 < streamSectors; ++i)
            put32(fat, i + 1);
        put32(fat, cfb::ENDOFCHAIN);
        put32(fat, cfb::ENDOFCHAIN);   // directory
        for (quint32 i = 0; i < fatSectors; ++i)
            put32(fat, cfb::FATSECT);
        for (quint32 i = 0; i < difatSectors; ++i)
            put32(fat, cfb::DIFSECT);
        // The rest of the last FAT sector is marked free.
        while (fat.size() < qsizetype(fatSectors) * cfb::kSector)
            put32(fat, cfb::FREESECT);
        m_out.write(fat);

        // DIFAT sectors beyond the 109 entries of the header
        for (quint32 d = 0; d < difatSectors; ++d) {
            QByteArray s;
            for (int j = 0; j < cfb::kIdsPerSector - 1; ++j) {
                // k counts FAT sector ids past the 109 held in the header; slots beyond the last
                // FAT sector are free.
                const quint32 k = cfb::kHeaderDifat + d * (cfb::kIdsPerSector - 1) + j;
                put32(s, k < fatSectors ? firstFat + k : cfb::FREESECT);
            }
            // The last slot links to the next DIFAT sector, or ends the chain.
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
        for (int i = 0; i < cfb::kHeaderDifat; ++i)
            put32(h, quint32(i) < fatSectors ? firstFat + quint32(i) : cfb::FREESECT);
        // Written over the placeholder at offset 0 through patch, which then returns to the end.
        m_out.patch(0, h);
    }

    const GridExportTable &m_t;
    Output &m_out;
    int m_columns = 0;
    int m_sheetCount = 1;
    QHash<QString, quint32> m_sstIndex;
    QStringList m_sst;
    quint32 m_sstTotal = 0;
    QVector<int> m_widths;
    QList<qint64> m_sheetPosFields;
};

bool writeXls(const GridExportTable &t, const QString &path, QString *error)
{
    Output out(path);
    if (!out.open(error))
        return false;
    XlsWriter(t, out).write();
    // Errors from any write show up only here, because Output keeps the first failure until
    // commit.
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .xlsx through libxlsxwriter, written to a temporary file first

bool writeXlsx(const GridExportTable &t, const QString &path, QString *error)
{
    // The temporary file only supplies a unique name. It is closed so that libxlsxwriter can
    // create the workbook at that path, and it is removed when tmp goes out of scope.
    QTemporaryFile tmp;
    if (!tmp.open())
        return setError(error, cannotWrite(path, tmp.errorString()));
    tmp.close();
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());

    lxw_workbook_options options = {};
    // In constant-memory mode cells must come row by row in ascending order, so the titles go
    // first and then each data row.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &options);
    if (!wb)
        return setError(error, cannotWrite(path, QStringLiteral("无法创建工作簿")));

    lxw_format *titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

    // The column count is capped at LXW_COL_MAX.
    const int columns = std::min<int>(int(t.titles.size()), LXW_COL_MAX);
    // Widths come from the titles and the first 1000 rows only.
    const QVector<int> widths = sampleWidths(t, columns);
    const int perSheet = kXlsxMaxRows - 1;
    const int sheets = std::max(1, (t.rowCount + perSheet - 1) / perSheet);
    lxw_error failure = LXW_NO_ERROR;
    // Keeps only the first error. Later calls still run within a row, but the row and sheet loops
    // stop once a failure is recorded.
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };

    for (int s = 0; s < sheets && failure == LXW_NO_ERROR; ++s) {
        const QByteArray name = QStringLiteral("Sheet%1").arg(s + 1).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            // A missing worksheet counts as an allocation failure and ends the sheet loop.
            failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        for (int c = 0; c < columns; ++c)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                                       std::clamp(widths.at(c) + 2, 6, 62), nullptr));
        for (int c = 0; c < columns; ++c) {
            const QString title = cellLimited(t.titles.at(c));
            if (!title.isEmpty())
                check(worksheet_write_string(ws, 0, lxw_col_t(c), title.toUtf8().constData(),
                                             titleFormat));
        }
        const int first = s * perSheet;
        const int end = std::min(t.rowCount, first + perSheet);
        for (int r = first; r < end && failure == LXW_NO_ERROR; ++r) {
            const lxw_row_t row = lxw_row_t(r - first + 1);
            for (int c = 0; c < columns; ++c) {
                const CellValue v = readCell(t, r, c);
                const lxw_col_t col = lxw_col_t(c);
                switch (v.type) {
                case CellValue::Text:
                    check(worksheet_write_string(ws, row, col,
                                                 cellLimited(v.text).toUtf8().constData(), nullptr));
                    break;
                case CellValue::Number:
                    check(worksheet_write_number(ws, row, col, v.number, nullptr));
                    break;
                case CellValue::Date:
                    check(worksheet_write_number(ws, row, col, v.number, dateFormat));
                    break;
                case CellValue::DateTime:
                    check(worksheet_write_number(ws, row, col, v.number, dateTimeFormat));
                    break;
                case CellValue::Empty:
                    break;
                }
            }
        }
    }
    // The workbook is always closed, which also frees it, even after a failure. A close error
    // counts only when nothing failed before.
    const lxw_error closed = workbook_close(wb);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR)
        return setError(error, cannotWrite(path, QString::fromUtf8(lxw_strerror(failure))));

    QFile in(tmp.fileName());
    if (!in.open(QIODevice::ReadOnly))
        return setError(error, cannotWrite(path, in.errorString()));
    // The finished temporary file is copied through Output, so the target is replaced only when
    // the copy commits.
    Output out(path);
    if (!out.open(error))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty read before atEnd ends the copy, and commit then decides the result.
        if (chunk.isEmpty())
            break;
        out.write(chunk);
    }
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .rtf: one table, the title row bold and repeated on every page

QByteArray rtfEscape(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (int i = 0; i < s.size(); ++i) {
        const ushort u = s.at(i).unicode();
        switch (u) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\t': out += "\\tab "; break;
        case '\r':
            // A CR followed by LF is skipped, so a CRLF becomes a single \line.
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                break;
            out += "\\line ";
            break;
        case '\n': out += "\\line "; break;
        default:
            // Other control characters are dropped.
            if (u < 0x20)
                break;
            if (u < 0x80) {
                out += char(u);
            } else {
                out += "\\u";
                out += QByteArray::number(qint16(u));
                out += '?';
            }
        }
    }
    return out;
}

bool writeRtf(const GridExportTable &t, const QString &path, QString *error)
{
    Output out(path);
    if (!out.open(error))
        return false;

    const int columns = int(t.titles.size());
    // Only the titles and the first 1000 rows are measured.
    const QVector<int> chars = sampleWidths(t, columns);
    // Twips: about 110 a character cell at 10.5 pt, plus the cell margins.
    QVector<int> widths(columns);
    qint64 total = 0;
    for (int c = 0; c < columns; ++c) {
        // Each column gets 4 to 40 character cells at 110 twips, plus 160, so 10 cells give 1260.
        widths[c] = std::clamp(chars.at(c), 4, 40) * 110 + 160;
        total += widths[c];
    }
    // Text widths between the 1134-twip side margins, on the upright page and on the turned page.
    const int portrait = 11906 - 2 * 1134;
    const int landscape = 16838 - 2 * 1134;
    // The page turns to landscape as soon as the columns exceed the upright text width.
    const bool wide = total > portrait;
    // When the columns are wider than landscape, they are scaled down to fit, each keeping at
    // least 300 twips; a total of 29140 halves every width.
    if (total > landscape) {
        for (int &w : widths)
            w = std::max(300, int(qint64(w) * landscape / total));
    }

    QByteArray head =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5{\\*\\falt SimSun};}}\n";
    head += wide ? "\\landscape\\paperw16838\\paperh11906" : "\\paperw11906\\paperh16838";
    head += "\\margl1134\\margr1134\\margt1134\\margb1134\\viewkind1\n\\plain\\f0\\fs21\n";
    out.write(head);

    // One row definition shared by every row: bordered cells with cumulative right edges, so
    // widths 1260 and 900 give \cellx1260 and \cellx2160.
    QByteArray rowDef;
    {
        int right = 0;
        for (int c = 0; c < columns; ++c) {
            right += widths.at(c);
            rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                      "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
            rowDef += QByteArray::number(right);
        }
    }

    auto writeRow = [&](bool title, const QList<QByteArray> &cells, const QList<bool> &right) {
        QByteArray r = "\\trowd\\trgaph80\\trleft0";
        // \trhdr makes the title row repeat at the top of each page.
        if (title)
            r += "\\trhdr";
        r += rowDef;
        r += '\n';
        for (int c = 0; c < cells.size(); ++c) {
            r += "\\pard\\intbl";
            // Number columns are right-aligned, titles centred, and other cells left-aligned.
            r += right.at(c) ? "\\qr " : title ? "\\qc " : "\\ql ";
            if (title)
                r += "{\\b ";
            r += cells.at(c);
            if (title)
                r += '}';
            r += "\\cell\n";
        }
        r += "\\row\n";
        out.write(r);
    };

    // With no columns no table is written, only the closing paragraph.
    if (columns > 0) {
        QList<QByteArray> cells;
        QList<bool> right;
        for (int c = 0; c < columns; ++c) {
            cells.append(rtfEscape(t.titles.at(c)));
            right.append(false);
        }
        writeRow(true, cells, right);
        for (int r = 0; r < t.rowCount; ++r) {
            cells.clear();
            right.clear();
            for (int c = 0; c < columns; ++c) {
                // Body cells carry the shown text, not readCell's value.
                cells.append(rtfEscape(t.cell ? t.cell(r, c) : QString()));
                right.append(kindOf(t, c) == 'N');
            }
            writeRow(false, cells, right);
        }
    }
    out.write("\\pard\\plain\\f0\\fs21\\par\n}\n");
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .htm: a UTF-8 page with one table

QString htmlEscape(const QString &s)
{
    QString e = s.toHtmlEscaped();
    // After the markup characters are escaped, every line end becomes <br>; CRLF is replaced first
    // so it gives one break.
    e.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    e.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return e;
}

bool writeHtm(const GridExportTable &t, const QString &path, QString *error)
{
    Output out(path);
    if (!out.open(error))
        return false;
    const int columns = int(t.titles.size());
    // The page title is the file name without its extension.
    QString head = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
        "<style>\n"
        "table{border-collapse:collapse}\n"
        "th,td{border:1px solid #808080;padding:2px 6px;vertical-align:top}\n"
        "th{background:#e8e8e8}\n"
        "td.n{text-align:right}\n"
        "td.s{mso-number-format:\"\\@\"}\n"
        "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>")
                       .arg(htmlEscape(QFileInfo(path).completeBaseName()));
    for (int c = 0; c < columns; ++c)
        head += QStringLiteral("<th>%1</th>").arg(htmlEscape(t.titles.at(c)));
    head += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    out.write(head.toUtf8());

    QString line;
    for (int r = 0; r < t.rowCount; ++r) {
        line = QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            const char k = kindOf(t, c);
            // 'N' columns are right-aligned. 'S' columns, and columns past kinds, get class s with
            // the text number format from the style block. 'D' and other kinds get plain cells.
            line += k == 'N' ? QStringLiteral("<td class=\"n\">")
                  : k == 'S' ? QStringLiteral("<td class=\"s\">")
                             : QStringLiteral("<td>");
            line += htmlEscape(t.cell ? t.cell(r, c) : QString());
            line += QStringLiteral("</td>");
        }
        line += QStringLiteral("</tr>\n");
        // Each row is converted and handed to Output on its own, so the page is never built whole.
        out.write(line.toUtf8());
    }
    out.write("</tbody>\n</table>\n</body>\n</html>\n");
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .txt: tab-separated, one line a row; tabs and line breaks in cells become spaces

QString txtCell(QString s)
{
    // CRLF is replaced first, so it becomes one space rather than two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

bool writeTxt(const GridExportTable &t, const QString &path, QString *error)
{
    Output out(path);
    if (!out.open(error))
        return false;
    const int columns = int(t.titles.size());
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells.append(txtCell(t.titles.at(c)));
    // UTF-8 without a byte-order mark, with LF after every line, the last one included.
    out.write((cells.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    for (int r = 0; r < t.rowCount; ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(txtCell(t.cell ? t.cell(r, c) : QString()));
        out.write((cells.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    }
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .csv: UTF-8 with byte-order mark (so that Excel reads it as UTF-8), RFC 4180

QString csvField(const QString &s)
{
    // Leading or trailing whitespace forces quotes as well. Quotes inside are doubled, so He said
    // "hi" becomes "He said ""hi""".
    bool quote = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    for (QChar c : s) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool writeCsv(const GridExportTable &t, const QString &path, QString *error)
{
    Output out(path);
    if (!out.open(error))
        return false;
    out.write("\xEF\xBB\xBF");
    const int columns = int(t.titles.size());
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells.append(csvField(t.titles.at(c)));
    // Records end with CRLF.
    out.write((cells.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
    for (int r = 0; r < t.rowCount; ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(csvField(t.cell ? t.cell(r, c) : QString()));
        out.write((cells.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
    }
    return out.commit(error);
}

} // namespace

// ---------------------------------------------------------------------------

QStringList ExportFilterList()
{
    QStringList list;
    // Entries read like "CSV文件 (*.CSV)" and follow kFormats order, so an entry's position plus one
    // is its format number.
    for (const FormatInfo &f : kFormats)
        list.append(QStringLiteral("%1 (*.%2)")
                        .arg(QString::fromUtf8(f.filterName),
                             QString::fromLatin1(f.extension).toUpper()));
    return list;
}

QString ExportFilter()
{
    // Joined by ";;", QFileDialog's separator between filters.
    return ExportFilterList().join(QStringLiteral(";;"));
}

ExportFormat ExportFormatFromFilter(const QString &filter)
{
    const QStringList list = ExportFilterList();
    // A filter that matches no entry falls back to Xls.
    const int i = int(list.indexOf(filter.trimmed()));
    return i < 0 ? ExportFormat::Xls : ExportFormatFromNumber(i + 1);
}

int ExportFormatNumber(ExportFormat f)
{
    // Goes through info, so any value outside the table gives 1.
    return int(info(f).format);
}

ExportFormat ExportFormatFromNumber(int n)
{
    // Out-of-range numbers, 0 included, give Xls.
    return n >= 1 && n <= kFormatCount ? kFormats[n - 1].format : ExportFormat::Xls;
}

QString ExportExtension(ExportFormat f)
{
    return QString::fromLatin1(info(f).extension);
}

QString ExportFileName(const QString &chosen, ExportFormat f)
{
    const QString ext = ExportExtension(f);
    // Compares the trailing characters case-insensitively: "report" becomes "report.xls", while
    // "REPORT.XLS" stays as it is.
    if (chosen.right(ext.size()).toUpper() != ext.toUpper())
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

bool WriteExport(const GridExportTable &t, ExportFormat f, const QString &path, QString *error)
{
    // info maps an unknown format to Xls before the switch.
    switch (info(f).format) {
    case ExportFormat::Xls: return writeXls(t, path, error);
    case ExportFormat::Rtf: return writeRtf(t, path, error);
    case ExportFormat::Htm: return writeHtm(t, path, error);
    case ExportFormat::Txt: return writeTxt(t, path, error);
    case ExportFormat::Xlsx: return writeXlsx(t, path, error);
    case ExportFormat::Csv: return writeCsv(t, path, error);
    }
    return false;
}

bool AskExportFile(QWidget *parent, ExportFormat *format, QString *path, const QString &folder)
{
    const QStringList filters = ExportFilterList();
    QFileDialog dlg(parent, QStringLiteral("请录入导出文件名"), folder);
    dlg.setObjectName(QStringLiteral("sdExport"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The written name may differ from the typed one (an extension is added), so the
    // dialog's own check of the typed name would ask about the wrong file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    // The starting filter follows *format, or Xls when none is given; ExportFormatNumber keeps the
    // index within the list.
    dlg.selectNameFilter(filters.at(ExportFormatNumber(format ? *format : ExportFormat::Xls) - 1));
    // The name proposed in the dialog.
    dlg.selectFile(QStringLiteral("file1"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    // The format comes from the filter chosen when the dialog closes, not from the typed
    // extension, and it decides the extension that ExportFileName adds.
    const ExportFormat chosen = ExportFormatFromFilter(dlg.selectedNameFilter());
    if (format)
        *format = chosen;
    if (path)
        *path = ExportFileName(files.first(), chosen);
    return true;
}

bool ExportGrid(QWidget *parent, const GridExportTable &t, ExportFormat *format,
                const QString &folder)
{
    // *format is both the starting filter and, once the dialog is accepted, the chosen format; it
    // is stored even if writing then fails.
    ExportFormat f = format ? *format : ExportFormat::Xls;
    QString path;
    if (!AskExportFile(parent, &f, &path, folder))
        return false;
    if (format)
        *format = f;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = WriteExport(t, f, path, &error);
    // The cursor is restored before any message shows.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error);
        return false;
    }
    ShowInfo(QStringLiteral("文件导出成功!"));
    return true;
}
