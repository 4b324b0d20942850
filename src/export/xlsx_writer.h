#pragma once
// Excel 2007 workbooks (.xlsx) through libxlsxwriter, in its constant-memory mode:
// rows go to disk as they are written. Cells and looks as in sheet.h.

#include <QList>
#include <QString>

#include "export/sheet.h"

constexpr int kXlsxMaxRows = 1048576;   // per sheet
constexpr int kXlsxMaxColumns = 16384;

// Writes the sheets, in order, to path, replacing the file only when the whole book
// was written. Texts longer than a cell holds are cut to kExcelMaxCellText characters.
// On failure returns false and, when error is given, sets a message for the user.
bool WriteXlsxWorkbook(const QList<Sheet> &sheets, const QString &path, QString *error = nullptr);
