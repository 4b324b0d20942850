#pragma once
// The lend dialog ("文件借阅"): one new loan of a record, dated today, and the record
// marked lent, in one transaction. The borrower is required; borrowers of earlier
// loans are offered while typing.

#include "borrowing/loan_form.h"

class Query;

class Tfrm_V_A_borrowadd : public LoanForm
{
    Q_OBJECT

public:
    // recordList: the main window's record list positioned on the record (may be
    // nullptr: the record is then read by its key).
    Tfrm_V_A_borrowadd(const Category &category, qint64 aiid, Query *recordList, const QColor &window = QColor(),
                       const QColor &control = QColor(), QWidget *parent = nullptr);

    // Shows the dialog modally; returns whether a loan was saved.
    static bool ShowAdd(const Category &category, qint64 aiid, Query *recordList, const QColor &window,
                        const QColor &control, QWidget *parent = nullptr);

    bool saved() const { return m_saved; }

public slots:
    void btnSaveClick() override;

private:
    void offerBorrowers();

    qint64 m_aiid;
    Query *m_recordList;
    bool m_saved = false;
};
