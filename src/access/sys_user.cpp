/*
 * Builds the user screen on the base data dialog: a red notice above the grid, then a grid with
 * id, name and password text columns. One check box column per right follows, over a query of
 * every user except 0000. New rows start with every flag of NewUserRightColumns set to 1 where the
 * table has that column. ShowUserSetup opens the screen only for a session holding the IRSET
 * right.
 */
#include "access/sys_user.h"

#include "common/base_var.h"
#include "common/base_func.h"

#include <QLabel>
#include <QVBoxLayout>

const QList<UserRightColumn> &UserRightGridColumns()
{
    // Fourteen right columns in display order; by their captions, IR1 to IR3 are the attachment
    // save, add and delete rights and IR4 is batch delete.
    static const QList<UserRightColumn> cols = {
        {QStringLiteral("IRADD"), QStringLiteral("增加")},       {QStringLiteral("IRDEL"), QStringLiteral("删除")},
        {QStringLiteral("IREDIT"), QStringLiteral("修改")},      {QStringLiteral("IRBATCH"), QStringLiteral("批量修改")},
        {QStringLiteral("IR4"), QStringLiteral("批量删除")},     {QStringLiteral("IRINPUT"), QStringLiteral("导入")},
        {QStringLiteral("IREXPORT"), QStringLiteral("导出")},    {QStringLiteral("IRPRINT"), QStringLiteral("打印")},
        {QStringLiteral("IRBORROW"), QStringLiteral("借阅")},    {QStringLiteral("IRSET"), QStringLiteral("设置")},
        {QStringLiteral("IRBIN"), QStringLiteral("附件打开")},   {QStringLiteral("IR1"), QStringLiteral("附件另存")},
        {QStringLiteral("IR2"), QStringLiteral("附件增加")},     {QStringLiteral("IR3"), QStringLiteral("附件删除")},
    };
    return cols;
}

const QStringList &NewUserRightColumns()
{
    // Built once on first call: 32 column names, a superset of the grid's fourteen.
    static const QStringList cols = [] {
        QStringList l;
        for (const char *c : {"IRJ", "IRK", "IRL", "IRM", "IRN", "IRO", "IRP", "IRQ", "IRR", "IRT", "IRU", "IRV",
                              "IRW", "IRX", "IRY", "IRZ", "IRADD", "IRDEL", "IREDIT", "IRBORROW", "IRBIN", "IRPRINT",
                              "IRINPUT", "IREXPORT", "IRBATCH", "IRSET", "IR1", "IR2", "IR3", "IR4", "IR5", "IR6"})
            l << QString::fromLatin1(c);
        return l;
    }();
    return cols;
}

Tfrm_sys_user::Tfrm_sys_user(QWidget *parent)
    : Tfrm_base_dbdialog(parent)
{
    setObjectName(QStringLiteral("frm_sys_user"));
    setWindowTitle(QStringLiteral("用户设置"));
    resize(900, 460);

    lblNotice = new QLabel(QStringLiteral(" 提示：0000 为系统保留用户，为避免误删用户进不了系统问题，0000权限最大，"
                                          "并只能在主界面设置按钮下修改用户密码。"),
                           this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    lblNotice->setContentsMargins(4, 4, 4, 4);
    QPalette p = lblNotice->palette();
    p.setColor(QPalette::WindowText, QColor(180, 0, 0));
    lblNotice->setPalette(p);
    // Placed just above the grid by inserting at the grid's own index in the main layout.
    mainLayout->insertWidget(mainLayout->indexOf(dbgrid1), lblNotice);

    QList<DbGridColumn> cols;
    auto add = [&cols](const QString &field, const QString &title, bool check) {
        DbGridColumn c;
        c.field = field;
        c.title = title;
        c.checkBox = check;
        // Check box columns are 60 wide and centred; text columns keep the default width.
        if (check) {
            c.width = 60;
            c.alignment = Qt::AlignCenter;
        }
        cols << c;
    };
    add(QStringLiteral("SUSERID"), QStringLiteral("用户编号"), false);
    add(QStringLiteral("SUSERNAME"), QStringLiteral("用户名称"), false);
    add(QStringLiteral("SPASSWORD"), QStringLiteral("密码"), false);
    for (const UserRightColumn &r : UserRightGridColumns())
        add(r.field, r.caption, true);
    dbgrid1->setColumns(cols);

    // Leaves out the reserved user 0000, so its rights and password cannot be edited here.
    Qry1->setSql(QStringLiteral("select * from s_user where SUSERID<> '0000'"));
    FormCreate();
}

void Tfrm_sys_user::FormCreate()
{
    Tfrm_base_dbdialog::FormCreate();
    openQry1();
}

void Tfrm_sys_user::Qry1NewRecord()
{
    Tfrm_base_dbdialog::Qry1NewRecord();
    for (const QString &c : NewUserRightColumns()) {
        const int i = Qry1->fieldIndex(c);
        // Columns absent from s_user are skipped, so the list may name flags a database lacks.
        if (i >= 0)
            Qry1->setValue(i, 1);
    }
}

void ShowUserSetup(const QColor &window, const QColor &control, QWidget *parent)
{
    if (!Session().has(QStringLiteral("IRSET"))) {
        ShowInfo(QStringLiteral("您现登录的帐号无<设置>权限,请找管理员在用户设置在增加<设置>权限"));
        return;
    }
    Tfrm_sys_user dlg(parent);
    dlg.setColours(window, control);
    dlg.exec();
}
