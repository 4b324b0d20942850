#pragma once
// The password screen: the session user changes his own password.

#include "forms/base_dbform.h"

class QLineEdit;
class QPushButton;

class Tfrm_sys_password : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_sys_password(QWidget *parent = nullptr);

    QLineEdit *Edit1;   // "原 密 码"
    QLineEdit *edit2;   // "新 密 码"
    QLineEdit *edit3;   // "确认密码"
    QPushButton *btnOk;
    QPushButton *btnCancel;

public slots:
    void btnOkClick();
    void btnCancelClick();

protected:
    void FormCreate() override;
    bool FormCloseQuery() override;

private:
    bool m_canClose = false;
};

// Opens the password screen painted in the caller's window colour; true when the
// password was changed.
bool ShowPasswordSetup(const QColor &window, QWidget *parent = nullptr);
