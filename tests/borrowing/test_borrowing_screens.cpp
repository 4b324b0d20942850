// The borrow register, the reminders and the main window's lending actions, offscreen.

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "borrowing/V_A_borrow.h"
#include "borrowing/V_A_borrowedit.h"
#include "borrowing/V_A_borrowinfo.h"
#include "borrowing/V_A_borrowremind.h"
#include "borrowing/V_A_borrowadd.h"
#include "borrowing/borrowing_actions.h"
#include "browser/V_A_main.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "forms/grid/db_grid.h"
#include "forms/nullable_date_edit.h"
#include "forms/sys_coldisplay.h"
#include "forms/page_preview.h"
#include "forms/pages/page_source.h"
#include "pdf_text.h"
#include "loan_fixtures.h"
#include "test_support.h"

using testing_support::Fixture;

using namespace loan_fixtures;

namespace {

// Reads the display text of one column for every row, top to bottom, so expectations compare in
// the grid's order.
QStringList shown(DbGrid *g, int column)
{
    QStringList l;
    for (int r = 0; r < g->rowCount(); ++r)
        l << g->cellText(r, column);
    return l;
}

// Returns the brush colour of the row's first cell, or an invalid QColor when the model gives no
// BackgroundRole. The tests read an invalid colour as "no highlight".
QColor background(DbGrid *g, int row)
{
    const QVariant v = g->model()->data(g->model()->index(row, 0), Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// Three loans: 张三 (open, record 甲), 李四 (returned, 乙), 张小三 (open, 甲).
void threeLoans(Fixture &f, qint64 *a = nullptr, qint64 *b = nullptr)
{
    // 甲 is written already lent (AC10=2) with AC02 1, and 乙 unlent with AC02 2. The register later
    // shows those two codes by name.
    const qint64 ra = addRecord(f, "甲", 2023, 1, 2);
    const qint64 rb = addRecord(f, "乙", 2024, 2, 1);
    addLoan(f, ra, "张三", QDate(2024, 3, 1), 1, QDate(2024, 3, 15));
    addLoan(f, rb, "李四", QDate(2024, 3, 10), 2, QDate(2024, 3, 20));
    addLoan(f, ra, "张小三", QDate(2024, 4, 1), 1);
    if (a)
        *a = ra;
    if (b)
        *b = rb;
}

} // namespace

// registerActions, remindersColumnsAndExport and mainWindowLendsAndCountsOverdue build a Fixture
// for "0" only. The slots with _data companions run once per engine row.
class TestBorrowingScreens : public QObject
{
    Q_OBJECT

private slots:
    void registerListsAndFilters_data() { testing_support::addEngineRows(); }
    void registerListsAndFilters();
    void registerActions();
    void remindersPages_data() { testing_support::addEngineRows(); }
    void remindersPages();
    void remindersColumnsAndExport();
    void mainWindowLendsAndCountsOverdue();
};

void TestBorrowingScreens::registerListsAndFilters()
{
    RUVO_ENGINE_FIXTURE(f);
    threeLoans(*f);
    // AS02 is hidden in S_FIELD before the window is built, which shows the grid takes its column
    // visibility from there.
    f->sql("update S_FIELD set IDISPLAY=0 where STABLE='V_A' and SFIELD='AS02'");

    Tfrm_V_A_borrow w(V());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("文件借阅"));
    // The register hides add, edit and set-order, and puts the return action on the tlbBorrowIn
    // tool button.
    QVERIFY(!w.actAdd->isVisible() && !w.actEdit->isVisible() && !w.actSetOrder->isVisible());
    QVERIFY(w.toolButton("tlbBorrowIn") && w.actBorrowIn->toolTip() == QStringLiteral("文件归还"));
    DbGrid *g = w.dbgrid1;
    QStringList titles;
    // The first eight columns are the loan fields, the state and the title. The record's other
    // fields follow them.
    for (int c = 0; c < 8; ++c)
        titles << g->columns()[c].title;
    QCOMPARE(titles, (QStringList{"借阅人", "借阅原因", "借阅日期", "归还日期", "实际归还日期", "备注", "状态", "题名"}));
    QVERIFY(!g->columns()[g->columnIndexOfField("AS02")].visible);
    QVERIFY(g->columns()[g->columnIndexOfField("AS01")].visible);

    // Shown at once, by borrowing date; names for codes and states; open loans red.
    QCOMPARE(shown(g, 0), (QStringList{"张三", "李四", "张小三"}));
    QCOMPARE(shown(g, 6), (QStringList{"借出", "归还", "借出"}));
    QCOMPARE(shown(g, g->columnIndexOfField("AC02")), (QStringList{"办公室", "财务科", "办公室"}));
    QCOMPARE(shown(g, 2).first(), QStringLiteral("2024-03-01"));
    QCOMPARE(background(g, 0), QColor(Qt::red));
    QVERIFY(!background(g, 1).isValid());
    // The second status panel shows the number of rows that match the query.
    QCOMPARE(w.stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有3条"));

    // The configured query fields in their slots; the seventh has none.
    QVERIFY(w.pnlQuery->isVisible());
    QVERIFY(w.labels["AS01"]->isVisibleTo(w.pnlQueryFields));
    QCOMPARE(w.labels["AS01"]->geometry().topLeft(), QPoint(0, 29));
    QCOMPARE(w.combos["AC02"]->geometry().topLeft(), QPoint(670, 50));
    QCOMPARE(w.edits["AI01"]->geometry().topLeft(), QPoint(70, 50));
    // AS03 has a label widget, but it is not visible inside the query panel.
    QVERIFY(!w.labels["AS03"]->isVisibleTo(w.pnlQueryFields));
    QCOMPARE(w.labels["AS01"]->text(), QStringLiteral("题名"));

    // Each case clears the query, sets one control, runs the query and compares the borrowers
    // shown. Lending on or before 3-10 keeps 张三 and 李四. A due date on or after 3-16 keeps only 李四,
    // because 张小三's due date is NULL.
    struct Case { std::function<void()> set; QStringList expected; };
    const QList<Case> cases = {
        {[&] { w.dbeduser->setText("三"); }, {"张三", "张小三"}},
        {[&] { w.dbcbState->setCurrentIndex(1); }, {"李四"}},
        {[&] { w.dbtpStart2->setDate(QDate(2024, 3, 10)); }, {"张三", "李四"}},
        {[&] { w.dbtpEnd1->setDate(QDate(2024, 3, 16)); }, {"李四"}},
        {[&] { w.edits["AS01"]->setText("乙"); }, {"李四"}},
        {[&] { w.combos["AC02"]->setCurrentIndex(0); }, {"张三", "张小三"}},
        {[&] { w.dbeduser->setText("O'Brien"); }, {}},
    };
    for (const Case &c : cases) {
        w.actClearQuery->trigger();
        c.set();
        w.actDoQuery->trigger();
        QCOMPARE(shown(g, 0), c.expected);
    }
    QVERIFY(f->msgs().entries.isEmpty());

    // Letters in a number field: a clear message, the list as it was.
    w.actClearQuery->trigger();
    // Clearing empties the borrower box, sets the state combo to index -1 and nulls the dates.
    QVERIFY(w.dbeduser->text().isEmpty() && w.dbcbState->currentIndex() < 0 && w.dbtpStart2->isNull());
    w.actDoQuery->trigger();
    w.edits["AI01"]->setText("20x4");
    // Letters in AI01 raise exactly one warning and no error. The grid keeps the three rows of the
    // query before it.
    w.actDoQuery->trigger();
    QCOMPARE(f->msgs().texts(Messages::Kind::Warning),
             QStringList{QStringLiteral("查询条件“年度”中的“20x4”不是有效的整数，请重新输入。")});
    QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
    QCOMPARE(g->rowCount(), 3);
}

void TestBorrowingScreens::registerActions()
{
    auto f = std::make_unique<Fixture>("0");
    QVERIFY(f->ok() && f->startDataModule());
    qint64 a = 0;
    threeLoans(*f, &a);
    Tfrm_V_A_borrow w(V());
    w.show();
    DbGrid *g = w.dbgrid1;

    // "归还" on a returned loan opens nothing.
    QVERIFY(w.Qry1->moveTo(1));
    bool opened = false;
    // If a modal other than the register opens within 300 ms, the timer records it and closes it.
    // The 400 ms wait lets the timer fire first.
    QTimer::singleShot(300, [&opened] {
        if (QWidget *m = QApplication::activeModalWidget(); m && m->objectName() != "frm_V_A_borrow") {
            opened = true;
            m->close();
        }
    });
    w.actBorrowIn->trigger();
    QTest::qWait(400);
    QVERIFY(!opened);
    QCOMPARE(f->msgs().last(), QStringLiteral("此文件已归还!"));
    bool ran = false;

    // On an open loan the return dialog opens; the list is read again after it.
    QVERIFY(w.Qry1->moveTo(0));
    bool returned = false;
    // The handler fills in and saves the return dialog while it is modal. By the time trigger
    // returns, the dialog is closed and the register has been read again.
    testing_support::whenModal(
        [&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_V_A_borrowedit *>(m);
            QVERIFY(d);
            QCOMPARE(d->dbedUser->text(), QStringLiteral("张三"));
            d->dbtpsjEnd->setDate(QDate(2024, 3, 14));
            d->btnSave->click();
            returned = d->saved();
        },
        &ran);
    w.actBorrowIn->trigger();
    QVERIFY(returned);
    QCOMPARE(shown(g, 6), (QStringList{"归还", "归还", "借出"}));
    // 甲 has 张小三's loan still open: it stays lent.
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "2");

    // History of the row's record.
    QVERIFY(w.Qry1->moveTo(2));
    int historyRows = -1;
    testing_support::whenModal(
        [&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_V_A_borrowinfo *>(m);
            QVERIFY(d);
            historyRows = d->dbgrid1->rowCount();
        },
        &ran);
    w.actBorrowInfo->trigger();
    // Two rows: the history of 甲 holds 张三's and 张小三's loans.
    QCOMPARE(historyRows, 2);

    // Delete: cancelled, the list is read again all the same; confirmed, the loan goes
    // and the record's mark stays.
    addLoan(*f, a, "王五", QDate(2024, 5, 1), 1);
    // answers scripts the replies to the confirmation questions in order.
    f->msgs().answers = {false};
    w.actDel->trigger();
    QCOMPARE(f->msgs().last(), QStringLiteral("删除后将不能再恢复，确认要删除吗？"));
    QCOMPARE(g->rowCount(), 4);
    QVERIFY(w.Qry1->moveTo(3));
    f->msgs().answers = {true};
    w.actDel->trigger();
    QCOMPARE(shown(g, 0), (QStringList{"张三", "李四", "张小三"}));
    QCOMPARE(scalar("select count(*) from V_aborrow where SUSER='王五'"), "0");
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "2");
    QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());

    // "打印" previews the list as shown under its title.
    QStringList pages;
    QString raw;
    testing_support::whenModal(
        [&](QWidget *m) {
            auto *p = qobject_cast<PagePreview *>(m);
            QVERIFY(p);
            const QString pdf = f->folder() + "/register.pdf";
            // The preview's page source is written to a PDF. The page texts are checked for the
            // title, and the raw text, with its whitespace removed, for a cell and a column
            // heading.
            QVERIFY(WritePdf(*p->source(), pdf));
            pages = testing_support::pdfPages(pdf);
            raw = testing_support::pdfRawText(pdf).remove(QRegularExpression("\\s"));
        },
        &ran);
    w.actPrint->trigger();
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains("文件借阅记录"));
    QVERIFY2(raw.contains("张小三") && raw.contains("实际归还日期"), qPrintable(raw));
}

