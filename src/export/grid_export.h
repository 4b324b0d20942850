#pragma once
// Grid export: writes the rows of a grid, as shown, to a file in one of six formats,
// without a window (the save dialog and the messages live with the grid).
//
//   .xls   Excel 97-2003 workbook (xls_writer.h)
//   .rtf   a rich-text table (Word)           } text_writers.h
//   .htm   a UTF-8 web page with one table    }
//   .txt   tab-separated UTF-8 text           }
//   .xlsx  Excel 2007 workbook (xlsx_writer.h)
//   .csv   UTF-8 with byte-order mark, RFC 4180 quoting

#include <QString>
#include <QStringList>

#include "export/export_table.h"
#include "export/xls_writer.h"
#include "export/xlsx_writer.h"

// Numbered as the filters of the save dialog, first filter = 1.
enum class ExportFormat { Xls = 1, Rtf, Htm, Txt, Xlsx, Csv };

// The dialog's filter in the traditional pipe form (name|pattern|name|pattern ...).
extern const QString kExportFilterPipe;
// The same filters in Qt's syntax, separated by ";;", in format order.
QString ExportFilter();
QStringList ExportFilterList();
// The format of a Qt filter text (as QFileDialog::selectedNameFilter gives it);
// Xls when the text is none of ours.
ExportFormat ExportFormatFromFilter(const QString &filter);
// 1-based number of a format and back (out of range gives Xls).
int ExportFormatNumber(ExportFormat f);
ExportFormat ExportFormatFromNumber(int n);

// "xls", "rtf", "htm", "txt", "xlsx", "csv".
QString ExportExtension(ExportFormat f);

// The file actually written for a chosen name: when the name's last characters
// (as many as the extension has), compared without regard to case, are not the
// extension, "." and the extension are appended.
//   ("list", Txt) -> "list.txt"; ("list.txt", Txt) -> "list.txt"; ("a.html", Htm) -> "a.html.htm"
QString ExportFileName(const QString &chosen, ExportFormat f);

// The table as workbook sheets of at most maxRows rows (title row included), each
// starting with the title row in bold: Sheet1, Sheet2, ... Columns beyond maxColumns
// are left out; the sheets read the table, so use them while it lives. Number columns carry the number behind the cell unless the grid shows
// something else there (a name in place of a code); date columns carry dates.
QList<Sheet> ExportSheets(const GridExportTable &t, int maxRows, int maxColumns);

// Writes every row of the table to path in the given format, replacing the file
// only when the whole export succeeded. Rows beyond a sheet's capacity continue on
// further sheets (Sheet2, Sheet3, ...), each starting with the title row.
// On failure returns false and, when error is given, sets a message for the user.
bool WriteExport(const GridExportTable &t, ExportFormat f, const QString &path,
                 QString *error = nullptr);
