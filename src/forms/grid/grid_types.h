#pragma once
// The types the grid's view (DbGrid) and model (DbGridModel) share: columns with their
// pick lists, the sort mark of a column, the look the appearance dialog edits, and
// what an export of the grid writes.

#include <QColor>
#include <QFont>
#include <QString>

#include "common/base_func.h"
#include "export/export_table.h"

// A column's title-click sort: none (loaded order), descending, ascending.
enum class GridSortMark { None, Descending, Ascending };

struct DbGridColumn
{
    QString field;          // dataset field name (any case)
    QString title;
    int width = 75;
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false;  // 1 = checked, 0 = unchecked
    PickList pickList;      // stored values shown as names
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// The look the appearance dialog edits.
struct GridAppearance
{
    QColor titleColour;      // fixed cells
    QColor oddColour;
    QColor evenColour;
    QColor footerColour;
    QColor selectedColour;   // selected row; its text is white
    QFont titleFont;
    QFont font;
    bool flat = true;
    bool title3D = true;
    int titleHeight = 25;
    int rowHeight = 30;
    bool rowNumbers = false;
    bool sumRow = false;
};
