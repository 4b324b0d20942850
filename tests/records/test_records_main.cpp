// The main window's record-maintenance actions: what each opens and what the window
// refreshes afterwards.

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "common/base_var.h"
#include "browser/V_A_main.h"
#include "records/records_actions.h"
#include "common/base_func.h"
#include "records/V_A_add.h"
#include "records/V_A_batchedit.h"
#include "records/V_A_edit.h"
#include "records/sys_code.h"
#include "records/sys_easy.h"
#include "records/sys_field.h"
#include "test_support.h"

using testing_support::Fixture;

namespace {
// Resets the session to user "0000", grants every right column with the value 1 so the window's
// actions are enabled, and rebuilds S_NEWVALUE with one row per catalogued field of each
// category's record table. Only SUSERID, STABLE and SFIELD are filled, so no value starts out
// remembered.
void logIn(Fixture &f)
{
    Session().clear();
    Session().userId = QStringLiteral("0000");
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
    // Deleting first leaves exactly one remembered-value row per field for this user, however the
    // fixture's table started.
    f.sql(QStringLiteral("delete from S_NEWVALUE"));
    for (const Category &c : Categories())
        f.sql(QStringLiteral("insert into S_NEWVALUE (SUSERID,STABLE,SFIELD) select '0000','%1',SFIELD from S_FIELD "
                             "where STABLE='%1'").arg(c.recordTable()));
}

// Returns the first column of every row as text. A query that fails to open gives an empty list,
// so a comparison against it fails instead of the helper aborting the test.
QStringList column(const QString &sql)
{
    Query q;
    QStringList l;
    if (OpenQuery(q, sql))
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.text(r, 0);
    return l;
}

// Reads a named column from a query the window already holds. fetchAll runs before the row count
// is taken, so the list covers the whole result.
QStringList listColumn(Query *q, const QString &field)
{
    q->fetchAll();
    QStringList l;
    const int c = q->fieldIndex(field);
    for (int r = 0; r < q->recordCount(); ++r)
        l << q->text(r, c);
    return l;
}


// Runs fn on the next modal screen; record screens close through their close button.
void whenRecordScreen(std::function<void(QWidget *)> fn, bool *ran)
{
    testing_support::whenModal(fn, ran, [](QWidget *w) {
        if (auto *form = qobject_cast<RecordForm *>(w))
            form->btnCloseClick();   // the only way these screens close
        else
            w->close();
    });
}

// Whether the action opens a modal dialog (closed again at once).
bool opensModal(const std::function<void()> &action)
{
    // The flag is shared between this function and the timer lambda. If the action opens a modal
    // dialog, action() blocks inside that dialog's event loop, and the timer fires there, records
    // the dialog and closes it.
    auto opened = std::make_shared<bool>(false);
    // The timer is armed before action() runs because a modal action does not return until its
    // dialog is closed.
    QTimer::singleShot(50, [opened] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            *opened = true;
            if (auto *form = qobject_cast<RecordForm *>(m))
                form->btnCloseClick();
            else
                m->close();
        }
    });
    action();
    // Waiting 100 ms, longer than the 50 ms timer, makes sure the timer has run in the case where
    // no dialog opened, before the flag is read.
    QTest::qWait(100);
    return *opened;
}

// Sends a synthetic focus-out with the Tab reason, so the control's leave handling runs without
// real focus moving.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// QLineEdit::setText does not emit textEdited, so the signal is emitted by hand before leaving. A
// missing edit fails the test with the control's name, and the failure returns from this helper
// only.
void type(QWidget *form, const QString &name, const QString &text)
{
    auto *e = form->findChild<QLineEdit *>(name);
    QVERIFY2(e, qPrintable(name));
    e->setText(text);
    emit e->textEdited(text);
    leave(e);
}

