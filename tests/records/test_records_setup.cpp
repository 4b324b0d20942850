// The code-list, quick-entry and field set-up dialogs, alone and opened from the
// buttons of the entry and edit screens.

#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "records/V_A_add.h"
#include "records/V_A_edit.h"
#include "records/sys_code.h"
#include "records/sys_easy.h"
#include "records/sys_field.h"
#include "test_support.h"

using testing_support::Fixture;

namespace {
// Clears the session, then sets user 0000 and grants the IRSET right with value 1; every test
// calls it right after the fixture so each dialog opens with the same logged-in session.
void logIn()
{
    Session().clear();
    Session().userId = QStringLiteral("0000");
    Session().rights.insert(QStringLiteral("IRSET"), 1);
}

QString scalar(const QString &sql)
{
    Query q;
    if (!OpenQuery(q, sql) || q.isEmpty())
        return QStringLiteral("<none>");
    return q.text(0, 0);
}

// Collects column 0 of every row in query order; if the query fails to open, the result is an
// empty list.
QStringList column(const QString &sql)
{
    Query q;
    QStringList l;
    if (OpenQuery(q, sql))
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.text(r, 0);
    return l;
}


// Scans the SFIELD column row by row and returns the index of the first match, or -1; callers pass
// the result to moveTo inside QVERIFY.
int rowOfField(Query *q, const QString &field)
{
    const int col = q->fieldIndex(QStringLiteral("SFIELD"));
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->text(r, col) == field)
            return r;
    return -1;
}

// Lists the grid's column captions in the order columns() returns them, so the tests can compare a
// grid's headings as one list.
QStringList titles(DbGrid *g)
{
    QStringList l;
    for (const DbGridColumn &c : g->columns())
        l << c.title;
    return l;
}
}

