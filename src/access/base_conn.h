#pragma once
// The dialog that asks for the database server's address (network build).

#include "forms/base_form.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tfrm_base_conn : public Tfrm_base_form
{
    Q_OBJECT

public:
    // iniPath: the CliCfg.ini to read and write.
    explicit Tfrm_base_conn(const QString &iniPath, QWidget *parent = nullptr);

    // Shows the dialog for the program folder's CliCfg.ini. On "确定" returns true and
    // sets serverText to the typed address + ",7789".
    static bool Execute(QString &serverText);

    QString serverText() const { return m_serverText; }

    QPlainTextEdit *Memo1;
    QLineEdit *edt1;
    QPushButton *btn1;
    QPushButton *btn2;

public slots:
    void btn1Click();

private:
    QString m_iniPath;
    QString m_serverText;
};