void TestBorrowingScreens::remindersPages()
{
    RUVO_ENGINE_FIXTURE(f);
    const QDate today = QDate::currentDate();
    const qint64 a = addRecord(*f, "甲");
    // Only open loans of this category that have a due date can appear. The returned loan, the
    // loan with no due date and the U_aborrow row are all left out.
    addLoan(*f, a, "昨天", today.addDays(-20), 1, today.addDays(-1));
    addLoan(*f, a, "今天", today.addDays(-20), 1, today);
    addLoan(*f, a, "三天后", today.addDays(-20), 1, today.addDays(3));
    addLoan(*f, a, "十天后", today.addDays(-20), 1, today.addDays(10));
    addLoan(*f, a, "已还", today.addDays(-20), 2, today.addDays(-1));
    addLoan(*f, a, "无期限", today.addDays(-20), 1);
    addLoan(*f, a, "别的门类", today.addDays(-20), 1, today.addDays(-1), "U_aborrow");

    Tfrm_V_A_borrowremind w(V());
    // moment is fixed at 10:30 today, so a loan due today at midnight already counts as due.
    w.moment = QDateTime(today, QTime(10, 30));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("借阅提醒"));
    QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("今天到期的"));
    QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("一周后到期的"));
    // Due today (no time of day) counts as due by mid-morning; earliest due first.
    QCOMPARE(shown(w.dbgrid1, 0), (QStringList{"昨天", "今天"}));
    // The second page reaches a week ahead, so it takes the loan due in 3 days but not the one due
    // in 10. The overdue loans stay on it as well.
    QCOMPARE(shown(w.dbgrid2, 0), (QStringList{"昨天", "今天", "三天后"}));
    QCOMPARE(w.dbgrid1->columns()[6].title, QStringLiteral("状态"));
    QCOMPARE(w.dbgrid1->columns()[7].title, QStringLiteral("题名"));
    QVERIFY(f->msgs().entries.isEmpty());
}

