/*
 * Turns a GridExportTable into a file of the chosen format, and maps formats to file-dialog
 * filters, extensions and numbers. info() looks a format up by its value as a 1-based position in
 * kFormats, and falls back to the first entry for any other value. For the two spreadsheet formats
 * the rows are split into sheets of at most maxRows rows including a title row, and each sheet's
 * cell callback converts grid cells on demand. The other formats go straight to the text writers.
 */
#include "export/grid_export.h"

#include <algorithm>
#include <cmath>

#include "export/text_writers.h"

// Lists only the first four formats, as pipe-separated pairs of name and pattern.
const QString kExportFilterPipe =
    QStringLiteral("Excel文件|*.XLS|Word文件|*.RTF|网页文件|*.HTM|文本文件|*.TXT");

namespace {

struct FormatInfo
{
    ExportFormat format;
    const char *extension;
    const char *filterName;   // UTF-8
};

const FormatInfo kFormats[] = {
    {ExportFormat::Xls, "xls", "Excel文件"},
    {ExportFormat::Rtf, "rtf", "Word文件"},
    {ExportFormat::Htm, "htm", "网页文件"},
    {ExportFormat::Txt, "txt", "文本文件"},
    {ExportFormat::Xlsx, "xlsx", "Excel 2007文件"},
    {ExportFormat::Csv, "csv", "CSV文件"},
};
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));

const FormatInfo &info(ExportFormat f)
{
    int n = int(f);
    // Values outside 1..kFormatCount fall back to the first entry.
    if (n < 1 || n > kFormatCount)
        n = 1;
    return kFormats[n - 1];
}

// Digits at s[from], s[from + n) as a number, or -1.
int digits(const QString &s, int from, int n)
{
    int v = 0;
    // Returns -1 at the first unit that is not an ASCII digit; s must hold at least from + n
    // units, which the size checks in parseShownDate ensure.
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
    const QString s = text.trimmed();
    // Sizes 10, 16 and 19 are the three shown forms; a 16-character text supplies hour and minute,
    // and the seconds stay 0.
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
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second);
    // QDate and QTime reject out-of-range parts, so month 13 or hour 25 fails here.
    return date->isValid() && time->isValid();
}

// A grid cell as a spreadsheet cell.
SheetCell sheetCell(const GridExportTable &t, int row, int column)
{
    // A table without a cell callback exports empty text.
    const QString text = t.cell ? t.cell(row, column) : QString();
    // Columns beyond the kinds list are treated as text.
    const char kind = column < t.kinds.size() ? t.kinds.at(column) : 'S';
    if (kind == 'N') {
        // The number behind the cell, unless the grid shows something else: nothing,
        // or a name in place of a code.
        if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
            return SheetCell::fromText(text);
        bool isNull = false;
        bool ok = false;
        double x = 0;
        // With a number callback its null flag decides; otherwise the shown text is parsed.
        if (t.number) {
            x = t.number(row, column, &isNull);
            ok = !isNull;
        } else {
            x = text.trimmed().toDouble(&ok);
        }
        // NaN or infinity falls back to the shown text.
        return ok && std::isfinite(x) ? SheetCell::fromNumber(x) : SheetCell::fromText(text);
    }
    if (kind == 'D') {
        QDate d;
        QTime time;
        if (parseShownDate(text, &d, &time))
            return SheetCell::fromDate(d, time);
        // A blank date cell becomes an empty text cell; other unparsable dates keep their shown
        // text.
        return SheetCell::fromText(text.trimmed().isEmpty() ? QString() : text);
    }
    return SheetCell::fromText(text);
}

} // namespace

QStringList ExportFilterList()
{
    QStringList list;
    for (const FormatInfo &f : kFormats)
        list.append(QStringLiteral("%1 (*.%2)")
                        .arg(QString::fromUtf8(f.filterName),
                             QString::fromLatin1(f.extension).toUpper()));
    return list;
}

QString ExportFilter()
{
    return ExportFilterList().join(QStringLiteral(";;"));
}

ExportFormat ExportFormatFromFilter(const QString &filter)
{
    const int i = int(ExportFilterList().indexOf(filter.trimmed()));
    // An unknown filter gives Xls; otherwise the format is the filter's 1-based position in the
    // list.
    return i < 0 ? ExportFormat::Xls : ExportFormatFromNumber(i + 1);
}

int ExportFormatNumber(ExportFormat f)
{
    return int(info(f).format);
}

ExportFormat ExportFormatFromNumber(int n)
{
    return n >= 1 && n <= kFormatCount ? kFormats[n - 1].format : ExportFormat::Xls;
}

QString ExportExtension(ExportFormat f)
{
    return QString::fromLatin1(info(f).extension);
}

QString ExportFileName(const QString &chosen, ExportFormat f)
{
    const QString ext = ExportExtension(f);
    // The extension is compared case-insensitively, so "a.XLS" keeps its name and "a" becomes
    // "a.xls".
    if (chosen.right(ext.size()).toUpper() != ext.toUpper())
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

QList<Sheet> ExportSheets(const GridExportTable &t, int maxRows, int maxColumns)
{
    const int columns = std::min<int>(int(t.titles.size()), maxColumns);
    // One row per sheet goes to the titles. For example, with maxRows 1001 and 2500 rows, perSheet
    // is 1000, count is 3, and the third sheet has 1 + 500 rows.
    const int perSheet = maxRows - 1;
    // An empty grid still gets one sheet.
    const int count = std::max(1, (t.rowCount + perSheet - 1) / perSheet);
    QList<Sheet> sheets;
    for (int s = 0; s < count; ++s) {
        const int first = s * perSheet;
        Sheet sheet;
        sheet.name = QStringLiteral("Sheet%1").arg(s + 1);
        sheet.columns = columns;
        // A sheet with no columns gets no rows either, not even the title row.
        sheet.rows = columns > 0 ? 1 + std::min(perSheet, t.rowCount - first) : 0;
        // The callback holds a reference to t, so the sheets must be written while t is still
        // alive.
        sheet.cell = [&t, first](int row, int column) {
            return row == 0 ? SheetCell::title(t.titles.at(column))
                            : sheetCell(t, first + row - 1, column);
        };
        sheets.append(sheet);
    }
    return sheets;
}

bool WriteExport(const GridExportTable &t, ExportFormat f, const QString &path, QString *error)
{
    // info() has already mapped any out-of-range value to Xls.
    switch (info(f).format) {
    case ExportFormat::Xls:
        return WriteXlsWorkbook(ExportSheets(t, kXlsMaxRows, kXlsMaxColumns), path, error);
    case ExportFormat::Xlsx:
        return WriteXlsxWorkbook(ExportSheets(t, kXlsxMaxRows, kXlsxMaxColumns), path, error);
    case ExportFormat::Rtf: return WriteRtfTable(t, path, error);
    case ExportFormat::Htm: return WriteHtmTable(t, path, error);
    case ExportFormat::Txt: return WriteTxtTable(t, path, error);
    case ExportFormat::Csv: return WriteCsvTable(t, path, error);
    }
    return false;
}