// QComboBox::activated is only emitted for user choices, not for setCurrentIndex, so it is emitted
// by hand. The index must exist, or the test fails with the combo's name.
void choose(QWidget *form, const QString &name, int index)
{
    auto *c = form->findChild<QComboBox *>(name);
    QVERIFY2(c && c->count() > index, qPrintable(name));
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// Searches only the direct children, by the text of column 0. It returns the first match, or
// nullptr when none matches.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// The record actions are installed on the window's context before it is shown. The unique_ptr
// destroys the window at the end of each test.
std::unique_ptr<Tfrm_V_A_main> openWindow()
{
    auto w = std::make_unique<Tfrm_V_A_main>();
    InstallRecordActions(w->context());
    w->show();
    return w;
}
}

// Every test has a _data slot filled by addEngineRows, so QtTest runs it once for each row that
// helper adds.
class TestRecordsMain : public QObject
{
    Q_OBJECT

private slots:
    void addAction_data() { testing_support::addEngineRows(); }
    void addAction()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // This earlier record is what the list holds after a close without a save, and it must be
        // absent after the saves below.
        f->sql("insert into V_A(AS01,AI01,AI02,AC03) values('早先的',2014,1,1)");
        auto w = openWindow();
        QVERIFY(w->actAdd->isEnabled());

