// The main window's attachment list and actions, the batch and FTP dialogs, and the
// deletion of records with their attachments.

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QBuffer>
#include <QStandardPaths>

#include "attach_support.h"
#include "attachments/V_A_binbatch.h"
#include "attachments/attachments_actions.h"
#include "attachments/bin_list.h"
#include "attachments/bin_store.h"
#include "attachments/sys_ftpset.h"
#include "browser/V_A_main.h"
#include "common/base_func.h"
#include "common/base_var.h"

using namespace attach_testing;
using testing_support::Fixture;
using testing_support::whenModal;

namespace {

// Runs the query and returns the first column of every row as text. fetchAll comes before
// recordCount so the count covers all rows, not just the first batch. A query that fails to open
// gives an empty list, which then fails the caller's comparison.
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

// Returns the item captions in the order the list widget shows them, so a test can check both
// which attachments are shown and how they are sorted.
QStringList captions(QListWidget *lv)
{
    QStringList l;
    for (int i = 0; i < lv->count(); ++i)
        l << lv->item(i)->text();
    return l;
}

// Builds the main window the way the attachment tests need it. It logs in with every right,
// installs the attachment actions on the window's context before the window is shown, switches to
// the category and runs the record query. fetchAll makes recordCount, text and moveTo on Qry1
// reach every record. The default category is "01".
std::unique_ptr<Tfrm_V_A_main> openWindow(const QString &code = QStringLiteral("01"))
{
    logInWithAllRights();
    auto w = std::make_unique<Tfrm_V_A_main>();
    InstallAttachmentActions(w->context());
    w->show();
    w->SwitchCategory(code);
    w->RunRecordQuery();
    w->Qry1->fetchAll();
    return w;
}

// Answers the next file dialog with these files (or cancels it with none).
void pickFiles(const QStringList &paths, bool *ran)
{
    // Registers a handler for the next modal dialog, which must be a QFileDialog; `ran` tells the
    // caller it fired. With no paths the dialog is rejected, as a user cancelling would. The
    // directory comes from the first path, so all paths must share one folder. One file is typed
    // bare. Several are typed quoted and space-joined, the form QFileDialog reads as a multiple
    // selection: {"/t/a.pdf", "/t/b.doc"} becomes "a.pdf" "b.doc", each name in its own double
    // quotes.
    whenModal([paths](QWidget *m) {
        auto *d = qobject_cast<QFileDialog *>(m);
        QVERIFY(d);
        if (paths.isEmpty()) {
            d->reject();
            return;
        }
        d->setDirectory(QFileInfo(paths.first()).path());
        QStringList names;
        for (const QString &p : paths)
            names << QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"');
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(paths.size() == 1 ? QFileInfo(paths.first()).fileName() : names.join(QLatin1Char(' ')));
        QMetaObject::invokeMethod(d, "accept");
    }, ran);
}

// Stores bytes directly as an attachment of record `owner` in the category, going around any
// dialog, and returns the key BinAdd gives. The extension is the suffix with a leading dot, so
// "plan.dwg" gives ".dwg". The code must name an existing category, since the lookup result is
// dereferenced.
qint64 attach(qint64 owner, const QString &name, const QByteArray &bytes, const QString &code = QStringLiteral("01"))
{
    const Category &c = *CategoryByCode(code);
    return BinStore::instance().BinAdd(c.binTable(), App().category(c).attachRoot, owner, name,
                                       QLatin1Char('.') + QFileInfo(name).suffix(), BinStore::Content::data(bytes));
}

// Selects exactly one item by exact caption, clearing any earlier selection so actions act on this
// attachment alone; a caption not in the list fails the test.
void select(QListWidget *lv, const QString &caption)
{
    const QList<QListWidgetItem *> items = lv->findItems(caption, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    lv->clearSelection();
    items.first()->setSelected(true);
}

// Registered as the "file" URL handler in QDesktopServices, so an open action lands here instead
// of starting an external program. Each URL passed to open is kept in order for the test to
// inspect.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestAttachmentsMain : public QObject
{
    Q_OBJECT

private slots:
    // Extensions are matched without regard to case (".DOCX", ".JPG", ".Zip"). An extension
    // outside the known groups, including ".jpeg" and the empty one, gets index 7.
    void imageIndex_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("index");
        const std::pair<const char *, int> rows[] = {{".doc", 0}, {".DOCX", 0}, {".xls", 1}, {".xlsx", 1}, {".ppt", 2},
                                                     {".pptx", 2}, {".JPG", 3}, {".bmp", 3}, {".gif", 3}, {".rar", 4},
                                                     {".Zip", 4}, {".pdf", 5}, {".dwg", 6}, {".jpeg", 7}, {"", 7}};
        for (const auto &[e, i] : rows)
            QTest::newRow(e) << QString::fromLatin1(e) << i;
    }
    void imageIndex()
    {
        QFETCH(QString, ext);
        QFETCH(int, index);
        QCOMPARE(BinImageIndex(ext), index);
    }

    // Records 1 and 2 get attachments in the order d, b, a, c, so a.JPG receives key 3; the list
    // must sort by caption and still carry each item's own key.
    void listMenuAndDisplaySwitch()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('first')");
        f->sql("insert into V_A(AS01) values('second')");
        for (const char *n : {"d.xyz", "b.DOC", "a.JPG", "c.dwg"})
            attach(1, QString::fromLatin1(n), "x");
        attach(2, QStringLiteral("other.pdf"), "y");
        auto w = openWindow();
        QListWidget *lv = w->attachmentList("01");
        // Moving away and back makes the list reload for the current record.
        w->Qry1->moveTo(1);
        w->Qry1->moveTo(0);
        QCOMPARE(captions(lv), (QStringList{"a.JPG", "b.DOC", "c.dwg", "d.xyz"}));
        QCOMPARE(BinItemIid(lv->item(0)), qint64(3));

        // The menu offers delete, open and save as only with an attachment chosen.
        emit w->pmBin->aboutToShow();
        for (QAction *a : {w->actBinDel, w->actBinOpen, w->actBinSave})
            QVERIFY(!a->isEnabled());
        QVERIFY(w->actBinAdd->isEnabled());
        select(lv, "c.dwg");
        emit w->pmBin->aboutToShow();
        for (QAction *a : {w->actBinDel, w->actBinOpen, w->actBinSave})
            QVERIFY(a->isEnabled());

        // Another record, another list.
        const int aiid = w->Qry1->fieldIndex("AIID");
        // Chooses whichever row holds AIID 2, since the order of Qry1's records is not fixed here.
        w->Qry1->moveTo(w->Qry1->text(0, aiid) == "2" ? 0 : 1);
        QCOMPARE(captions(lv), QStringList{"other.pdf"});

        // Off: every list and splitter hidden; on again: shown and filled.
        w->actBinSetDisplay->trigger();
        for (const char *code : {"01", "02", "03", "04"}) {
            QVERIFY(w->attachmentList(code)->isHidden());
            QVERIFY(w->controls(code).spl->isHidden());
        }
        // The list is emptied while hidden, so a non-zero count after switching back on proves it
        // was refilled.
        lv->clear();
        w->actBinSetDisplay->trigger();
        for (const char *code : {"01", "02", "03", "04"})
            QVERIFY(!w->attachmentList(code)->isHidden());
        QVERIFY(lv->count() > 0);
    }

