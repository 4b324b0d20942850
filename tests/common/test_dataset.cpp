// The dataset and the SQL helpers on both engines: reading, editing by key, identity
// growth, day-number dates, the error report and the snapshot under writes.

#include <QtTest>
#include <QComboBox>
#include <QTreeWidget>

#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/dataset.h"
#include "test_support.h"

using testing_support::addEngineRows;

// Each test slot is paired with a _data slot that calls addEngineRows, so QtTest runs the slot
// once for each engine row it adds. RUVO_ENGINE_FIXTURE(f) then supplies the mode, the sql helper
// and the recorded messages used below.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void openQueryReportsBadColumn_data() { addEngineRows(); }
    // A failed OpenQuery returns false and leaves the query inactive. It records exactly one Error
    // message, whose text ends with "\n\r" and the statement and names the bad column in some
    // letter case.
    void openQueryReportsBadColumn()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        // The log is cleared first, so the count of one covers only this failure.
        f->msgs().clear();
        const QString sql = QStringLiteral("select NOSUCHCOLUMN from V_A");
        QVERIFY(!OpenQuery(q, sql));
        QVERIFY(!q.isActive());
        QCOMPARE(f->msgs().entries.size(), 1);
        QCOMPARE(f->msgs().entries[0].kind, Messages::Kind::Error);
        const QString text = f->msgs().entries[0].text;
        QVERIFY2(text.endsWith(QStringLiteral("\n\r") + sql), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive), qPrintable(text));

        // ExecSql shows the same box and passes the error on.
        f->msgs().clear();
        // ExecSql reports differently from OpenQuery: it logs one error and also throws DbError
        // instead of returning a flag.
        bool thrown = false;
        try {
            ExecSql(q, QStringLiteral("update V_A set NOSUCH=1"));
        } catch (const DbError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(f->msgs().texts(Messages::Kind::Error).size(), 1);
    }

    void fieldsByNameAndPosition_data() { addEngineRows(); }
    // Two rows are read back by name and by position. The first row checks quoting, numbers, a
    // day-number date and a null. The second row checks a null date and the edges of navigation.
    void fieldsByNameAndPosition()
    {
        RUVO_ENGINE_FIXTURE(f);
        f->sql(QStringLiteral("insert into V_A(AS01,AI01,AF01,AD01) values('甲''乙',2015,12.5,%1)")
                   .arg(DateToSqlNumber(f->mode(), QDateTime(QDate(2023, 12, 31), QTime(18, 0)))));
        f->sql(QStringLiteral("insert into V_A(AS01,AI01) values('second',7)"));
        Query q;
        QVERIFY(OpenQuery(q, QStringLiteral("select AS01, AI01, AF01, AD01, AS02 from V_A order by AIID")));
        QCOMPARE(q.recordCount(), 2);
        // Right after opening, the cursor is on record 0 and bof is already true.
        QCOMPARE(q.recNo(), 0);
        QVERIFY(q.bof());
        // Names are matched without regard to case: lower-case "as01" finds AS01.
        QCOMPARE(q.fieldByName(QStringLiteral("as01")).asString(), QStringLiteral("甲'乙"));
        QCOMPARE(q.fieldByName(QStringLiteral("AI01")).asInteger(), 2015);
        // Index 2 is the third selected column, AF01.
        QCOMPARE(q.field(2).asFloat(), 12.5);
        QCOMPARE(q.fieldByName(QStringLiteral("AD01")).asDateTime(), QDateTime(QDate(2023, 12, 31), QTime(18, 0)));
        // The stored day number reads back as text in the "yyyy-MM-dd hh:mm:ss" form.
        QCOMPARE(q.fieldByName(QStringLiteral("AD01")).asString(), QStringLiteral("2023-12-31 18:00:00"));
        QVERIFY(q.fieldByName(QStringLiteral("AS02")).isNull());
        // A null field reads as an empty string.
        QCOMPARE(q.fieldByName(QStringLiteral("AS02")).asString(), QString());
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("second"));
        QVERIFY(q.fieldByName(QStringLiteral("AD01")).isNull());
        q.next();
        // Stepping past the last row sets eof, but recNo stays on the last row, 1. Two priors
        // reach row 0, and one more sets bof.
        QVERIFY(q.eof());
        QCOMPARE(q.recNo(), 1);
        q.prior();
        q.prior();
        QCOMPARE(q.recNo(), 0);
        q.prior();
        QVERIFY(q.bof());
        // An unknown field name throws DbError instead of returning an empty field.
        bool thrown = false;
        try {
            q.fieldByName(QStringLiteral("AS03"));
        } catch (const DbError &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    // The day-number statements run unchanged on both engines and mean the same day.
    void dayNumberStatements_data() { addEngineRows(); }
    void dayNumberStatements()
    {
        RUVO_ENGINE_FIXTURE(f);
        const QString mode = f->mode();
        // Returns the day number as text for the fixture's mode, so every statement below is built
        // the same way for both engines.
        auto day = [&](int y, int m, int d) { return DateToSqlNumber(mode, QDate(y, m, d)); };
        Query q;
        ExecSql(q, QStringLiteral("insert into V_A(AS01,AD01) values('a',%1)").arg(day(2023, 12, 30)));
        ExecSql(q, QStringLiteral("insert into V_A(AS01,AD01) values('b',%1)").arg(day(2024, 6, 1)));
        ExecSql(q, QStringLiteral("insert into V_A(AS01,AD01) values('c',%1)").arg(day(2025, 1, 1)));

        // Only 'a' (2023-12-30) is on or before the bound.
        QVERIFY(OpenQuery(q, QStringLiteral("select AS01 from V_A where AD01 <= %1").arg(day(2023, 12, 30))));
        QCOMPARE(q.recordCount(), 1);
        // The between range includes both ends. 'a' at 2023-12-30 and 'b' at 2024-06-01 fall
        // inside; 'c' at 2025-01-01 does not.
        QVERIFY(OpenQuery(q, QStringLiteral("select AS01 from V_A where AD01 between %1 and %2 order by AS01")
                                  .arg(day(2023, 12, 30), day(2024, 12, 31))));
        QCOMPARE(q.recordCount(), 2);
        // Only 'c' is on or after 2024-12-31, and its number converts back to the same date.
        QVERIFY(OpenQuery(q, QStringLiteral("select AS01, AD01 from V_A where AD01 >= %1").arg(day(2024, 12, 31))));
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("AD01")).asDateTime().date(), QDate(2025, 1, 1));

        // A leap day round-trips, with its time read back as midnight.
        ExecSql(q, QStringLiteral("update V_A set AD01=%1 where AS01='a'").arg(day(2020, 2, 29)));
        QVERIFY(OpenQuery(q, QStringLiteral("select AD01 from V_A where AS01='a'")));
        QCOMPARE(q.fieldByName(QStringLiteral("AD01")).asDateTime(), QDateTime(QDate(2020, 2, 29), QTime(0, 0)));

        // A fraction is the time of day.
        ExecSql(q, QStringLiteral("insert into V_ABORROW(AIID,SUSER,DEDATE,ISTATE) values(1,'x',%1,1)")
                       .arg(DateToSqlNumber(mode, QDateTime(QDate(2023, 12, 30), QTime(18, 0)))));
        QVERIFY(OpenQuery(q, QStringLiteral("select c.SUSER from V_ABORROW c where c.DEDATE<=%1")
                                  .arg(DateToSqlNumber(mode, QDateTime(QDate(2023, 12, 30), QTime(12, 0))))));
        QCOMPARE(q.recordCount(), 0);
        QVERIFY(OpenQuery(q, QStringLiteral("select c.SUSER from V_ABORROW c where c.DEDATE<=%1")
                                  .arg(DateToSqlNumber(mode, QDateTime(QDate(2023, 12, 30), QTime(18, 0))))));
        QCOMPARE(q.recordCount(), 1);
    }

    void editingByKey_data() { addEngineRows(); }
    // This test covers append, edit, post, cancel and delete on a table keyed by the identity
    // AIID. Each result is checked with a second query that reads the table again.
    void editingByKey()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        // A where clause that is never true opens no rows but keeps the column list. That lets
        // fieldIndex find AS50 and gives append columns to fill.
        QVERIFY(OpenQuery(q, QStringLiteral("select * from V_A where 1<>1")));
        QVERIFY(q.isEmpty());
        QVERIFY(q.fieldIndex(QStringLiteral("AS50")) >= 0);

        // The spy confirms that append emits newRecord exactly once.
        QSignalSpy newRecord(&q, &Query::newRecord);
        q.append();
        QCOMPARE(newRecord.count(), 1);
        QVERIFY(q.isEditing());
        q.fieldByName(QStringLiteral("AS01")).setValue(QStringLiteral("O'Brien 档案"));
        q.fieldByName(QStringLiteral("AI01")).setValue(QStringLiteral("2015"));
        q.fieldByName(QStringLiteral("AF01")).setValue(3.25);
        q.fieldByName(QStringLiteral("AD01")).setValue(QDate(2015, 3, 1));
        // Posting writes the row, returns the query to Browse and fills AIID with the new
        // identity.
        q.post();
        QCOMPARE(q.state(), Query::State::Browse);
        QCOMPARE(q.recordCount(), 1);
        const qint64 first = q.fieldByName(QStringLiteral("AIID")).asInteger();
        QVERIFY(first > 0);

        // A number field refuses text that is no number and keeps the row in edit.
        q.edit();
        // Text that is not a number throws DbError on AI02. The row stays in edit, so the next
        // setValue and post still work.
        bool refused = false;
        try {
            q.fieldByName(QStringLiteral("AI02")).setValue(QStringLiteral("12a"));
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        q.fieldByName(QStringLiteral("AS02")).setValue(QStringLiteral("changed"));
        q.fieldByName(QStringLiteral("AF01")).setValue(QString());   // emptied decimal -> null
        q.post();

        // A separate query reads the table itself, not q's buffer, to prove the post reached it.
        Query check;
        QVERIFY(OpenQuery(check, QStringLiteral("select * from V_A")));
        QCOMPARE(check.recordCount(), 1);
        QCOMPARE(check.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("O'Brien 档案"));
        QCOMPARE(check.fieldByName(QStringLiteral("AS02")).asString(), QStringLiteral("changed"));
        QCOMPARE(check.fieldByName(QStringLiteral("AI01")).asInteger(), 2015);
        QVERIFY(check.fieldByName(QStringLiteral("AF01")).isNull());
        QCOMPARE(check.fieldByName(QStringLiteral("AD01")).asDateTime().date(), QDate(2015, 3, 1));

        // Cancel discards; delete removes by key; identities are never reused.
        q.edit();
        q.fieldByName(QStringLiteral("AS01")).setValue(QStringLiteral("discarded"));
        q.cancel();
        QCOMPARE(q.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("O'Brien 档案"));
        // After deleteCurrent the buffer is empty. The next appended row must get an AIID above
        // the first one, and the table then holds only that one row.
        q.deleteCurrent();
        QVERIFY(q.isEmpty());
        q.append();
        q.fieldByName(QStringLiteral("AS01")).setValue(QStringLiteral("next"));
        q.post();
        QVERIFY(q.fieldByName(QStringLiteral("AIID")).asInteger() > first);
        QVERIFY(OpenQuery(check, QStringLiteral("select count(*) from V_A")));
        QCOMPARE(check.field(0).asInteger(), 1);
    }

    void editingCompositeAndTextKeys_data() { addEngineRows(); }
    // This test checks that a post or delete changes just the current row when the key spans
    // several columns or is text.
    void editingCompositeAndTextKeys()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        // The fixture holds 38 S_FIELD rows for U_A. moveTo(4) selects the fifth row in INO order.
        QVERIFY(OpenQuery(q, QStringLiteral("select * from S_FIELD where STABLE='U_A' order by INO")));
        QCOMPARE(q.recordCount(), 38);
        q.moveTo(4);
        const QString field = q.fieldByName(QStringLiteral("SFIELD")).asString();
        q.edit();
        q.fieldByName(QStringLiteral("SFIELDNAME1")).setValue(QStringLiteral("新名称"));
        q.post();
        Query check;
        // The new value is searched across all of S_FIELD. Finding one row shows the update did
        // not match same-named fields of other tables.
        QVERIFY(OpenQuery(check, QStringLiteral("select STABLE, SFIELDNAME1 from S_FIELD where SFIELDNAME1='新名称'")));
        QCOMPARE(check.recordCount(), 1);   // only the U_A row of that field
        QCOMPARE(check.fieldByName(QStringLiteral("STABLE")).asString(), QStringLiteral("U_A"));
        QVERIFY(!field.isEmpty());

        // A surrogate-keyed table: one row of two identical ones changes.
        f->sql(QStringLiteral("insert into S_EASY(STABLE,SFIELD,SEASY,SVALUE) values('V_A','AS02','x','same')"));
        f->sql(QStringLiteral("insert into S_EASY(STABLE,SFIELD,SEASY,SVALUE) values('V_A','AS02','x','same')"));
        QVERIFY(OpenQuery(q, QStringLiteral("select * from S_EASY where SEASY='x'")));
        QCOMPARE(q.recordCount(), 2);
        q.deleteCurrent();
        QVERIFY(OpenQuery(check, QStringLiteral("select count(*) from S_EASY where SEASY='x'")));
        QCOMPARE(check.field(0).asInteger(), 1);
    }

    void sortClause_data() { addEngineRows(); }
    // BuildSortClause reads the S_ORDER rows of one table.
    void sortClause()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        // With S_ORDER empty the clause is an empty string, so a caller can append it without
        // checking.
        f->sql(QStringLiteral("delete from S_ORDER"));
        QCOMPARE(BuildSortClause(q, QStringLiteral("V_A")), QString());
        // Trace for V_A: AS01 ASC gives "AS01 ", the blank SFIELD at INO 2 is skipped, and AD01
        // DESC gives ",AD01 DESC". The result is " order by AS01 ,AD01 DESC". For U_A, both 'ASC'
        // and 'asc' leave only the trailing space, and rows of other tables are ignored.
        f->sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',1,'AS01','ASC')"));
        f->sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',2,'','ASC')"));
        f->sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',3,'AD01','DESC')"));
        f->sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('U_A',1,'AS01','ASC')"));
        f->sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('U_A',2,'AS02','asc')"));
        const QString v = BuildSortClause(q, QStringLiteral("V_A"));
        QCOMPARE(v, QStringLiteral(" order by AS01 ,AD01 DESC"));
        const QString u = BuildSortClause(q, QStringLiteral("U_A"));
        QCOMPARE(u, QStringLiteral(" order by AS01 ,AS02 "));
        // Both clauses are accepted by the engine as they stand.
        QVERIFY(OpenQuery(q, QStringLiteral("select * from V_A a where 1=1") + v));
        QVERIFY(OpenQuery(q, QStringLiteral("select * from U_A a where 1=1") + u));
    }

    // Reading in blocks: the first block at once, the rest later; a write first finishes
    // the reading so the snapshot holds.
    void incrementalSnapshot_data() { addEngineRows(); }
    // The table is filled with 500 rows; then q is opened to read them 50 at a time.
    void incrementalSnapshot()
    {
        RUVO_ENGINE_FIXTURE(f);
        {
            // All 500 inserts run inside one Transaction and are committed once.
            Transaction t;
            Query ins;
            for (int i = 0; i < 500; ++i)
                ExecSql(ins, QStringLiteral("insert into V_A(AS01,AI01) values('r%1',%1)").arg(i));
            t.commit();
        }
        Query q;
        // With a block of 50, OpenQuery returns after the first 50 rows and fetchedAll is still
        // false.
        q.setFetchBlock(50);
        QSignalSpy finished(&q, &Query::fetchFinished);
        QVERIFY(OpenQuery(q, QStringLiteral("select * from V_A order by AI01")));
        QCOMPARE(q.recordCount(), 50);
        QVERIFY(!q.fetchedAll());
        Query w;
        // The delete runs through a different Query. Still, q has read all 500 rows first,
        // including r499, which the delete removes from the table. fetchFinished fired exactly
        // once.
        ExecSql(w, QStringLiteral("delete from V_A where AI01 >= 100"));
        QVERIFY(q.fetchedAll());
        QCOMPARE(q.recordCount(), 500);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(q.text(499, q.fieldIndex(QStringLiteral("AS01"))), QStringLiteral("r499"));

        // Background reading completes through the event loop.
        Query bg;
        // bg opens after the delete, so AI01 0 to 99 remain, which is 100 rows. QSignalSpy::wait
        // only catches a signal sent while it waits. If reading ended before that, fetchedAll is
        // accepted in its place.
        bg.setFetchBlock(10);
        QSignalSpy bgDone(&bg, &Query::fetchFinished);
        QVERIFY(OpenQuery(bg, QStringLiteral("select * from V_A")));
        QVERIFY(bgDone.wait(5000) || bg.fetchedAll());
        QCOMPARE(bg.recordCount(), 100);
    }

    // Drop-downs carry stored values; a tree level fills once, behind a placeholder.
    void fillers_data() { addEngineRows(); }
    // The fill helpers are tested on a combo box, a pick list and a two-level tree.
    void fillers()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        QComboBox combo;
        // With true, each item shows the second column (AC03NAME) and stores the first (AC03).
        // After filling, no item is selected.
        QVERIFY(FillComboFromQuery(q, QStringLiteral("select AC03, AC03NAME from V_AC03 order by AC03ORDER"), true, &combo));
        QVERIFY(combo.count() >= 3);
        QCOMPARE(combo.currentIndex(), -1);
        // The item is found by its stored value "1", not by its text.
        QVERIFY(SelectComboStoredValue(&combo, QStringLiteral("1")));
        QCOMPARE(combo.currentText(), QStringLiteral("永久"));
        QCOMPARE(ComboStoredValue(&combo), QStringLiteral("1"));
        // Pick lines have the form "display<tab>stored".
        QCOMPARE(ComboPickLines(&combo).first(), QStringLiteral("永久\t1"));
        PickList pl;
        FillPickListFromLines(pl, ComboPickLines(&combo));
        // The pick list maps a stored value to its display text. An unknown value such as "99" is
        // shown as it is.
        QCOMPARE(pl.display(QStringLiteral("1")), QStringLiteral("永久"));
        QCOMPARE(pl.display(QStringLiteral("99")), QStringLiteral("99"));
        // Without values an empty text shows as "(空白)".
        f->sql(QStringLiteral("insert into V_A(AS01,AS02) values('a','')"));
        QVERIFY(FillComboFromQuery(q, QStringLiteral("select AS02 from V_A"), false, &combo));
        QCOMPARE(combo.itemText(0), QStringLiteral("(空白)"));
        f->msgs().clear();
        // A failed fill leaves the combo empty and logs one error.
        QVERIFY(!FillComboFromQuery(q, QStringLiteral("select nosuch from V_A"), true, &combo));
        QCOMPARE(combo.count(), 0);
        QCOMPARE(f->msgs().texts(Messages::Kind::Error).size(), 1);

        QTreeWidget tree;
        f->sql(QStringLiteral("insert into V_A(AS01,AI01) values('b',2015)"));
        f->sql(QStringLiteral("insert into V_A(AS01,AI01) values('c',2016)"));
        // Each result row supplies the item text first, then c1 to c5 for NodeRec. Row 'a' has a
        // null AI01 and is excluded, so only the years 2015 and 2016 become top-level items.
        const QString years = QStringLiteral("select distinct AI01, AI01, 'x', '', '', '01' from V_A where AI01 is not null order by AI01");
        // Passing false as the third argument puts one placeholder child under each new item, to
        // be replaced when the item is expanded.
        QVERIFY(FillTreeLevel(&tree, nullptr, false, QIcon(), QIcon(), false, years, q));
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem *y2015 = tree.topLevelItem(0);
        QCOMPARE(y2015->text(0), QStringLiteral("2015"));
        QCOMPARE(NodeRec(y2015).c1, QStringLiteral("2015"));
        QCOMPARE(NodeRec(y2015).c5, QStringLiteral("01"));
        QCOMPARE(y2015->childCount(), 1);
        QVERIFY(IsPlaceholder(y2015->child(0)));
        const QString titles = QStringLiteral("select AS01, AS01, '', '', '', '01' from V_A where AI01=2015");
        // Passing true fills the year's real children, replacing its placeholder with the one
        // title, 'b'.
        QVERIFY(FillTreeLevel(&tree, y2015, true, QIcon(), QIcon(), false, titles, q));
        QCOMPARE(y2015->childCount(), 1);
        QCOMPARE(y2015->child(0)->text(0), QStringLiteral("b"));
        QCOMPARE(y2015->child(0)->childCount(), 0);   // last level: no placeholder
        // A second expansion runs nothing.
        QVERIFY(!FillTreeLevel(&tree, y2015, true, QIcon(), QIcon(), false, QStringLiteral("select nosuch"), q));
    }

    void askSaveChanges_data() { addEngineRows(); }
    // AskSaveChanges is tested three ways: with no pending edit, with an edit the user declines,
    // and with an edit the user saves.
    void askSaveChanges()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        QVERIFY(OpenQuery(q, QStringLiteral("select * from S_SET where SNAME='FTPHOST'")));
        // With no pending edit, it returns false and asks nothing.
        QVERIFY(!AskSaveChanges(q));
        QVERIFY(f->msgs().entries.isEmpty());
        q.edit();
        q.fieldByName(QStringLiteral("SVALUE")).setValue(QStringLiteral("ftp.local"));
        // The queued answer false declines the save. The call still returns true, ends the edit
        // and restores the empty SVALUE.
        f->msgs().answers = {false};
        QVERIFY(AskSaveChanges(q));
        QCOMPARE(f->msgs().last(), QStringLiteral("数据已修改，要保存吗?"));
        QVERIFY(!q.isEditing());
        QCOMPARE(q.fieldByName(QStringLiteral("SVALUE")).asString(), QString());
        q.edit();
        q.fieldByName(QStringLiteral("SVALUE")).setValue(QStringLiteral("ftp.local"));
        // Answering true posts the edit, which the separate check query then reads from the table.
        f->msgs().answers = {true};
        QVERIFY(AskSaveChanges(q));
        Query check;
        QVERIFY(OpenQuery(check, QStringLiteral("select SVALUE from S_SET where SNAME='FTPHOST'")));
        QCOMPARE(check.field(0).asString(), QStringLiteral("ftp.local"));
    }

    void transactionRollsBack_data() { addEngineRows(); }
    // The first insert succeeds and the second throws DbError before commit is reached. t then
    // leaves scope without committing, and the count of 0 shows the first insert was undone as
    // well.
    void transactionRollsBack()
    {
        RUVO_ENGINE_FIXTURE(f);
        Query q;
        try {
            Transaction t;
            ExecSql(q, QStringLiteral("insert into V_A(AS01) values('kept?')"));
            ExecSql(q, QStringLiteral("insert into V_A(NOSUCH) values('x')"));
            t.commit();
        } catch (const DbError &) {
        }
        QVERIFY(OpenQuery(q, QStringLiteral("select count(*) from V_A")));
        QCOMPARE(q.field(0).asInteger(), 0);
    }
};

// QTEST_MAIN provides the main function that runs every private slot of TestDataset once for each
// data row.
QTEST_MAIN(TestDataset)
#include "test_dataset.moc"
