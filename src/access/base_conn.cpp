/*
 * Asks for the database server's address and stores it in the client settings file. The
 * constructor fills the field from the ini key common/ServiceAddr, falling back to 192.168.1.100.
 * Confirming writes the address under three keys, appending the fixed port 7789 for the database,
 * and keeps that server text for Execute to return. Execute builds the dialog for the CliCfgPath
 * of the program folder and returns false when the dialog is left any other way.
 */
#include "access/base_conn.h"

#include "common/base_dm.h"
#include "common/base_var.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

Tfrm_base_conn::Tfrm_base_conn(const QString &iniPath, QWidget *parent)
    : Tfrm_base_form(parent), m_iniPath(iniPath)
{
    setWindowTitle(QStringLiteral("服务端IP设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("说明：\n"
                                       "1.服务端IP地址注意要在输入法半角状态下录入。\n"
                                       "2.服务端IP地址可联系单位管理员获取。\n"
                                       "3.数据库服务端口为7789，附件服务器与数据库服务器使用同一地址。"));
    auto *label = new QLabel(QStringLiteral("服务端IP地址"), this);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("退出"), this);
    btn2->setObjectName(QStringLiteral("btn2"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Memo1, 0, 0, 1, 3);
    grid->addWidget(label, 1, 0);
    grid->addWidget(edt1, 1, 1, 1, 2);
    grid->addWidget(btn1, 2, 1);
    grid->addWidget(btn2, 2, 2);
    resize(420, 240);

    // The address last confirmed, not the server text with its port.
    QSettings ini(m_iniPath, QSettings::IniFormat);
    edt1->setText(ini.value(QStringLiteral("common/ServiceAddr"), QStringLiteral("192.168.1.100")).toString());

    connect(btn1, &QPushButton::clicked, this, &Tfrm_base_conn::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_base_conn::btn1Click()
{
    const QString a = edt1->text().trimmed();
    QSettings ini(m_iniPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("common/ServiceAddr"), a);
    ini.setValue(QStringLiteral("Database/ServerName"), a + QStringLiteral(",7789"));
    ini.setValue(QStringLiteral("FTP/ServerName"), a);
    // Writes the file before the dialog closes, so a later read of the same ini sees the new
    // values.
    ini.sync();
    m_serverText = a + QStringLiteral(",7789");
    accept();
}

bool Tfrm_base_conn::Execute(QString &serverText)
{
    Tfrm_base_conn dlg(CliCfgPath(App().programFolder));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    serverText = dlg.serverText();
    return true;
}
