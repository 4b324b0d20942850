#pragma once
// The shell of the browse screens (main window, loan register, statistics): tool bar,
// query band, read-only grid over Qry1, hidden colour holders, status bar, the
// standard actions and drop-down menus.
//
// A derived screen builds its own parts in its constructor and calls FormCreate() at
// the end, as every window does:
//  - actions: new QAction(this) added with addToolButton(action, "tlbName") (placed
//    before the custom buttons unless told where), addToolSeparator(), and its own
//    menus or entries added to pmEdit, pmPrint, pmSet, pmHelp. A base action or
//    entry it does not want is hidden (setVisible(false): its tool button and menu
//    entries go with it) or removed from one menu (menu->removeAction()).
//  - bands: addBand(widget) appends a band to the top bar clbMain below pnlQuery;
//    addQueryControl(widget) puts a control into pnlQuery before its two buttons.
//  - body: its widgets go into pnlmainLayout (dbgrid1 may be hidden).
//  - settings: override saveScreenSettings/restoreScreenSettings, call the base first
//    and add keys to the screen's section (settingsSection(); override it for the
//    per-category copies of a screen). The base restores at FormCreate and saves
//    when the window closes.

#include <QHash>
#include <functional>

#include "forms/base_dbform.h"
#include "forms/colour_holder.h"
#include "forms/grid/db_grid.h"
#include "forms/grid/grid_print.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSettings;
class QStatusBar;
class QToolBar;
class QToolButton;
class QUrl;
class QVBoxLayout;
class QWidget;
class QFrame;

