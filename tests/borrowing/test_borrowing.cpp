// Loans without the register: the statements and their conditions, lending and
// returning in one transaction, and the lend, return and history dialogs, on both
// engines.

#include <QtTest>

#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStringListModel>

#include "borrowing/V_A_borrowadd.h"
#include "borrowing/V_A_borrowedit.h"
#include "borrowing/V_A_borrowinfo.h"
#include "borrowing/borrow_sql.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dates.h"
#include "forms/grid/db_grid.h"
#include "forms/nullable_date_edit.h"
#include "loan_fixtures.h"
#include "test_support.h"

using testing_support::Fixture;
// Registers RegisterFilter with Qt's meta-type system so that QTest::addColumn and QFETCH can
// carry a whole filter as one data-driven column.
Q_DECLARE_METATYPE(borrowing::RegisterFilter)

using namespace loan_fixtures;

// Each slot with a _data companion that calls testing_support::addEngineRows runs once per row
// that helper adds, and opens its database through RUVO_ENGINE_FIXTURE. The two condition slots
// build strings only and open no fixture.
class TestBorrowing : public QObject
{
    Q_OBJECT

private slots:
    void conditions_data();
    void conditions();
    void lettersInANumberFilterAreRefused();
    void lendAndReturnKeepTheLentMark_data() { testing_support::addEngineRows(); }
    void lendAndReturnKeepTheLentMark();
    void failedLendLeavesNothing_data() { testing_support::addEngineRows(); }
    void failedLendLeavesNothing();
    void lendDialog_data() { testing_support::addEngineRows(); }
    void lendDialog();
    void returnDialog_data() { testing_support::addEngineRows(); }
    void returnDialog();
    void historyNewestFirst_data() { testing_support::addEngineRows(); }
    void historyNewestFirst();
};

// Each row holds a date mode, a filter and the exact text RegisterConditions must produce. The
// filter is reset with f = {} before most rows so only the fields set for that row take part;
// "server dates shifted" reuses the dueFrom and dueTo of the row before it.
void TestBorrowing::conditions_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<borrowing::RegisterFilter>("filter");
    QTest::addColumn<QString>("expected");
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    // The 'g' format with 15 significant digits prints a day number of this size in full, without
    // an exponent, so the text matches what the conditions embed.
    const QString n1 = QString::number(DateToDays(d1), 'g', 15), n2 = QString::number(DateToDays(d2), 'g', 15);
    borrowing::RegisterFilter f;
    // An empty filter gives an empty condition, so the statement in conditions() runs straight
    // from the join into the order by.
    QTest::newRow("nothing") << "0" << f << "";
    f = {};
    f.lentTo = d1;
    // One bound on a date gives <= or >=, and both bounds give between, as the due rows below
    // show.
    QTest::newRow("borrowed on or before") << "0" << f << " and c.dsdate <= " + n1;
    f = {};
    f.dueFrom = d1;
    QTest::newRow("due on or after") << "0" << f << " and c.dedate >= " + n1;
    f = {};
    f.dueFrom = d1;
    f.dueTo = d2;
    QTest::newRow("due between") << "0" << f << " and c.dedate between " + n1 + " and " + n2;
    // Mode "1" expects each day number to be two lower than in mode "0", printed by the integer
    // overload of QString::number.
    QTest::newRow("server dates shifted") << "1" << f
                                          << " and c.dedate between " + QString::number(DateToDays(d1) - 2) + " and "
                                                 + QString::number(DateToDays(d2) - 2);
    f = {};
    f.state = "2";
    // The borrower loses its surrounding spaces and its single quote is doubled inside the like
    // pattern, while the state goes in unquoted.
    f.borrower = "  O'Brien ";
    QTest::newRow("state and borrower quoted") << "0" << f << " and c.istate=2 and c.suser like '%O''Brien%'";
    // Every kind at once, in the register's order.
    f = {};
    f.borrower = "张";
    f.state = "1";
    f.lentFrom = d1;
    f.dueTo = d2;
    // Empty values (AS50, AC03) add nothing. AI01 is trimmed and compared with =, AF01 is compared
    // as a number, and AS01 goes through like with its quote doubled.
    f.texts = {{"AS01", "它's"}, {"AI01", " 2024 "}, {"AF01", "1.5"}, {"AS50", ""}};
    f.codes = {{"AC02", "3"}, {"AC03", ""}};
    // A field that has both a dateFrom and a dateTo entry gives one between, and a field found
    // only in dateTo gives <=. The record-field conditions come before the loan ones.
    f.dateFrom = {{"AD01", d1}};
    f.dateTo = {{"AD01", d2}, {"AD02", d1}};
    QTest::newRow("all in order") << "0" << f
                                  << " and AS01 like '%它''s%' and AI01=2024 and AF01=1.5 and AC02=3"
                                     " and AD01 between " + n1 + " and " + n2 + " and AD02 <= " + n1
                                     + " and c.istate=1 and c.suser like '%张%' and c.dsdate >= " + n1
                                     + " and c.dedate <= " + n2;
}

