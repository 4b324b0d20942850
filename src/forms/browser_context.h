#pragma once
// What an area sees of the main window. The main window implements it; each area gets
// it in its Install...Actions function, finds its actions by object name, connects
// them and opens its screens over window(). Areas never include the main window.

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "common/category.h"

class DbGrid;
class QAction;
class QListWidget;
class QMenu;
class QStatusBar;
class QWidget;
class Query;

class BrowserContext : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~BrowserContext() override = default;

    // ---- The window
    // Parent of every screen an area opens.
    virtual QWidget *window() = 0;
    // An action or pop-up menu of the window by object name ("actBinAdd", "pmBin");
    // nullptr when there is none.
    virtual QAction *action(const QString &objectName) = 0;
    virtual QMenu *menu(const QString &objectName) = 0;
    // An area switches on the actions whose screens it provides. The session user's
    // rights still decide whether they can be used.
    virtual void setActionAvailable(QAction *action, bool available) = 0;
    virtual QStatusBar *statusBar() = 0;
    // The window colour and the control colour handed to every screen.
    virtual QColor windowColour() const = 0;
    virtual QColor controlColour() const = 0;

    // ---- The current category and its record list
    virtual const Category &currentCategory() const = 0;
    // The record list Qry1; its current row is the current record (AIID).
    virtual Query *records() = 0;
    // The record grid of a category (dbgrid01 ..).
    virtual DbGrid *recordGrid(const Category &category) = 0;
    // Whether the record list is open and shown in the current category's grid.
    virtual bool recordListOnScreen() const = 0;
    // The condition chain of the last record query (each condition begins with " and ").
    virtual QString currentConditions() const = 0;
    // Whether a node of the category tree is chosen (entry needs one).
    virtual bool treeNodeChosen() const = 0;
    // The attachment list of a category (lv01 ..) and whether the lists are shown.
    virtual QListWidget *attachmentList(const Category &category) = 0;
    virtual bool attachmentListsShown() const = 0;
    // The code lists of a category as entry screens take them: pick-list lines
    // "name<TAB>code" by field code (AC01 .. AC10).
    virtual QMap<QString, QStringList> codePickLists(const Category &category) const = 0;
    // The largest record key of the current category, read before records are added;
    // empty when the table holds none.
    virtual QString readLastKey() = 0;

    // ---- What the window does after a screen closes
    virtual void runRecordQuery() = 0;                          // the search again
    virtual void showAddedRecords(const QString &lastKey) = 0;  // the records above lastKey
    virtual void refresh() = 0;                                 // "刷新"
    virtual void reloadCodeLists() = 0;                         // drop-downs and code columns
    virtual void reloadFieldCaptions() = 0;                     // captions and column visibility
    virtual void reloadTreeLevels() = 0;                        // current category's levels, tree rebuilt
    virtual void reloadQueryPanel() = 0;                        // current category's query panel
    virtual void reloadSortOrder() = 0;                         // sort clause; the search again when open
    virtual void reloadTitle() = 0;                             // title, record menu, category names
    virtual void reloadColours() = 0;                           // control colours

signals:
    // The record list was opened again (a search, a refresh, added records listed).
    void recordsChanged();
    // Field captions, visibility, code lists or tree levels changed.
    void catalogueChanged();
    // The current record of the record list changed.
    void currentRecordChanged();
};
