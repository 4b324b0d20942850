#pragma once
// The return dialog ("文件归还"): closes one loan with its actual return date and marks
// the record as back once none of its loans is open any more.

#include "borrowing/loan_form.h"

class Query;

class Tfrm_V_A_borrowedit : public LoanForm
{
    Q_OBJECT

public:
    Tfrm_V_A_borrowedit(const Category &category, qint64 iid, qint64 aiid, const QColor &window = QColor(),
                        const QColor &control = QColor(), QWidget *parent = nullptr);

    // Shows the dialog modally; returns whether the loan was returned.
    static bool ShowReturn(const Category &category, qint64 iid, qint64 aiid, const QColor &window,
                           const QColor &control, QWidget *parent = nullptr);

    Query *Qry1;   // the loan
    Query *Qry2;   // the record

    bool saved() const { return m_saved; }

public slots:
    void btnSaveClick() override;

protected:
    void FormShow() override;

private:
    void showLoan();

    qint64 m_iid;
    qint64 m_aiid;
    bool m_saved = false;
};
