#pragma once
// The borrow register of a category ("文件借阅"): the loans joined with their records,
// filtered by the fixed first query row and the category's configured query fields,
// with return, history and deletion of a loan. Open loans are drawn red.

#include <QHash>
#include <QString>

#include "borrowing/borrow_sql.h"
#include "common/category.h"
#include "forms/base_dbsingle.h"

class NullableDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;

class Tfrm_V_A_borrow : public Tfrm_base_dbsingle
{
    Q_OBJECT

public:
    Tfrm_V_A_borrow(const Category &category, QWidget *parent = nullptr);
    ~Tfrm_V_A_borrow() override;

    // Opens the register of a category modally.
    static void ShowBorrow(const Category &category, QWidget *parent = nullptr);

    const Category &category() const { return m_category; }

    QAction *actBorrowIn;     // "归还"
    QAction *actBorrowInfo;   // "历史"

    // The query panel: the fixed first row ...
    QWidget *pnlQueryFields;
    NullableDateEdit *dbtpStart1, *dbtpStart2;   // borrowing date range
    NullableDateEdit *dbtpEnd1, *dbtpEnd2;       // due date range
    QComboBox *dbcbState;
    QLineEdit *dbeduser;
    // ... and one label and editor (two pickers for dates) per field code, hidden
    // until the category's query set-up places them.
    QHash<QString, QLabel *> labels;
    QHash<QString, QLineEdit *> edits;
    QHash<QString, QComboBox *> combos;
    QHash<QString, NullableDateEdit *> dateFrom, dateTo;
    QHash<QString, QLabel *> dateDash;

    // What the panel holds now.
    borrowing::RegisterFilter filter() const;
    // Runs the register's statement with the panel's conditions. False when a filter
    // value was refused or the statement failed.
    bool runQuery();

public slots:
    void actDoQueryExecute();
    void actDelExecute() override;
    void actBorrowInExecute();
    void actBorrowInfoExecute();
    void Qry1AfterOpen() override;

protected:
    void FormShow() override;

private:
    void buildQueryPanel();
    void layOutQueryFields();
    void buildColumns();
    void applyColumnVisibility();
    void applyColours();
    qint64 currentKey(const QString &field) const;

    Category m_category;
};
