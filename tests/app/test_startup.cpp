// Start-up: the connection, the per-category state, the basic settings and the
// server-address dialog.

#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "access/base_conn.h"
#include "common/base_dm.h"
#include "common/base_var.h"
#include "common/base_func.h"
#include "test_support.h"

using testing_support::addEngineRows;
using testing_support::Fixture;

// Qt Test cases for data-module start-up: the S_SET defaults written on first start, per-category
// tree levels, captions and attachment roots, FTP setting checks, a missing or invalid local
// database, and the server-address dialog.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Each row added by addEngineRows runs bootstrapOnEmptySettings once.
    void bootstrapOnEmptySettings_data() { addEngineRows(); }
    void bootstrapOnEmptySettings()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        // The row count after the first start is the baseline, and later starts must keep it,
        // which shows that names already present are not inserted again.
        QVERIFY(OpenQuery(q, QStringLiteral("select count(*) from S_SET")));
        const qint64 before = q.field(0).asInteger();   // the supplied FTP rows
        QCOMPARE(App().sysTitle, QStringLiteral("Lirvane资料档案管理系统V12.0"));
        QCOMPARE(App().modCaption, QStringLiteral("资料档案管理"));
        QCOMPARE(App().category(QStringLiteral("03")).name, QStringLiteral("会计档案"));
        QVERIFY(OpenQuery(q, QStringLiteral("select SNAME, SVALUE from S_SET where SNAME in "
                                            "('V_SYS','V_MOD','ZLGLTree01','ZLGLTree02','ZLGLTree03','ZLGLTree04')")));
        // Six rows for the six names, so the first start wrote each default.
        QCOMPARE(q.recordCount(), 6);

        // A second start inserts nothing and reads the stored values.
        f->sql(QStringLiteral("update S_SET set SVALUE='本单位档案' where SNAME='V_SYS'"));
        // Restarting over the same database runs the bootstrap again, and the title must now come
        // from the edited V_SYS row rather than the default.
        QVERIFY(f->startDataModule());
        QVERIFY(OpenQuery(q, QStringLiteral("select count(*) from S_SET")));
        QCOMPARE(q.field(0).asInteger(), before);
        QCOMPARE(App().sysTitle, QStringLiteral("本单位档案"));
        // No message of any kind is recorded by a start over complete settings.
        QVERIFY(f->msgs().entries.isEmpty());

        // Only V_MOD missing: the stored default and the remembered caption agree.
        f->sql(QStringLiteral("delete from S_SET where SNAME='V_MOD'"));
        QVERIFY(f->startDataModule());
        QCOMPARE(App().modCaption, QStringLiteral("资料档案管理"));
        QVERIFY(OpenQuery(q, QStringLiteral("select SVALUE from S_SET where SNAME='V_MOD'")));
        // The re-inserted row holds the same string as the in-memory caption.
        QCOMPARE(q.field(0).asString(), App().modCaption);
        QVERIFY(OpenQuery(q, QStringLiteral("select count(*) from S_SET")));
        // The count is back at the baseline: one row deleted, one row re-inserted.
        QCOMPARE(q.field(0).asInteger(), before);
    }

    void perCategoryState_data() { addEngineRows(); }
    // Builds tree levels from hand-made S_TREE rows for V_A and checks that category 01 keeps only
    // the ordered levels, that categories without rows get depth 0, and how captions and
    // attachment roots are derived.
    void perCategoryState()
    {
        RUVO_ENGINE_FIXTURE(f);
        // With S_TREE emptied, only the V_A rows below exist, so every other category starts with
        // no levels.
        f->sql(QStringLiteral("delete from S_TREE"));
        f->sql(QStringLiteral("delete from S_ORDER where STABLE='T_A'"));
        f->sql(QStringLiteral("insert into S_TREE(STABLE,INO,SFIELD) values('V_A',1,'AI01')"));
        f->sql(QStringLiteral("insert into S_TREE(STABLE,INO,SFIELD) values('V_A',2,'AC03')"));
        // Rows with INO 6 and 0 are stored but are not expected among the levels: depth ends at 2.
        f->sql(QStringLiteral("insert into S_TREE(STABLE,INO,SFIELD) values('V_A',6,'AS01')"));
        f->sql(QStringLiteral("insert into S_TREE(STABLE,INO,SFIELD) values('V_A',0,'AS02')"));
        f->sql(QStringLiteral("update S_FIELD set SFIELDNAME1='甲' where STABLE='U_A' and SFIELD='AS03'"));
        f->sql(QStringLiteral("update S_FIELD set SFIELDNAME1='甲' where STABLE='U_A' and SFIELD='AS04'"));
        f->sql(QStringLiteral("delete from S_FIELD where STABLE='R_A' and SFIELD='AS05'"));
        QVERIFY(f->startDataModule());

        const TreeLevels &v = App().category(QStringLiteral("01")).treeLevels;
        QCOMPARE(v.level[0].field, QStringLiteral("AI01"));
        // In this data the type equals the second character of the field name: AI01 gives I, AC03
        // gives C.
        QCOMPARE(v.level[0].type, QStringLiteral("I"));
        QCOMPARE(v.level[1].field, QStringLiteral("AC03"));
        QCOMPARE(v.level[1].type, QStringLiteral("C"));
        QCOMPARE(v.depth(), 2);
        QCOMPARE(App().category(QStringLiteral("02")).treeLevels.depth(), 0);
        QCOMPARE(App().category(QStringLiteral("03")).sortClause, QString());

        const CaptionList &u = App().category(QStringLiteral("02")).captions;
        QCOMPARE(u.caption(QStringLiteral("AS03")), QStringLiteral("甲"));
        // Lookup ignores case: 'as04' finds the caption stored for AS04.
        QCOMPARE(u.caption(QStringLiteral("as04")), QStringLiteral("甲"));
        // A field removed from S_FIELD yields an empty caption rather than a failure.
        QCOMPARE(App().category(QStringLiteral("04")).captions.caption(QStringLiteral("AS05")), QString());

        const QString root = App().category(QStringLiteral("01")).attachRoot;
        // Mode "0" places the attachment root under the fixture's folder, and other modes keep the
        // bare path.
        if (f->mode() == QLatin1String("0"))
            QCOMPARE(root, f->folder() + QStringLiteral("/V_UPFILE"));
        else
            QCOMPARE(root, QStringLiteral("/V_UPFILE"));
    }

    void ftpDisabledNeverConnects()
    {
        // Without a PostgreSQL server the test is skipped, unless mustHavePg requires the server,
        // in which case it fails.
        if (!testing_support::pgConfigured()) {
            if (testing_support::mustHavePg())
                QFAIL("PostgreSQL test server not configured");
            QSKIP("PostgreSQL test server not configured");
        }
        Fixture f(QStringLiteral("1"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(f.startDataModule());
        // The supplied rows say FTPENABLED=0: nothing is configured.
        QCOMPARE(App().ftpEnabled, QStringLiteral("0"));
        // With FTP off, the port reads 21 and the user and password stay empty.
        QCOMPARE(App().ftpPort, 21);
        QVERIFY(App().ftpUser.isEmpty() && App().ftpPassword.isEmpty());
        // An enabled FTP with a port that is no number stops start-up with a stop box.
        f.sql(QStringLiteral("update S_SET set SVALUE='1' where SNAME='FTPENABLED'"));
        // '2x1' is not a whole number, so the port check after enabling FTP must fail.
        f.sql(QStringLiteral("update S_SET set SVALUE='2x1' where SNAME='FTPPORT'"));
        f.msgs().clear();
        // startDataModule still returns true, and the failure shows only as one Stop message.
        QVERIFY(f.startDataModule());
        QCOMPARE(f.msgs().texts(Messages::Kind::Stop).size(), 1);
        QVERIFY(App().sysTitle.isEmpty());   // the remaining steps did not run
    }

    void missingLocalDatabase()
    {
        QTemporaryDir dir;
        RecordingMessages msgs;
        setMessages(&msgs);
        // Mode "0" looks for data100.dbf in the given folder, and the fresh temporary folder has
        // none.
        Tfrm_base_dm dm(dir.path(), QStringLiteral("0"));
        QVERIFY(dm.create());             // the login still appears
        QVERIFY(!dm.connected());
        QCOMPARE(msgs.entries.size(), 1);
        QCOMPARE(msgs.entries[0].kind, Messages::Kind::Stop);
        QCOMPARE(msgs.entries[0].title, kAppTitle);
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/data100.dbf")));   // no empty file appears
        // A file that is not a database is refused as well.
        QFile junk(dir.path() + QStringLiteral("/data100.dbf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' form a file that is not a database, and it must be refused just like a
        // missing one.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        msgs.clear();
        Tfrm_base_dm dm2(dir.path(), QStringLiteral("0"));
        QVERIFY(dm2.create());
        QVERIFY(!dm2.connected());
        QCOMPARE(msgs.texts(Messages::Kind::Stop).size(), 1);
        // Clears the global sink so that nothing later writes into this stack object after it is
        // destroyed.
        setMessages(nullptr);
    }

    void unreachableServerAsksForAddress()
    {
        QTemporaryDir dir;
        RecordingMessages msgs;
        setMessages(&msgs);
        {
            // The scope closes the QSettings, so the value is on disk before the data module reads
            // the file.
            QSettings ini(CliCfgPath(dir.path()), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Database/ServerName"), QStringLiteral("127.0.0.1,1"));
        }
        Tfrm_base_dm dm(dir.path(), QStringLiteral("1"));
        QStringList asked;
        // Replaces the dialog with a lambda that records the offered address and declines,
        // standing for the exit button.
        dm.askServerAddress = [&](QString &server) {
            asked << server;
            return false;   // "退出"
        };
        QVERIFY(!dm.create());   // the program ends without a login
        // The dialog is asked exactly once, and it is offered the address from CliCfg.ini
        // unchanged.
        QCOMPARE(asked, QStringList{QStringLiteral("127.0.0.1,1")});
        setMessages(nullptr);
    }

    void serverAddressDialog()
    {
        QTemporaryDir dir;
        const QString ini = CliCfgPath(dir.path());
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("common/ServiceAddr"), QStringLiteral("10.1.2.3"));
            s.setValue(QStringLiteral("Database/ServerName"), QStringLiteral("10.1.2.3,7789"));
        }
        Tfrm_base_conn dlg(ini);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("服务端IP设置"));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("edt1"))->text(), QStringLiteral("10.1.2.3"));
        QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("btn2")));
        // The surrounding spaces must be trimmed before saving.
        dlg.edt1->setText(QStringLiteral("  db.example  "));
        dlg.btn1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Only the host part is replaced, and the port ',7789' of the old ServerName is kept.
        QCOMPARE(dlg.serverText(), QStringLiteral("db.example,7789"));
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("common/ServiceAddr")).toString(), QStringLiteral("db.example"));
        QCOMPARE(s.value(QStringLiteral("Database/ServerName")).toString(), QStringLiteral("db.example,7789"));
        // Accepting also copies the host into FTP/ServerName.
        QCOMPARE(s.value(QStringLiteral("FTP/ServerName")).toString(), QStringLiteral("db.example"));

        // "退出" writes nothing.
        Tfrm_base_conn again(ini);
        again.edt1->setText(QStringLiteral("other"));
        again.btn2->click();
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QSettings s2(ini, QSettings::IniFormat);
        // This is still the address saved by the first dialog, so the rejected one changed
        // nothing.
        QCOMPARE(s2.value(QStringLiteral("common/ServiceAddr")).toString(), QStringLiteral("db.example"));
    }
};

// Generates main(), which creates the application object and runs every private slot.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