        // Without a chosen tree node nothing opens.
        w->tv1->setCurrentItem(nullptr);
        // With no tree node current, the add action opens nothing and only shows the info message
        // checked next.
        QVERIFY(!opensModal([&] { w->actAdd->trigger(); }));
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{QStringLiteral("请先点左边分类，选中要增加的分类！")});

        // Closing without a save lists the search, without the notice.
        f->msgs().clear();
        w->tv1->setCurrentItem(w->tv1->topLevelItem(0));
        bool ran = false;
        // The handler is armed before the trigger because trigger() blocks until the modal screen
        // closes.
        whenRecordScreen([](QWidget *m) { QVERIFY(qobject_cast<Tfrm_V_A_add *>(m)); }, &ran);
        w->actAdd->trigger();
        QVERIFY(ran);
        QVERIFY(f->msgs().texts().isEmpty());
        // A close without a save shows only the one earlier record.
        QCOMPARE(w->Qry1->recordCount(), 1);

        // Three saves: exactly those three, newest first.
        ran = false;
        // All three saves happen in one session of the screen. Fields are typed again on each
        // pass, and the screen is closed once at the end.
        whenRecordScreen([](QWidget *m) {
            auto *add = qobject_cast<Tfrm_V_A_add *>(m);
            QVERIFY(add);
            QCOMPARE(add->category().code, QStringLiteral("01"));
            QVERIFY(add->findChild<QComboBox *>("dbcbAC03")->count() >= 3);   // the window's code lists
            for (const QString &t : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}) {
                type(add, "dbedAS01", t);
                type(add, "dbedAI01", "2015");
                type(add, "dbedAI02", "1");
                // Index 0 of the window's AC03 list, which the line above shows has at least three
                // entries.
                choose(add, "dbcbAC03", 0);
                add->btnSaveClick();
            }
            add->btnCloseClick();
        }, &ran);
        w->actAdd->trigger();
        QVERIFY(ran);
        QCOMPARE(f->msgs().texts(Messages::Kind::Info),
                 QStringList{QStringLiteral("表格中显示是此次增加的记录, 查看其它记录请点执行查询按钮!")});
        // Only the records saved in this session are listed, newest first: 三, 二, 一. The earlier
        // record is excluded.
        QCOMPARE(listColumn(w->Qry1, "AS01"), (QStringList{"三", "二", "一"}));
        // Category 01's grid is bound to the same query that was just checked.
        QCOMPARE(w->categoryGrid("01")->dataSet(), w->Qry1);
    }

    void addToAnEmptyCategory_data() { testing_support::addEngineRows(); }
    void addToAnEmptyCategory()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        auto w = openWindow();
        // Expanding the fourth top-level item is enough to make "04" current; no item is set
        // current by hand.
        QTreeWidgetItem *root = w->tv1->topLevelItem(3);
        root->setExpanded(true);
        QCOMPARE(w->CurrentCategory, QStringLiteral("04"));
        bool ran = false;
        whenRecordScreen([](QWidget *m) {
            auto *add = qobject_cast<Tfrm_V_A_add *>(m);
            QVERIFY(add);
            // The object name carries the category's record table, so these saves go to that table
            // and not to V_A.
            QCOMPARE(add->objectName(), QStringLiteral("frm_R_A_add"));
            for (const QString &t : {QStringLiteral("甲"), QStringLiteral("乙")}) {
                type(add, "dbedAS01", t);
                type(add, "dbedAI01", "2015");
                type(add, "dbedAI02", "1");
                add->btnSaveClick();
            }
            add->btnCloseClick();
        }, &ran);
        w->actAdd->trigger();
        QVERIFY(ran);
        QVERIFY(f->msgs().texts(Messages::Kind::Warning).isEmpty());
        QCOMPARE(listColumn(w->Qry1, "AS01"), (QStringList{"乙", "甲"}));
        QCOMPARE(w->categoryGrid("04")->dataSet(), w->Qry1);
        // V_A stays empty, which confirms that the two saves went to category 04's own table.
        QCOMPARE(column("select count(*) from V_A"), QStringList{"0"});
    }

    void editAction_data() { testing_support::addEngineRows(); }
    void editAction()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // Three records, a, b and c, that differ only in AS01.
        for (const char *t : {"a", "b", "c"})
            f->sql(QStringLiteral("insert into V_A(AS01,AI01,AI02,AC03) values('%1',2015,1,1)").arg(t));
        auto w = openWindow();
        w->RunRecordQuery();
        const int as01 = w->Qry1->fieldIndex("AS01");
        // The row is found by value, so the test does not depend on the order of the list.
        const int row = listColumn(w->Qry1, "AS01").indexOf("b");
        QVERIFY(row >= 0);

        // A double click edits the record under the mouse; saving changes the list's row.
        bool ran = false;
        QString shown;
        whenRecordScreen([&](QWidget *m) {
            auto *edit = qobject_cast<Tfrm_V_A_edit *>(m);
            QVERIFY(edit);
            shown = edit->editorText("AS01");
            type(edit, "dbedAS01", "b2");
            edit->btnSaveClick();
            edit->btnCloseClick();
        }, &ran);
        // The double click opens the edit screen on the given row, and the handler checks that it
        // shows "b".
        w->dbgrid1DblClick(row);
        QVERIFY(ran);
        QCOMPARE(shown, QStringLiteral("b"));
        // The list row is changed in place to the saved value, and the database holds exactly one
        // "b2".
        QCOMPARE(w->Qry1->text(row, as01), QStringLiteral("b2"));
        QCOMPARE(column("select count(*) from V_A where AS01='b2'"), QStringList{"1"});

        // After a title click the steps follow the rows as the grid shows them.
        {
            DbGrid *grid = w->categoryGrid("01");
            grid->titleClick(grid->columnIndexOfField("AS01"));   // descending: c, b2, a
            QCOMPARE(grid->sortMark(grid->columnIndexOfField("AS01")), DbGrid::SortMark::Descending);
            // The query is moved to the dataset row that the grid shows first ("c"), so the edit
            // screen starts there.
            QVERIFY(w->Qry1->moveTo(grid->datasetRow(0)));
            QStringList seen;
            ran = false;
            whenRecordScreen([&](QWidget *m) {
                auto *edit = qobject_cast<Tfrm_V_A_edit *>(m);
                QVERIFY(edit);
                // Trace: starting at c, Next gives b2 and then a. The third Next on the last row
                // stays on a, and Prior goes back to b2. This gives c, b2, a, a, b2.
                for (int i = 0; i < 3; ++i) {
                    seen << edit->editorText("AS01");
                    edit->btnNextClick();
                }
                seen << edit->editorText("AS01");
                edit->btnPriorClick();
                seen << edit->editorText("AS01");
            }, &ran);
            w->actEdit->trigger();
            QVERIFY(ran);
            QCOMPARE(seen, (QStringList{"c", "b2", "a", "a", "b2"}));
            // Two more title clicks on AS01 before the field set-up check below.
            grid->titleClick(grid->columnIndexOfField("AS01"));
            grid->titleClick(grid->columnIndexOfField("AS01"));
        }

        // After the field set-up was opened from the edit screen the grid columns follow
        // the catalogue at once.
        DbGrid *g = w->categoryGrid("01");
        // AS06 starts hidden in category 01's grid.
        QVERIFY(!g->columns()[g->columnIndexOfField("AS06")].visible);
        ran = false;
        whenRecordScreen([&](QWidget *m) {
            auto *edit = qobject_cast<Tfrm_V_A_edit *>(m);
            QVERIFY(edit);
            bool inner = false;
            // The inner handler is armed before btnSet is clicked, because the click blocks while
            // the field set-up screen is open.
            whenRecordScreen([](QWidget *d) {
                auto *fs = qobject_cast<Tfrm_sys_field *>(d);
                QVERIFY(fs);
                const int c = fs->Qry1->fieldIndex("SFIELD");
                // Moves the set-up query to the AS06 row. If several rows matched, the last one
                // would win.
                for (int r = 0; r < fs->Qry1->recordCount(); ++r)
                    if (fs->Qry1->text(r, c) == QLatin1String("AS06"))
                        fs->Qry1->moveTo(r);
                // IDISPLAY and the caption are set after tlbAdd and stored with tlbSave. The
                // window must then show AS06 with that caption without any further search.
                fs->tlbAdd->trigger();
                fs->Qry1->fieldByName("IDISPLAY").setValue(1);
                fs->Qry1->fieldByName("SFIELDNAME1").setValue(QStringLiteral("责任单位"));
                fs->tlbSave->trigger();
            }, &inner);
            edit->btnSet->click();
            QVERIFY(inner);
            edit->btnCloseClick();
        }, &ran);
        w->actEdit->trigger();
        QVERIFY(ran);
        QVERIFY(g->columns()[g->columnIndexOfField("AS06")].visible);
        QCOMPARE(g->columns()[g->columnIndexOfField("AS06")].title, QStringLiteral("责任单位"));

        // Another category on screen without its list: nothing opens.
        w->SwitchCategory("03");
        // Category 03 is on screen with no list, so the edit action opens no dialog.
        QVERIFY(!opensModal([&] { w->actEdit->trigger(); }));
    }

    void batchEditAction_data() { testing_support::addEngineRows(); }
    void batchEditAction()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // Two records of year 2015 and one of 2016, so the tree node 2015 selects two of them.
        f->sql("insert into V_A(AS01,AI01,AI02,AC03) values('a',2015,1,1)");
        f->sql("insert into V_A(AS01,AI01,AI02,AC03) values('b',2015,2,1)");
        f->sql("insert into V_A(AS01,AI01,AI02,AC03) values('c',2016,3,1)");
        auto w = openWindow();
        // The records of the tree node 2015.
        QTreeWidgetItem *root = w->tv1->topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem *node = childNamed(root, "2015");
        QVERIFY(node);
        w->tv1->setCurrentItem(node);
        // tv1Click runs the node's search, which fills Qry1 with the two 2015 records.
        w->tv1Click();
        QCOMPARE(w->Qry1->recordCount(), 2);

        bool ran = false;
        QString conditions;
        whenRecordScreen([&](QWidget *m) {
            auto *b = qobject_cast<Tfrm_V_A_batchedit *>(m);
            QVERIFY(b);
            // Captured so it can be compared with the window's CurrentConditions: the batch screen
            // works on the same filter as the list.
            conditions = b->conditions();
            // The field is picked by its key in the item data, and btn1Click applies the text to
            // the filtered records. btn2Click then closes the screen.
            b->dbcb1->setCurrentIndex(b->dbcb1->findData("AS03"));
            b->dbed3->setText("批改");
            b->btn1Click();
            b->btn2Click();
        }, &ran);
        w->actBatchEdit->trigger();
        QVERIFY(ran);
        QCOMPARE(conditions, w->CurrentConditions);
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), QStringList{QStringLiteral("批量修改成功！")});
        // Ordered by AS01, records a and b (2015) are changed and c (2016, outside the node) keeps
        // an empty AS03.
        QCOMPARE(column("select AS03 from V_A order by AS01"), (QStringList{"批改", "批改", ""}));
        // The list was searched again and shows the change.
        QCOMPARE(listColumn(w->Qry1, "AS03"), (QStringList{"批改", "批改"}));

        // With another category current and its grid empty, nothing opens.
        w->SwitchCategory("02");
        // After switching to category 02, whose grid is empty, the batch action opens no dialog.
        QVERIFY(!opensModal([&] { w->actBatchEdit->trigger(); }));
        // The 2016 record is still untouched after the failed attempt.
        QCOMPARE(column("select AS03 from V_A where AI01=2016"), QStringList{""});
    }

    void setUpActions_data() { testing_support::addEngineRows(); }
    void setUpActions()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        auto w = openWindow();
        // Expanding the third top-level item makes "03" current, and its field set-up works on the
        // table T_A.
        w->tv1->topLevelItem(2)->setExpanded(true);
        QCOMPARE(w->CurrentCategory, QStringLiteral("03"));

        // The field set-up of the current category; its captions show at once.
        bool ran = false;
        whenRecordScreen([](QWidget *m) {
            auto *fs = qobject_cast<Tfrm_sys_field *>(m);
            QVERIFY(fs);
            // The set-up screen is opened for the current category's record table.
            QCOMPARE(fs->table(), QStringLiteral("T_A"));
            const int c = fs->Qry1->fieldIndex("SFIELD");
            for (int r = 0; r < fs->Qry1->recordCount(); ++r)
                if (fs->Qry1->text(r, c) == QLatin1String("AS01"))
                    fs->Qry1->moveTo(r);
            fs->tlbAdd->trigger();
            fs->Qry1->fieldByName("SFIELDNAME1").setValue(QStringLiteral("案卷题名"));
            fs->tlbSave->trigger();
        }, &ran);
        w->actSetField->trigger();
        QVERIFY(ran);
        DbGrid *g = w->categoryGrid("03");
        // The new caption reaches both category 03's grid column and its entry label.
        QCOMPARE(g->columns()[g->columnIndexOfField("AS01")].title, QStringLiteral("案卷题名"));
        QCOMPARE(w->controls("03").labels.value("AS01")->text(), QStringLiteral("案卷题名"));
        // Category 01's grid keeps its own caption for AS01, so the change stays within category
        // 03.
        QCOMPARE(w->categoryGrid("01")->columns()[w->categoryGrid("01")->columnIndexOfField("AS01")].title,
                 QStringLiteral("题名"));

        // The code lists and quick-entry texts of the current category, no field chosen.
        ran = false;
        whenRecordScreen([](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_code *>(m);
            QVERIFY(d);
            // The code screen opens with no field chosen.
            QCOMPARE(d->dbcb1->currentIndex(), -1);
            d->dbcb1->setCurrentIndex(d->dbcb1->findData("AC01"));
            QCOMPARE(d->codeTable("AC01"), QStringLiteral("T_AC01"));
            // Choosing AC01 by its key loads that field's code table, which holds four rows in the
            // fixture.
            QCOMPARE(d->Qry1->recordCount(), 4);
        }, &ran);
        w->actSetCode->trigger();
        QVERIFY(ran);
        ran = false;
        whenRecordScreen([](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_easy *>(m);
            QVERIFY(d);
            QCOMPARE(d->dbcb1->currentIndex(), -1);
            // The quick-entry screen also opens with no field chosen, and its query is not opened
            // until a field is picked.
            QVERIFY(!d->Qry1->isActive());
        }, &ran);
        w->actSetEasy->trigger();
        QVERIFY(ran);
        // None of the three set-up screens reported an error.
        QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the windows and modal screens need, and then runs the
// slots.
QTEST_MAIN(TestRecordsMain)
#include "test_records_main.moc"
