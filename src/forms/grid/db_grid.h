#pragma once
// The data grid of every screen: a table view over a dataset (Query) with code-to-name
// display lists, check-box columns, "yyyy-mm-dd" dates, title-click sorting that
// cycles descending / ascending / loaded order in memory, a row-number column, a footer
// sum row, the selected-row colour with white text, and stored column layout.
//
// It reads rows from the dataset as they are painted; sorting and sums read every row
// once, compactly; nothing copies the rows.
//
// Current row: the grid's current row and the dataset's (Query::moveTo / afterScroll)
// follow each other; the grid catches up with a moved dataset when the event loop
// runs, so code that walks every row does not repaint the grid on each. Leaving a row
// that is being edited or inserted posts it; when the database refuses, the error box
// is shown and the grid stays on that row, still in editing (Escape cancels). While
// the dataset inserts, the new row is shown at the end of the grid.
//
// Sorting: a click on a column title sorts in the grid itself while sortOnTitleClick()
// is on (the default) and then emits titleClicked(column). A screen that wants to do
// the sorting in its own handler switches it off and calls titleClick() there. Text
// sorts in the database's binary order, nulls first when ascending; code columns by
// their stored value. Sorting keeps the current record current.
//
// Row numbers are the vertical header (1..n in the order shown). The sum row lies
// under the rows, follows the columns' widths, moves and horizontal scrolling, and
// sums the visible Integer/Float columns that have no pick list and no check box.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTableView>
#include <functional>

#include "common/base_func.h"
#include "common/dataset.h"
#include "export/export_table.h"

class QHeaderView;
class QSettings;
class DbGridModel;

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

class DbGrid : public QTableView
{
    Q_OBJECT

public:
    enum class SortMark { None, Descending, Ascending };

    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    // Binds the grid to a dataset (nullptr unbinds). Columns are kept; when none are
    // defined, one column per dataset field is made on binding.
    void setDataSet(Query *q);
    Query *dataSet() const;

    void setColumns(const QList<DbGridColumn> &columns);
    const QList<DbGridColumn> &columns() const;
    // First column of that field (any case), or nullptr. Its pick list may be refilled
    // in place; titles, visibility and widths go through the setters below.
    DbGridColumn *columnByField(const QString &field);
    int columnIndexOfField(const QString &field) const;   // -1 when absent
    void setColumnVisible(int column, bool visible);
    void setColumnTitle(int column, const QString &title);
    void setColumnPickList(int column, const PickList &list);
    // Column order as shown (logical indexes), after the user moved columns.
    QList<int> visualOrder() const;

    void setEditable(bool on);          // cells may be changed (editing dialogs)
    bool isEditable() const;

    // Background of whole rows: fn gives the colour of a dataset row, or an invalid
    // colour for the grid's own (nullptr: none). The selected row keeps the selection
    // colour with white text.
    void setRowColour(std::function<QColor(int datasetRow)> fn);
    // Read-only columns (DbGridColumn::readOnly) shaded a little darker than the rows,
    // so that an editing grid shows which cells take no input.
    void setShadeReadOnlyColumns(bool on);
    QColor readOnlyShade() const;       // invalid while not shading

    void setAppearance(const GridAppearance &a);
    GridAppearance appearance() const;

    // Title click: cycles the clicked column through none, descending, ascending
    // (re-sorting the loaded rows in memory) and leaves the other columns unmarked.
    void titleClick(int column);
    void setSortOnTitleClick(bool on);
    bool sortOnTitleClick() const;
    SortMark sortMark(int column) const;
    QString sortText() const;           // "AS01 DESC", "AS01 ASC" or ""
    // Dataset row shown at a view row and back.
    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;
    // Rows shown (without the row being inserted) and a cell's text as shown.
    int rowCount() const;
    QString cellText(int viewRow, int column) const;

    // Footer sums of the numeric visible columns (computed only while the sum row is on).
    double footerSum(int column, bool *hasValue = nullptr) const;
    QString footerText(int column) const;
    QHeaderView *footer() const;       // the sum row under the table
    int footerPasses() const;          // full passes over the rows made for the sums so far

    // Every row (the rest is read first) in the current order, visible columns in the
    // order shown. The functions read the grid live: use the table straight away.
    GridExportTable exportTable() const;

    // Column order, visibility and width, and the appearance, under a settings group
    // (one per screen). Columns are matched by field name, so a stored layout still
    // applies when columns were added or removed: columns the layout does not know keep
    // their place.
    void saveSettings(QSettings &s, const QString &group) const;
    void restoreSettings(QSettings &s, const QString &group);

    // Keeps the row clear of the sum row as well.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void titleClicked(int column);
    void rowDoubleClicked(int datasetRow);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onHeaderClicked(int logical);
    void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void followDataSet();
    void selectViewRow(int viewRow);
    void applyColumnLayout();
    void applyAppearance();
    void syncFooter();
    int footerHeight() const;
    bool postEditedRow();

    DbGridModel *m_model;
    struct Private;
    Private *d;
};
