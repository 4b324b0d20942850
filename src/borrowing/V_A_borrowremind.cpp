/*
 * Reminds of due loans on two tabs: loans due by now in Qry1 and by seven days later in Qry2, both
 * built by borrowing::RemindStatement. Both grids share the Register columns and one context menu,
 * pm1, for choosing visible columns, exporting the visible page and exporting the current row's
 * borrower's due list. Grid layouts are restored from screen settings when constructed and saved
 * on close, under a section named after the object. The moment member, when valid, replaces the
 * current time as the reference point.
 */
#include "borrowing/V_A_borrowremind.h"

#include "borrowing/borrow_sql.h"
#include "borrowing/loan_columns.h"
#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/base_dbsingle.h"
#include "forms/grid/db_grid.h"
#include "forms/screen_settings.h"
#include "forms/sys_coldisplay.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm_V_A_borrowremind::Tfrm_V_A_borrowremind(const Category &category, const QColor &window, const QColor &control,
                                             QWidget *parent)
    : Tfrm_base_dbform(parent), Qry1(new Query(this)), Qry2(new Query(this)), m_category(category),
      m_window(window), m_control(control)
{
    setObjectName(QStringLiteral("frm_%1_A_borrowremind").arg(category.prefix));
    setWindowTitle(QStringLiteral("借阅提醒"));
    // Replaces the flags outright rather than adding to them, giving a resizable window with
    // title, system menu, maximize and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(900, 520);
    Qry1->setObjectName(QStringLiteral("Qry1"));
    Qry2->setObjectName(QStringLiteral("Qry2"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(PageControl1);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    actColDisplay = pm1->addAction(QStringLiteral("设置表格显示列"));
    actColDisplay->setObjectName(QStringLiteral("actColDisplay"));
    actExportPage = pm1->addAction(QStringLiteral("导出表格内容"));
    actExportPage->setObjectName(QStringLiteral("actExportPage"));
    pm1->addSeparator();
    actExportBorrower = pm1->addAction(QStringLiteral("导出此借阅人的到期清单"));
    actExportBorrower->setObjectName(QStringLiteral("actExportBorrower"));
    connect(actColDisplay, &QAction::triggered, this, &Tfrm_V_A_borrowremind::actColDisplayExecute);
    connect(actExportPage, &QAction::triggered, this, &Tfrm_V_A_borrowremind::actExportPageExecute);
    connect(actExportBorrower, &QAction::triggered, this, &Tfrm_V_A_borrowremind::actExportBorrowerExecute);

    // One column list is built once and copied to both grids, so their column indexes match, which
    // showColumns relies on.
    const QList<DbGridColumn> columns = LoanColumns(LoanColumnSet::Register, category, *Qry);
    auto page = [&](QWidget **sheet, const char *sheetName, const QString &caption, DbGrid **grid,
                    const char *gridName, Query *q) {
        *sheet = new QWidget;
        (*sheet)->setObjectName(QString::fromLatin1(sheetName));
        auto *pl = new QVBoxLayout(*sheet);
        pl->setContentsMargins(0, 0, 0, 0);
        *grid = new DbGrid(*sheet);
        (*grid)->setObjectName(QString::fromLatin1(gridName));
        (*grid)->setEditable(false);
        (*grid)->setColumns(columns);
        (*grid)->setDataSet(q);
        (*grid)->setContextMenuPolicy(Qt::CustomContextMenu);
        DbGrid *g = *grid;
        // Opens the shared menu at the click point mapped through the grid's viewport to screen
        // coordinates.
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint &pos) { pm1->popup(g->viewport()->mapToGlobal(pos)); });
        GridAppearance a = g->appearance();
        if (control.isValid())
            a.oddColour = a.evenColour = control;
        g->setAppearance(a);
        pl->addWidget(g);
        PageControl1->addTab(*sheet, caption);
    };
    page(&TabSheet1, "TabSheet1", QStringLiteral("今天到期的"), &dbgrid1, "dbgrid1", Qry1);
    page(&TabSheet2, "TabSheet2", QStringLiteral("一周后到期的"), &dbgrid2, "dbgrid2", Qry2);
    if (window.isValid())
        setWindowColour(window);
    // Must follow setObjectName and the creation of both grids, since the settings section is the
    // object name.
    restoreLayout();
    FormCreate();
}

Tfrm_V_A_borrowremind::~Tfrm_V_A_borrowremind() = default;

void Tfrm_V_A_borrowremind::ShowRemind(const Category &category, const QColor &window, const QColor &control,
                                       QWidget *parent)
{
    Tfrm_V_A_borrowremind f(category, window, control, parent);
    f.exec();
}

