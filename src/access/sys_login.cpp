/*
 * Logs one user in for the run. Leaving the number field, or pressing OK with a number not yet
 * looked up, reads the user's s_user row into the session: id, name, stored password and one right
 * value per RightColumns entry. OK then compares the typed password with the session copy. It
 * gives every category its per-user remembered-value rows if it has none, and accepts. The close
 * query lets the window close only after acceptance or the exit button.
 */
#include "access/sys_login.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "common/category.h"
#include "common/messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {
// Paints the 420 by 260 login background: a vertical blue-to-light gradient with the title centred
// in bold white near the top. The window takes its fixed size from this picture.
QPixmap backgroundPicture(const QString &title)
{
    QPixmap pm(420, 260);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(58, 86, 140));
    g.setColorAt(1, QColor(214, 226, 241));
    p.fillRect(pm.rect(), g);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 24, pm.width(), 40), Qt::AlignCenter, title);
    return pm;
}
}

Tfrm_sys_login::Tfrm_sys_login(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    setObjectName(QStringLiteral("frm_sys_login"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);

    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    // An empty system title falls back to the program title.
    img1->setPixmap(backgroundPicture(App().sysTitle.isEmpty() ? kAppTitle : App().sysTitle));
    img1->setGeometry(0, 0, 420, 260);
    setFixedSize(img1->pixmap().size());

    auto *box = new QWidget(this);
    box->setGeometry(90, 100, 250, 130);
    auto *grid = new QGridLayout(box);
    lbl1 = new QLabel(QStringLiteral("用户编号"), box);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    Label1 = new QLabel(QStringLiteral("用户密码"), box);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtbh = new QLineEdit(box);
    edtbh->setObjectName(QStringLiteral("edtbh"));
    edtbh->setMaxLength(20);
    edtpassword = new QLineEdit(box);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setMaxLength(20);
    edtpassword->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(QStringLiteral("确  定"), box);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(true);   // Enter on a focused button presses it
    btnCancel = new QPushButton(QStringLiteral("退  出"), box);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(true);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(edtbh, 0, 1, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(edtpassword, 1, 1, 1, 2);
    grid->addWidget(btnOk, 2, 1);
    grid->addWidget(btnCancel, 2, 2);

    setTabOrder(edtbh, edtpassword);
    setTabOrder(edtpassword, btnOk);
    setTabOrder(btnOk, btnCancel);

    KeyP(edtbh);
    KeyP(edtpassword);
    edtbh->installEventFilter(this);   // leaving the number field looks the user up

    connect(btnOk, &QPushButton::clicked, this, &Tfrm_sys_login::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &Tfrm_sys_login::btnCancelClick);
    FormCreate();
}

void Tfrm_sys_login::FormCreate()
{
    Tfrm_base_dbform::FormCreate();
    m_accepted = false;
}

bool Tfrm_sys_login::FormCloseQuery()
{
    return m_accepted || m_exiting;
}

bool Tfrm_sys_login::eventFilter(QObject *o, QEvent *e)
{
    // Only focus leaving the number field triggers the lookup; every event still goes on to the
    // base filter.
    if (o == edtbh && e->type() == QEvent::FocusOut)
        edtbhExit();
    return Tfrm_base_dbform::eventFilter(o, e);
}

void Tfrm_sys_login::edtbhExit()
{
    const QString n = edtbh->text().trimmed();
    if (n.isEmpty())
        return;
    // The number is quoted for SQL; a failed query returns without touching the session.
    if (!OpenQuery(*Qry, QStringLiteral("select * from s_user where suserid='") + SqlQuote(n) + QStringLiteral("'")))
        return;
    if (Qry->isEmpty()) {
        ShowInfo(QStringLiteral("没有此操作用户！"));
        edtbh->clear();
        // Deferred to the next event-loop pass, so the focus change still under way does not
        // override it.
        QTimer::singleShot(0, edtbh, [this] { edtbh->setFocus(); });
        return;
    }
    SessionState &s = Session();
    s.userId = Qry->fieldByName(QStringLiteral("suserid")).asString();
    s.userName = Qry->fieldByName(QStringLiteral("susername")).asString();
    s.password = Qry->fieldByName(QStringLiteral("spassword")).asString();
    // Rights are rebuilt from scratch, and a right column missing from s_user is stored as 0. The
    // user therefore lacks that right rather than keeping a value from an earlier lookup.
    s.rights.clear();
    for (const QString &col : RightColumns()) {
        const int i = Qry->fieldIndex(col);
        s.rights.insert(col, i < 0 ? 0 : int(Qry->field(i).asInteger()));
    }
}

void Tfrm_sys_login::btnOkClick()
{
    if (edtbh->text().isEmpty()) {
        edtbh->setFocus();
        return;
    }
    // The number may have been typed without leaving the field.
    if (edtbh->text().trimmed() != Session().userId) {
        edtbhExit();
        // Stops when the lookup failed: an unknown number clears the field, and a failed query
        // leaves the session id different from the typed one.
        if (edtbh->text().isEmpty() || edtbh->text().trimmed() != Session().userId)
            return;
    }
    // Compared exactly, case and spaces included, with the password read at lookup.
    if (edtpassword->text() != Session().password) {
        m_accepted = false;
        ShowInfo(QStringLiteral("密码不正确！"));
        edtpassword->clear();
        edtpassword->setFocus();
        return;
    }
    // A database failure while seeding stops the login with a message, and the window stays open.
    try {
        seedNewValues();
    } catch (const DbError &e) {
        messages().stop(kAppTitle, e.message());
        return;
    }
    m_accepted = true;
    accept();
}

void Tfrm_sys_login::seedNewValues()
{
    // Every category gets one remembered-value row per catalogue field, once.
    const QString user = SqlQuote(Session().userId);
    for (const Category &c : Categories()) {
        const QString t = c.recordTable();
        // Example: a table that already holds rows for this user is skipped. Otherwise one row per
        // S_FIELD entry of that table is copied in, with the user and table filled in.
        if (!OpenQuery(*Qry, QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='%1' and STABLE='%2'").arg(user, t)))
            throw DbError(QStringLiteral("无法读取用户的默认值"));
        if (Qry->field(0).asInteger() != 0)
            continue;
        ExecSql(*Qry, QStringLiteral("insert into S_NEWVALUE (SUSERID,STABLE,SFIELD) select '%1','%2',SFIELD from "
                                     "S_FIELD where STABLE='%2'").arg(user, t));
    }
}

void Tfrm_sys_login::btnCancelClick()
{
    // Marks an explicit exit so the close query lets the window go without a login.
    m_exiting = true;
    reject();
}
