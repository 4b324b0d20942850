#pragma once
// The grid export's text formats. Each writes the titles and every row as shown and
// replaces the file only when the whole export was written; on failure returns false
// and, when error is given, sets a message for the user.
//
//   rtf   a rich-text table (Word): the title row bold and repeated on every page;
//         columns as wide as the widest of title and values, long texts wrapping
//   htm   a UTF-8 web page with one table
//   txt   tab-separated UTF-8 text; tabs and line breaks in cells become spaces
//   csv   UTF-8 with byte-order mark (so that Excel reads it as UTF-8), RFC 4180

#include <QString>

#include "export/export_table.h"

bool WriteRtfTable(const GridExportTable &t, const QString &path, QString *error = nullptr);
bool WriteHtmTable(const GridExportTable &t, const QString &path, QString *error = nullptr);
bool WriteTxtTable(const GridExportTable &t, const QString &path, QString *error = nullptr);
bool WriteCsvTable(const GridExportTable &t, const QString &path, QString *error = nullptr);
