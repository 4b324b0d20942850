/*
 * Shows one record's loans, read-only, in a grid filling the dialog. Columns come from the History
 * set, and open loans are coloured by their ISTATE value. The caller's window colour is applied,
 * the control colour is used for every row, and selection is navy. FormShow opens Qry1 with the
 * history statement for the record's AIID once.
 */
#include "borrowing/V_A_borrowinfo.h"

#include "borrowing/borrow_sql.h"
#include "borrowing/loan_columns.h"
#include "common/base_func.h"
#include "forms/grid/db_grid.h"

#include <QApplication>
#include <QVBoxLayout>

Tfrm_V_A_borrowinfo::Tfrm_V_A_borrowinfo(const Category &category, qint64 aiid, const QColor &window,
                                         const QColor &control, QWidget *parent)
    : Tfrm_base_dbform(parent), Qry1(new Query(this)), m_category(category), m_aiid(aiid)
{
    setObjectName(QStringLiteral("frm_%1_A_borrowinfo").arg(category.prefix));
    setWindowTitle(QStringLiteral("文件借阅历史记录"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(760, 360);
    Qry1->setObjectName(QStringLiteral("Qry1"));
    dbgrid1 = new DbGrid(this);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1"));
    dbgrid1->setEditable(false);
    // Columns are built through the scratch query Qry, while the rows come from Qry1.
    dbgrid1->setColumns(LoanColumns(LoanColumnSet::History, category, *Qry));
    dbgrid1->setDataSet(Qry1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dbgrid1);

    if (window.isValid())
        setWindowColour(window);
    GridAppearance a = dbgrid1->appearance();
    // Using one colour for odd and even rows removes the banding.
    if (control.isValid())
        a.oddColour = a.evenColour = control;
    a.selectedColour = QColor(0, 0, 128);
    dbgrid1->setAppearance(a);
    ColourOpenLoans(dbgrid1, QStringLiteral("ISTATE"), QApplication::palette().color(QPalette::ToolTipBase));
    FormCreate();
}

void Tfrm_V_A_borrowinfo::ShowHistory(const Category &category, qint64 aiid, const QColor &window,
                                      const QColor &control, QWidget *parent)
{
    Tfrm_V_A_borrowinfo f(category, aiid, window, control, parent);
    f.exec();
}

void Tfrm_V_A_borrowinfo::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // A second show does not rerun the statement.
    if (!Qry1->isActive())
        OpenQuery(*Qry1, borrowing::HistoryStatement(m_category, QString::number(m_aiid)));
}
