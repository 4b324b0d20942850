#pragma once
// The shell of the browse screens (main window, loan register, statistics): tool bar,
// query band, read-only grid over Qry1, hidden colour holders, status bar, the
// standard actions and drop-down menus.

#include <QHash>

#include "forms/base_dbform.h"
#include "forms/db_grid.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QFrame;

// A hidden colour holder of a browse screen.
struct ColourHolder
{
    QString name;      // edtColorS, edtColorbg1, edtColorbg2
    QString caption;
    QColor colour;
};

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

    QWidget *clbMain;          // the top bar holding the bands below
    QToolButton *mnuEdit;      // caption: the record menu name
    QToolBar *tlbMain;
    QWidget *pnlQuery;         // the base query band with "执行查询" and "清除条件"
    QWidget *pnlmain;          // the area below the bands (holds dbgrid1 in the base)
    DbGrid *dbgrid1;
    Query *Qry1;
    QStatusBar *stbMain;
    QLabel *stbPanel[4];       // hints, record count, today, user name
    QMenu *pmEdit, *pmPrint, *pmSet, *pmHelp;
    QAction *mnuBak;           // "备份恢复数据"

    ColourHolder edtColorS{QStringLiteral("edtColorS"), QStringLiteral("表格选中行颜色"), QColor(0, 0, 128)};
    ColourHolder edtColorbg1{QStringLiteral("edtColorbg1"), QStringLiteral("窗体背景颜色"), QColor()};
    ColourHolder edtColorbg2{QStringLiteral("edtColorbg2"), QStringLiteral("窗体控件背景颜色"), QColor()};

    // The export file type chosen last (1 .. 6 in the filter's order).
    int exportFilterIndex = 1;
    // The initial statement of Qry1 as set at creation.
    QString initialSql;

    // Shows "符合查询条件的记录共有%d条" for n rows.
    void showRecordCount(int n);

    // Export of a grid to a file (also used by other screens' grids).
    // Returns the file written, or "" when the user cancelled.
    QString exportGrid(DbGrid *grid);

    // Clears every enabled text edit, drop-down and date picker placed directly on a panel.
    static void clearQueryControls(QWidget *panel);

    // Settings section of this screen in pemo120.ini (objectName by default).
    virtual QString settingsSection() const;
    virtual void saveScreenSettings();
    virtual void restoreScreenSettings();

public slots:
    virtual void actDelExecute();
    virtual void actQueryExecute();
    virtual void actClearQueryExecute();
    virtual void actExportExecute();
    virtual void actPrintTableExecute();
    virtual void actSetColDisplayExecute();
    virtual void actSetUIExecute();
    virtual void actSetUserExecute();
    virtual void actSetPasswordExecute();
    virtual void actHelpF1Execute();
    virtual void actHelpMP4Execute();
    virtual void actOnlineHelpExecute();
    virtual void actSiteExecute();
    virtual void actAboutExecute();
    virtual void actCloseExecute();
    virtual void dbgrid1TitleBtnClick(int column);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *e) override;
};