void TestBorrowingScreens::remindersColumnsAndExport()
{
    auto f = std::make_unique<Fixture>("0");
    QVERIFY(f->ok() && f->startDataModule());
    const QDate today = QDate::currentDate();
    const qint64 a = addRecord(*f, "甲");
    // 张三 has two overdue loans, on 甲 and 乙, and 李四 has one.
    addLoan(*f, a, "张三", today.addDays(-9), 1, today.addDays(-2));
    addLoan(*f, a, "李四", today.addDays(-9), 1, today.addDays(-1));
    addLoan(*f, addRecord(*f, "乙"), "张三", today.addDays(-9), 1, today.addDays(-1));

    {
        Tfrm_V_A_borrowremind w(V());
        w.show();
        // Hiding a column through the column dialog hides it on both pages.
        bool ran = false;
        testing_support::whenModal(
            [](QWidget *m) {
                auto *d = qobject_cast<Tfrm_sys_coldisplay *>(m);
                QVERIFY(d);
                // Unchecking the second entry hides column 1 on both pages. The export below no
                // longer contains the heading 借阅原因.
                d->CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
                d->btnok->click();
            },
            &ran);
        w.actColDisplay->trigger();
        QVERIFY(ran);
        QVERIFY(!w.dbgrid1->columns()[1].visible && !w.dbgrid2->columns()[1].visible);
        QVERIFY(w.dbgrid1->columns()[2].visible);

        // Export of a page: the extension follows the chosen format.
        const QString dir = f->folder();
        QString chosen;
        int format = 4;
        // exportFileDialog replaces the file dialog. The lambda supplies the file name and the
        // format index, and format 4 gives text files here.
        Tfrm_base_dbsingle::exportFileDialog = [&](QWidget *, QString &name, int &index) {
            name = chosen;
            index = format;
            return true;
        };
        // A name without an extension gets .txt added. A name that already ends in .TXT is kept
        // exactly as given.
        chosen = dir + "/list";
        w.actExportPage->trigger();
        QVERIFY(QFile::exists(dir + "/list.txt"));
        chosen = dir + "/LIST2.TXT";
        w.actExportPage->trigger();
        QVERIFY(QFile::exists(dir + "/LIST2.TXT"));
        QCOMPARE(f->msgs().last(), QStringLiteral("文件导出成功!"));
        QFile page(dir + "/list.txt");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString pageText = QString::fromUtf8(page.readAll());
        // The page holds 张三 twice, once for each of 张三's overdue loans.
        QCOMPARE(pageText.count("张三"), 2);
        QVERIFY(!pageText.contains("借阅原因"));

        // A borrower's overdue list: the loans of the row's borrower only.
        QVERIFY(w.Qry1->moveTo(0));
        QCOMPARE(w.Qry1->fieldByName("SUSER").asString(), QStringLiteral("张三"));
        QString proposed;
        // This hook also captures the proposed file name, which must be the borrower of the
        // current row.
        Tfrm_base_dbsingle::exportFileDialog = [&](QWidget *, QString &name, int &index) {
            proposed = name;
            name = dir + "/borrower";
            index = 4;
            return true;
        };
        w.actExportBorrower->trigger();
        QCOMPARE(proposed, QStringLiteral("张三"));
        QFile list(dir + "/borrower.txt");
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QString listText = QString::fromUtf8(list.readAll());
        // The borrower's list holds both of 张三's loans and no loan of 李四.
        QCOMPARE(listText.count("张三"), 2);
        QVERIFY(!listText.contains("李四"));
        w.close();
    }
    // The choice is still in force the next time.
    Tfrm_V_A_borrowremind again(V());
    QVERIFY(!again.dbgrid1->columns()[1].visible && !again.dbgrid2->columns()[1].visible);
    QVERIFY(again.dbgrid2->columns()[2].visible);
}