// Passing nullptr for the captions must still succeed. RegisterStatement is expected to drop the
// condition text unchanged between the a.aiid=c.aiid join and the fixed order by, with this
// category's statement naming T_a and T_aborrow.
void TestBorrowing::conditions()
{
    QFETCH(QString, mode);
    QFETCH(borrowing::RegisterFilter, filter);
    QFETCH(QString, expected);
    QString c, message;
    // A true result means c now holds the text to compare.
    QVERIFY(borrowing::RegisterConditions(filter, mode, nullptr, &c, &message));
    QCOMPARE(c, expected);
    QCOMPARE(borrowing::RegisterStatement(Categories()[2], c),
             "select c.IID,a.*,c.SUSER,c.SAIM,c.DSDATE,c.DEDATE,c.DSJEDATE,\nc.ISTATE as IBSTATE,c.SREMARK \n"
             "from T_a a, T_aborrow c where a.aiid=c.aiid" + expected + " order by c.dsdate,c.dedate");
}

// A field that has a caption is named by that caption in the message. AF02 has none, so its
// message is checked for the raw field name instead.
void TestBorrowing::lettersInANumberFilterAreRefused()
{
    CaptionList captions;
    captions.set("AI01", "年度");
    borrowing::RegisterFilter f;
    f.texts = {{"AI01", "20x4"}};
    QString c = "untouched", message;
    // On refusal the function returns false and leaves c as it was, which the "untouched" sentinel
    // checks.
    QVERIFY(!borrowing::RegisterConditions(f, "0", &captions, &c, &message));
    QCOMPARE(message, QStringLiteral("查询条件“年度”中的“20x4”不是有效的整数，请重新输入。"));
    QCOMPARE(c, QStringLiteral("untouched"));
    f.texts = {{"AF02", "1.2.3"}};
    QVERIFY(!borrowing::RegisterConditions(f, "0", &captions, &c, &message));
    // "1.2.3" fails as a decimal number. Because AF02 has no caption, the message shows the field
    // name itself.
    QVERIFY(message.contains("AF02") && message.contains("数字"));
}

