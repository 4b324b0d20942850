/*
 * Lets the session user change his password. FormCreate opens the user's s_user row. OK checks the
 * old password against the session copy and requires the two new entries to match. It reopens the
 * row if the query is closed, then writes the new value through the query before updating the
 * session. The close query closes the query and allows closing only after OK succeeded or Cancel
 * was pressed.
 */
#include "access/sys_password.h"

#include "common/base_var.h"
#include "common/base_func.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfrm_sys_password::Tfrm_sys_password(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    setObjectName(QStringLiteral("frm_sys_password"));
    setWindowTitle(QStringLiteral("密码设置"));
    // No close button: the window leaves only through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Builds each of the three masked 20-character password fields with the same settings.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(20);
        e->setEchoMode(QLineEdit::Password);
        KeyP(e);
        return e;
    };
    Edit1 = edit("Edit1");
    edit2 = edit("edit2");
    edit3 = edit("edit3");
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Neither button becomes the default when it has focus.
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("原 密 码"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("新 密 码"), this), 1, 0);
    grid->addWidget(edit2, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("确认密码"), this), 2, 0);
    grid->addWidget(edit3, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    setTabOrder(Edit1, edit2);
    setTabOrder(edit2, edit3);
    setTabOrder(edit3, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &Tfrm_sys_password::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &Tfrm_sys_password::btnCancelClick);
    FormCreate();
}

void Tfrm_sys_password::FormCreate()
{
    Tfrm_base_dbform::FormCreate();
    m_canClose = false;
    OpenQuery(*Qry, QStringLiteral("select * from s_user where suserid='") + SqlQuote(Session().userId)
                        + QStringLiteral("'"));
}

void Tfrm_sys_password::btnOkClick()
{
    if (Edit1->text() != Session().password) {
        ShowInfo(QStringLiteral("原密码不正确！"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    // Only equality is checked, so two empty entries set an empty password.
    if (edit2->text() != edit3->text()) {
        ShowInfo(QStringLiteral("确认密码不一致！"));
        edit2->clear();
        edit3->clear();
        edit2->setFocus();
        return;
    }
    // Reopens the row when the query is not active, for instance when the open in FormCreate
    // failed; a second failure returns without writing.
    if (!Qry->isActive()
        && !OpenQuery(*Qry, QStringLiteral("select * from s_user where suserid='") + SqlQuote(Session().userId)
                                + QStringLiteral("'")))
        return;
    if (Qry->isEmpty()) {
        // The row went away (deleted by another desk): nothing to write the password to.
        ShowError(QStringLiteral("没有此操作用户！"));
        return;
    }
    const QString password = edit2->text();
    try {
        Qry->edit();
        Qry->fieldByName(QStringLiteral("spassword")).setValue(password);
        Qry->post();
    } catch (const DbError &e) {
        // Cancel drops the pending edit so the query is not left in edit state, and the session
        // keeps the old password.
        Qry->cancel();
        ShowError(SqlErrorText(e));
        return;
    }
    // The session takes the new password only once it is stored.
    Session().password = password;
    ShowInfo(QStringLiteral("密码修改成功！"));
    m_canClose = true;
    accept();
}

void Tfrm_sys_password::btnCancelClick()
{
    m_canClose = true;
    reject();
}

bool Tfrm_sys_password::FormCloseQuery()
{
    // Closes the row on every close request, even when the close is then refused.
    Qry->close();
    return m_canClose;
}

bool ShowPasswordSetup(const QColor &window, QWidget *parent)
{
    Tfrm_sys_password dlg(parent);
    dlg.setWindowColour(window);
    return dlg.exec() == QDialog::Accepted;
}
