#pragma once
// What a grid export writes: the columns as shown (titles and kinds) and every row,
// read through callbacks so that nothing is copied before writing.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct GridExportTable
{
    QStringList titles;
    // Per column: 'S' text, 'N' number, 'D' date (value shown as yyyy-mm-dd).
    QList<char> kinds;
    int rowCount = 0;
    std::function<QString(int row, int column)> cell;   // text as shown
    std::function<double(int row, int column, bool *isNull)> number;  // for 'N' columns
};