// AC10 is checked as the lent mark. addRecord writes 1, lending sets 2, and the mark goes back to
// 1 only when no open loan of the record remains.
void TestBorrowing::lendAndReturnKeepTheLentMark()
{
    RUVO_ENGINE_FIXTURE(f);
    const qint64 a = addRecord(*f, "甲");
    addRecord(*f, "乙");
    Query list;
    // moveTo(0) puts the list on 甲, the first record by AIID, so LendRecord can update that
    // current row.
    QVERIFY(OpenQuery(list, "select *\nfrom V_A a where 1=1 order by AIID"));
    QVERIFY(list.moveTo(0));
    borrowing::LoanInput in;
    in.borrower = "O'Brien";
    in.aim = "查档";
    in.lent = QDate::currentDate();
    in.due = QDate::currentDate().addDays(14);
    // LendRecord writes an ISTATE=1 loan, sets AC10=2 in the table and in the list's current row,
    // and posts the change, so the list ends in Browse state.
    borrowing::LendRecord(V(), a, in, &list);
    // The loan is open, dated today without a time, and the list shows the mark at once.
    QCOMPARE(scalar(QString("select count(*) from V_aborrow where AIID=%1 and ISTATE=1 and SUSER='O''Brien'").arg(a)),
             "1");
    Query loan;
    QVERIFY(OpenQuery(loan, "select DSDATE, DEDATE from V_aborrow"));
    // The lending date is stored at midnight, with no time part. The due date is compared by its
    // date only.
    QCOMPARE(loan.field(0).asDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(loan.field(1).asDateTime().date(), QDate::currentDate().addDays(14));
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "2");
    QCOMPARE(list.fieldByName("AC10").asInteger(), 2);
    QCOMPARE(list.state(), Query::State::Browse);

    // A second loan of the same record, without a list: two open loans.
    in.borrower = "李四";
    in.due = QDate();
    // An invalid due date and a null list must both be accepted. The due date is written as NULL
    // in that case.
    borrowing::LendRecord(V(), a, in, nullptr);
    QCOMPARE(scalar(QString("select count(*) from V_aborrow where AIID=%1 and ISTATE=1").arg(a)), "2");
    // IIDs grow with each insert, so the minimum is O'Brien's loan and the maximum is 李四's.
    const qint64 first = scalar("select min(IID) from V_aborrow").toLongLong();
    const qint64 second = scalar("select max(IID) from V_aborrow").toLongLong();

    // Returning one of them: the record stays lent while the other is out.
    borrowing::ReturnLoan(V(), first, a, QDate(2024, 5, 6), "完好");
    QCOMPARE(scalar(QString("select ISTATE from V_aborrow where IID=%1").arg(first)), "2");
    QCOMPARE(scalar(QString("select SREMARK from V_aborrow where IID=%1").arg(first)), "完好");
    QVERIFY(OpenQuery(loan, QString("select DSJEDATE from V_aborrow where IID=%1").arg(first)));
    QCOMPARE(loan.field(0).asDateTime().date(), QDate(2024, 5, 6));
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "2");
    // An empty remark is accepted. Once the last open loan is returned, AC10 falls back to 1.
    borrowing::ReturnLoan(V(), second, a, QDate::currentDate(), QString());
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "1");
    // The other record was never touched.
    QCOMPARE(scalar("select AC10 from V_A where AS01='乙'"), "1");
    // None of these calls produces a message, because the fixture records every one it shows.
    QVERIFY(f->msgs().entries.isEmpty());
}

// LendRecord writes the loan and then posts the mark. This test checks that a failure in the
// second step undoes the first.
void TestBorrowing::failedLendLeavesNothing()
{
    RUVO_ENGINE_FIXTURE(f);
    const qint64 a = addRecord(*f, "甲");
    Query list;
    QVERIFY(OpenQuery(list, "select * from V_A a where 1=1"));
    // The mark cannot be posted: the loan written before it must go as well.
    list.setUpdateTable("V_NOSUCHTABLE", {"AIID"});
    borrowing::LoanInput in;
    in.borrower = "张三";
    in.lent = QDate::currentDate();
    // The DbError reaches the caller. Afterwards the list is back in Browse with AC10 still 1, so
    // its pending edit was cancelled.
    QVERIFY_THROWS_EXCEPTION(DbError, borrowing::LendRecord(V(), a, in, &list));
    QCOMPARE(scalar("select count(*) from V_aborrow"), "0");
    QCOMPARE(list.state(), Query::State::Browse);
    QCOMPARE(list.fieldByName("AC10").asInteger(), 1);
    // The dialog says why and may save again.
    Tfrm_V_A_borrowadd d(V(), a, &list);
    d.show();
    d.dbedUser->setText("张三");
    d.btnSave->click();
    QCOMPARE(f->msgs().texts(Messages::Kind::Error).size(), 1);
    QVERIFY(f->msgs().last().contains("V_NOSUCHTABLE"));
    QVERIFY(d.btnSave->isEnabled() && !d.saved());
    QCOMPARE(scalar("select count(*) from V_aborrow"), "0");
    // A return of a loan that is gone writes nothing either.
    QVERIFY_THROWS_EXCEPTION(DbError, borrowing::ReturnLoan(V(), 999, a, QDate::currentDate(), QString()));
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "1");
}