class Tfrm_base_dbsingle : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_base_dbsingle(QWidget *parent = nullptr);
    ~Tfrm_base_dbsingle() override;

    // Actions of the base, named as their objectName: actAdd, actEdit, actDel, actQuery,
    // actDoQuery, actClearQuery, actPrint, actPrintTable, actExport, actSetOrder,
    // actSetColDisplay, actSetUI, actSetDoQuery, actSetUser, actSetPassword, actSet,
    // actHelp, actHelpF1, actHelpMP4, actOnlineHelp, actSite, actAbout, actClose.
    QAction *action(const QString &name) const;
    QAction *actAdd, *actEdit, *actDel, *actQuery, *actDoQuery, *actClearQuery, *actPrint, *actPrintTable,
        *actExport, *actSetOrder, *actSetColDisplay, *actSetUI, *actSetDoQuery, *actSetUser, *actSetPassword,
        *actSet, *actHelp, *actHelpF1, *actHelpMP4, *actOnlineHelp, *actSite, *actAbout, *actClose;
    // Custom tool buttons tlbCust1 .. tlbCust4: hidden until a screen gives the action
    // a caption and shows it.
    QAction *actCust[4];

    QWidget *clbMain;          // the top bar holding the bands below
    QVBoxLayout *clbLayout;    // its bands, top to bottom
    QToolBar *tbMenu;          // band holding mnuEdit
    QToolButton *mnuEdit;      // caption: the record menu name
    QToolBar *tlbMain;
    QAction *tbSep2;           // separator after "删除"
    QAction *tbSep4;           // separator before "关闭"
    QWidget *pnlQuery;         // the base query band with "执行查询" and "清除条件"
    QHBoxLayout *pnlQueryLayout;
    QToolButton *btnDoQuery, *btnClearQuery;
    QWidget *pnlmain;          // the area below the bands (holds dbgrid1 in the base)
    QVBoxLayout *pnlmainLayout;
    DbGrid *dbgrid1;
    Query *Qry1;
    QStatusBar *stbMain;
    QLabel *stbPanel[4];       // hints, record count, today, user name
    QMenu *pmEdit, *pmPrint, *pmSet, *pmHelp;
    QMenu *pmEditPrint, *pmEditSet;   // the sub-menus "打印" and "设置" of pmEdit
    QAction *mnuBak;           // "备份恢复数据"

    ColourHolder edtColorS{QStringLiteral("edtColorS"), QStringLiteral("表格选中行颜色"), QColor(0, 0, 128)};
    ColourHolder edtColorbg1{QStringLiteral("edtColorbg1"), QStringLiteral("窗体背景颜色"), QColor()};
    ColourHolder edtColorbg2{QStringLiteral("edtColorbg2"), QStringLiteral("窗体控件背景颜色"), QColor()};

    // The export file type chosen last (1 .. 6 in the filter's order).
    int exportFilterIndex = 1;
    // The initial statement of Qry1 as set at creation.
    QString initialSql;
    // Screens that print their grid set its page title (and margins): "打印表格数据", and
    // "打印" while the print menu is empty, then show the grid's print preview when
    // Qry1 is not empty. With no title the screen prints no grid.
    GridPrintOptions gridPrint;

    // Tool bar building for derived screens. The button takes the action's icon text
    // ("导出" for "表格导出") and follows the action's visibility. Without "before" it
    // goes before the custom buttons (after the separator behind "删除").
    QToolButton *addToolButton(QAction *action, const QString &buttonName, QAction *before = nullptr,
                               QMenu *dropDown = nullptr);
    QAction *addToolSeparator(const QString &name, QAction *before = nullptr);
    QToolButton *toolButton(const QString &buttonName) const;
    // A band below the existing bands of the top bar.
    void addBand(QWidget *band);
    // A control of the base query band, placed before "执行查询".
    void addQueryControl(QWidget *control);

    // Colour of the top bar (stored with the screen); invalid = the design's colour.
    QColor topBarColour() const { return m_topBarColour; }
    void setTopBarColour(const QColor &c);

    // The column dialog over a grid of this screen: shows exactly the columns chosen.
    void chooseColumnDisplay(DbGrid *grid);

    // Shows "符合查询条件的记录共有%d条" for n rows.
    void showRecordCount(int n);
    // Sets the widths of the status panels and the date and user panels.
    void updateStatusPanels();

    // Export of a grid to a file (also used by other screens' grids).
    // Returns the file written, or "" when the user cancelled or writing failed.
    QString exportGrid(DbGrid *grid);
    // The file dialog of the export: gets the proposed name and filter index (1-based),
    // returns false on cancel, else the chosen name and filter. The platform's file
    // dialog "请录入导出文件名" by default.
    static std::function<bool(QWidget *parent, QString &fileName, int &filterIndex)> exportFileDialog;
    // Opens a file or address with the desktop's default program.
    static std::function<bool(const QUrl &url)> openUrl;
    // The remote addresses of "视频教程与资料下载" and "主页".
    static QString onlineHelpAddress;
    static QString siteAddress;

    // Clears every enabled text edit, drop-down and date picker placed directly on a panel.
    static void clearQueryControls(QWidget *panel);

    // Title-click sorting for another grid of the screen (dbgrid1 is bound already).
    void bindTitleSort(DbGrid *grid);
    // The pop-up menu of a grid.
    void bindPopupMenu(QWidget *widget, QMenu *menu);

    // Settings section of this screen in pemo120.ini (objectName by default).
    virtual QString settingsSection() const;
    virtual void saveScreenSettings();
    virtual void restoreScreenSettings();
    // Whether the base stores the check marks of actQuery and actSetDoQuery (the
    // statistics screen keeps none).
    bool storeCheckMarks = true;

public slots:
    virtual void actDelExecute();
    virtual void actQueryExecute();
    virtual void actClearQueryExecute();
    virtual void actPrintExecute();
    virtual void actExportExecute();
    virtual void actPrintTableExecute();
    virtual void actSetColDisplayExecute();
    virtual void actSetUIExecute();
    virtual void actSetUserExecute();
    virtual void actSetPasswordExecute();
    virtual void actSetExecute();
    virtual void actHelpExecute();
    virtual void actHelpF1Execute();
    virtual void actHelpMP4Execute();
    virtual void actOnlineHelpExecute();
    virtual void actSiteExecute();
    virtual void actAboutExecute();
    virtual void actCloseExecute();
    virtual void dbgrid1TitleBtnClick(int column);
    virtual void Qry1AfterOpen();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    // Sorting by title for any grid of the screen.
    void gridTitleBtnClick(DbGrid *grid, int column);
    // Opens a file of the program folder with its default program.
    void openProgramFile(const QString &path);

private:
    QAction *makeAction(const char *name, const QString &caption, const QKeySequence &shortcut = QKeySequence());
    void showDropDown(QAction *action, QMenu *menu);
    QHash<QString, QAction *> m_actions;
    QColor m_topBarColour;
    QAction *m_toolInsertPoint = nullptr;
    bool m_settingsSaved = false;
};
