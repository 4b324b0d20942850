// The main window's record-maintenance actions: entry, edit and batch edit of records,
// the code lists, the quick-entry texts and the field set-up, with what the window
// refreshes after each screen.

#include "browser/V_A_main.h"

#include "app/base_var.h"
#include "common/base_func.h"
#include "records/V_A_add.h"
#include "records/V_A_batchedit.h"
#include "records/V_A_edit.h"
#include "records/sys_code.h"
#include "records/sys_easy.h"
#include "records/sys_field.h"

#include <QAction>
#include <QTreeWidget>

void Tfrm_V_A_main::connectRecordActions()
{
    connect(actAdd, &QAction::triggered, this, &Tfrm_V_A_main::actAddExecute);
    connect(actEdit, &QAction::triggered, this, &Tfrm_V_A_main::actEditExecute);
    connect(actBatchEdit, &QAction::triggered, this, &Tfrm_V_A_main::actBatchEditExecute);
    connect(actSetCode, &QAction::triggered, this, &Tfrm_V_A_main::actSetCodeExecute);
    connect(actSetEasy, &QAction::triggered, this, &Tfrm_V_A_main::actSetEasyExecute);
    connect(actSetField, &QAction::triggered, this, &Tfrm_V_A_main::actSetFieldExecute);
    for (QAction *a : {actAdd, actEdit, actBatchEdit, actSetCode, actSetEasy, actSetField})
        setActionAvailable(a, true);
}

bool Tfrm_V_A_main::recordListOnScreen() const
{
    return Qry1->isActive() && categoryGrid(CurrentCategory)->dataSet() == Qry1;
}

void Tfrm_V_A_main::actAddExecute()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || IsPlaceholder(node)) {
        ShowInfo(QStringLiteral("请先点左边分类，选中要增加的分类！"));
        return;
    }
    const Category &c = currentCategory();
    const QString m = ReadLastKey();
    const bool added = Tfrm_V_A_add::ShowAdd(c, windowColour(), controlColour(), CodePickLists(c.code), this);
    RunRecordQuery();
    if (added) {
        ShowAddedRecords(m);
        ShowInfo(QStringLiteral("表格中显示是此次增加的记录, 查看其它记录请点执行查询按钮!"));
    }
}

void Tfrm_V_A_main::actEditExecute()
{
    // The list must be the current category's, as the grid on screen shows it.
    if (!recordListOnScreen() || Qry1->isEmpty())
        return;
    const Category &c = currentCategory();
    if (Tfrm_V_A_edit::ShowEdit(c, windowColour(), controlColour(), Qry1, CodePickLists(c.code), this,
                                categoryGrid(c.code))) {
        ApplyColumnVisibility();
        ApplyFieldCaptions();
    }
}

void Tfrm_V_A_main::actBatchEditExecute()
{
    // The conditions belong to the list on screen; another category's would hit the
    // wrong records.
    if (!recordListOnScreen())
        return;
    Tfrm_V_A_batchedit::ShowBatchEdit(currentCategory(), windowColour(), controlColour(), CurrentConditions, this);
    RunRecordQuery();
    actRefreshExecute();
}

void Tfrm_V_A_main::actSetCodeExecute()
{
    Tfrm_sys_code::ShowCode(windowColour(), controlColour(), currentCategory().recordTable(), QString(), this);
}

void Tfrm_V_A_main::actSetEasyExecute()
{
    Tfrm_sys_easy::ShowEasy(windowColour(), controlColour(), currentCategory().recordTable(), QString(), this);
}

void Tfrm_V_A_main::actSetFieldExecute()
{
    Tfrm_sys_field::ShowField(windowColour(), controlColour(), currentCategory().recordTable(), this);
    ApplyFieldCaptions();
    ApplyColumnVisibility();
}
