/*
 * Closes one loan: a LoanForm of the Return kind where borrower, aim and both planned dates are
 * read-only, leaving the actual return date and remark to edit. FormShow loads the loan into Qry1
 * by IID and the record into Qry2 by AIID once, fills the editors and proposes today as the return
 * date. btnSaveClick requires that date, calls borrowing::ReturnLoan, then reopens both queries.
 * ShowReturn reports through saved() whether a return was stored.
 */
#include "borrowing/V_A_borrowedit.h"

#include "borrowing/borrow_sql.h"
#include "common/base_func.h"
#include "forms/nullable_date_edit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

Tfrm_V_A_borrowedit::Tfrm_V_A_borrowedit(const Category &category, qint64 iid, qint64 aiid, const QColor &window,
                                         const QColor &control, QWidget *parent)
    : LoanForm(Kind::Return, category, window, control, parent), Qry1(new Query(this)), Qry2(new Query(this)),
      m_iid(iid), m_aiid(aiid)
{
    setObjectName(QStringLiteral("frm_%1_A_borrowedit").arg(category.prefix));
    setWindowTitle(QStringLiteral("文件归还"));
    Qry1->setObjectName(QStringLiteral("Qry1"));
    Qry2->setObjectName(QStringLiteral("Qry2"));
    markRequired(dbtpsjEnd, QStringLiteral("lblsjEndX"));
    for (QLineEdit *e : {dbedUser, dbedAim})
        e->setReadOnly(true);
    // The pickers stay visible but cannot be typed into or dropped down.
    for (NullableDateEdit *d : {dbtpStart, dbtpEnd}) {
        d->lineEdit()->setReadOnly(true);
        d->dropButton()->hide();
    }
    FormCreate();
}

bool Tfrm_V_A_borrowedit::ShowReturn(const Category &category, qint64 iid, qint64 aiid, const QColor &window,
                                     const QColor &control, QWidget *parent)
{
    Tfrm_V_A_borrowedit f(category, iid, aiid, window, control, parent);
    f.exec();
    return f.saved();
}

void Tfrm_V_A_borrowedit::FormShow()
{
    LoanForm::FormShow();
    // Loads only on the first show, so showing the dialog again does not overwrite what the clerk
    // typed.
    if (Qry1->isActive())
        return;
    OpenQuery(*Qry1, QStringLiteral("select * from ") + m_category.borrowTable() + QStringLiteral(" where iid=")
                         + QString::number(m_iid));
    OpenQuery(*Qry2, QStringLiteral("select * from ") + m_category.prefix + QStringLiteral("_a where AIid=")
                         + QString::number(m_aiid));
    showLoan();
    // The day it comes back is usually today.
    if (Qry1->isActive() && !Qry1->isEmpty() && dbtpsjEnd->isNull())
        dbtpsjEnd->setDate(QDate::currentDate());
    dbtpsjEnd->lineEdit()->setFocus();
}

void Tfrm_V_A_borrowedit::showLoan()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    // Loan dates are stored as date-times; only the date part goes into the pickers.
    auto date = [this](const char *field) {
        return Qry1->fieldByName(QString::fromLatin1(field)).asDateTime().date();
    };
    dbedUser->setText(Qry1->fieldByName(QStringLiteral("SUSER")).asString());
    dbedAim->setText(Qry1->fieldByName(QStringLiteral("SAIM")).asString());
    dbtpStart->setDate(date("DSDATE"));
    dbtpEnd->setDate(date("DEDATE"));
    dbtpsjEnd->setDate(date("DSJEDATE"));
    dbedRemark->setText(Qry1->fieldByName(QStringLiteral("SREMARK")).asString());
}

void Tfrm_V_A_borrowedit::btnSaveClick()
{
    // Nothing is saved when the loan was not found or has already been saved here.
    if (!btnSave->isEnabled() || !Qry1->isActive() || Qry1->isEmpty())
        return;
    dbtpsjEnd->commitText();
    if (dbtpsjEnd->isNull()) {
        ShowWarning(QStringLiteral("实际归还日期不能为空!"));
        dbtpsjEnd->lineEdit()->setFocus();
        return;
    }
    try {
        borrowing::ReturnLoan(m_category, m_iid, m_aiid, dbtpsjEnd->date(), dbedRemark->text());
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return;
    }
    m_saved = true;
    btnSave->setEnabled(false);
    // Reopens both queries with their own statements so they hold the rows as ReturnLoan left
    // them.
    OpenQuery(*Qry1, Qry1->sql());
    OpenQuery(*Qry2, Qry2->sql());
}
