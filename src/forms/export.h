#pragma once
// Grid export: writes the rows of a grid, as shown, to a file in one of six formats.
// The writers are plain functions over GridExportTable, so they run without a window;
// ExportGrid adds the save dialog and the messages of the browse screens.
//
//   .xls   Excel 97-2003 workbook (BIFF8 in an OLE2 compound file, our own writer)
//   .rtf   a rich-text table (Word)
//   .htm   a UTF-8 web page with one table
//   .txt   tab-separated UTF-8 text
//   .xlsx  Excel 2007 workbook (libxlsxwriter)
//   .csv   UTF-8 with byte-order mark, RFC 4180 quoting

#include <QString>
#include <QStringList>

#include "forms/grid/db_grid.h"

class QWidget;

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

// Excel limits the writers respect.
constexpr int kXlsMaxRows = 65536;       // per sheet, the title row included
constexpr int kXlsMaxColumns = 256;
constexpr int kXlsxMaxRows = 1048576;
constexpr int kExcelMaxCellText = 32767; // characters in one cell

// Writes every row of the table to path in the given format, replacing the file
// only when the whole export succeeded. Rows beyond a sheet's capacity continue on
// further sheets (Sheet2, Sheet3, ...), each starting with the title row.
// On failure returns false and, when error is given, sets a message for the user.
bool WriteExport(const GridExportTable &t, ExportFormat f, const QString &path,
                 QString *error = nullptr);

// The save dialog of the browse screens (objectName "sdExport"): proposes "file1" and
// the format *format; on OK returns true with the chosen format in *format and the
// final file name (ExportFileName applied) in *path. folder, when given, is where the
// dialog starts. Cancelling returns false.
bool AskExportFile(QWidget *parent, ExportFormat *format, QString *path,
                   const QString &folder = QString());

// The export action of a browse screen: asks for the file, writes the table and
// reports "文件导出成功!" (or the error). *format carries the last format used in
// and the chosen one out. Returns true when a file was written.
bool ExportGrid(QWidget *parent, const GridExportTable &t, ExportFormat *format,
                const QString &folder = QString());
