#pragma once
// The FTP settings: the switch of the FTP attachment store and the connection data
// kept in S_SET. The address and login edits stay hidden until "连接设置" shows them.

#include "forms/base_dbform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tfrm_sys_ftpset : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_sys_ftpset(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QCheckBox *chk1;        // "开启附件FTP功能"
    QCheckBox *chkTls;      // encrypted connection (FTPS)
    QPushButton *btn1;      // "保存"
    QPushButton *btn2;      // "关闭"
    QPushButton *btnMore;   // shows the connection edits
    QLabel *lbl1, *lbl2, *lbl3, *lbl4;
    QLineEdit *dbedHost, *dbedPort, *dbedUsername, *dbedPassword;
    QLabel *lblState;       // whether the client is connected, and why not

public slots:
    void btn1Click();
    void btn2Click();
    void btnMoreClick();

protected:
    void FormShow() override;

private:
    void showState();
};

// Opens the dialog modally in the caller's colour.
void ShowFtpSettings(const QColor &window, QWidget *parent);
