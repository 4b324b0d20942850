// Scanning on the SANE test scanner: pages of a feeder batch, their names when stored,
// flipping, the proposed number, a device that is not there, one PDF of a batch.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "attach_support.h"
#include "attachments/jpeg_codec.h"
#include "attachments/sys_scan.h"
#include "common/base_func.h"
#include "common/base_var.h"

using namespace attach_testing;

namespace {

// The tests need SANE_CONFIG_DIR set for the SANE test backend. With CI=true a missing setting is
// a failure, otherwise it is a skip. qFail and qSkip only record the outcome, so every caller
// returns at once when this yields false.
bool saneConfigured()
{
    if (!qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR"))
        return true;
    if (qEnvironmentVariable("CI") == QLatin1String("true"))
        QTest::qFail("SANE test scanner not configured", __FILE__, __LINE__);
    else
        QTest::qSkip("SANE test scanner not configured", __FILE__, __LINE__);
    return false;
}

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

// Scans with the dialog's device and waits for the batch to end.
bool scan(Tfrm_sys_scan &d)
{
    // The spy is made before the click, so a batch that ends at once is still counted.
    QSignalSpy ended(d.scanner(), &SaneScanner::finished);
    d.Button1Click();
    // Neither running nor ended means no scan started, for example because there is no device.
    if (!d.scanner()->isRunning() && ended.isEmpty())
        return false;
    // The batch gets up to 20 s; a finished signal sent before the wait began also counts.
    return ended.wait(20000) || !ended.isEmpty();
}

// A maxPages of 0 scans until the feeder is empty, which is ten pages on the test scanner; 50 dpi
// keeps the pages small and quick to scan.
ScanSettings feeder(int pages)
{
    ScanSettings s;
    s.source = QStringLiteral("Automatic Document Feeder");
    s.maxPages = pages;
    s.resolution = 50;
    return s;
}

} // namespace

class TestScan : public QObject
{
    Q_OBJECT

private slots:
    void feederBatchStoresChosenPages()
    {
        if (!saneConfigured())
            return;
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        // The forty extra rows belong to record 9, yet the number proposed for record 1 is 41, so
        // the proposal counts every row in V_BIN and not only this record's.
        f->sql("insert into V_A(AS01) values('x')");
        // Forty attachments exist: the number proposed is 41.
        f->sql("with recursive n(i) as (select 1 union all select i+1 from n where i<40) "
               "insert into V_BIN(ifid,sfilename,sfileext) select 9,'old'||i,'.doc' from n");
        const QString folder = App().category("01").attachRoot;
        Tfrm_sys_scan d("V_BIN", 1, folder);
        d.show();
        d.settings = feeder(3);
        QVERIFY(scan(d));
        QCOMPARE(d.pages().size(), 3);
        QCOMPARE(d.Edit1->text(), QStringLiteral("41"));
        QCOMPARE(d.lbSum->text(), QStringLiteral("共3个扫描图片"));
        QCOMPARE(d.currentPage(), 0);
        // On the first of three pages only Forward is enabled.
        QVERIFY(!d.GoBack->isEnabled() && d.GoForward->isEnabled());

        d.btnSaveClick();                       // page 1
        // lbFlag shows that the page on display is stored, and Save is disabled for it.
        QVERIFY(!d.lbFlag->isHidden() && !d.btnSave->isEnabled());
        d.GoForwardClick();                     // page 2 stays unstored
        QVERIFY(d.lbFlag->isHidden() && d.btnSave->isEnabled());
        QCOMPARE(d.Current->text(), QStringLiteral("2"));
        d.GoForwardClick();
        QVERIFY(!d.GoForward->isEnabled());
        d.btnSaveClick();                       // page 3
        d.GoBackClick();
        QVERIFY(d.lbFlag->isHidden());
        d.GoBackClick();
        QVERIFY(!d.lbFlag->isHidden());

        // A batch page is stored as the proposed number, an underscore and its page number, with a
        // .jpg extension; page 2 was never saved, so there is no 41_2.
        QCOMPARE(column("select sfilename||'|'||sfileext from V_BIN where ifid=1 order by iid"),
                 (QStringList{"41_1.jpg|.jpg", "41_3.jpg|.jpg"}));
        // Stored as JPEG, at the scanned size.
        const QStringList keys = column("select iid from V_BIN where ifid=1 order by iid");
        const QByteArray jpeg = storedBytes(folder, keys.first().toLongLong());
        // The JPEG is stored at the size it was scanned, with no rescaling.
        QCOMPARE(JpegSize(jpeg), d.pages().first().size());
        QVERIFY(f->msgs().texts().isEmpty());
    }

