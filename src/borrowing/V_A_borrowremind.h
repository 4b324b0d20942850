#pragma once
// The overdue reminders of a category ("借阅提醒"): open loans due by now and those due
// within a week, on two pages. The pages only show and export; returns are made in
// the register.

#include <QDateTime>

#include "common/category.h"
#include "forms/base_dbform.h"

class DbGrid;
class QMenu;
class QTabWidget;
class QWidget;

class Tfrm_V_A_borrowremind : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    Tfrm_V_A_borrowremind(const Category &category, const QColor &window = QColor(), const QColor &control = QColor(),
                          QWidget *parent = nullptr);
    ~Tfrm_V_A_borrowremind() override;

    static void ShowRemind(const Category &category, const QColor &window, const QColor &control,
                           QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;   // "今天到期的", "一周后到期的"
    DbGrid *dbgrid1, *dbgrid2;
    Query *Qry1, *Qry2;
    QMenu *pm1;
    QAction *actColDisplay;     // "设置表格显示列"
    QAction *actExportPage;     // "导出表格内容"
    QAction *actExportBorrower; // "导出此借阅人的到期清单"

    // The moment the pages are counted from (now, unless a test sets it before showing).
    QDateTime moment;
    // The grid of the page in front.
    DbGrid *activeGrid() const;

    // Shows exactly the given columns (positions) in both grids.
    void showColumns(const QList<int> &visible);
    // The export of a grid through the save dialog; the file written or "".
    QString exportGrid(DbGrid *grid, const QString &proposedName = QStringLiteral("file1"));

public slots:
    void actColDisplayExecute();
    void actExportPageExecute();
    void actExportBorrowerExecute();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QString settingsSection() const;
    void restoreLayout();
    void saveLayout();

    Category m_category;
    QColor m_window, m_control;
    int m_exportFilter = 1;
};
