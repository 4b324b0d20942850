// The main window's record-maintenance actions, with what the window refreshes after
// each screen.

#include "records/records_actions.h"

#include "common/base_func.h"
#include "common/dataset.h"
#include "forms/browser_context.h"
#include "records/V_A_add.h"
#include "records/V_A_batchedit.h"
#include "records/V_A_edit.h"
#include "records/sys_code.h"
#include "records/sys_easy.h"
#include "records/sys_field.h"

#include <QAction>

namespace {

// Refuses to open the entry screen until a category is chosen in the tree. The last key is read
// before the screen opens and passed afterwards to showAddedRecords, so the grid can be narrowed
// to the records this session added.
void actAddExecute(BrowserContext &b)
{
    if (!b.treeNodeChosen()) {
        ShowInfo(QStringLiteral("请先点左边分类，选中要增加的分类！"));
        return;
    }
    const Category &c = b.currentCategory();
    const QString m = b.readLastKey();
    const bool added = Tfrm_V_A_add::ShowAdd(c, b.windowColour(), b.controlColour(), b.codePickLists(c), b.window());
    // The record query runs again whether or not anything was added, so the grid always matches
    // the table after the entry screen closes.
    b.runRecordQuery();
    if (added) {
        b.showAddedRecords(m);
        ShowInfo(QStringLiteral("表格中显示是此次增加的记录, 查看其它记录请点执行查询按钮!"));
    }
}

void actEditExecute(BrowserContext &b)
{
    // The list must be the current category's, as the grid on screen shows it.
    if (!b.recordListOnScreen() || b.records()->isEmpty())
        return;
    const Category &c = b.currentCategory();
    // Field captions are reloaded only when the edit screen returns true. The records list and the
    // grid of the current category are handed in so the screen can work on the rows shown.
    if (Tfrm_V_A_edit::ShowEdit(c, b.windowColour(), b.controlColour(), b.records(), b.codePickLists(c), b.window(),
                                b.recordGrid(c)))
        b.reloadFieldCaptions();
}

void actBatchEditExecute(BrowserContext &b)
{
    // The conditions belong to the list on screen; another category's would hit the
    // wrong records.
    if (!b.recordListOnScreen())
        return;
    Tfrm_V_A_batchedit::ShowBatchEdit(b.currentCategory(), b.windowColour(), b.controlColour(),
                                      b.currentConditions(), b.window());
    // After a batch edit the query is rerun and the window refreshed unconditionally, since the
    // screen reports no result.
    b.runRecordQuery();
    b.refresh();
}

void actSetCodeExecute(BrowserContext &b)
{
    // An empty field name means no code field is preselected; the screen lists the category's code
    // fields itself.
    Tfrm_sys_code::ShowCode(b.windowColour(), b.controlColour(), b.currentCategory().recordTable(), QString(),
                            b.window());
}

void actSetEasyExecute(BrowserContext &b)
{
    Tfrm_sys_easy::ShowEasy(b.windowColour(), b.controlColour(), b.currentCategory().recordTable(), QString(),
                            b.window());
}

void actSetFieldExecute(BrowserContext &b)
{
    // Captions are reloaded after the set-up screen closes, whatever was done there.
    Tfrm_sys_field::ShowField(b.windowColour(), b.controlColour(), b.currentCategory().recordTable(), b.window());
    b.reloadFieldCaptions();
}

} // namespace

void InstallRecordActions(BrowserContext &browser)
{
    BrowserContext *b = &browser;
    // Action names paired with their handlers; a name the window does not provide is skipped.
    const std::pair<const char *, void (*)(BrowserContext &)> handlers[] = {
        {"actAdd", actAddExecute},           {"actEdit", actEditExecute},
        {"actBatchEdit", actBatchEditExecute}, {"actSetCode", actSetCodeExecute},
        {"actSetEasy", actSetEasyExecute},   {"actSetField", actSetFieldExecute},
    };
    for (const auto &[name, handler] : handlers) {
        QAction *a = browser.action(QString::fromLatin1(name));
        if (!a)
            continue;
        // Passing b as the context object ties the connection's lifetime to the browser.
        QObject::connect(a, &QAction::triggered, b, [b, handler = handler] { handler(*b); });
        browser.setActionAvailable(a, true);
    }
}
