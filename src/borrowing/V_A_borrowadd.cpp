/*
 * Lends a record: a LoanForm of the Lend kind whose start date is set to today and whose borrower
 * field offers earlier borrowers as completions. btnSaveClick validates the borrower, packs the
 * editors into a LoanInput and hands it to borrowing::LendRecord with the record key and the
 * optional record list. A successful save sets the saved flag and disables the save button, which
 * ShowAdd reports after the modal loop ends.
 */
#include "borrowing/V_A_borrowadd.h"

#include "borrowing/borrow_sql.h"
#include "common/base_func.h"
#include "forms/nullable_date_edit.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

Tfrm_V_A_borrowadd::Tfrm_V_A_borrowadd(const Category &category, qint64 aiid, Query *recordList,
                                       const QColor &window, const QColor &control, QWidget *parent)
    : LoanForm(Kind::Lend, category, window, control, parent), m_aiid(aiid), m_recordList(recordList)
{
    setObjectName(QStringLiteral("frm_%1_A_borrowadd").arg(category.prefix));
    setWindowTitle(QStringLiteral("文件借阅"));
    markRequired(dbedUser, QStringLiteral("lblUserX"));
    // A date set into a date field needs no shift for the server: today in both editions.
    dbtpStart->setDate(QDate::currentDate());
    offerBorrowers();
    FormCreate();
}

bool Tfrm_V_A_borrowadd::ShowAdd(const Category &category, qint64 aiid, Query *recordList, const QColor &window,
                                 const QColor &control, QWidget *parent)
{
    Tfrm_V_A_borrowadd f(category, aiid, recordList, window, control, parent);
    f.exec();
    return f.saved();
}

// Loads names from the first column of the borrowers statement. If that fails, the completer is
// still installed with an empty list. Matching is case-insensitive and anywhere in the name, so
// typing "li" also offers names containing "LI".
void Tfrm_V_A_borrowadd::offerBorrowers()
{
    QStringList names;
    if (OpenQuery(*Qry, borrowing::BorrowersStatement()))
        for (int r = 0; r < Qry->recordCount(); ++r)
            names << Qry->text(r, 0);
    Qry->close();
    auto *completer = new QCompleter(new QStringListModel(names, this), this);
    completer->setObjectName(QStringLiteral("cmpUser"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    dbedUser->setCompleter(completer);
}

void Tfrm_V_A_borrowadd::btnSaveClick()
{
    // Save is disabled after a successful save, so a repeated trigger cannot lend the record
    // twice.
    if (!btnSave->isEnabled())
        return;
    dbtpStart->commitText();
    dbtpEnd->commitText();
    // A borrower of only spaces is refused; the trimmed name is what gets stored.
    if (dbedUser->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("借阅人不能为空!"));
        dbedUser->setFocus();
        return;
    }
    borrowing::LoanInput loan;
    loan.borrower = dbedUser->text().trimmed();
    loan.aim = dbedAim->text();
    loan.lent = dbtpStart->date();
    loan.due = dbtpEnd->date();
    loan.remark = dbedRemark->text();
    try {
        borrowing::LendRecord(m_category, m_aiid, loan, m_recordList);
    } catch (const DbError &e) {
        // Nothing was written; the clerk sees why and may save again.
        ShowError(SqlErrorText(e));
        return;
    }
    m_saved = true;
    btnSave->setEnabled(false);
}