// Each test has a _data companion that calls addEngineRows, so QtTest runs the slot once per row
// it adds, and RUVO_ENGINE_FIXTURE gives every run its own fixture f.
class TestRecordsSetup : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ code lists

    void codeDialog_data() { testing_support::addEngineRows(); }
    void codeDialog()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // Makes 7 the largest order in V_AC03, so the row added below must get 7 + 1 = 8.
        f->sql("update V_AC03 set AC03ORDER=7 where AC03CODE='D10'");
        Tfrm_sys_code d("V_A", "AC03");
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("选择下拉项设置"));
        QCOMPARE(d.lblHint->text(), QStringLiteral("提示:只有在字段设置中,设置使用了选择类字段才会显示。"));
        QStringList fields;
        for (int i = 0; i < d.dbcb1->count(); ++i)
            fields << d.dbcb1->itemData(i).toString();
        // The drop-down's item data must equal exactly the displayed code-type ('C') fields of
        // V_A, sorted by their captions.
        QCOMPARE(fields, column("select SFIELD from S_FIELD where STABLE='V_A' and SFIELDTYPE='C' and IDISPLAY=1 "
                                "order by SFIELDNAME1"));
        // Opened on AC03: its rows at once, by their order.
        QCOMPARE(d.currentField(), QStringLiteral("AC03"));
        QCOMPARE(d.Qry1->recordCount(), 3);
        QCOMPARE(d.Qry1->fieldByName("AC03NAME").asString(), QStringLiteral("永久"));
        QCOMPARE(titles(d.dbgrid1), (QStringList{"保管期限下拉项内容", "下拉排序(数字)", "保管期限代码"}));
        // A new row comes after the largest order.
        d.tlbAdd->trigger();
        // Add opens an insert row and fills in the order before any value is typed.
        QCOMPARE(d.Qry1->state(), Query::State::Insert);
        QCOMPARE(d.Qry1->fieldByName("AC03ORDER").asString(), QStringLiteral("8"));
        d.Qry1->fieldByName("AC03NAME").setValue(QStringLiteral("短期"));
        d.Qry1->fieldByName("AC03CODE").setValue(QStringLiteral("D"));
        QVERIFY(d.tlbSave->isEnabled());
        // Saving writes the row and disables Save again, which shows no edits are pending.
        d.tlbSave->trigger();
        QVERIFY(!d.tlbSave->isEnabled());
        QCOMPARE(scalar("select AC03ORDER from V_AC03 where AC03NAME='短期'"), QStringLiteral("8"));
        QCOMPARE(scalar("select AC03CODE from V_AC03 where AC03NAME='短期'"), QStringLiteral("D"));

        // An empty code table starts at 1; the choice loads the field.
        f->sql("delete from V_AC02");
        d.dbcb1->setCurrentIndex(d.dbcb1->findData("AC02"));
        QCOMPARE(d.currentField(), QStringLiteral("AC02"));
        QVERIFY(d.Qry1->isEmpty());
        QCOMPARE(titles(d.dbgrid1).first(), QStringLiteral("机构(问题)下拉项内容"));
        d.tlbAdd->trigger();
        QCOMPARE(d.Qry1->fieldByName("AC02ORDER").asString(), QStringLiteral("1"));
        // Undo drops the unsaved insert, so the switch back to AC03 starts with no pending row.
        d.tlbUndo->trigger();

        // Deleting asks first.
        d.dbcb1->setCurrentIndex(d.dbcb1->findData("AC03"));
        // The queued false answers the first confirmation, so nothing is deleted and the count
        // stays 4: the three original rows plus the one added above.
        f->msgs().answers << false;
        d.tlbDel->trigger();
        QCOMPARE(f->msgs().texts(Messages::Kind::Confirm), QStringList{QStringLiteral("删除后将不能再恢复，确认要删除吗？")});
        QCOMPARE(scalar("select count(*) from V_AC03"), QStringLiteral("4"));
        // No answer is queued for this second call, and the count falls to 3, so the current row
        // is deleted.
        d.tlbDel->trigger();
        QCOMPARE(scalar("select count(*) from V_AC03"), QStringLiteral("3"));
        d.close();
    }

    void codeDialogWithoutCodeFields_data() { testing_support::addEngineRows(); }
    void codeDialogWithoutCodeFields()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // Hiding every code-type field of R_A leaves the drop-down empty; Add must then leave the
        // query closed and raise no message.
        f->sql("update S_FIELD set IDISPLAY=0 where STABLE='R_A' and SFIELDTYPE='C'");
        Tfrm_sys_code d("R_A", QString());
        d.show();
        QCOMPARE(d.dbcb1->count(), 0);
        QVERIFY(!d.Qry1->isActive());
        d.tlbAdd->trigger();
        QVERIFY(!d.Qry1->isActive());
        QVERIFY(f->msgs().entries.isEmpty());
        d.close();
    }

    // ------------------------------------------------------------ quick entry

    void easyDialog_data() { testing_support::addEngineRows(); }
    void easyDialog()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // Turning on quick entry for AS03 makes the drop-down list two fields, AS02 and AS03.
        f->sql("update S_FIELD set IEASY=1 where STABLE='V_A' and SFIELD='AS03'");
        Tfrm_sys_easy d("V_A", "AS02");
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("快捷录入设置"));
        QCOMPARE(d.lblHint->text(), QStringLiteral("提示:只有在字段设置中,设置了快捷录入才会显示。"));
        QCOMPARE(d.dbcb1->count(), 2);
        QCOMPARE(d.currentField(), QStringLiteral("AS02"));
        QCOMPARE(d.Qry1->recordCount(), 4);
        QCOMPARE(titles(d.dbgrid1), (QStringList{"快捷值", "完整值"}));
        // Two rows with one short form are both kept.
        for (const char *full : {"宣传科", "宣传处"}) {
            d.tlbAdd->trigger();
            // Each new row is pre-filled with the dialog's table and current field.
            QCOMPARE(d.Qry1->fieldByName("SFIELD").asString(), QStringLiteral("AS02"));
            QCOMPARE(d.Qry1->fieldByName("STABLE").asString(), QStringLiteral("V_A"));
            d.Qry1->fieldByName("SEASY").setValue(QStringLiteral("xck"));
            d.Qry1->fieldByName("SVALUE").setValue(QString::fromUtf8(full));
            d.tlbSave->trigger();
        }
        QCOMPARE(scalar("select count(*) from S_EASY where STABLE='V_A' and SFIELD='AS02' and SEASY='xck'"),
                 QStringLiteral("2"));
        // AS03 has no quick-entry rows yet, so choosing it leaves an empty result.
        d.dbcb1->setCurrentIndex(d.dbcb1->findData("AS03"));
        QVERIFY(d.Qry1->isEmpty());
        d.close();

        // Without a field the dialog waits for a choice.
        Tfrm_sys_easy none("V_A", QString());
        none.show();
        QCOMPARE(none.dbcb1->currentIndex(), -1);
        QVERIFY(!none.Qry1->isActive());
        none.close();
    }

    // ------------------------------------------------------------ field set-up

    void fieldDialogMoves_data() { testing_support::addEngineRows(); }
    void fieldDialogMoves()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // This dialog reuses the toolbar buttons: tlbAdd edits, tlbEdit moves a field up and
        // tlbDel moves it down.
        Tfrm_sys_field d("V_A");
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("设置字段"));
        QCOMPARE(d.tlbAdd->text(), QStringLiteral("修改"));
        QCOMPARE(d.tlbEdit->text(), QStringLiteral("上移"));
        QCOMPARE(d.tlbDel->text(), QStringLiteral("下移"));
        // V_A has 38 fields. Column 0 is hidden, columns 2, 3 and 5 are check boxes, column 4
        // picks from three values, and columns 6 and 7 are read-only.
        QCOMPARE(d.Qry1->recordCount(), 38);
        const QList<DbGridColumn> &cols = d.dbgrid1->columns();
        QCOMPARE(cols.size(), 8);
        QVERIFY(!cols[0].visible);
        QVERIFY(cols[2].checkBox && cols[3].checkBox && cols[5].checkBox);
        QCOMPARE(cols[4].pickList.items, (QStringList{"重复", "递增", "空值"}));
        QVERIFY(cols[6].readOnly && cols[7].readOnly);
        // The two read-only columns are shaded against the control colour, the others not.
        d.setColours(QColor(212, 208, 200), QColor(255, 255, 240));
        QAbstractItemModel *m = d.dbgrid1->model();
        const QColor shade = m->data(m->index(0, 6), Qt::BackgroundRole).value<QBrush>().color();
        QVERIFY(shade.isValid() && shade != QColor(255, 255, 240));
        QCOMPARE(m->data(m->index(37, 7), Qt::BackgroundRole).value<QBrush>().color(), shade);
        QVERIFY(!m->data(m->index(0, 1), Qt::BackgroundRole).isValid());
        QVERIFY(!m->data(m->index(0, 2), Qt::BackgroundRole).isValid());

        // Field 5 up changes places with field 4; the cursor stays on it.
        QVERIFY(d.Qry1->moveTo(4));
        QCOMPARE(d.Qry1->fieldByName("SFIELD").asString(), QStringLiteral("AI02"));
        d.tlbEdit->trigger();
        QCOMPARE(d.Qry1->fieldByName("SFIELD").asString(), QStringLiteral("AI02"));
        QCOMPARE(d.Qry1->fieldByName("INO").asInteger(), 4);
        QCOMPARE(scalar("select INO from S_FIELD where STABLE='V_A' and SFIELD='AC02'"), QStringLiteral("5"));
        d.tlbDel->trigger();
        QCOMPARE(d.Qry1->fieldByName("INO").asInteger(), 5);
        QCOMPARE(scalar("select INO from S_FIELD where STABLE='V_A' and SFIELD='AI02'"), QStringLiteral("5"));
        // The first does not go up, the last not down.
        d.Qry1->first();
        d.tlbEdit->trigger();
        QCOMPARE(scalar("select SFIELD from S_FIELD where STABLE='V_A' and INO=1"), QStringLiteral("AS07"));
        d.Qry1->last();
        d.tlbDel->trigger();
        QCOMPARE(scalar("select SFIELD from S_FIELD where STABLE='V_A' and INO=38"), QStringLiteral("AD04"));
        // "修改" edits the row in place.
        d.Qry1->first();
        d.tlbAdd->trigger();
        QCOMPARE(d.Qry1->state(), Query::State::Edit);
        d.tlbUndo->trigger();
        QVERIFY(f->msgs().entries.isEmpty());
        d.close();
    }

    void fieldDialogSave_data() { testing_support::addEngineRows(); }
    void fieldDialogSave()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // Counted before any change. Since AS07 goes out of use, the remaining fields in use take
        // numbers 1 to inUse-1 and AS07 heads the unused group at inUse. For example, with 30 in
        // use, AS07 would get 30.
        const int inUse = scalar("select count(*) from S_FIELD where STABLE='U_A' and IDISPLAY=1").toInt();
        Tfrm_sys_field d("U_A");
        d.show();
        // The first field goes out of use and the title gets a new caption.
        d.Qry1->first();
        d.tlbAdd->trigger();
        d.Qry1->fieldByName("IDISPLAY").setValue(0);
        d.Qry1->post();   // as the grid does when it leaves the row
        // The first change is already posted, so the move to AS01 starts a separate edit, and one
        // Save stores both.
        QVERIFY(d.Qry1->moveTo(rowOfField(d.Qry1, "AS01")));
        d.tlbAdd->trigger();
        d.Qry1->fieldByName("SFIELDNAME1").setValue(QStringLiteral("文件题名"));
        d.tlbSave->trigger();
        QVERIFY(f->msgs().entries.isEmpty());
        // Renumbered: the fields in use first, each group in its order.
        QCOMPARE(scalar("select INO from S_FIELD where STABLE='U_A' and SFIELD='AS07'"), QString::number(inUse));
        QCOMPARE(scalar("select SFIELD from S_FIELD where STABLE='U_A' and INO=1"), QStringLiteral("AI01"));
        // After renumbering, the numbers run 1, 2, 3 … with no gap or duplicate.
        const QStringList numbers = column("select INO from S_FIELD where STABLE='U_A' order by INO");
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i].toInt(), i + 1);
        // The caption shows at once, whatever the category.
        QCOMPARE(App().categories[1].captions.caption("AS01"), QStringLiteral("文件题名"));
        QCOMPARE(App().categories[0].captions.caption("AS01"), QStringLiteral("题名"));
        d.close();

        // The entry screen of that category shows it on its next opening.
        Tfrm_V_A_add w(*CategoryByCode("02"));
        w.show();
        QCOMPARE(w.fieldLabel("AS01")->text(), QStringLiteral("文件题名"));
        QVERIFY(!w.layoutFields().contains("AS07"));
        w.btnCloseClick();
    }

    // ------------------------------------------------------------ from the screens' buttons

    void buttonsOfTheEntryScreen_data() { testing_support::addEngineRows(); }
    void buttonsOfTheEntryScreen()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        auto *ac03 = w.findChild<QComboBox *>("dbcbAC03");
        // Picking stored value "2" and emitting activated imitates a user's choice, so the screen
        // records it.
        ac03->setCurrentIndex(ac03->findData("2"));
        emit ac03->activated(ac03->currentIndex());

        // "…" opens the code list of that field; the drop-down is reloaded afterwards,
        // keeping its choice.
        bool ran = false;
        QString opened;
        // The lambda runs against the next modal dialog and sets ran; the button click below
        // blocks until that dialog closes.
        testing_support::whenModal([&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_code *>(m);
            QVERIFY(d);
            opened = d->currentField();
            d->tlbAdd->trigger();
            d->Qry1->fieldByName("AC03NAME").setValue(QStringLiteral("新期限"));
            d->tlbSave->trigger();
        }, &ran);
        w.findChild<QPushButton *>("btnAC03")->click();
        QVERIFY(ran);
        QCOMPARE(opened, QStringLiteral("AC03"));
        QVERIFY(ac03->findText("新期限") >= 0);
        // The reloaded drop-down contains the new item and still holds stored value "2".
        QCOMPARE(ComboStoredValue(ac03), QStringLiteral("2"));

        // "E" opens the quick-entry list of that field.
        ran = false;
        testing_support::whenModal([&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_easy *>(m);
            QVERIFY(d);
            opened = d->currentField();
            d->tlbAdd->trigger();
            d->Qry1->fieldByName("SEASY").setValue(QStringLiteral("jjk"));
            d->Qry1->fieldByName("SVALUE").setValue(QStringLiteral("纪检科"));
            d->tlbSave->trigger();
        }, &ran);
        w.findChild<QPushButton *>("btnAS02")->click();
        QVERIFY(ran);
        QCOMPARE(opened, QStringLiteral("AS02"));
        auto *as02 = w.findChild<QLineEdit *>("dbedAS02");
        // Typing a short form and then leaving the field replaces it with the full value saved in
        // the dialog.
        as02->setText("jjk");
        emit as02->textEdited("jjk");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(as02, &out);
        QCOMPARE(as02->text(), QStringLiteral("纪检科"));

        // "设置字段": the rows are laid out again; the entry screen still reports no save.
        ran = false;
        testing_support::whenModal([&](QWidget *m) {
            auto *d = qobject_cast<Tfrm_sys_field *>(m);
            QVERIFY(d);
            QCOMPARE(d->table(), QStringLiteral("V_A"));
            QVERIFY(d->Qry1->moveTo(rowOfField(d->Qry1, "AS03")));
            d->tlbAdd->trigger();
            d->Qry1->fieldByName("IDISPLAY").setValue(0);
            d->tlbSave->trigger();
        }, &ran);
        // AS03 is laid out before the set-up dialog opens. Once it is hidden there, the rows are
        // rebuilt without it and the window is exactly 22 shorter.
        QVERIFY(w.layoutFields().contains("AS03"));
        const int before = w.height();
        w.btnSet->click();
        QVERIFY(ran);
        QVERIFY(!w.layoutFields().contains("AS03"));
        QCOMPARE(w.height(), before - 22);
        // Rebuilding the layout keeps the values already typed into the unsaved record.
        QCOMPARE(w.editorText("AS02"), QStringLiteral("纪检科"));   // the typed record stays
        w.btnCloseClick();
        // Closing without saving leaves the screen's result false, even though set-up dialogs
        // changed data meanwhile.
        QVERIFY(!w.result());
    }

    void fieldSetupFromTheEditScreen_data() { testing_support::addEngineRows(); }
    void fieldSetupFromTheEditScreen()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn();
        // One record is inserted so the edit screen has a row to show; the list query is passed to
        // it as its source.
        f->sql("insert into V_A(AS01,AI01,AC03,AI02) values('a',2015,1,1)");
        Query list;
        QVERIFY(OpenQuery(list, "select *\nfrom V_A a where 1=1"));
        Tfrm_V_A_edit w(*CategoryByCode("01"), &list);
        w.show();
        bool ran = false;
        // The empty lambda closes the dialog without changing anything.
        testing_support::whenModal([](QWidget *) {}, &ran);   // closed unchanged
        w.btnSet->click();
        QVERIFY(ran);
        w.btnCloseClick();
        // Unlike the entry screen above, the edit screen's result is true after closing.
        QVERIFY(w.result());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the class, together
// with its data rows.
QTEST_MAIN(TestRecordsSetup)
#include "test_records_setup.moc"