    void singlePageAndFlips()
    {
        if (!saneConfigured())
            return;
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into U_A(AS01) values('x')");
        Tfrm_sys_scan d("U_BIN", 1, App().category("02").attachRoot);
        d.show();
        d.settings = ScanSettings();
        d.settings.resolution = 50;
        QVERIFY(scan(d));
        QCOMPARE(d.pages().size(), 1);
        // With no attachments the proposed number is 1, and a single page is stored with no page
        // suffix, as 1.jpg.
        QCOMPARE(d.Edit1->text(), QStringLiteral("1"));   // no attachments yet
        const QImage scanned = d.pages().first();
        // Each flip is undone by repeating it: the second click restores the exact scanned image.
        d.btnHClick();
        QVERIFY(d.pages().first() != scanned);
        d.btnHClick();
        QCOMPARE(d.pages().first(), scanned);
        d.btnVClick();
        QVERIFY(d.pages().first() != scanned);
        d.btnVClick();
        QCOMPARE(d.pages().first(), scanned);
        d.btnSaveClick();
        QCOMPARE(column("select sfilename from U_BIN"), QStringList{"1.jpg"});
    }

    void missingDevice()
    {
        if (!saneConfigured())
            return;
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        Tfrm_sys_scan d("V_BIN", 1, App().category("01").attachRoot);
        d.show();
        // The selected device does not exist, so the click must show the info message and leave no
        // pages and no proposed number.
        d.dbcbSB->setCurrentIndex(5);   // the sixth device of a machine with two
        d.Button1Click();
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{"检测不到扫描仪！"});
        QVERIFY(d.pages().isEmpty());
        QVERIFY(d.Edit1->text().isEmpty());
    }

    void batchAsOnePdfAndStop()
    {
        if (!saneConfigured())
            return;
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        Tfrm_sys_scan d("V_BIN", 1, App().category("01").attachRoot);
        d.show();
        d.settings = feeder(0);   // until the feeder is empty: ten pages
        QVERIFY(scan(d));
        QCOMPARE(d.pages().size(), 10);
        // With chkPdf on, one save stores the whole batch as a single PDF named after the proposed
        // number.
        d.chkPdf->setChecked(true);
        d.btnSaveClick();
        QCOMPARE(column("select sfilename||'|'||sfileext from V_BIN"), QStringList{"1.pdf|.pdf"});
        const QByteArray pdf = storedBytes(App().category("01").attachRoot, 1);
        QVERIFY(pdf.startsWith("%PDF"));
        // Page objects are counted by "/Type /Page" followed by a newline, a carriage return or a
        // space, so the "/Type /Pages" tree node is not counted; the PDF must hold exactly 10
        // pages.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 10);
        QVERIFY(!d.lbFlag->isHidden());

        // A long batch stops at the clerk's word, keeping what came.
        d.settings = feeder(0);
        // At 600 dpi each page is slow enough for the stop to land in the middle of the batch.
        d.settings.resolution = 600;
        QSignalSpy ended(d.scanner(), &SaneScanner::finished);
        d.Button1Click();
        QVERIFY(d.btnStop->isEnabled());
        d.btnStopClick();
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        // The pages scanned before the stop are kept, and the buttons return to the idle state.
        QVERIFY(d.pages().size() < 10);
        QVERIFY(!d.btnStop->isEnabled() && d.Button1->isEnabled());
    }
};

QTEST_MAIN(TestScan)
#include "test_scan.moc"
