#pragma once
// The main window: the four archive categories, each with its record grid, attachment
// list and query panel, the category tree on the left, and the actions of the program.
// Exactly one category is current; every action works on its tables.

#include <QHash>
#include <QMap>
#include <QSet>
#include <functional>

#include "browser/condition_builder.h"
#include "common/category.h"
#include "forms/base_dbsingle.h"
#include "forms/browser_context.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSettings;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QueryDateEdit;

class Tfrm_V_A_main : public Tfrm_base_dbsingle
{
    Q_OBJECT

public:
    explicit Tfrm_V_A_main(QWidget *parent = nullptr);
    ~Tfrm_V_A_main() override;

    // ---- State shared with the screens this window opens
    // Code of the current category, "01" .. "04".
    QString CurrentCategory = QStringLiteral("01");
    const Category &currentCategory() const;
    // The condition chain of the last record query (each condition begins with " and ").
    QString CurrentConditions;
    // Qry1 (inherited) is the record list; its current row is the current record (AIID).

    // ---- Per-category controls (objectNames carry the category: pnl01, dbgrid01, lv01,
    // pnlQuery01, dbedAS01_01, dbcbAC01_01, dbdtsAD01_01, ...).
    struct CategoryControls
    {
        QWidget *pnl = nullptr;
        QSplitter *body = nullptr;          // grid above, attachment list below
        DbGrid *grid = nullptr;
        QWidget *spl = nullptr;             // the splitter handle between grid and list
        QListWidget *lv = nullptr;
        QWidget *pnlQuery = nullptr;
        QGridLayout *queryGrid = nullptr;
        QPushButton *btnDoQuery = nullptr;
        QPushButton *btnClearQuery = nullptr;
        QHash<QString, QLabel *> labels;        // field code -> lblAS01_01
        QHash<QString, QLineEdit *> edits;      // text, integer and decimal fields
        QHash<QString, QComboBox *> combos;     // code fields
        QHash<QString, QueryDateEdit *> dateFrom, dateTo;
        QHash<QString, QLabel *> dateDash;      // lblAD013_01
        QLabel *lblbinname = nullptr;
        QLineEdit *dbedbinname = nullptr;
        QLabel *lblbintext = nullptr;           // attachment full text
        QLineEdit *dbedbintext = nullptr;
        int queryRows = 1;                      // rows of the laid-out query panel
    };
    CategoryControls &controls(const QString &code);
    const CategoryControls &controls(const QString &code) const;
    DbGrid *categoryGrid(const QString &code) const;
    QListWidget *attachmentList(const QString &code) const;
    // The code drop-down of a category: codeCombo("01", "AC03") is dbcbAC03_01. Its items
    // are the code names with the codes as stored values (ComboStoredValue / ComboPickLines).
    QComboBox *codeCombo(const QString &code, const QString &field) const;
    // The code lists of a category as the entry and edit screens take them: pick-list
    // lines "name<TAB>code" by field code (AC01 .. AC10).
    QMap<QString, QStringList> CodePickLists(const QString &code) const;
    // The window colour and the control colour handed to every screen opened from here.
    QColor windowColour() const { return edtColorbg1.colour; }
    QColor controlColour() const { return edtColorbg2.colour; }

    // ---- Operations
    void SwitchCategory(const QString &code);
    void RunRecordQuery();
    void ShowAddedRecords(const QString &lastKey);
    // The largest record key of the current category ("select max(AIID) from V_A"),
    // read before records are added; empty when the table holds none.
    QString ReadLastKey();
    void ApplyFieldCaptions();
    void ApplyColumnVisibility();
    void LoadCodeLists();
    void BuildTreeRoots();
    void BuildQueryPanel(const QString &code);
    void ApplyUserRights();
    void ApplyTitle();
    void ApplyControlColours();

    // The values of a category's query panel, hidden controls included.
    QueryPanelValues QueryValues(const QString &code) const;
    // The condition chain of a category's panel; false (after a warning) when a value
    // cannot go into a statement.
    bool QueryConditions(const QString &code, QString *conditions);
    // Empties a category's query panel ("清除条件").
    void ClearQueryPanel(const QString &code);

