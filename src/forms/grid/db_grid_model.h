#pragma once
// The table model behind DbGrid. It reads every cell straight from the bound dataset;
// a sorted view is a permutation of dataset row numbers, never a copy of the rows.
//
// View rows are the dataset rows in loaded order, or in the order of the permutation
// after a title-click sort. While the dataset is inserting, one more row is shown at
// the end: the row being entered, read from the dataset's edit buffer.

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

#include "forms/grid/db_grid.h"

class DbGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DbGridModel(QObject *parent = nullptr);
    ~DbGridModel() override;

    void setDataSet(Query *q);
    Query *dataSet() const { return m_q; }

    // Replaces the columns (resets the model). When the list is empty and a dataset is
    // bound, one column per dataset field is made (and made again on every opening).
    void setColumns(const QList<DbGridColumn> &columns);
    const QList<DbGridColumn> &columns() const { return m_columns; }
    DbGridColumn &column(int c) { return m_columns[c]; }
    // Tells the views that a column's look or pick list changed.
    void columnChanged(int c);

    // Dataset column of a grid column, -1 when the dataset lacks the field.
    int fieldOf(int column) const;
    Query::Kind kindOf(int column) const;
    bool isNumberColumn(int column) const;   // Integer/Float without pick list or check box
    bool isDateColumn(int column) const;

    void setColumnVisible(int column, bool visible);

    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    // Background of whole rows by dataset row (invalid colour: the grid's own), and of
    // the read-only columns (invalid: not shaded). Rows win over columns.
    void setRowColour(std::function<QColor(int datasetRow)> fn);
    void setReadOnlyShade(const QColor &c);
    QColor readOnlyShade() const { return m_readOnlyShade; }

    // Rows.
    int loadedRows() const { return m_rows; }          // dataset rows the view shows
    bool hasInsertRow() const { return m_inserting; }
    int insertRow() const { return m_inserting ? m_rows : -1; }
    int datasetRow(int viewRow) const;   // -1 for the row being inserted or out of range
    int viewRow(int datasetRow) const;   // -1 when not shown

    // Cell text as shown: pick-list names, "yyyy-mm-dd" dates, numbers as the dataset
    // writes them; "" for nulls. Check-box cells give their stored value.
    QString cellText(int viewRow, int column) const;
    // The same without the pick list: the stored value of a code column.
    QString valueText(int viewRow, int column) const;
    double cellNumber(int viewRow, int column, bool *isNull) const;

    // Sorting by one column. mark None restores the loaded order. Reads every row of the
    // dataset first (fetchAll) and then the column's sort key once.
    void sortBy(int column, DbGrid::SortMark mark);
    int sortColumn() const { return m_sortColumn; }
    DbGrid::SortMark sortMark() const { return m_sortMark; }
    bool isSorted() const { return !m_perm.empty(); }

    // Footer sums over the visible number columns. Off: nothing is computed.
    void setSumsEnabled(bool on);
    bool sumsEnabled() const { return m_sumsEnabled; }
    double sum(int column, bool *hasValue) const;
    QString sumText(int column) const;
    int sumPasses() const { return m_sumPasses; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void sumsChanged();
    void sortChanged();

public:
    // One row's sort key: class (0 null, 1 number, 2 text, as SQLite orders them), the
    // number, or the text as its first 8 bytes (big-endian) and its place in m_keyText.
    struct SortKey
    {
        double num = 0;
        quint64 prefix = 0;
        quint32 off = 0;
        quint32 len = 0;
        qint32 row = 0;
        quint8 cls = 0;
    };

private:
    void buildKeys(int column, int field);
    void applyPermutation(std::vector<int> perm);
    void resolveFields();
    void makeAutoColumns();
    void resetAll();
    void clearSort();
    void invalidateKeys();
    void markSumsDirty();
    void ensureSums() const;
    void addToSums(int first, int last) const;
    std::vector<int> sumColumns() const;
    bool readsBuffer(int viewRow) const;
    QVariant bufferValue(int viewRow, int field) const;
    QString storedText(int dsRow, int column) const;
    bool postPendingEdit();

    void onRowsFetched(int first, int last);
    void onAfterOpen();
    void onAfterClose();
    void onStateChanged();
    void onRowChanged(int row);
    void onAfterDelete(int row);

    QPointer<Query> m_q;
    QList<DbGridColumn> m_columns;
    std::vector<int> m_fields;             // per column: dataset column or -1
    int m_identityField = -1;
    bool m_autoColumns = false;
    bool m_editable = false;
    std::function<QColor(int)> m_rowColour;
    QColor m_readOnlyShade;

    int m_rows = 0;                        // dataset rows known to the view
    bool m_inserting = false;

    std::vector<int> m_perm;               // view row -> dataset row (empty: loaded order)
    std::vector<int> m_inverse;            // dataset row -> view row
    int m_sortColumn = -1;
    DbGrid::SortMark m_sortMark = DbGrid::SortMark::None;
    // Sort key of the sorted column, kept for the next click on it.
    std::vector<SortKey> m_keys;
    QByteArray m_keyText;
    int m_keyColumn = -1;

    bool m_sumsEnabled = false;
    mutable bool m_sumsDirty = true;
    mutable std::vector<double> m_sums;
    mutable std::vector<char> m_sumHas;
    mutable std::vector<int> m_sumCols;
    mutable int m_sumPasses = 0;
};
