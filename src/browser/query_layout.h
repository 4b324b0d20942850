#pragma once
// Where the fields of a query panel go: a grid of three rows by three columns filled
// from the query set-up rows (position 1 .. 9), and the size and buttons that follow.

#include <QList>
#include <QString>

namespace query_layout {

// One query set-up row: position, field code (or "binname") and type letter.
struct Row
{
    int ino = 0;
    QString field;
    QString type;
};

struct Placement
{
    QString field;
    QString type;
    int row = 0;      // 0 .. 2
    int column = 0;   // 0 .. 2
};

struct Layout
{
    QList<Placement> placements;
    int rows = 1;                 // rows of the panel, 1 .. 3
    QString doQueryCaption;       // "查询" (one row) or "执行查询"
    QString clearCaption;         // "清除" (one row) or "清除条件"
    bool buttonsSideBySide = true;
};

// fields: the rows of the catalogue's query fields in ascending position; binRows:
// the "binname" rows, placed after them as text fields. A position outside 1 .. 9
// shares the cell of the row placed before it (the first cell when there is none).
Layout Compute(const QList<Row> &fields, const QList<Row> &binRows);

} // namespace query_layout