// The object name carries the category prefix, so each category keeps its own grid layouts.
QString Tfrm_V_A_borrowremind::settingsSection() const
{
    return objectName();
}

void Tfrm_V_A_borrowremind::restoreLayout()
{
    auto s = OpenScreenSettings();
    dbgrid1->restoreSettings(*s, settingsSection() + QStringLiteral("/dbgrid1"));
    dbgrid2->restoreSettings(*s, settingsSection() + QStringLiteral("/dbgrid2"));
}

void Tfrm_V_A_borrowremind::saveLayout()
{
    auto s = OpenScreenSettings();
    dbgrid1->saveSettings(*s, settingsSection() + QStringLiteral("/dbgrid1"));
    dbgrid2->saveSettings(*s, settingsSection() + QStringLiteral("/dbgrid2"));
    s->sync();
}

void Tfrm_V_A_borrowremind::FormShow()
{
    Tfrm_base_dbform::FormShow();
    if (Qry1->isActive())
        return;
    const QDateTime now = moment.isValid() ? moment : QDateTime::currentDateTime();
    OpenQuery(*Qry1, borrowing::RemindStatement(m_category, now, App().dbMode));
    // The second page uses the same statement with a cut-off seven days later; for example, a
    // moment at 10:00 on one day gives 10:00 a week on.
    OpenQuery(*Qry2, borrowing::RemindStatement(m_category, now.addDays(7), App().dbMode));
}

void Tfrm_V_A_borrowremind::FormClose()
{
    Tfrm_base_dbform::FormClose();
    // sync writes the saved layouts out before the window goes away.
    saveLayout();
}

DbGrid *Tfrm_V_A_borrowremind::activeGrid() const
{
    // Index 1 is the one-week page; any other index, including -1 with no tab, falls back to the
    // first grid.
    return PageControl1->currentIndex() == 1 ? dbgrid2 : dbgrid1;
}

// The same index list applies to both grids; a column whose index is missing is hidden.
void Tfrm_V_A_borrowremind::showColumns(const QList<int> &visible)
{
    for (DbGrid *g : {dbgrid1, dbgrid2})
        for (int c = 0; c < g->columns().size(); ++c)
            g->setColumnVisible(c, visible.contains(c));
}

// Captions and current visibility come from dbgrid1 only, and the choice applies to both grids. If
// the dialog is cancelled, nothing changes; choosing {0,1} when {0,2} were shown hides column 2.
void Tfrm_V_A_borrowremind::actColDisplayExecute()
{
    QStringList captions;
    QList<int> visible;
    const QList<DbGridColumn> &cols = dbgrid1->columns();
    for (int i = 0; i < cols.size(); ++i) {
        captions << cols[i].title;
        if (cols[i].visible)
            visible << i;
    }
    QList<int> chosen;
    if (Tfrm_sys_coldisplay::Execute(m_window, m_control, captions, visible, &chosen, this))
        showColumns(chosen);
}

// m_exportFilter is passed by pointer, so every export from this window hands over the same
// member.
QString Tfrm_V_A_borrowremind::exportGrid(DbGrid *grid, const QString &proposedName)
{
    return Tfrm_base_dbsingle::ExportGridFile(this, grid, &m_exportFilter, proposedName);
}

void Tfrm_V_A_borrowremind::actExportPageExecute()
{
    exportGrid(activeGrid());
}

void Tfrm_V_A_borrowremind::actExportBorrowerExecute()
{
    // The overdue loans of the borrower of the row in hand, as the pages show them.
    DbGrid *from = activeGrid();
    Query *q = from->dataSet();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const QString borrower = q->fieldByName(QStringLiteral("SUSER")).asString();
    Query list;
    const QDateTime now = moment.isValid() ? moment : QDateTime::currentDateTime();
    // Uses the current cut-off, not the one-week one, whichever page the row came from.
    if (!OpenQuery(list, borrowing::RemindStatement(m_category, now, App().dbMode, borrower)))
        return;
    if (list.isEmpty()) {
        ShowInfo(QStringLiteral("借阅人“%1”没有到期未还的文件。").arg(borrower));
        return;
    }
    // Fetches every row so the export holds the whole list, not just the first block.
    list.fetchAll();
    // A temporary grid on the stack, with the source page's columns, is the export source.
    DbGrid grid;
    grid.setColumns(from->columns());
    grid.setDataSet(&list);
    QString name = borrower;
    // Characters that file names cannot hold on Windows become underscores, so "A/B" becomes
    // "A_B"; a blank result falls back to "file1".
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    exportGrid(&grid, name.trimmed().isEmpty() ? QStringLiteral("file1") : name);
}