    // Whether the screen behind an action exists in this build. An action without its
    // screen stays disabled whatever the rights say; the screens switch theirs on.
    void setActionAvailable(QAction *a, bool available);
    bool isActionAvailable(QAction *a) const { return !m_unavailable.contains(a); }

    // What the areas see of this window; they install their actions through it.
    BrowserContext &context();
    // Whether Qry1 is open and shown in the current category's grid.
    bool recordListOnScreen() const;

    // The file name of the running program; "关闭" asks before ending the program
    // unless it is the delivered "ruvo".
    QString programFileName;

    // ---- Controls (tbMenu, tlbMain, tbSep2, tbSep4, pnlQuery, pnlmain ... are the base's)
    QWidget *pnlTree = nullptr;
    QTreeWidget *tv1 = nullptr;
    QWidget *spl111 = nullptr;          // the splitter handle beside the tree
    QSplitter *splMain = nullptr;       // tree | record area
    QMenu *pmBin = nullptr, *pmTree = nullptr, *pmQuery = nullptr;
    QAction *tbSep3 = nullptr, *tbSep5 = nullptr;

    // ---- Actions of this window (the base's are inherited)
    QAction *actBin, *actInput, *actBatchEdit, *actSum, *actBatchDel, *actRefresh;
    QAction *actBorrowOut, *actBorrowIn, *actBorrowInfo, *actBorrowRemind;
    QAction *actPrintN[10];             // actPrint1 .. actPrint10
    QAction *actPrintNSet[10];          // actPrint1Set .. actPrint10Set
    QAction *actBinAdd, *actBinDel, *actBinOpen, *actBinSave, *actBinIcoB, *actBinIcoS, *actBinIcoL;
    QAction *actBinScan, *actBinAddBatch, *actBinSetDisplay;
    QAction *actSetSysname, *actSetField, *actSetCode, *actSetEasy, *actSetQuery, *actSetDisplayTree, *actSetTree,
        *actSetFtp;

public slots:
    void actRefreshExecute();
    void actDoQueryExecute();
    void actClearQueryExecute() override;
    // Records go with their attachments: the attachment area deletes them.
    void actDelExecute() override {}
    void actCloseExecute() override;
    void actExportExecute() override;
    void actSetUIExecute() override;
    void actSetColDisplayExecute() override;
    void Qry1AfterOpen() override;
    void actSetDisplayTreeExecute();
    void actBinSetDisplayExecute();
    void actBinIcoExecute();
    void tv1Expanding(QTreeWidgetItem *node);
    void tv1Click();
    void dbgrid1DblClick(int datasetRow);
    void Qry1AfterScroll();

public:
    QString settingsSection() const override;
    void saveScreenSettings() override;
    void restoreScreenSettings() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

private:
    void buildActions();
    void buildToolBarAndMenus();
    void buildLayout();
    void saveMainSettings(QSettings &s) const;
    void restoreMainSettings(QSettings &s);
    void buildCategoryPanel(const Category &c);
    void buildQueryControls(const Category &c);
    void applyListDisplay();
    void openRecordList(const QString &sql, const QString &countSql);
    void showCountApart();
    void applyGridLook();
    int nodeDepth(const QTreeWidgetItem *node) const;
    QAction *makeAction(const QString &name, const QString &caption, const QString &category,
                        const QKeySequence &shortcut = QKeySequence(), const QString &hint = QString());

    CategoryControls m_cat[4];
    BrowserContext *m_context = nullptr;
    QSet<QAction *> m_unavailable;
    QHash<QString, QStringList> m_rightActions;     // right column -> action names
    QIcon m_images[4];                                // iltree: 0/1 nodes, 2/3 leaves
    QString m_countSql;             // counts the rows of the list on screen
    int m_treeWidth = 220;
    bool m_uiBuilt = false;
    bool m_closed = false;          // settings stored by closing
};
