// The full text of attachments: a PDF's text layer and OCR of a scanned picture, kept per
// attachment, found through the query panel's "附件全文" condition; and the upgrade that
// brings older databases the text tables.

#include <QtTest>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "admin_db.h"
#include "attach_support.h"
#include "attachments/bin_store.h"
#include "attachments/bin_text.h"
#include "browser/condition_builder.h"
#include "common/base_func.h"
#include "common/base_var.h"

using namespace attach_testing;

namespace {

QStringList column(const QString &sql)
{
    Query q;
    QStringList l;
    if (OpenQuery(q, sql)) {
        q.fetchAll();
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.text(r, 0);
    }
    return l;
}

QByteArray pdfWithText(const QString &text)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&b);
        QPainter p(&w);
        QFont f = p.font();
        f.setPointSize(24);
        p.setFont(f);
        p.drawText(QRect(0, 0, w.width(), w.height() / 4), Qt::AlignCenter, text);
    }
    return b.data();
}

QByteArray scanOf(const QString &text)
{
    QImage img(1200, 300, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(72);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

} // namespace

class TestBinText : public QObject
{
    Q_OBJECT

private slots:
    void readAndSearch()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        // Three records are added here, which makes record keys 1, 2 and 3 for the attachments
        // below: a PDF with a text layer, a picture that only OCR can read, and a .doc whose bytes
        // spell CONTRACT.
        f->sql("insert into V_A(AS01) values('with the contract')");
        f->sql("insert into V_A(AS01) values('with the invoice')");
        f->sql("insert into V_A(AS01) values('nothing read')");
        BinStore &s = BinStore::instance();
        const QString folder = App().category("01").attachRoot;
        QVERIFY(s.BinAdd("V_BIN", folder, 1, "contract.PDF", ".PDF", BinStore::Content::data(pdfWithText("CONTRACT 2024 Lirvane"))));
        QVERIFY(s.BinAdd("V_BIN", folder, 2, "scan.png", ".png", BinStore::Content::data(scanOf("INVOICE 4711"))));
        // The run reads two texts, so the .doc yields none, and record 3 is never found by a word
        // search even though its bytes hold the word CONTRACT.
        QVERIFY(s.BinAdd("V_BIN", folder, 3, "notes.doc", ".doc", BinStore::Content::data("CONTRACT")));

        const BinTextRun run = ReadMissingTexts(*CategoryByCode("01"));
        QCOMPARE(run.read, 2);
        QCOMPARE(run.failed, 0);
        // A second run finds every attachment already has its text, so it reads nothing.
        QCOMPARE(ReadMissingTexts(*CategoryByCode("01")).read, 0);   // nothing left to read
        // Texts are ordered by IID, so the PDF's text comes first and the scan's second.
        const QStringList texts = column("select STEXT from V_BINTEXT order by IID");
        QVERIFY2(texts.value(0).contains("CONTRACT 2024"), qPrintable(texts.value(0)));
        QVERIFY2(texts.value(1).contains("INVOICE"), qPrintable(texts.value(1)));

        // Every word typed must be in the text; the word's quote does not break the statement.
        const struct { const char *typed; QStringList found; } cases[] = {
            {"CONTRACT", {"1"}}, {"invoice", {"2"}}, {"Lirvane", {"1"}}, {"2024  CONTRACT", {"1"}},
            {"CONTRACT 4711", {}}, {"O'Brien", {}}, {"   ", {"1", "2", "3"}}};
        // Every word typed must appear: "CONTRACT 4711" matches nothing because no single text has
        // both words, "invoice" finds INVOICE whatever the case, extra spaces are ignored, and
        // blank input adds no condition, so all three records come back.
        for (const auto &c : cases) {
            QueryPanelValues v;
            v.binText = QString::fromUtf8(c.typed);
            QString cond;
            // BuildConditions writes a fragment that is appended after "where 1=1" on V_A.
            QVERIFY(record_list::BuildConditions(v, *CategoryByCode("01"), "0", &cond));
            QCOMPARE(column("select AIID from V_A a where 1=1" + cond + " order by AIID"), c.found);
        }
        // Neither the reading nor the searching may raise a message to the user.
        QVERIFY(f->msgs().texts().isEmpty());
    }

    void readInTheBackground()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into U_A(AS01) values('x')");
        BinStore &s = BinStore::instance();
        const QString folder = App().category("02").attachRoot;
        // Both attachments belong to record 1 of U_A, so both texts must arrive for the same
        // record.
        QVERIFY(s.BinAdd("U_BIN", folder, 1, "a.pdf", ".pdf", BinStore::Content::data(pdfWithText("FIRST PAGE"))));
        QVERIFY(s.BinAdd("U_BIN", folder, 1, "b.png", ".png", BinStore::Content::data(scanOf("SECOND"))));
        BinTextReader &reader = BinTextReader::instance();
        // The spy exists before readMissing, so an idle signal sent early is still recorded.
        QSignalSpy idle(&reader, &BinTextReader::idle);
        // A transaction of the window's is open while the texts come: they wait for it.
        Transaction t;
        reader.readMissing(*CategoryByCode("02"));
        // readMissing returns at once and leaves the reader busy; the reading goes on behind the
        // test.
        QVERIFY(reader.busy());
        QTest::qWait(300);
        // The transaction is held for 300 ms before the commit, so the reader has to wait for it
        // and still store both texts afterwards.
        t.commit();
        // wait only sees signals that come during the wait; the isEmpty check covers an idle
        // signal that came before.
        QVERIFY(idle.wait(60000) || !idle.isEmpty());
        const QStringList texts = column("select STEXT from U_BINTEXT order by IID");
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.value(0).contains("FIRST PAGE"));
        QVERIFY(texts.value(1).contains("SECOND"));
    }

    // A fresh database is built and then stripped of the V_BINTEXT table, the U_A_AS14 index and
    // the FTPTLS row in S_SET, so that it stands in for an older database the upgrade must
    // complete.
    void upgradeBringsTheTables()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/data100.dbf";
        QString error;
        QVERIFY2(admin::createSqliteDatabase(file, &error), qPrintable(error));
        {
            // The named connection lives only inside this block, so its handle is gone before
            // removeDatabase, which Qt wants for a connection that is no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            for (const char *sql : {"drop table V_BINTEXT", "drop index U_A_AS14", "delete from S_SET where SNAME='FTPTLS'"})
                QVERIFY(QSqlQuery(db).exec(QString::fromLatin1(sql)));
            db.close();
        }
        QSqlDatabase::removeDatabase("old");
        QVERIFY2(admin::upgradeSqliteDatabase(file, &error), qPrintable(error));
        // A second upgrade must also succeed and add nothing twice: the counts below stay at 2 and
        // 1.
        QVERIFY2(admin::upgradeSqliteDatabase(file, &error), qPrintable(error));   // twice: no change
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "new");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // sqlite_master lists tables and indexes by name, so one query checks both.
        QVERIFY(q.exec("select count(*) from sqlite_master where name in ('V_BINTEXT','U_A_AS14')") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(q.exec("select count(*) from S_SET where SNAME='FTPTLS'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        db.close();
    }
};

QTEST_MAIN(TestBinText)
#include "test_bin_text.moc"
