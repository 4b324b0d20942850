// The user screen (list, new users' rights, the reserved user) and the password screen.

#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/sys_password.h"
#include "access/sys_user.h"
#include "common/base_var.h"
#include "common/base_func.h"
#include "test_support.h"

using testing_support::addEngineRows;

namespace {

QString value(const QString &sql)
{
    Query q;
    return OpenQuery(q, sql) && !q.isEmpty() ? q.field(0).asString() : QStringLiteral("<none>");
}

// Returns -1 when the query cannot run, so a failing statement can never match a real count such
// as 0 or 1.
qint64 count(const QString &sql)
{
    Query q;
    return OpenQuery(q, sql) ? q.field(0).asInteger() : -1;
}

// Fills the session directly instead of going through the login window. It clears first so that
// rights from an earlier test cannot leak in. The user name is set to the number, and every right
// column is granted with the value 1.
void logIn(const QString &id, const QString &password)
{
    Session().clear();
    Session().userId = id;
    Session().userName = id;
    Session().password = password;
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
}

}

class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts with no logged-in user.
    void init() { Session().clear(); }

    void userList_data() { addEngineRows(); }
    // The insert gives the list exactly one ordinary user beside the reserved "0000", which the
    // first check confirms is present in the table.
    void userList()
    {
        RUVO_ENGINE_FIXTURE(f);
        f->sql(QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD,IRADD) values('0101','张三','x',1)"));
        QCOMPARE(count(QStringLiteral("select count(*) from S_USER where SUSERID='0000'")), 1);

        Tfrm_sys_user w;
        QCOMPARE(w.windowTitle(), QStringLiteral("用户设置"));
        QVERIFY(w.lblNotice->text().startsWith(QStringLiteral(" 提示：0000 为系统保留用户")));
        QVERIFY(w.Qry1->isActive());
        // "0000" is never listed.
        QCOMPARE(w.Qry1->recordCount(), 1);
        QCOMPARE(w.Qry1->fieldByName(QStringLiteral("SUSERID")).asString(), QStringLiteral("0101"));

        QStringList titles;
        QStringList checks;
        // Column titles are collected in display order. Only check-box columns add their field
        // name, upper-cased, so the comparison ignores the case the grid uses for the field.
        for (const DbGridColumn &c : w.dbgrid1->columns()) {
            titles << c.title;
            if (c.checkBox)
                checks << c.field.toUpper();
        }
        QCOMPARE(titles, QStringList({"用户编号", "用户名称", "密码", "增加", "删除", "修改", "批量修改", "批量删除", "导入",
                                      "导出", "打印", "借阅", "设置", "附件打开", "附件另存", "附件增加", "附件删除"}));
        QCOMPARE(checks, QStringList({"IRADD", "IRDEL", "IREDIT", "IRBATCH", "IR4", "IRINPUT", "IREXPORT", "IRPRINT",
                                      "IRBORROW", "IRSET", "IRBIN", "IR1", "IR2", "IR3"}));

        // A new user gets every right, the reserved flags included.
        w.tlbAdd->trigger();
        w.Qry1->fieldByName(QStringLiteral("SUSERID")).setValue(QStringLiteral("0202"));
        w.Qry1->fieldByName(QStringLiteral("SUSERNAME")).setValue(QStringLiteral("O'Neil"));
        w.Qry1->fieldByName(QStringLiteral("SPASSWORD")).setValue(QStringLiteral("p w"));
        w.tlbSave->trigger();
        QVERIFY(f->msgs().entries.isEmpty());
        // 32 matches the 14 rights plus the 18 reserved flags that the admin test counts on the
        // reserved user.
        QCOMPARE(NewUserRightColumns().size(), 32);
        QVERIFY(!NewUserRightColumns().contains(QStringLiteral("IRS")));
        for (const QString &c : NewUserRightColumns())
            QVERIFY2(value(QStringLiteral("select %1 from S_USER where SUSERID='0202'").arg(c)) == QLatin1String("1"),
                     qPrintable(c));
        // The quote in "O'Neil" must survive the save unchanged.
        QCOMPARE(value(QStringLiteral("select SUSERNAME from S_USER where SUSERID='0202'")), QStringLiteral("O'Neil"));

        // A right taken away is written when the row is saved.
        w.tlbEdit->trigger();
        w.Qry1->fieldByName(QStringLiteral("IRSET")).setValue(0);
        w.tlbSave->trigger();
        QCOMPARE(value(QStringLiteral("select IRSET from S_USER where SUSERID='0202'")), QStringLiteral("0"));

        // Delete asks first; the reserved user stays whatever happens.
        f->msgs().answers = {true};
        w.tlbDel->trigger();
        QCOMPARE(f->msgs().last(), QStringLiteral("删除后将不能再恢复，确认要删除吗？"));
        QCOMPARE(count(QStringLiteral("select count(*) from S_USER where SUSERID='0202'")), 0);
        // After 0202 is gone, first() moves to the one remaining row, 0101. The second confirmed
        // delete empties the list, and the reserved user must still be in the table afterwards.
        w.Qry1->first();
        f->msgs().answers = {true};
        w.tlbDel->trigger();
        QVERIFY(w.Qry1->isEmpty());
        f->msgs().clear();
        w.tlbDel->trigger();   // empty list: no question
        QVERIFY(f->msgs().entries.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from S_USER where SUSERID='0000'")), 1);
    }

    // The fixture here has no engine rows. logIn grants every right, and IRSET is then set back to
    // 0, so the setup right is the only one missing.
    void userScreenNeedsSetupRight()
    {
        auto f = std::make_unique<testing_support::Fixture>(QStringLiteral("0"));
        QVERIFY(f->ok());
        QVERIFY(f->startDataModule());
        logIn(QStringLiteral("0101"), QString());
        Session().rights.insert(QStringLiteral("IRSET"), 0);
        ShowUserSetup(QColor(Qt::white), QColor(Qt::white));   // returns at once: no window
        QCOMPARE(f->msgs().last(), QStringLiteral("您现登录的帐号无<设置>权限,请找管理员在用户设置在增加<设置>权限"));
    }

    void passwordPaths_data() { addEngineRows(); }
    // Steps run in order on one window. Each step keeps the field contents left by the one before:
    // Edit1 stays "Old1" and edit2 stays "New" or empty, as the checks show.
    void passwordPaths()
    {
        RUVO_ENGINE_FIXTURE(f);
        f->sql(QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD) values('0101','张三','Old1')"));
        logIn(QStringLiteral("0101"), QStringLiteral("Old1"));

        Tfrm_sys_password w;
        QCOMPARE(w.windowTitle(), QStringLiteral("密码设置"));
        // The title bar has no close button; closing is also refused in code further down.
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        for (QLineEdit *e : {w.Edit1, w.edit2, w.edit3}) {
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            QCOMPARE(e->maxLength(), 20);
        }
        QCOMPARE(w.btnOk->text(), QStringLiteral("确认"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Wrong old password (case counts): only the old field is cleared.
        w.Edit1->setText(QStringLiteral("old1"));
        w.edit2->setText(QStringLiteral("New"));
        w.edit3->setText(QStringLiteral("New"));
        w.btnOk->click();
        QCOMPARE(f->msgs().last(), QStringLiteral("原密码不正确！"));
        QVERIFY(w.Edit1->text().isEmpty());
        QCOMPARE(w.edit2->text(), QStringLiteral("New"));
        QVERIFY(w.isVisible());

        // Mismatch (a trailing blank counts): both new fields cleared.
        w.Edit1->setText(QStringLiteral("Old1"));
        // edit2 still holds "New" from the step before, so "New " differs from it only by the
        // trailing blank.
        w.edit3->setText(QStringLiteral("New "));
        w.btnOk->click();
        QCOMPARE(f->msgs().last(), QStringLiteral("确认密码不一致！"));
        QVERIFY(w.edit2->text().isEmpty() && w.edit3->text().isEmpty());
        QCOMPARE(w.Edit1->text(), QStringLiteral("Old1"));
        QVERIFY(w.isVisible());
        // Neither failed attempt may touch the stored password.
        QCOMPARE(value(QStringLiteral("select SPASSWORD from S_USER where SUSERID='0101'")), QStringLiteral("Old1"));

        // The window refuses to close on its own; Esc included.
        QVERIFY(!w.close());
        w.reject();
        QVERIFY(w.isVisible());

        // Success: stored, taken by the session, the window closes.
        w.edit2->setText(QStringLiteral("it's"));
        w.edit3->setText(QStringLiteral("it's"));
        w.btnOk->click();
        QCOMPARE(f->msgs().last(), QStringLiteral("密码修改成功！"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(value(QStringLiteral("select SPASSWORD from S_USER where SUSERID='0101'")), QStringLiteral("it's"));
        QCOMPARE(Session().password, QStringLiteral("it's"));
        // The reserved user's password must not change, so the update is limited to the logged-in
        // user.
        QCOMPARE(value(QStringLiteral("select SPASSWORD from S_USER where SUSERID='0000'")) == QStringLiteral("it's"), false);
    }

    // The fixture is built the same way as in userScreenNeedsSetupRight, and the user row is
    // inserted by hand.
    void emptyPasswordAndCancel()
    {
        auto f = std::make_unique<testing_support::Fixture>(QStringLiteral("0"));
        QVERIFY(f->ok());
        QVERIFY(f->startDataModule());
        f->sql(QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD) values('0101','张三','Old1')"));
        logIn(QStringLiteral("0101"), QStringLiteral("Old1"));
        {
            // "取消" closes without a change.
            Tfrm_sys_password w;
            w.show();
            w.Edit1->setText(QStringLiteral("Old1"));
            w.btnCancel->click();
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QCOMPARE(value(QStringLiteral("select SPASSWORD from S_USER where SUSERID='0101'")), QStringLiteral("Old1"));
        }
        // Both new fields empty set an empty password.
        Tfrm_sys_password w;
        w.show();
        w.Edit1->setText(QStringLiteral("Old1"));
        // The slot is called directly. Both new fields are left empty, and the old one holds the
        // correct password.
        w.btnOkClick();
        QCOMPARE(f->msgs().last(), QStringLiteral("密码修改成功！"));
        QCOMPARE(Session().password, QString());
        QVERIFY(value(QStringLiteral("select SPASSWORD from S_USER where SUSERID='0101'")).isEmpty());
    }
};

QTEST_MAIN(TestUsers)
#include "test_users.moc"