    void thumbnailsInLargeIcons()
    {
        // Test mode keeps any standard locations the thumbnail code writes to apart from the
        // user's own.
        QStandardPaths::setTestModeEnabled(true);
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('x')");
        // A real 64×48 solid red JPEG is made in memory, so a thumbnail can be told apart from the
        // plain image icon by its colour.
        QImage photo(64, 48, QImage::Format_RGB888);
        photo.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        photo.save(&buf, "JPG");
        attach(1, "photo.jpg", jpeg);
        attach(1, "paper.doc", "d");
        auto w = openWindow();
        QListWidget *lv = w->attachmentList("01");
        QCOMPARE(captions(lv), (QStringList{"paper.doc", "photo.jpg"}));
        // The key of the plain image-type icon (index 3, as in imageIndex), for comparison with
        // the photo's icon.
        const qint64 plain = BinIcon(3).pixmap(32).cacheKey();
        // QTRY_VERIFY polls, because the thumbnail does not have to be there when the list is
        // first filled; a red centre pixel shows it is the photo itself.
        QTRY_VERIFY(lv->item(1)->icon().pixmap(32).toImage().pixelColor(16, 16).red() > 200);
        QVERIFY(lv->item(1)->icon().pixmap(32).cacheKey() != plain);
        // A file that is not an image keeps its type icon (index 0 for ".doc").
        QCOMPARE(lv->item(0)->icon().pixmap(32).toImage(), BinIcon(0).pixmap(32).toImage());
    }

