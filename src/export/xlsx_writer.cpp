/*
 * Writes the sheets as an .xlsx workbook by driving libxlsxwriter into a temporary file, then
 * copying that file to the target through ExportOutput. SheetsProblem checks the sheets against
 * the xlsx limits before any file is touched. Cells go out row by row, column by column, and each
 * cell's look comes from a Formats cache that makes each libxlsxwriter format only once. Column
 * widths are set after a sheet's rows, either from the sheet's own widths or fitted to the widest
 * cell seen while writing. The first libxlsxwriter error seen stops the work, and it becomes the
 * message for the user.
 */
#include "export/xlsx_writer.h"

#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QVector>
#include <algorithm>

#include <xlsxwriter.h>

#include "export/export_file.h"

namespace {

// One format a look and number format, made when first used.
class Formats
{
public:
    // The workbook owns the formats made here; the cache only maps keys to them and must not
    // outlive the workbook.
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}

    // Returns nullptr, which libxlsxwriter takes as its default format, when the cell has no look
    // bits and is neither a date nor a date-time.
    lxw_format *of(const SheetCell &c)
    {
        // 0 covers text and plain numbers, 1 is a date and 2 is a date-time, so one look can need
        // up to three formats.
        const int fmt = c.type == SheetCell::Date ? 1 : c.type == SheetCell::DateTime ? 2 : 0;
        // Only the three low look bits count, so keys run from 0 to 7*3+2 = 23; for example look 1
        // on a date gives key 1*3+1 = 4.
        const int key = (c.look & 7) * 3 + fmt;
        if (key == 0)
            return nullptr;
        if (lxw_format *f = m_made.value(key))
            return f;
        // A key not yet cached adds a new format to the workbook; later cells with the same key
        // reuse it.
        lxw_format *f = workbook_add_format(m_wb);
        if (c.look & SheetCell::Bold)
            format_set_bold(f);
        if (c.look & SheetCell::Centred)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (c.look & SheetCell::Red)
            format_set_font_color(f, LXW_COLOR_RED);
        if (fmt == 1)
            format_set_num_format(f, "yyyy-mm-dd");
        else if (fmt == 2)
            format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
        m_made.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<int, lxw_format *> m_made;
};

} // namespace

bool WriteXlsxWorkbook(const QList<Sheet> &sheets, const QString &path, QString *error)
{
    // An oversized sheet or a bad or repeated sheet name is caught here, before the temporary file
    // exists.
    const QString problem = SheetsProblem(sheets, kXlsxMaxRows, kXlsxMaxColumns);
    if (!problem.isEmpty())
        return SetExportError(error, CannotWriteText(path, problem));

    // libxlsxwriter writes to a file of its own; the target is replaced afterwards.
    QTemporaryFile tmp;
    // The temporary file is only opened to get a unique name, and closed so libxlsxwriter can
    // create it again; the QTemporaryFile object keeps the file's name and removes the file when
    // the function returns.
    if (!tmp.open())
        return SetExportError(error, CannotWriteText(path, tmp.errorString()));
    tmp.close();
    // libxlsxwriter takes a C path, so the name is encoded the way the file system expects.
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());

    lxw_workbook_options options = {};
    // In constant-memory mode each row is flushed once a later row is started, so rows must be
    // written in ascending order, which the row loop keeps.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &options);
    if (!wb)
        return SetExportError(error, CannotWriteText(path, QStringLiteral("无法创建工作簿")));
    Formats formats(wb);

    lxw_error failure = LXW_NO_ERROR;
    // Keeps only the first error, so the message names the call that failed first rather than a
    // later one.
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    for (const Sheet &sheet : sheets) {
        // After a failure no further sheets are added; workbook_close below still runs and frees
        // the workbook.
        if (failure != LXW_NO_ERROR)
            break;
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        // Tracks the display width of each column's widest cell; it is used only when the sheet
        // gives no width of its own.
        QVector<int> widest(sheet.columns, 0);
        // The failure test is made once per row, so a failing write still lets the rest of that
        // row be tried.
        for (int r = 0; r < sheet.rows && failure == LXW_NO_ERROR; ++r) {
            for (int c = 0; c < sheet.columns; ++c) {
                const SheetCell v = sheet.cell(r, c);
                // The width counts every cell, including empty text that is not written.
                widest[c] = std::max(widest[c], CellDisplayWidth(v));
                const lxw_row_t row = lxw_row_t(r);
                const lxw_col_t col = lxw_col_t(c);
                switch (v.type) {
                case SheetCell::Text:
                    // Empty text is left unwritten, so the cell stays blank instead of holding an
                    // empty string.
                    if (!v.text.isEmpty())
                        check(worksheet_write_string(ws, row, col,
                                                     CellLimited(v.text).toUtf8().constData(),
                                                     formats.of(v)));
                    break;
                case SheetCell::Number:
                case SheetCell::Date:
                case SheetCell::DateTime:
                    // Dates and date-times are written as plain numbers; only their format
                    // (yyyy-mm-dd, with or without time) makes Excel show them as dates.
                    check(worksheet_write_number(ws, row, col, v.number, formats.of(v)));
                    break;
                case SheetCell::Empty:
                    break;
                }
            }
        }
        // Column widths are kept apart from the rows, so they may follow them.
        for (int c = 0; c < sheet.columns; ++c) {
            // value() gives 0 for a column past the end of widths, so missing or non-positive
            // widths are fitted; a given width is capped at 255, so 300 becomes 255.
            const int given = sheet.widths.value(c);
            const int width = given > 0 ? std::min(given, 255) : FittedColumnWidth(widest.at(c));
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr));
        }
    }
    // Closing is what writes the package to disk, so it runs even after a failure; its own error
    // counts only when nothing failed before.
    const lxw_error closed = workbook_close(wb);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR)
        return SetExportError(error, CannotWriteText(path, QString::fromUtf8(lxw_strerror(failure))));

    QFile in(tmp.fileName());
    if (!in.open(QIODevice::ReadOnly))
        return SetExportError(error, CannotWriteText(path, in.errorString()));
    ExportOutput out(path);
    if (!out.open(error))
        return false;
    // Copies in 1 MiB pieces (1 << 20 = 1048576 bytes), and stops at the first empty read.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        out.write(chunk);
    }
    // The outcome of the whole copy is reported by commit, which also sets the error text on
    // failure.
    return out.commit(error);
}