void TestBorrowing::lendDialog()
{
    RUVO_ENGINE_FIXTURE(f);
    const qint64 a = addRecord(*f, "甲");
    // A loan written straight into R_aborrow, another category's table, whose borrower 王五 must
    // still appear in the completer.
    f->sql("insert into R_aborrow(AIID,SUSER,ISTATE) values(1,'王五',2)");
    // A returned loan (state 2) of this category that supplies 张三 to the completer.
    addLoan(*f, a, "张三", QDate(2024, 1, 2), 2);

    Tfrm_V_A_borrowadd d(V(), a, nullptr);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("文件借阅"));
    // Today in both editions; the due date stays empty.
    QCOMPARE(d.dbtpStart->date(), QDate::currentDate());
    QVERIFY(d.dbtpEnd->isNull());
    QVERIFY(d.findChild<QLabel *>("lblUserX"));
    QCOMPARE(d.dbedUser->maxLength(), 50);
    QCOMPARE(d.dbedRemark->maxLength(), 100);
    // Borrowers of earlier loans of any category are offered.
    auto *model = qobject_cast<QStringListModel *>(d.dbedUser->completer()->model());
    QVERIFY(model);
    // The completer lists each earlier borrower once, in this order.
    QCOMPARE(model->stringList(), (QStringList{"张三", "王五"}));

    // Without a borrower nothing is written.
    d.dbedUser->setText("  ");
    d.btnSave->click();
    QCOMPARE(f->msgs().entries.size(), 1);
    QCOMPARE(f->msgs().entries[0].text, QStringLiteral("借阅人不能为空!"));
    QCOMPARE(scalar("select count(*) from V_aborrow where ISTATE=1"), "0");
    QVERIFY(d.btnSave->isEnabled());

    d.dbedUser->setText("李四");
    d.dbedAim->setText("编研");
    d.dbtpEnd->setDate(QDate::currentDate().addDays(7));
    d.btnSave->click();
    QVERIFY(d.saved());
    QVERIFY(!d.btnSave->isEnabled());
    // After a successful save the button is disabled, so this second click adds no loan.
    d.btnSave->click();   // one dialog, one loan
    QCOMPARE(scalar("select count(*) from V_aborrow where ISTATE=1"), "1");
    Query loan;
    QVERIFY(OpenQuery(loan, "select SUSER, SAIM, DSDATE from V_aborrow where ISTATE=1"));
    QCOMPARE(loan.text(0, 0), QStringLiteral("李四"));
    QCOMPARE(loan.text(0, 1), QStringLiteral("编研"));
    QCOMPARE(loan.field(2).asDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "2");
    // The count is still 1 because the successful save shows no message of its own.
    QCOMPARE(f->msgs().entries.size(), 1);
}

