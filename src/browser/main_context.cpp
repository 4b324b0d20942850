/*
 * Implements BrowserContext on top of the catalogue browser window. Each override hands its call
 * to one member or method of the Tfrm_V_A_main given to the constructor, so the areas reach the
 * window's actions, grids, record query and tree only through this interface. Getters return the
 * window's own objects as they are, without wrapping them. The reload methods re-run the window's
 * rebuilding steps after a set-up screen has changed the catalogue. Three of them then emit
 * catalogueChanged, so listeners read the new state.
 */
#include "browser/main_context.h"

#include "browser/V_A_main.h"
#include "common/base_dm.h"
#include "common/base_var.h"
#include "forms/widget_func.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

// The window goes to the base constructor and is also kept, fully typed, in m_w. Every override
// dereferences m_w, so the window must outlive this context.
MainWindowContext::MainWindowContext(Tfrm_V_A_main *window)
    : BrowserContext(window), m_w(window)
{
}

QWidget *MainWindowContext::window()
{
    return m_w;
}

QAction *MainWindowContext::action(const QString &objectName)
{
    // findChild searches all descendants by object name and returns null when nothing matches, so
    // callers must check the result.
    return m_w->findChild<QAction *>(objectName);
}

QMenu *MainWindowContext::menu(const QString &objectName)
{
    return m_w->findChild<QMenu *>(objectName);
}

void MainWindowContext::setActionAvailable(QAction *action, bool available)
{
    m_w->setActionAvailable(action, available);
}

QStatusBar *MainWindowContext::statusBar()
{
    return m_w->stbMain;
}

QColor MainWindowContext::windowColour() const
{
    return m_w->windowColour();
}

QColor MainWindowContext::controlColour() const
{
    return m_w->controlColour();
}

const Category &MainWindowContext::currentCategory() const
{
    return m_w->currentCategory();
}

Query *MainWindowContext::records()
{
    return m_w->Qry1;
}

DbGrid *MainWindowContext::recordGrid(const Category &category)
{
    return m_w->categoryGrid(category.code);
}

bool MainWindowContext::recordListOnScreen() const
{
    return m_w->recordListOnScreen();
}

QString MainWindowContext::currentConditions() const
{
    return m_w->CurrentConditions;
}

bool MainWindowContext::treeNodeChosen() const
{
    // Having no current item and having a placeholder node both count as no node chosen.
    QTreeWidgetItem *node = m_w->tv1->currentItem();
    return node && !IsPlaceholder(node);
}

QListWidget *MainWindowContext::attachmentList(const Category &category)
{
    return m_w->attachmentList(category.code);
}

bool MainWindowContext::attachmentListsShown() const
{
    // Whether the lists are shown is read from the checked state of the display action, not from
    // the lists' own visibility.
    return m_w->actBinSetDisplay->isChecked();
}

QMap<QString, QStringList> MainWindowContext::codePickLists(const Category &category) const
{
    return m_w->CodePickLists(category.code);
}

QString MainWindowContext::readLastKey()
{
    return m_w->ReadLastKey();
}

void MainWindowContext::runRecordQuery()
{
    m_w->RunRecordQuery();
}

void MainWindowContext::showAddedRecords(const QString &lastKey)
{
    m_w->ShowAddedRecords(lastKey);
}

void MainWindowContext::refresh()
{
    m_w->actRefreshExecute();
}

void MainWindowContext::reloadCodeLists()
{
    m_w->LoadCodeLists();
    emit catalogueChanged();
}

void MainWindowContext::reloadFieldCaptions()
{
    m_w->ApplyFieldCaptions();
    m_w->ApplyColumnVisibility();
    emit catalogueChanged();
}

void MainWindowContext::reloadTreeLevels()
{
    // Without a data module the tree levels stay as they were loaded before, but the roots are
    // rebuilt either way.
    if (Tfrm_base_dm *dm = Tfrm_base_dm::instance())
        dm->loadTreeLevels(m_w->currentCategory().index);
    m_w->BuildTreeRoots();
    emit catalogueChanged();
}

void MainWindowContext::reloadQueryPanel()
{
    // The panel is rebuilt for the current category, and the colours are applied again so the
    // rebuilt controls receive them.
    m_w->BuildQueryPanel(m_w->CurrentCategory);
    m_w->ApplyControlColours();
}

void MainWindowContext::reloadSortOrder()
{
    if (Tfrm_base_dm *dm = Tfrm_base_dm::instance())
        dm->loadSortClause(m_w->currentCategory().index);
    // The record list is queried again only when it is already open, so a new sort order never
    // starts a query the user has not run.
    if (m_w->Qry1->isActive())
        m_w->RunRecordQuery();
}

void MainWindowContext::reloadTitle()
{
    m_w->ApplyTitle();
}

void MainWindowContext::reloadColours()
{
    m_w->ApplyControlColours();
}
