#pragma once
// What the lend and return dialogs share: the loan's fields in rows with their labels,
// required marks and the buttons "保存" and "关闭". Enter moves to the next field.

#include "common/category.h"
#include "forms/base_dbform.h"

class NullableDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class LoanForm : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    enum class Kind { Lend, Return };

    QLineEdit *dbedUser;          // "借 阅 人"
    QLineEdit *dbedAim;           // "借阅目的"
    NullableDateEdit *dbtpStart;  // "借阅日期"
    NullableDateEdit *dbtpEnd;    // "归还日期"
    NullableDateEdit *dbtpsjEnd;  // "实际归还日期" (return dialog only)
    QLineEdit *dbedRemark;        // "备   注"
    QPushButton *btnSave;
    QPushButton *btnClose;

    const Category &category() const { return m_category; }

public slots:
    virtual void btnSaveClick() = 0;
    void btnCloseClick() { close(); }

protected:
    LoanForm(Kind kind, const Category &category, const QColor &window, const QColor &control, QWidget *parent);
    // A "*" beside the field of a required value.
    QLabel *markRequired(QWidget *field, const QString &name);

    Category m_category;

private:
    QGridLayout *m_grid;
};