void TestBorrowing::returnDialog()
{
    RUVO_ENGINE_FIXTURE(f);
    const qint64 a = addRecord(*f, "甲");
    // The mark is set by hand because addLoan writes only the loan row.
    f->sql(QString("update V_A set AC10=2 where AIID=%1").arg(a));
    const qint64 iid = addLoan(*f, a, "张三", QDate(2024, 1, 2), 1, QDate(2024, 2, 1));

    Tfrm_V_A_borrowedit d(V(), iid, a);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("文件归还"));
    QCOMPARE(d.dbedUser->text(), QStringLiteral("张三"));
    QVERIFY(d.dbedUser->isReadOnly() && d.dbedAim->isReadOnly());
    QCOMPARE(d.dbtpStart->date(), QDate(2024, 1, 2));
    QCOMPARE(d.dbtpEnd->date(), QDate(2024, 2, 1));
    // The lending date cannot be changed: its line edit is read-only and its drop button is
    // hidden.
    QVERIFY(d.dbtpStart->lineEdit()->isReadOnly() && !d.dbtpStart->dropButton()->isVisible());
    QVERIFY(d.findChild<QLabel *>("lblsjEndX"));

    // An emptied actual return date is refused and nothing is written.
    d.dbtpsjEnd->clear();
    d.btnSave->click();
    QCOMPARE(f->msgs().entries.size(), 1);
    QCOMPARE(f->msgs().entries[0].text, QStringLiteral("实际归还日期不能为空!"));
    QCOMPARE(scalar(QString("select ISTATE from V_aborrow where IID=%1").arg(iid)), "1");

    d.dbtpsjEnd->setDate(QDate(2024, 2, 3));
    d.dbedRemark->setText("逾期两天");
    d.btnSave->click();
    QVERIFY(d.saved() && !d.btnSave->isEnabled());
    QCOMPARE(scalar(QString("select ISTATE from V_aborrow where IID=%1").arg(iid)), "2");
    QCOMPARE(scalar(QString("select SREMARK from V_aborrow where IID=%1").arg(iid)), "逾期两天");
    QCOMPARE(scalar(QString("select AC10 from V_A where AIID=%1").arg(a)), "1");
    // After saving, the dialog's own query holds the new actual return date as well as the table.
    QCOMPARE(d.Qry1->fieldByName("DSJEDATE").asDateTime().date(), QDate(2024, 2, 3));
}

// Loans are inserted out of date order, plus one for another record. The grid must show only
// record a's three loans, newest lending date first.
void TestBorrowing::historyNewestFirst()
{
    RUVO_ENGINE_FIXTURE(f);
    const qint64 a = addRecord(*f, "甲");
    addLoan(*f, a, "一", QDate(2023, 5, 1), 2);
    addLoan(*f, a, "三", QDate(2024, 7, 1), 1);
    addLoan(*f, a, "二", QDate(2024, 1, 1), 2);
    addLoan(*f, addRecord(*f, "乙"), "别人", QDate(2024, 8, 1), 1);

    // The fourth argument becomes the grid's oddColour, as the check at the end shows.
    Tfrm_V_A_borrowinfo d(V(), a, QColor(), QColor(250, 250, 210));
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("文件借阅历史记录"));
    DbGrid *g = d.dbgrid1;
    QCOMPARE(g->rowCount(), 3);
    QStringList who, state, titles;
    for (int r = 0; r < 3; ++r) {
        who << g->cellText(r, 0);
        // Column 6 shows the state as a word rather than the ISTATE number.
        state << g->cellText(r, 6);
    }
    for (const DbGridColumn &c : g->columns())
        titles << c.title;
    QCOMPARE(titles, (QStringList{"借阅人", "借阅目的", "借阅日期", "归还日期", "实际归还日期", "备注", "状态"}));
    QCOMPARE(who, (QStringList{"三", "二", "一"}));
    QCOMPARE(state, (QStringList{"借阅", "归还", "归还"}));
    QCOMPARE(g->cellText(0, 2), QStringLiteral("2024-07-01"));
    // The open loan on the tooltip colour, the rows in the caller's control colour.
    QAbstractItemModel *m = g->model();
    // Only the open loan's row gets its own background, the palette's ToolTipBase colour. Returned
    // rows return no BackgroundRole value at all.
    QCOMPARE(m->data(m->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
             QApplication::palette().color(QPalette::ToolTipBase));
    QVERIFY(!m->data(m->index(1, 1), Qt::BackgroundRole).isValid());
    QCOMPARE(g->appearance().oddColour, QColor(250, 250, 210));
    QCOMPARE(g->appearance().selectedColour, QColor(0, 0, 128));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(TestBorrowing)
#include "test_borrowing.moc"
