#pragma once
// Excel 97-2003 workbooks (.xls): a BIFF8 workbook stream in an OLE2 compound file,
// written by our own code. Cells are text (shared strings), numbers and dates in
// yyyy-mm-dd; every cell may be bold, centred and red (see SheetCell).

#include <QList>
#include <QString>

#include "export/sheet.h"

constexpr int kXlsMaxRows = 65536;   // per sheet
constexpr int kXlsMaxColumns = 256;

// Writes the sheets, in order, to path, replacing the file only when the whole book
// was written. Texts longer than a cell holds are cut to kExcelMaxCellText characters.
// On failure (a sheet too large, a bad or repeated sheet name, a file that cannot be
// written) returns false and, when error is given, sets a message for the user.
bool WriteXlsWorkbook(const QList<Sheet> &sheets, const QString &path, QString *error = nullptr);
