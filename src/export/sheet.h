#pragma once
// Workbook sheets as the spreadsheet writers take them (WriteXlsWorkbook for Excel
// 97-2003, WriteXlsxWorkbook for Excel 2007). A sheet hands its cells over through a
// callback, so a large sheet is never held in memory; SheetOfRows wraps a few rows
// held in a list (a template's header row, for example).
//
//   QList<SheetCell> header;
//   header << SheetCell::title(QStringLiteral("题名"), SheetCell::Red)   // required: red
//          << SheetCell::title(QStringLiteral("备注"));                  // plain title
//   Sheet s = SheetOfRows(QStringLiteral("Sheet1"), {header});
//   QString error;
//   if (!WriteXlsWorkbook({s}, path, &error)) ...

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>

constexpr int kExcelMaxCellText = 32767;   // characters in one cell; longer texts are cut
constexpr int kSheetNameMax = 31;          // characters in a sheet name

struct SheetCell
{
    enum Type { Empty, Text, Number, Date, DateTime };
    // Look flags, combined freely.
    enum Look { Plain = 0, Bold = 1, Centred = 2, Red = 4 };
    static constexpr int TitleLook = Bold | Centred;

    Type type = Empty;
    QString text;        // Text
    double number = 0;   // Number: the value; Date, DateTime: Excel's serial day
    int look = Plain;

    static SheetCell fromText(const QString &s, int look = Plain);
    static SheetCell fromNumber(double v, int look = Plain);
    // A date (with the time of day when time is given and not midnight) written as a
    // date cell in yyyy-mm-dd (hh:mm:ss); a date Excel cannot hold stays its text.
    static SheetCell fromDate(const QDate &d, const QTime &time = QTime(), int look = Plain);
    // A title cell: bold and centred, plus the extra look (Red).
    static SheetCell title(const QString &s, int extraLook = Plain);
};

struct Sheet
{
    QString name;        // 1..31 characters, none of : \ / ? * [ ], unique in the book
    int rows = 0;        // at most kXlsMaxRows (.xls) or kXlsxMaxRows (.xlsx)
    int columns = 0;     // at most kXlsMaxColumns (.xls) or kXlsxMaxColumns (.xlsx)
    // Column widths in character cells (a CJK character takes two). A column without a
    // width (missing or 0) is fitted to the widest of its cells.
    QList<int> widths;
    // The cell at (row, column), both from 0. The .xls writer asks every cell twice.
    std::function<SheetCell(int row, int column)> cell;
};

// A sheet of rows held in a list; a row may be shorter than the widest.
Sheet SheetOfRows(const QString &name, const QList<QList<SheetCell>> &rows);

// Excel's serial day of a date and time of day, or -1 when Excel cannot hold the date:
// before 1900-03-01 Excel counts a 29 February 1900 that never was, so those dates
// travel as text.
double ExcelSerialDay(const QDate &d, const QTime &time = QTime());
