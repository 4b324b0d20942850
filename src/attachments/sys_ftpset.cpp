/*
 * Builds and runs the dialog that switches the FTP attachment store on or off and edits its
 * connection data in the S_SET table. FormShow copies the matching S_SET rows into the checkboxes
 * and edits. btn1Click writes the non-empty edits and both switches back, then connects or
 * disconnects the FTP client of the shared BinStore. showState reports that client's state on
 * lblState. The connection edits and their labels start hidden, and btnMoreClick shows or hides
 * them together; ShowFtpSettings runs the dialog modally.
 */
#include "attachments/sys_ftpset.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_sys_ftpset::Tfrm_sys_ftpset(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    setObjectName(QStringLiteral("frm_sys_ftpset"));
    setWindowTitle(QStringLiteral("设置附件FTP功能"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("\n开启说明\n\n1.只有需要上传附件原文件或资料时，才开启\n  FTP服务。\n"
                                       "2.上传不了附件， 检查服务端上FTP服务程序\n  是否已开启。\n"
                                       "如有疑问，请与软件供应商技术支持联系。"));
    Memo1->setMinimumSize(320, 170);
    chk1 = new QCheckBox(QStringLiteral("开启附件FTP功能"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chkTls = new QCheckBox(QStringLiteral("加密连接(FTPS)"), this);
    chkTls->setObjectName(QStringLiteral("chkTls"));
    chkTls->setToolTip(QStringLiteral("服务端支持AUTH TLS时才开启"));
    btn1 = new QPushButton(QStringLiteral("保存"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = new QPushButton(QStringLiteral("关闭"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btnMore = new QPushButton(QStringLiteral("连接设置>>"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    // With auto-default off, none of the three buttons makes itself the default button when it
    // takes the focus.
    for (QPushButton *b : {btn1, btn2, btnMore})
        b->setAutoDefault(false);
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setWordWrap(true);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        KeyP(e);
        return e;
    };
    lbl1 = label("lbl1", QStringLiteral("FTP主机IP"));
    lbl2 = label("lbl2", QStringLiteral("端口"));
    lbl3 = label("lbl3", QStringLiteral("用户"));
    lbl4 = label("lbl4", QStringLiteral("密码"));
    dbedHost = edit("dbedHost");
    dbedPort = edit("dbedPort");
    KeyPressCheckInteger(dbedPort);
    dbedUsername = edit("dbedUsername");
    dbedPassword = edit("dbedPassword");
    dbedPassword->setEchoMode(QLineEdit::Password);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Memo1);
    auto *grid = new QGridLayout;
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(dbedHost, 0, 1);
    grid->addWidget(lbl2, 1, 0);
    grid->addWidget(dbedPort, 1, 1);
    grid->addWidget(lbl3, 2, 0);
    grid->addWidget(dbedUsername, 2, 1);
    grid->addWidget(lbl4, 3, 0);
    grid->addWidget(dbedPassword, 3, 1);
    lay->addLayout(grid);
    lay->addWidget(chk1);
    lay->addWidget(chkTls);
    lay->addWidget(lblState);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMore);
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    lay->addLayout(buttons);
    // With a fixed-size constraint the window follows the layout's size hint, so showing or hiding
    // the connection edits grows and shrinks the dialog.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    // The eight connection widgets start hidden as one group; btnMoreClick tests only dbedHost to
    // decide which way to toggle, so all eight must keep the same visibility.
    for (QWidget *w : std::initializer_list<QWidget *>{lbl1, lbl2, lbl3, lbl4, dbedHost, dbedPort, dbedUsername, dbedPassword})
        w->hide();

    connect(btn1, &QPushButton::clicked, this, &Tfrm_sys_ftpset::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfrm_sys_ftpset::btn2Click);
    connect(btnMore, &QPushButton::clicked, this, &Tfrm_sys_ftpset::btnMoreClick);
    FormCreate();
}

void Tfrm_sys_ftpset::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // If the query cannot be opened the form keeps its empty controls and lblState is not filled
    // in.
    if (!OpenQuery(*Qry, QStringLiteral("select sname,svalue from s_set")))
        return;
    for (int r = 0; r < Qry->recordCount(); ++r) {
        // Setting names are matched after trimming and upper-casing, so a row stored as " ftpHost"
        // still fills dbedHost; values are taken as stored, except that FTPTLS is trimmed and
        // FTPENABLED is not.
        const QString name = Qry->text(r, 0).trimmed().toUpper();
        const QString value = Qry->text(r, 1);
        if (name == QLatin1String("FTPENABLED"))
            chk1->setChecked(value == QLatin1String("1"));
        else if (name == QLatin1String("FTPHOST"))
            dbedHost->setText(value);
        else if (name == QLatin1String("FTPPORT"))
            dbedPort->setText(value);
        else if (name == QLatin1String("FTPUSERNAME"))
            dbedUsername->setText(value);
        else if (name == QLatin1String("FTPPASSWORD"))
            dbedPassword->setText(UnscrambleText(value));
        else if (name == QLatin1String("FTPTLS"))
            chkTls->setChecked(value.trimmed() == QLatin1String("1"));
    }
    Qry->close();
    showState();
}

void Tfrm_sys_ftpset::showState()
{
    FtpClient &ftp = BinStore::instance().ftp();
    // The last error text is shown only while the FTP switch is checked; with the switch off an
    // earlier failure is not reported.
    if (ftp.isConnected())
        lblState->setText(QStringLiteral("已连接附件服务器。"));
    else if (chk1->isChecked() && !ftp.lastError().isEmpty())
        lblState->setText(QStringLiteral("未连接附件服务器：") + ftp.lastError());
    else
        lblState->setText(QStringLiteral("未连接附件服务器。"));
}

void Tfrm_sys_ftpset::btn1Click()
{
    BinStore &store = BinStore::instance();
    try {
        const std::pair<QLineEdit *, const char *> keys[] = {
            {dbedHost, "FTPHOST"}, {dbedPort, "FTPPORT"}, {dbedUsername, "FTPUSERNAME"}, {dbedPassword, "FTPPASSWORD"}};
        for (const auto &[e, key] : keys) {
            const QString v = e->text().trimmed();
            // An empty edit leaves its S_SET row unchanged, so clearing a field in the dialog
            // never blanks a stored value.
            if (v.isEmpty())
                continue;
            // Only the password passes through ScrambleText before it is stored, which matches
            // FormShow reading it back through UnscrambleText.
            const QString stored = e == dbedPassword ? ScrambleText(v) : v;
            ExecSql(*Qry, QStringLiteral("update s_set set svalue='") + SqlQuote(stored) + QStringLiteral("' where sname='")
                              + QString::fromLatin1(key) + QLatin1Char('\''));
        }
        // The encryption switch came after the other keys: older databases lack its row.
        const QString tls = chkTls->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        // An update when the FTPTLS row exists and an insert otherwise; a failed count query also
        // leads to the insert.
        if (OpenQuery(*Qry, QStringLiteral("select count(*) from s_set where sname='FTPTLS'")) && Qry->field(0).asInteger() > 0)
            ExecSql(*Qry, QStringLiteral("update s_set set svalue='") + tls + QStringLiteral("' where sname='FTPTLS'"));
        else
            ExecSql(*Qry, QStringLiteral("insert into s_set(sname,svalue) values('FTPTLS','") + tls + QStringLiteral("')"));
        if (chk1->isChecked()) {
            ExecSql(*Qry, QStringLiteral("update s_set set svalue='1' where sname='FTPENABLED'"));
            // An open connection is dropped first, so FtpConnect starts a new connection after the
            // settings above are written.
            if (store.ftp().isConnected())
                store.FtpDisconnect();
            store.FtpConnect();
        } else {
            ExecSql(*Qry, QStringLiteral("update s_set set svalue='0' where sname='FTPENABLED'"));
            store.FtpDisconnect();
        }
    } catch (const DbError &) {
        return;   // shown by ExecSql
    }
    // Reached only when no statement threw, so the state label and the success message appear only
    // after a complete save.
    showState();
    ShowInfo(QStringLiteral("保存成功！"));
}

void Tfrm_sys_ftpset::btn2Click()
{
    close();
}

void Tfrm_sys_ftpset::btnMoreClick()
{
    // Showing or hiding follows dbedHost's current visibility, so each click flips the whole group
    // and the arrows on the button.
    const bool show = !dbedHost->isVisible();
    for (QWidget *w : std::initializer_list<QWidget *>{lbl1, lbl2, lbl3, lbl4, dbedHost, dbedPort, dbedUsername, dbedPassword})
        w->setVisible(show);
    btnMore->setText(show ? QStringLiteral("连接设置<<") : QStringLiteral("连接设置>>"));
}

void ShowFtpSettings(const QColor &window, QWidget *parent)
{
    // The dialog lives on the stack and exec blocks until it is closed, so it is destroyed when
    // this function returns.
    Tfrm_sys_ftpset dlg(parent);
    dlg.setWindowColour(window);
    dlg.exec();
}