void TestBorrowingScreens::mainWindowLendsAndCountsOverdue()
{
    auto f = std::make_unique<Fixture>("0");
    QVERIFY(f->ok() && f->startDataModule());
    // The session is reset to a user that holds every right in RightColumns, so the lending
    // actions are enabled.
    Session().clear();
    Session().userId = "0000";
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
    const QDate today = QDate::currentDate();
    const qint64 a = addRecord(*f, "甲");
    addLoan(*f, a, "张三", today.addDays(-9), 1, today.addDays(-1));
    // 李四's loan sits in T_aborrow, another category's table, and still counts. 王五's loan is due in
    // five days, so the count is 2.
    addLoan(*f, a, "李四", today.addDays(-9), 1, today.addDays(-1), "T_aborrow");
    addLoan(*f, a, "王五", today.addDays(-9), 1, today.addDays(5));

    auto w = std::make_unique<Tfrm_V_A_main>();
    InstallBorrowingActions(w->context());
    w->show();
    // Overdue loans of every category are counted in the status bar.
    auto *note = w->findChild<QLabel *>("lblOverdue");
    QVERIFY(note && note->isVisibleTo(w.get()));
    QCOMPARE(note->property("overdue").toInt(), 2);
    QVERIFY(note->text().contains("有2件借出的文件已到期未还"));
    // A click opens the reminders of a category that has some.
    bool ran = false;
    QString opened;
    testing_support::whenModal([&](QWidget *m) { opened = m->objectName(); }, &ran);
    // Emitting linkActivated with "remind" does what a click on the link would.
    emit note->linkActivated("remind");
    QCOMPARE(opened, QStringLiteral("frm_V_A_borrowremind"));

    // "借阅" lends the current record; the list shows its mark at once.
    w->RunRecordQuery();
    QVERIFY(w->Qry1->recordCount() == 1);
    QAction *out = w->findChild<QAction *>("actBorrowOut");
    QVERIFY(out && out->isEnabled());
    testing_support::whenModal(
        [](QWidget *m) {
            auto *d = qobject_cast<Tfrm_V_A_borrowadd *>(m);
            QVERIFY(d);
            d->dbedUser->setText("赵六");
            // The due date is three days back, so the new loan is overdue at once and the status
            // count rises from 2 to 3 right after lending.
            d->dbtpEnd->setDate(QDate::currentDate().addDays(-3));
            d->btnSave->click();
        },
        &ran);
    out->trigger();
    QCOMPARE(w->Qry1->fieldByName("AC10").asInteger(), 2);
    QCOMPARE(scalar("select count(*) from V_aborrow where SUSER='赵六' and ISTATE=1"), "1");
    QCOMPARE(note->property("overdue").toInt(), 3);
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed for
// the Q_OBJECT class declared in this file.
QTEST_MAIN(TestBorrowingScreens)
#include "test_borrowing_screens.moc"
