#pragma once
// The grid export's save dialog and messages; the writers are in src/export.

#include "export/grid_export.h"

class QWidget;

// The save dialog of the browse screens (objectName "sdExport"): proposes "file1" and
// the format *format; on OK returns true with the chosen format in *format and the
// final file name (ExportFileName applied) in *path. It starts in folder when given,
// else in the folder of the last export (kept in the screen-settings file), else in
// the user's documents folder. Cancelling returns false.
bool AskExportFile(QWidget *parent, ExportFormat *format, QString *path,
                   const QString &folder = QString());

// The folder the export dialog starts in when none is given.
QString ExportStartFolder();

// Writes the table to path and tells the user: "文件导出成功!", or the error.
bool WriteExportAndReport(const GridExportTable &t, ExportFormat format, const QString &path);

// The export action of a browse screen: asks for the file, writes the table and
// reports. *format carries the last format used in and the chosen one out. Returns
// true when a file was written.
bool ExportGrid(QWidget *parent, const GridExportTable &t, ExportFormat *format,
                const QString &folder = QString());
