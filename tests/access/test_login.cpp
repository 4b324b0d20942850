// The login window: lookup, password check, remembered-value rows, refusal to close.

#include <QtTest>
#include <QLineEdit>
#include <QPushButton>

#include "access/sys_login.h"
#include "common/base_var.h"
#include "common/base_func.h"
#include "test_support.h"

using testing_support::addEngineRows;

namespace {
qint64 count(const QString &sql)
{
    Query q;
    return OpenQuery(q, sql) ? q.field(0).asInteger() : -1;
}
}

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init() { Session().clear(); }

    void paths_data() { addEngineRows(); }
    void paths()
    {
        RUVO_ENGINE_FIXTURE(f);
        f->sql(QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD,IRADD,IRSET) values('0101','张三','Ab c',1,0)"));
        f->sql(QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD,IRADD) values('O''B','奥','',1)"));

        Tfrm_sys_login w;
        QCOMPARE(w.windowTitle(), QString());
        QCOMPARE(w.btnOk->text(), QStringLiteral("确  定"));
        QCOMPARE(w.edtbh->maxLength(), 20);
        QCOMPARE(w.edtpassword->echoMode(), QLineEdit::Password);

        // Unknown number: message, field cleared.
        w.edtbh->setText(QStringLiteral("9999"));
        w.edtbhExit();
        QCOMPARE(f->msgs().last(), QStringLiteral("没有此操作用户！"));
        QVERIFY(w.edtbh->text().isEmpty());
        QVERIFY(Session().userId.isEmpty());

        // Wrong case of the password is refused; the blank counts.
        w.edtbh->setText(QStringLiteral(" 0101 "));
        w.edtbhExit();
        QCOMPARE(Session().userName, QStringLiteral("张三"));
        QVERIFY(Session().has(QStringLiteral("IRADD")));
        QVERIFY(!Session().has(QStringLiteral("IRSET")));
        w.edtpassword->setText(QStringLiteral("ab c"));
        w.btnOkClick();
        QCOMPARE(f->msgs().last(), QStringLiteral("密码不正确！"));
        QVERIFY(w.edtpassword->text().isEmpty());
        QVERIFY(!w.accepted());
        QVERIFY(w.isVisible() == false || w.result() != QDialog::Accepted);
        w.edtpassword->setText(QStringLiteral("Ab c"));
        w.btnOkClick();
        QVERIFY(w.accepted());
        QCOMPARE(w.result(), int(QDialog::Accepted));

        // One remembered-value row per catalogue field in every category.
        for (const QString &t : {QStringLiteral("V_A"), QStringLiteral("U_A"), QStringLiteral("T_A"), QStringLiteral("R_A")})
            QCOMPARE(count(QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='0101' and STABLE='%1'").arg(t)), 38);

        // A user with an empty password and a quote in the number logs in with an empty field.
        Tfrm_sys_login w2;
        w2.edtbh->setText(QStringLiteral("O'B"));
        w2.edtbhExit();
        QCOMPARE(Session().userName, QStringLiteral("奥"));
        w2.btnOkClick();
        QVERIFY(w2.accepted());
        QCOMPARE(count(QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='O''B'")), 152);
    }

    void existingRowsAreKept_data() { addEngineRows(); }
    void existingRowsAreKept()
    {
        RUVO_ENGINE_FIXTURE(f);
        // A single existing row for V_A means no new rows for V_A at a later login.
        f->sql(QStringLiteral("insert into S_NEWVALUE(SUSERID,STABLE,SFIELD,SNEWVALUE) values('0000','V_A','AS01','x')"));
        Tfrm_sys_login w;
        w.edtbh->setText(QStringLiteral("0000"));
        w.edtbhExit();
        QCOMPARE(Session().userName, QStringLiteral("系统管理员"));
        for (const QString &r : RightColumns())
            QVERIFY2(Session().has(r), qPrintable(r));
        w.btnOkClick();
        QVERIFY(w.accepted());
        QCOMPARE(count(QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='0000' and STABLE='V_A'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='0000' and STABLE='T_A'")), 38);
    }

    void refusesToCloseBeforeSuccess()
    {
        auto f = std::make_unique<testing_support::Fixture>(QStringLiteral("0"));
        QVERIFY(f->ok());
        QVERIFY(f->startDataModule());
        Tfrm_sys_login w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        w.reject();   // Esc
        QVERIFY(w.isVisible());
        // Empty number: OK only puts the focus back.
        w.btnOkClick();
        QVERIFY(w.isVisible());
        QVERIFY(f->msgs().entries.isEmpty());
        // Enter in the number field moves on to the password and looks the user up.
        w.edtbh->setFocus();
        w.edtbh->setText(QStringLiteral("0000"));
        QTest::keyClick(w.edtbh, Qt::Key_Return);
        QTRY_VERIFY(w.edtpassword->hasFocus());
        QCOMPARE(Session().userId, QStringLiteral("0000"));
        // Enter in the password field moves to "确  定" and a further Enter presses it.
        QTest::keyClick(w.edtpassword, Qt::Key_Return);
        QTRY_VERIFY(w.btnOk->hasFocus());
        QTest::keyClick(w.btnOk, Qt::Key_Return);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));

        // "退  出" ends the login without a user.
        Tfrm_sys_login w2;
        w2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w2));
        w2.btnCancel->click();
        QVERIFY(!w2.isVisible());
        QCOMPARE(w2.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