    // Only the folder and plain FTP back ends are exercised by the tests that reuse this data.
    void addFiles_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("folder") << int(Backend::Folder);
        QTest::newRow("ftp") << int(Backend::Ftp);
    }
    void addFiles()
    {
        auto f = backendFixture();
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('one')");
        // The trigger makes the second of three files fail, to check that one failure neither
        // stops the rest nor hides the others.
        refuse(*f, "V_BIN", "insert", "ROW.sfilename='second.doc'");
        auto w = openWindow();
        QTemporaryDir src;
        const QStringList files{writeFile(src.path(), "first.PDF", "1"), writeFile(src.path(), "second.doc", "2"),
                                writeFile(src.path(), "third.xls", "3")};
        bool ran = false;
        pickFiles(files, &ran);
        w->actBinAdd->trigger();
        QVERIFY(ran);
        // Exactly one message, naming only the failed file.
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{"增加second.doc附件失败!"});
        QCOMPARE(captions(w->attachmentList("01")), (QStringList{"first.PDF", "third.xls"}));
        // The stored extension keeps the case of the file name (".PDF").
        QCOMPARE(column("select sfileext from V_BIN order by iid"), (QStringList{".PDF", ".xls"}));
        auto *bar = w->findChild<QProgressBar *>("PBar1");
        QVERIFY(bar);
        // The bar ends at 3 with one of three files failed, so it counts files tried, not files
        // added; the panel holding it is hidden afterwards.
        QCOMPARE(bar->value(), 3);
        QVERIFY(w->findChild<QWidget *>("Panel1")->isHidden());
        const QStringList keys = column("select iid from V_BIN order by iid");
        // keys.value(1) is the second row left, third.xls, so its stored bytes must be "3".
        QCOMPARE(storedBytes(App().category("01").attachRoot, keys.value(1).toLongLong()), QByteArray("3"));

        // A cancelled dialog adds nothing; an empty list asks for a record first.
        ran = false;
        // An empty list cancels the dialog; the row count must stay at 2.
        pickFiles({}, &ran);
        w->actBinAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(column("select count(*) from V_BIN"), QStringList{"2"});
        f->msgs().clear();
        // Category "02" has no records here, so adding an attachment is refused with a message and
        // no dialog opens.
        w->SwitchCategory("02");
        w->RunRecordQuery();
        w->actBinAdd->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{"附件是关联在文件上的，请先增加文件！"});
    }

    void deleteAttachment_data() { addFiles_data(); }
    void deleteAttachment()
    {
        auto f = backendFixture();
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('one')");
        const QString folder = App().category("01").attachRoot;
        const qint64 keep = attach(1, "keep.doc", "k");
        const qint64 gone = attach(1, "gone.doc", "g");
        const qint64 stuck = attach(1, "stuck.doc", "s");
        // Deleting the row for stuck.doc is refused, to check that the store then keeps its file.
        refuse(*f, "V_BIN", "delete", "ROW.sfilename='stuck.doc'");
        auto w = openWindow();
        QListWidget *lv = w->attachmentList("01");

        // The queued `false` declines the confirmation, so the first delete must leave all three
        // attachments.
        f->msgs().answers = {false};
        select(lv, "gone.doc");
        w->actBinDel->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Confirm), QStringList{"确定要删除'gone.doc'附件吗?"});
        QCOMPARE(captions(lv).size(), 3);

        // With no answer queued the confirmation goes through, as the shrinking list shows.
        select(lv, "gone.doc");
        w->actBinDel->trigger();
        QCOMPARE(captions(lv), (QStringList{"keep.doc", "stuck.doc"}));
        QVERIFY(storedBytes(folder, gone).isNull());

        // The row cannot go: its file stays too.
        f->msgs().clear();
        select(lv, "stuck.doc");
        w->actBinDel->trigger();
        // A refused row yields an info message, and both the refused file and the untouched
        // keep.doc keep their bytes.
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{"删除'stuck.doc'附件失败!"});
        QCOMPARE(storedBytes(folder, stuck), QByteArray("s"));
        QCOMPARE(storedBytes(folder, keep), QByteArray("k"));
        QCOMPARE(column("select sfilename from V_BIN order by sfilename"), (QStringList{"keep.doc", "stuck.doc"}));
    }

    void openAndSaveAs_data() { addFiles_data(); }
    void openAndSaveAs()
    {
        auto f = backendFixture();
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('one')");
        attach(1, "plan.dwg", "drawing");
        const qint64 lost = attach(1, "lost.pdf", "pdf");
        // Removes only the stored file of lost.pdf, leaving a row without a file for the error
        // paths below.
        QVERIFY(QFile::remove(storedPath(App().category("01").attachRoot, lost)));
        auto w = openWindow();
        QListWidget *lv = w->attachmentList("01");
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");

        select(lv, "plan.dwg");
        // Opening copies the stored file to TempFolderPath() under its original name and hands
        // that path to the URL handler as a file URL.
        w->actBinOpen->trigger();
        QCOMPARE(catcher.urls.size(), 1);
        const QString copy = catcher.urls.first().toLocalFile();
        QCOMPARE(copy, TempFolderPath() + "plan.dwg");
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("drawing"));

        QTemporaryDir dest;
        bool ran = false;
        // The save dialog is expected to suggest the attachment's own name; the handler saves
        // under a new name into a temporary folder.
        whenModal([&](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("请选择下载文件"));
            QCOMPARE(d->findChild<QLineEdit *>("fileNameEdit")->text(), QStringLiteral("plan.dwg"));
            d->setDirectory(dest.path());
            d->findChild<QLineEdit *>("fileNameEdit")->setText("copy.dwg");
            QMetaObject::invokeMethod(d, "accept");
        }, &ran);
        w->actBinSave->trigger();
        QVERIFY(ran);
        QFile saved(dest.path() + "/copy.dwg");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("drawing"));
        QCOMPARE(f->msgs().last(), QStringLiteral("另存'plan.dwg'附件成功!"));

        // A missing file: each action says so in its own words.
        f->msgs().clear();
        select(lv, "lost.pdf");
        // Open and save as each report a missing file with a message of their own, and open passes
        // no URL on.
        w->actBinOpen->trigger();
        w->actBinSave->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Error),
                 (QStringList{"'lost.pdf'附件在附件目录不存在!", "'lost.pdf'附件在附件文件夹不存在!"}));
        // The count is still 1 from the plan.dwg open, so the missing file reached no handler.
        QCOMPARE(catcher.urls.size(), 1);
        QDesktopServices::unsetUrlHandler("file");
    }

    void deleteRecords_data() { addFiles_data(); }
    void deleteRecords()
    {
        auto f = backendFixture();
        if (!f)
            return;
        const QString folder = App().category("01").attachRoot;
        f->sql("insert into V_A(AS01,AI01) values('a',1)");
        f->sql("insert into V_A(AS01,AI01) values('b',2)");
        f->sql("insert into V_A(AS01,AI01) values('c',3)");
        // A borrow row for record 1 that record deletion must leave in place (checked below).
        f->sql("insert into V_ABORROW(AIID,ISTATE) values(1,1)");
        QList<qint64> ofFirst;
        // Each attachment's content is its own name, so files cannot be mixed up.
        for (const char *n : {"1.doc", "2.pdf", "3.jpg"})
            ofFirst << attach(1, QString::fromLatin1(n), n);
        const qint64 ofSecond = attach(2, "keep.doc", "keep");
        auto w = openWindow();
        const int aiid = w->Qry1->fieldIndex("AIID");
        // Lists the AIIDs of the records currently loaded in Qry1, in the window's order.
        auto listed = [&] {
            QStringList l;
            for (int r = 0; r < w->Qry1->recordCount(); ++r)
                l << w->Qry1->text(r, aiid);
            return l;
        };
        // indexOf gives -1 for a missing AIID, which makes moveTo fail and the QVERIFY catch it.
        QVERIFY(w->Qry1->moveTo(listed().indexOf("1")));
        w->actDel->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Confirm), QStringList{"删除后将不能再恢复，确认要删除吗？"});
        QVERIFY(!listed().contains("1"));
        QCOMPARE(column("select AIID from V_A order by AIID"), (QStringList{"2", "3"}));
        // Only record 2's attachment row remains, and every stored file of record 1 is gone.
        QCOMPARE(column("select ifid from V_BIN"), QStringList{"2"});
        QCOMPARE(column("select AIID from V_ABORROW"), QStringList{"1"});
        for (qint64 iid : ofFirst)
            QVERIFY(storedBytes(folder, iid).isNull());

        // A record row that cannot go keeps its attachments, rows and files.
        refuse(*f, "V_A", "delete", "ROW.AIID=2");
        QVERIFY(w->Qry1->moveTo(listed().indexOf("2")));
        w->actDel->trigger();
        QCOMPARE(column("select ifid from V_BIN"), QStringList{"2"});
        QCOMPARE(storedBytes(folder, ofSecond), QByteArray("keep"));
        QVERIFY(listed().contains("2"));
    }

    void batchDelete()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        const QString folder = App().category("02").attachRoot;
        // The recursive query makes 105 records: 'r1'…'r105', the first 100 in year 2020 and the
        // last 5 in 2021. With AIIDs 1…105 each record k gets one attachment, and only the 2020
        // ones match the filter.
        f->sql("with recursive n(i) as (select 1 union all select i+1 from n where i<105) "
               "insert into U_A(AS01,AI01) select 'r'||i, case when i<=100 then 2020 else 2021 end from n");
        QList<qint64> listed, other;
        for (qint64 k = 1; k <= 105; ++k)
            (k <= 100 ? listed : other) << attach(k, QStringLiteral("%1.pdf").arg(k), "p", "02");
        f->sql("insert into U_ABORROW(AIID,ISTATE) values(7,1)");
        logInWithAllRights();
        auto w = std::make_unique<Tfrm_V_A_main>();
        InstallAttachmentActions(w->context());
        w->show();
        w->SwitchCategory("02");
        // The filter is set before the query runs, so the window lists exactly the 100 records of
        // 2020.
        w->controls("02").edits.value("AI01")->setText("2020");
        w->RunRecordQuery();
        w->Qry1->fetchAll();
        QCOMPARE(w->Qry1->recordCount(), 100);
        // Records another desk adds after the list was read are not the list's.
        f->sql("insert into U_A(AS01,AI01) values('late',2020)");

        // Only the listed records go: 'late' matches the filter but was never listed, so it
        // survives, as do the 2021 records, their five attachments and the borrow row of record 7.
        w->actBatchDel->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Confirm),
                 QStringList{"批量删除后将不能再恢复，确认要批量删除表格中现显示的所有行吗？"});
        QCOMPARE(column("select AS01 from U_A where AI01=2020"), QStringList{"late"});
        QCOMPARE(column("select count(*) from U_A where AI01=2021"), QStringList{"5"});
        QCOMPARE(column("select count(*) from U_BIN"), QStringList{"5"});
        QCOMPARE(column("select AIID from U_ABORROW"), QStringList{"7"});
        for (qint64 iid : listed)
            QVERIFY(storedBytes(folder, iid).isNull());
        for (qint64 iid : other)
            QCOMPARE(storedBytes(folder, iid), QByteArray("p"));
    }

    void batchDialog()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        // Marking AS02 as displayed is what offers it as a field in the dialog's field combo.
        f->sql("update S_FIELD set idisplay=1 where stable='V_A' and sfield='AS02'");
        f->sql("insert into V_A(AS02) values('A-001')");
        f->sql("insert into V_A(AS02) values('A-002')");
        // A category "03" record with the same value must get no attachment, since the batch works
        // on category "01".
        f->sql("insert into T_A(AS02) values('A-001')");
        QTemporaryDir src;
        const QStringList files{writeFile(src.path(), "A-001.pdf", "1"), writeFile(src.path(), "A-002.doc", "2"),
                                writeFile(src.path(), "B-009.jpg", "3")};
        auto w = openWindow("03");   // batch attachment works on category "01" whatever is current
        bool ran = false;
        whenModal([&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_V_A_binbatch *>(m);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("按附件文件名对应字段批量上传"));
            d->Button2Click();   // nothing listed, nothing chosen: nothing happens
            const int i = d->dbcbField->findData("AS02");
            QVERIFY(i >= 0);
            d->dbcbField->setCurrentIndex(i);
            bool picked = false;
            // The file dialog opens while the batch dialog is modal, so this second handler is
            // registered from inside the first.
            pickFiles(files, &picked);
            d->btnBrowseClick();
            QVERIFY(picked);
            // The memo lists one chosen file per line.
            QCOMPARE(d->Memo1->toPlainText().split('\n').size(), 3);
            d->Button2Click();
            // A-001 and A-002 match records, B-009 matches none, and none fail.
            QCOMPARE(d->lblSummary->text(), QStringLiteral("上传结束：增加附件2个，没有对应记录1个，失败0个。"));
            QCOMPARE(d->PBar1->value(), 2);
            // Button1 clears the memo for a new round.
            d->Button1Click();
            QVERIFY(d->Memo1->toPlainText().isEmpty());
        }, &ran);
        w->actBinAddBatch->trigger();
        QVERIFY(ran);
        // Each file goes to the first record with its value; no message is shown for the unmatched
        // file.
        QCOMPARE(column("select ifid||':'||sfilename from V_BIN order by iid"), (QStringList{"1:A-001.pdf", "2:A-002.doc"}));
        QVERIFY(column("select iid from T_BIN").isEmpty());
        QVERIFY(f->msgs().texts().isEmpty());
    }

    void ftpSettings()
    {
        auto f = backendFixture(Backend::Ftp);
        if (!f)
            return;
        BinStore &store = BinStore::instance();
        const QString pw = qEnvironmentVariable("RUVO_FTP_PASSWORD");
        auto w = openWindow();
        QVERIFY(w->actSetFtp->isVisible() && w->actSetFtp->isEnabled());
        bool ran = false;
        whenModal([&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_ftpset *>(m);
            QVERIFY(d);
            // With FTP enabled the switch starts checked, and the password field is hidden yet
            // already holds the stored password.
            QVERIFY(d->chk1->isChecked());
            QVERIFY(d->dbedPassword->isHidden());
            QCOMPARE(d->dbedPassword->text(), pw);

            // Saving with the switch off writes FTPENABLED as "0" and drops the connection; saving
            // with it on again reconnects and stores the password through ScrambleText and FTPTLS
            // as "0".
            d->chk1->setChecked(false);
            d->btn1Click();
            QCOMPARE(column("select svalue from s_set where sname='FTPENABLED'"), QStringList{"0"});
            QVERIFY(!store.ftp().isConnected());
            QCOMPARE(f->msgs().last(), QStringLiteral("保存成功！"));

            d->chk1->setChecked(true);
            d->btn1Click();
            QVERIFY(store.ftp().isConnected());
            QCOMPARE(column("select svalue from s_set where sname='FTPPASSWORD'"), QStringList{ScrambleText(pw)});
            QCOMPARE(column("select svalue from s_set where sname='FTPTLS'"), QStringList{"0"});

            // A quote is stored like any other character; the wrong login shows why.
            d->btnMoreClick();
            QVERIFY(!d->dbedUsername->isHidden());
            d->dbedUsername->setText("o'neil");
            d->btn1Click();
            QCOMPARE(column("select svalue from s_set where sname='FTPUSERNAME'"), QStringList{"o'neil"});
            QVERIFY(!store.ftp().isConnected());
            QVERIFY(d->lblState->text().contains("拒绝登录"));
            QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
        }, &ran);
        w->actSetFtp->trigger();
        QVERIFY(ran);
    }

    void readinessCheckOpensSettings()
    {
        auto f = backendFixture(Backend::Ftp);
        if (!f)
            return;
        // With the connection dropped, a batch add shows an info message and opens the FTP
        // settings before the batch dialog.
        BinStore::instance().FtpDisconnect();
        auto w = openWindow();
        QStringList opened;
        bool first = false, second = false;
        whenModal([&](QWidget *m) {
            opened << m->metaObject()->className();
            // The second handler is registered from inside the first, so it waits for the dialog
            // that follows the settings one.
            whenModal([&](QWidget *n) { opened << n->metaObject()->className(); }, &second);
        }, &first);
        w->actBinAddBatch->trigger();
        QVERIFY(first && second);
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{"请开启附件FTP功能!"});
        QCOMPARE(opened, (QStringList{"Tfrm_sys_ftpset", "Tfrm_V_A_binbatch"}));
    }
};

// QTEST_MAIN supplies main(), which creates the application object these widget tests need.
QTEST_MAIN(TestAttachmentsMain)
#include "test_attachments_main.moc"
