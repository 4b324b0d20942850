#pragma once
// Base of the set-up dialogs: the editing tool bar and an editable grid over Qry1,
// writing straight to the table.

#include "forms/base_dbform.h"
#include "forms/grid/db_grid.h"

class QToolBar;
class QAction;
class QVBoxLayout;

class Tfrm_base_dbdialog : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_base_dbdialog(QWidget *parent = nullptr);

    // The two colours of the calling browse screen: window (tool bar and fixed cells)
    // and control (grid body).
    void setColours(const QColor &window, const QColor &control);

    QToolBar *toolBar;
    QAction *tlbAdd;     // "增加"
    QAction *tlbEdit;    // "修改"
    QAction *tlbDel;     // "删除"
    QAction *tlbSave;    // "保存", enabled only while editing
    QAction *tlbUndo;    // "撤消", enabled only while editing
    QAction *tbExit;     // "关闭"
    DbGrid *dbgrid1;
    Query *Qry1;         // the dialog sets its statement before showing

    // The vertical layout of the dialog: the tool bar, then the grid. Dialogs insert
    // their own widgets (a notice bar, edits) around the grid through it.
    QVBoxLayout *mainLayout;

public slots:
    virtual void tlbAddClick();
    virtual void tlbEditClick();
    virtual void tlbDelClick();
    virtual void tlbSaveClick();
    virtual void tlbUndoClick();

protected:
    void FormShow() override;          // opens Qry1 with its statement
    // A close with a pending row asks whether to save it; a failed save keeps the
    // dialog open.
    bool FormCloseQuery() override;
    virtual void Qry1NewRecord() {}     // presets of a new row
    // Opens Qry1 with its statement unless it is open already; false on an error.
    bool openQry1();
};
