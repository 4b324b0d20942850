/*
 * Declares the login window. After exec, accepted() tells whether a user passed the password
 * check; the looked-up user stays in the session.
 */
#pragma once
// The login window: admits one user for the whole run.

#include "forms/base_dbform.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Tfrm_sys_login : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_sys_login(QWidget *parent = nullptr);

    QLabel *img1;
    QLabel *lbl1;
    QLabel *Label1;
    QLineEdit *edtbh;
    QLineEdit *edtpassword;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    bool accepted() const { return m_accepted; }

public slots:
    void edtbhExit();
    void btnOkClick();
    void btnCancelClick();

protected:
    void FormCreate() override;
    bool FormCloseQuery() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void seedNewValues();
    // Set only by a successful OK and read by the close query.
    bool m_accepted = false;
    bool m_exiting = false;
};
