// The entry, edit and batch-edit screens offscreen, on both engines.

#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/base_var.h"
#include "common/base_func.h"
#include "records/V_A_add.h"
#include "records/V_A_batchedit.h"
#include "records/V_A_edit.h"
#include "forms/nullable_date_edit.h"
#include "test_support.h"

using testing_support::Fixture;

namespace {
// The info text that each set-up button shows when the user lacks IRSET; setRightChecked expects
// it three times.
const QString kNoSetRight = QStringLiteral("您现登录的帐号无<设置>权限,请找管理员在用户设置在增加<设置>权限");

// The session user "0000" with the set-up right, and his remembered-value rows.
void logIn(Fixture &f, bool withNewValues = true, bool setRight = true)
{
    Session().clear();
    Session().userId = QStringLiteral("0000");
    Session().userName = QStringLiteral("系统管理员");
    // IRSET is always inserted, with 0 when setRight is false, so the right is present but
    // switched off.
    Session().rights.insert(QStringLiteral("IRSET"), setRight ? 1 : 0);
    f.sql(QStringLiteral("delete from S_NEWVALUE"));
    // With withNewValues false, S_NEWVALUE stays empty. noRememberedRows checks that the entry
    // screen then neither presets values nor creates rows.
    if (withNewValues)
        for (const Category &c : Categories())
            f.sql(QStringLiteral("insert into S_NEWVALUE (SUSERID,STABLE,SFIELD) select '0000','%1',SFIELD from S_FIELD "
                                 "where STABLE='%1'").arg(c.recordTable()));
}

// Stores a remembered value for user "0000" and sets the field's INEWTYPE rule. The presets test
// labels rule 1 as repeat, rule 2 as increment and rule 3 as empty.
void remember(Fixture &f, const QString &field, const QString &value, int rule, const QString &table = "V_A")
{
    // This is an update only: without the row that logIn inserts, nothing is remembered.
    f.sql(QStringLiteral("update S_NEWVALUE set SNEWVALUE='%1' where SUSERID='0000' and STABLE='%2' and SFIELD='%3'")
              .arg(value, table, field));
    f.sql(QStringLiteral("update S_FIELD set INEWTYPE=%1 where STABLE='%2' and SFIELD='%3'").arg(rule).arg(table, field));
}

QString scalar(const QString &sql)
{
    Query q;
    if (!OpenQuery(q, sql) || q.isEmpty())
        return QStringLiteral("<none>");
    return q.text(0, 0);
}

QStringList column(const QString &sql)
{
    Query q;
    QStringList l;
    if (OpenQuery(q, sql))
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.text(r, 0);
    return l;
}

// A missing control only logs a warning and returns nullptr. Callers either QVERIFY it or
// dereference it, in which case the test crashes rather than fails.
template <typename T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// Leaving a control as the Tab key does.
void leave(QWidget *w)
{
    // For a date picker, the focus-out goes to its inner line edit, which is where the typed text
    // lives.
    if (auto *d = qobject_cast<NullableDateEdit *>(w))
        w = d->lineEdit();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// Key presses of a text, Chinese included.
void typeKeys(QWidget *w, const QString &text)
{
    // ASCII characters are sent as key clicks. Other characters have no key code, so they go as
    // Key_unknown events that carry the character as their text.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types into an edit as the user does, replacing its text, and leaves it.
void type(QWidget *form, const QString &name, const QString &text, bool thenLeave = true)
{
    auto *e = child<QLineEdit>(form, name);
    QVERIFY(e);
    // Select-all followed by Delete empties the edit through the keyboard, so the typed text
    // replaces the old value. With thenLeave false, focus stays in the editor, which the Page Down
    // tests rely on.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeKeys(e, text);
    if (thenLeave)
        leave(e);
}

// Chooses the entry of a code drop-down whose key is given, as the user does.
void choose(QWidget *form, const QString &name, const QString &key)
{
    // The entry is found by its key in the item data, not by its visible text. activated is
    // emitted by hand, as setCurrentIndex does not emit it.
    auto *c = child<QComboBox>(form, name);
    QVERIFY(c);
    const int i = c->findData(key);
    QVERIFY2(i >= 0, qPrintable(name + " has no key " + key));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Fills the required fields of the default catalogue of a category.
void fillRequired(QWidget *form, const QString &title, const QString &item = QStringLiteral("1"))
{
    // Fills AS01, AI01, AC03 (key "1") and AI02, the required fields of the default catalogue.
    type(form, "dbedAS01", title);
    type(form, "dbedAI01", "2015");
    choose(form, "dbcbAC03", "1");
    type(form, "dbedAI02", item);
}
}

class TestRecordsScreens : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------ entry screen

    void entryLayout_data() { testing_support::addEngineRows(); }
    void entryLayout()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // Five fields in use with the long text third.
        f->sql("update S_FIELD set IDISPLAY=0 where STABLE='V_A'");
        const QStringList order = {"AS01", "AS02", "AS50", "AC03", "AD01"};
        for (int i = 0; i < order.size(); ++i)
            f->sql(QStringLiteral("update S_FIELD set IDISPLAY=1, INO=%1 where STABLE='V_A' and SFIELD='%2'").arg(i + 1).arg(order[i]));
        f->sql("update S_FIELD set INO=90 where STABLE='V_A' and SFIELD='AS03'");

        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        QCOMPARE(w.layoutFields(), order);
        // 22 per row for 5 rows, plus 110: 220 pixels.
        QCOMPARE(w.height(), 22 * 5 + 110);
        QCOMPARE(child<QLabel>(&w, "lblAS01")->geometry().top(), 9);
        // Labels sit at 22 per row plus 9. The third row (AS50) is at 22·2+9 = 53.
        QCOMPARE(child<QLabel>(&w, "lblAS50")->geometry().top(), 22 * 2 + 9);
        // The long-text editor is 60 high instead of 21, which pushes every later row down by 39:
        // AC03's label is at 66+9+39 = 114.
        QCOMPARE(child<QLabel>(&w, "lblAC03")->geometry().top(), 22 * 3 + 9 + 39);
        // Editors sit 2 pixels above their labels: AC03's combo starts at 66+7+39 = 112, with x
        // 100, width 400 and height 21.
        QCOMPARE(child<QWidget>(&w, "dbcbAC03")->geometry(), QRect(100, 22 * 3 + 7 + 39, 400, 21));
        QCOMPARE(child<QWidget>(&w, "dbdtsAD01")->geometry().top(), 22 * 4 + 7 + 39);
        QCOMPARE(child<QWidget>(&w, "dbedAS50")->height(), 60);
        QCOMPARE(child<QWidget>(&w, "dbedAS02")->height(), 21);
        // The save button is at 110+50 = 160, and btnSet is one pixel lower at 161.
        QCOMPARE(w.btnSave->geometry().top(), 22 * 5 + 50);
        QCOMPARE(w.btnSet->geometry().top(), 22 * 5 + 51);
        // Captions, required marks and the field buttons.
        QCOMPARE(child<QLabel>(&w, "lblAS01")->text(), QStringLiteral("题名"));
        QVERIFY(child<QLabel>(&w, "lblAS01X")->isVisible());     // 题名 is required
        QVERIFY(child<QLabel>(&w, "lblAC03X")->isVisible());
        QVERIFY(!child<QLabel>(&w, "lblAS02X")->isVisible());
        QVERIFY(child<QPushButton>(&w, "btnAS02")->isVisible()); // quick entry offered
        QVERIFY(!child<QPushButton>(&w, "btnAS01")->isVisible());
        QVERIFY(child<QPushButton>(&w, "btnAC03")->isVisible());
        QCOMPARE(child<QPushButton>(&w, "btnAC03")->text(), QStringLiteral("…"));
        QCOMPARE(child<QPushButton>(&w, "btnAS02")->text(), QStringLiteral("E"));
        QVERIFY(!child<QWidget>(&w, "dbedAS03")->isVisible());
        QVERIFY(!child<QLabel>(&w, "lblAS03")->isVisible());
        // The edits take at most the column's length.
        QCOMPARE(child<QLineEdit>(&w, "dbedAS01")->maxLength(), 50);
        auto *memo = child<QPlainTextEdit>(&w, "dbedAS50");
        // The memo is cut to 250 characters even when text is set from code with setPlainText.
        memo->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(memo->toPlainText().size(), 250);
        // The first row's editor has the focus.
        QCOMPARE(w.focusWidget(), child<QWidget>(&w, "dbedAS01"));
        QCOMPARE(w.windowTitle(), QStringLiteral("增加"));
        w.btnCloseClick();
    }

    void entryLayoutWithoutLongText_data() { testing_support::addEngineRows(); }
    void entryLayoutWithoutLongText()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        f->sql("update S_FIELD set IDISPLAY=0 where STABLE='T_A' and SFIELD='AS50'");
        // n is the number of T_A fields in use, once AS50 is hidden.
        const int n = scalar("select count(*) from S_FIELD where STABLE='T_A' and IDISPLAY=1").toInt();
        Tfrm_V_A_add w(*CategoryByCode("03"));
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("frm_T_A_add"));
        QCOMPARE(w.layoutFields().size(), n);
        // Without a long text the height is 22n+73. For example, n = 10 gives 293, and the save
        // button at 22n+11 is at 231.
        QCOMPARE(w.height(), 22 * n + 73);
        QCOMPARE(w.btnSave->geometry().top(), 22 * n + 11);
        // Rows stand in catalogue order, 22 apart.
        const QStringList fields = w.layoutFields();
        QCOMPARE(fields, column("select sfield from S_FIELD where STABLE='T_A' and IDISPLAY=1 order by ino"));
        // Each label stands at 22·i+9, in INO order.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(w.fieldLabel(fields[i])->geometry().top(), 22 * i + 9);
        w.btnCloseClick();
    }

    void presets_data() { testing_support::addEngineRows(); }
    void presets()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // Rule 2 on "0012" gives "13": the leading zeros are not kept.
        remember(*f, "AS03", "0012", 2);     // text, increment
        // Rule 2 on a text that is not a number gives an empty editor.
        remember(*f, "AS05", "A-01", 2);     // text that is no number, increment
        // A decimal under rule 2 shows "1.5" unchanged.
        remember(*f, "AF01", "1.5", 2);      // decimal (not in use), increment repeats
        // Even a field that is not displayed is preset and saved with its remembered value.
        remember(*f, "AS06", "隐藏", 1);     // not in use, repeat
        remember(*f, "AI02", "7", 2);        // integer, increment
        remember(*f, "AC02", "2", 1);        // code, repeat
        // Dates are remembered as day counts. 45000 shows as 2023-03-15, and 2024-02-29, 351 days
        // later, is stored below as 45351.
        remember(*f, "AD01", "45000", 1);    // date, repeat
        remember(*f, "AS01", "旧题名", 3);   // empty
        // Sets a remembered value in category U_A, to check later that saving in V_A leaves it
        // alone.
        f->sql("update S_NEWVALUE set SNEWVALUE='办公室' where SUSERID='0000' and STABLE='U_A' and SFIELD='AS03'");

        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        QCOMPARE(w.editorText("AS03"), QStringLiteral("13"));
        QCOMPARE(w.editorText("AS05"), QString());
        QCOMPARE(w.editorText("AF01"), QStringLiteral("1.5"));
        QCOMPARE(w.editorText("AS06"), QStringLiteral("隐藏"));
        QVERIFY(!w.fieldEditor("AS06")->isVisible());
        QCOMPARE(w.editorText("AI02"), QStringLiteral("8"));
        // The code "2" repeats, and the combo shows that code's name.
        QCOMPARE(w.editorText("AC02"), QStringLiteral("2"));
        QCOMPARE(child<QComboBox>(&w, "dbcbAC02")->currentText(), QStringLiteral("财务科"));
        QCOMPARE(w.editorText("AD01"), QStringLiteral("2023-03-15"));
        // Rule 3 starts AS01 empty, whatever value is remembered.
        QCOMPARE(w.editorText("AS01"), QString());

        type(&w, "dbedAS01", "第一件");
        type(&w, "dbedAI01", "2015");
        choose(&w, "dbcbAC03", "1");
        // A date typed into its picker counts without leaving it.
        auto *ad01 = child<NullableDateEdit>(&w, "dbdtsAD01")->lineEdit();
        // The date is typed into the picker's line edit and is not left before btnSaveClick; the
        // save still takes it.
        ad01->selectAll();
        QTest::keyClick(ad01, Qt::Key_Delete);
        typeKeys(ad01, "2024-2-29");
        w.btnSaveClick();
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("1"));
        Query saved;
        QVERIFY(OpenQuery(saved, "select AD01 from V_A"));
        // The date is stored as the whole day, at midnight.
        QCOMPARE(saved.fieldByName("AD01").asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        QCOMPARE(f->msgs().texts(), QStringList());
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("1"));
        QCOMPARE(scalar("select AS06 from V_A"), QStringLiteral("隐藏"));
        QCOMPARE(scalar("select AF01 from V_A"), QStringLiteral("1.5"));
        QCOMPARE(scalar("select AI02 from V_A"), QStringLiteral("8"));
        QCOMPARE(scalar("select AS03 from V_A"), QStringLiteral("13"));
        // Every field's value is remembered, hidden ones included; the date as its day count.
        auto remembered = [](const QString &field) {
            return scalar(QStringLiteral("select SNEWVALUE from S_NEWVALUE where SUSERID='0000' and STABLE='V_A' and SFIELD='%1'").arg(field));
        };
        QCOMPARE(remembered("AS01"), QStringLiteral("第一件"));
        QCOMPARE(remembered("AS06"), QStringLiteral("隐藏"));
        QCOMPARE(remembered("AI02"), QStringLiteral("8"));
        QCOMPARE(remembered("AC03"), QStringLiteral("1"));
        QCOMPARE(remembered("AD01"), QStringLiteral("45351"));   // 2024-02-29 as its day count
        QCOMPARE(remembered("AS05"), QString());
        // Another category's rows are untouched.
        QCOMPARE(scalar("select SNEWVALUE from S_NEWVALUE where SUSERID='0000' and STABLE='U_A' and SFIELD='AS03'"),
                 QStringLiteral("办公室"));
        // The next record is preset from what was just saved.
        QCOMPARE(w.editorText("AI02"), QStringLiteral("9"));
        // After the save the presets start again from the saved values: AI02 goes from 8 to 9,
        // AS03 from 13 to 14, and AS06 repeats.
        QCOMPARE(w.editorText("AS03"), QStringLiteral("14"));
        QCOMPARE(w.editorText("AS06"), QStringLiteral("隐藏"));
        QCOMPARE(w.editorText("AS01"), QString());
        QCOMPARE(w.editorText("AI01"), QStringLiteral("2015"));   // 年度 repeats
        QCOMPARE(w.editorText("AD01"), QStringLiteral("2024-02-29"));
        // result() is true once a record has been saved in this session.
        QVERIFY(w.result());
        w.btnCloseClick();
    }

    void noRememberedRows_data() { testing_support::addEngineRows(); }
    void noRememberedRows()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f, false);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        // Without remembered rows, every field starts empty.
        for (const QString &code : FieldCodes())
            QVERIFY2(w.editorText(code).isEmpty(), qPrintable(code));
        fillRequired(&w, "标题");
        w.btnSaveClick();
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("1"));
        // Saving a record does not create any remembered-value rows.
        QCOMPARE(scalar("select count(*) from S_NEWVALUE"), QStringLiteral("0"));
        // With no rows, nothing repeats into the next record either.
        QCOMPARE(w.editorText("AI01"), QString());
        w.btnCloseClick();
    }

    void quickEntry_data() { testing_support::addEngineRows(); }
    void quickEntry()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // A 'tz' entry for V_A's AS01, and one under U_A's AS03 to show that entries of another
        // category are not used.
        f->sql("insert into S_EASY(STABLE,SFIELD,SEASY,SVALUE) values('V_A','AS01','tz','关于放假的通知')");
        f->sql("insert into S_EASY(STABLE,SFIELD,SEASY,SVALUE) values('U_A','AS03','tz','别的类别')");
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        // These abbreviations expand through quick-entry rows already present in the fixture's
        // data.
        type(&w, "dbedAS02", "bgs");
        QCOMPARE(w.editorText("AS02"), QStringLiteral("办公室"));
        // Spaces around the abbreviation are ignored before the lookup.
        type(&w, "dbedAS02", " cwk ");
        QCOMPARE(w.editorText("AS02"), QStringLiteral("财务科"));
        // Text with no matching entry is kept as typed.
        type(&w, "dbedAS02", "xyz");
        QCOMPARE(w.editorText("AS02"), QStringLiteral("xyz"));
        // Any text field, with or without its quick-entry button, of this category only.
        type(&w, "dbedAS01", "tz");
        QCOMPARE(w.editorText("AS01"), QStringLiteral("关于放假的通知"));
        // AS03's only 'tz' entry belongs to U_A, so the text stays "tz".
        type(&w, "dbedAS03", "tz");
        QCOMPARE(w.editorText("AS03"), QStringLiteral("tz"));
        // A text containing a quote is kept as typed and raises no message.
        type(&w, "dbedAS03", "it's");
        QCOMPARE(w.editorText("AS03"), QStringLiteral("it's"));
        QCOMPARE(f->msgs().texts(), QStringList());
        // The expansion is what gets saved.
        type(&w, "dbedAI01", "2015");
        type(&w, "dbedAI02", "3");
        choose(&w, "dbcbAC03", "1");
        w.btnSaveClick();
        QCOMPARE(scalar("select AS01 from V_A"), QStringLiteral("关于放假的通知"));
        QCOMPARE(scalar("select AS02 from V_A"), QStringLiteral("xyz"));
        w.btnCloseClick();
    }

    void archiveNumber_data() { testing_support::addEngineRows(); }
    void archiveNumber()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        type(&w, "dbedAS07", "Z01");
        type(&w, "dbedAI01", "2015");
        choose(&w, "dbcbAC03", "1");   // 永久, Y
        choose(&w, "dbcbAC02", "1");   // 办公室, BGS
        type(&w, "dbedAI02", "7");
        // AS14 is built from AS07, a fixed "WS·" part, the year, the AC03 and AC02 code letters,
        // and AI02 padded to four digits: 7 becomes 0007.
        QCOMPARE(w.editorText("AS14"), QStringLiteral("Z01-WS·2015-Y-BGS-0007"));
        type(&w, "dbedAS07", "");
        // With AS07 empty, the prefix and its dash are left out. A number wider than four digits,
        // such as 12345, is shown whole.
        type(&w, "dbedAI02", "12345");
        QCOMPARE(w.editorText("AS14"), QStringLiteral("WS·2015-Y-BGS-12345"));
        // Without an AC02 code the part is left out.
        auto *ac02 = child<QComboBox>(&w, "dbcbAC02");
        // Delete on the focused combo clears the AC02 choice.
        ac02->setFocus();
        QTest::keyClick(ac02, Qt::Key_Delete);
        QCOMPARE(w.editorText("AC02"), QString());
        type(&w, "dbedAI02", "12");
        // Without AC02, both its part and its dash are dropped, and 12 is padded to 0012.
        QCOMPARE(w.editorText("AS14"), QStringLiteral("WS·2015-Y-0012"));
        type(&w, "dbedAS01", "档号");
        w.btnSaveClick();
        QCOMPARE(scalar("select AS14 from V_A"), QStringLiteral("WS·2015-Y-0012"));
        QVERIFY(scalar("select AC02 from V_A").isEmpty());
        w.btnCloseClick();
    }

    void requiredField_data() { testing_support::addEngineRows(); }
    void requiredField()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        // Every required field is filled except AS01.
        type(&w, "dbedAI01", "2015");
        choose(&w, "dbcbAC03", "1");
        type(&w, "dbedAI02", "1");
        w.btnSaveClick();
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning), QStringList{QStringLiteral("题名不能为空!")});
        QCOMPARE(w.focusWidget(), child<QWidget>(&w, "dbedAS01"));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("0"));
        // A refused save also writes no remembered value.
        QVERIFY(scalar("select SNEWVALUE from S_NEWVALUE where STABLE='V_A' and SFIELD='AI01'").isEmpty());
        QVERIFY(!w.result());
        // A required code left empty focuses its drop-down.
        f->msgs().clear();
        type(&w, "dbedAS01", "有题名");
        // Backspace on the focused combo empties AC03, so the second save is refused on that field
        // instead.
        auto *ac03 = child<QComboBox>(&w, "dbcbAC03");
        ac03->setFocus();
        QTest::keyClick(ac03, Qt::Key_Backspace);
        w.btnSaveClick();
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning), QStringList{QStringLiteral("保管期限不能为空!")});
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(ac03));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("0"));
        w.btnCloseClick();
    }

    void threeSavesListed_data() { testing_support::addEngineRows(); }
    void threeSavesListed()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        f->sql("insert into V_A(AS01) values('早先的')");
        // m is the highest AIID before the screen opens, so the records added below are exactly
        // those above it.
        const QString m = scalar("select max(AIID) from V_A");
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        for (const QString &t : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}) {
            type(&w, "dbedAS01", t);
            // Each field is filled only when empty. After the first save the presets supply AC03
            // and AI01 by repeating, and AI02 by incrementing from 1 to 2 and then 3.
            if (w.editorText("AC03").isEmpty())
                choose(&w, "dbcbAC03", "1");
            if (w.editorText("AI01").isEmpty())
                type(&w, "dbedAI01", "2015");
            if (w.editorText("AI02").isEmpty())
                type(&w, "dbedAI02", "1");
            w.btnSaveClick();
            // After each save the panel shows the success text while the screen stays open for the
            // next record.
            QVERIFY(w.pnlinfo->isVisible());
            QCOMPARE(w.pnlinfo->text(), QStringLiteral("保存成功,继续录入..."));
        }
        QCOMPARE(f->msgs().texts(), QStringList());
        QVERIFY(w.result());
        // The records just added, newest first, as the main window lists them.
        QCOMPARE(column(QStringLiteral("select *\nfrom V_A a where 1=1 and AIID>") + m + QStringLiteral(" order by AIID desc"))
                     .size(), 3);
        // Selecting above m in descending AIID order gives the three new records, newest first.
        QCOMPARE(column(QStringLiteral("select AS01\nfrom V_A a where 1=1 and AIID>") + m + QStringLiteral(" order by AIID desc")),
                 (QStringList{"三", "二", "一"}));
        // Item numbers went on from the preset (AI02 increments).
        QCOMPARE(column("select AI02 from V_A where AS01<>'早先的' order by AIID"), (QStringList{"1", "2", "3"}));
        // The panel goes after the timer.
        QTRY_VERIFY_WITH_TIMEOUT(!w.pnlinfo->isVisible(), 3000);
        // The panel hides itself through its timer within three seconds, so the close only happens
        // once that has been checked.
        w.btnCloseClick();
    }

    void keys_data() { testing_support::addEngineRows(); }
    void keys()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        w.activateWindow();
        fillRequired(&w, "按键");
        // Ctrl+S while still in the field: its leave handling runs before the save.
        auto *as02 = child<QLineEdit>(&w, "dbedAS02");
        // "bgs" is typed without leaving the field. The save through actOK must still expand it,
        // as the stored "办公室" shows.
        as02->setFocus();
        typeKeys(as02, "bgs");
        QCOMPARE(w.actOK->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        w.actOK->trigger();
        QCOMPARE(f->msgs().texts(), QStringList());
        QCOMPARE(scalar("select AS02 from V_A"), QStringLiteral("办公室"));
        // Ctrl+Q closes; a typed record is dropped without a question.
        type(&w, "dbedAS01", "不保存");
        // actExit (Ctrl+Q) closes the screen, and the typed record is dropped without a question.
        QCOMPARE(w.actExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        w.actExit->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("1"));
        QVERIFY(f->msgs().texts().isEmpty());
        // result() stays true from the earlier save, even though the last record was dropped.
        QVERIFY(w.result());
    }

    void escapeDoesNotClose()
    {
        // A single fixture on engine "0" instead of the per-engine rows.
        Fixture fx("0");
        QVERIFY(fx.ok());
        QVERIFY(fx.startDataModule());
        logIn(fx);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        // Neither Escape nor close() hides the screen; only btnCloseClick does.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.close();
        QVERIFY(w.isVisible());
        w.btnCloseClick();
        QVERIFY(!w.isVisible());
        // With no save made, result() is false.
        QVERIFY(!w.result());
    }

    // A failed insert is told to the user and leaves the typed record for another try;
    // a failed remembered value takes the insert back with it.
    void failedSave()
    {
        Fixture fx("0");
        QVERIFY(fx.ok());
        QVERIFY(fx.startDataModule());
        logIn(fx);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        fillRequired(&w, "会失败");
        // The trigger uses raise(abort, ...) to make the next insert fail with a known message.
        fx.sql("create trigger refuse_insert before insert on V_A begin select raise(abort, 'insert refused'); end");
        w.btnSaveClick();
        QCOMPARE(fx.msgs().texts(Messages::Kind::Error).size(), 1);
        QVERIFY(fx.msgs().texts(Messages::Kind::Error).first().contains("insert refused"));
        QVERIFY(!w.result());
        // After the failure the query stays in Insert state and the typed text is kept, so the
        // same record can be saved again.
        QCOMPARE(w.Qry1->state(), Query::State::Insert);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("会失败"));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("0"));
        QVERIFY(!w.pnlinfo->isVisible());
        fx.sql("drop trigger refuse_insert");

        fx.msgs().clear();
        // This time the insert passes but updating the remembered value fails. The record count
        // stays 0, so the insert is undone along with it.
        fx.sql("create trigger refuse_value before update on S_NEWVALUE begin select raise(abort, 'value refused'); end");
        w.btnSaveClick();
        QCOMPARE(fx.msgs().texts(Messages::Kind::Error).size(), 1);
        QVERIFY(fx.msgs().texts(Messages::Kind::Error).first().contains("value refused"));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("0"));
        QCOMPARE(w.Qry1->state(), Query::State::Insert);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("会失败"));
        fx.sql("drop trigger refuse_value");

        fx.msgs().clear();
        // With both triggers dropped, the same record is saved without retyping.
        w.btnSaveClick();
        QCOMPARE(fx.msgs().texts(), QStringList());
        QCOMPARE(scalar("select AS01 from V_A"), QStringLiteral("会失败"));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("1"));
        QVERIFY(w.result());
        w.btnCloseClick();
    }

    void badNumbersRefused_data() { testing_support::addEngineRows(); }
    void badNumbersRefused()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        // AF01 is displayed so that its editor exists on the screen.
        f->sql("update S_FIELD set IDISPLAY=1 where STABLE='V_A' and SFIELD='AF01'");
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        fillRequired(&w, "数字");
        // Letters never reach a number edit; a pasted bad decimal is refused at the save.
        type(&w, "dbedAI03", "1a2");
        // Typed letters are filtered out of the integer edit, so "1a2" arrives as "12".
        QCOMPARE(w.editorText("AI03"), QStringLiteral("12"));
        // setText bypasses the key filter, so the invalid decimal reaches the editor and is only
        // refused at the save, with focus moved to AF01.
        child<QLineEdit>(&w, "dbedAF01")->setText("1.2.3");
        emit child<QLineEdit>(&w, "dbedAF01")->textEdited("1.2.3");
        w.btnSaveClick();
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning).size(), 1);
        QCOMPARE(w.focusWidget(), child<QWidget>(&w, "dbedAF01"));
        QCOMPARE(scalar("select count(*) from V_A"), QStringLiteral("0"));
        // A valid decimal saves, and the record keeps the filtered integer 12.
        type(&w, "dbedAF01", "1.25");
        w.btnSaveClick();
        QCOMPARE(scalar("select AF01 from V_A"), QStringLiteral("1.25"));
        QCOMPARE(scalar("select AI03 from V_A"), QStringLiteral("12"));
        w.btnCloseClick();
    }

    // Each category's screen works on its own tables.
    void entryPerCategory_data()
    {
        // One row per engine and category, named from the engine and the record table, for example
        // "sqlite V_A".
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        for (const char *e : {"0", "1"})
            for (const Category &c : Categories())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(e[0] == '0' ? "sqlite" : "postgres", c.recordTable())))
                    << QString::fromLatin1(e) << c.code;
    }
    void entryPerCategory()
    {
        QFETCH(QString, code);
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        const Category &c = *CategoryByCode(code);
        // Each category has its own AC03 code table. One entry is added there, and its generated
        // key is read back with max().
        f->sql(QStringLiteral("insert into %1(AC03NAME,AC03ORDER,AC03CODE) values('永久',1,'Y')").arg(c.codeTable("AC03")));
        const QString key = scalar(QStringLiteral("select max(AC03) from %1").arg(c.codeTable("AC03")));
        QMap<QString, QStringList> lists;
        // Code-list entries are "name\tkey". This single entry replaces the lists, so the combo
        // shows exactly one item.
        lists.insert("AC03", {QStringLiteral("永久\t") + key});
        Tfrm_V_A_add w(c);
        // The lists are set before show, and the combo holds only the one entry given here.
        w.setCodeLists(lists);
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("frm_%1_add").arg(c.recordTable()));
        QCOMPARE(child<QComboBox>(&w, "dbcbAC03")->count(), 1);
        QCOMPARE(w.layoutFields(), column(QStringLiteral("select sfield from S_FIELD where STABLE='%1' and IDISPLAY=1 order by ino")
                                              .arg(c.recordTable())));
        // Fill whatever this category requires.
        Query req;
        // Only fields that are both displayed and required are filled, each according to its name
        // prefix.
        QVERIFY(OpenQuery(req, QStringLiteral("select sfield from S_FIELD where STABLE='%1' and IDISPLAY=1 and INOTNULL=1")
                                   .arg(c.recordTable())));
        for (int r = 0; r < req.recordCount(); ++r) {
            const QString field = req.text(r, 0);
            // AC03 is chosen by the key inserted above; any other code field takes its first
            // entry.
            if (field == QLatin1String("AC03")) {
                choose(&w, "dbcb" + field, key);
            } else if (field.startsWith("AC")) {
                auto *combo = child<QComboBox>(&w, "dbcb" + field);
                QVERIFY(combo && combo->count() > 0);
                combo->setCurrentIndex(0);
                emit combo->activated(0);
            }
            else if (field.startsWith("AD"))
                w.setEditorText(field, "2024-01-02");
            else
                type(&w, "dbed" + field, "7");
        }
        // AS01 gets the table name, so the checks below can recognise which table received the
        // record.
        type(&w, "dbedAS01", c.recordTable());
        w.btnSaveClick();
        QCOMPARE(f->msgs().texts(), QStringList());
        QCOMPARE(scalar(QStringLiteral("select AS01 from %1").arg(c.recordTable())), c.recordTable());
        // No other category's record table gets a row.
        for (const Category &other : Categories())
            if (other.code != code)
                QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(other.recordTable())), QStringLiteral("0"));
        // The remembered AS01 row belongs to this category's table.
        QCOMPARE(scalar(QStringLiteral("select SNEWVALUE from S_NEWVALUE where STABLE='%1' and SFIELD='AS01'").arg(c.recordTable())),
                 c.recordTable());
        w.btnCloseClick();
    }

    void setRightChecked_data() { testing_support::addEngineRows(); }
    void setRightChecked()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f, true, false);
        Tfrm_V_A_add w(*CategoryByCode("01"));
        w.show();
        // Each of the three set-up buttons is refused with the same info text and opens no dialog.
        child<QPushButton>(&w, "btnAS02")->click();
        child<QPushButton>(&w, "btnAC03")->click();
        w.btnSet->click();
        QCOMPARE(f->msgs().texts(Messages::Kind::Info), (QStringList{kNoSetRight, kNoSetRight, kNoSetRight}));
        QVERIFY(!QApplication::activeModalWidget());
        w.btnCloseClick();
    }

    // ------------------------------------------------------------ edit screen

    void editStepping_data() { testing_support::addEngineRows(); }
    void editStepping()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        for (const char *t : {"a", "b", "c"})
            f->sql(QStringLiteral("insert into V_A(AS01,AI01,AC03,AI02,AS14) values('%1',2015,1,1,'原档号')").arg(t));
        // The list is ordered by AIID, so records a, b and c are at rows 0, 1 and 2.
        Query list;
        QVERIFY(OpenQuery(list, "select *\nfrom V_A a where 1=1 order by AIID"));
        // The edit screen works on the caller's list and moves its current row as it steps.
        Tfrm_V_A_edit w(*CategoryByCode("01"), &list);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("修改"));
        QCOMPARE(w.btnPrior->text(), QStringLiteral("上一条(PgUp)"));
        QCOMPARE(w.btnNext->text(), QStringLiteral("下一条(PgDn)"));
        // The prior button is laid out on the same row as the save button.
        QCOMPARE(w.btnPrior->geometry().top(), w.btnSave->geometry().top());
        QCOMPARE(w.editorText("AS01"), QStringLiteral("a"));

        // Page Down in an editor saves the record and shows the next one.
        type(&w, "dbedAS01", "a2", false);
        // Page Down in an editor saves "a2" and moves the list to row 1.
        QTest::keyClick(child<QLineEdit>(&w, "dbedAS01"), Qt::Key_PageDown);
        QCOMPARE(list.recNo(), 1);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("b"));
        QCOMPARE(scalar("select AS01 from V_A where AS01 like 'a%'"), QStringLiteral("a2"));
        // Page Down in a drop-down steps too, and leaves its choice alone.
        QTest::keyClick(child<QComboBox>(&w, "dbcbAC03"), Qt::Key_PageDown);
        // Page Down in a combo steps to row 2 and leaves AC03 at "1".
        QCOMPARE(list.recNo(), 2);
        QCOMPARE(w.editorText("AC03"), QStringLiteral("1"));
        // On the last record it saves and stays.
        type(&w, "dbedAS01", "c2", false);
        // Next on the last row saves "c2" and stays on row 2, with the list back in Browse state.
        w.btnNextClick();
        QCOMPARE(list.recNo(), 2);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("c2"));
        QCOMPARE(scalar("select count(*) from V_A where AS01='c2'"), QStringLiteral("1"));
        QCOMPARE(list.state(), Query::State::Browse);
        // Back to the first; Page Up there stays.
        QTest::keyClick(&w, Qt::Key_PageUp);
        // Two Page Ups go from row 2 to row 0, and Prior on the first row stays there.
        QTest::keyClick(&w, Qt::Key_PageUp);
        QCOMPARE(list.recNo(), 0);
        w.btnPriorClick();
        QCOMPARE(list.recNo(), 0);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("a2"));

        // A required field emptied stops the step.
        type(&w, "dbedAS01", "", false);
        // An emptied required field stops the step with a warning. The list stays on row 0 and
        // "a2" stays in the database.
        w.btnNextClick();
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning), QStringList{QStringLiteral("题名不能为空!")});
        QCOMPARE(list.recNo(), 0);
        QCOMPARE(scalar("select count(*) from V_A where AS01='a2'"), QStringLiteral("1"));

        // Save with its panel; leaving AI02 composes no archive number here.
        type(&w, "dbedAS01", "a3");
        type(&w, "dbedAI02", "9");
        w.btnSaveClick();
        QCOMPARE(w.pnlinfo->text(), QStringLiteral("保存数据成功"));
        // The success panel uses a 600 ms timer.
        QCOMPARE(w.tmr1->interval(), 600);
        QCOMPARE(scalar("select AI02 from V_A where AS01='a3'"), QStringLiteral("9"));
        // Leaving AI02 on the edit screen does not rebuild AS14, so the original value stays.
        QCOMPARE(scalar("select AS14 from V_A where AS01='a3'"), QStringLiteral("原档号"));
        QCOMPARE(f->msgs().texts(Messages::Kind::Error), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!w.pnlinfo->isVisible(), 3000);

        // Closing drops what was typed, in the database and in the list.
        type(&w, "dbedAS01", "不要");
        // Closing drops the typed "不要": the list returns to Browse state showing "a3", and nothing
        // is written to the database.
        w.btnCloseClick();
        QVERIFY(!w.isVisible());
        QCOMPARE(list.state(), Query::State::Browse);
        QCOMPARE(list.fieldByName("AS01").asString(), QStringLiteral("a3"));
        QCOMPARE(scalar("select count(*) from V_A where AS01='不要'"), QStringLiteral("0"));
        // The edit screen's result() is false after close, even though saves were made earlier.
        QVERIFY(!w.result());
    }

    void editSaveFails()
    {
        Fixture fx("0");
        QVERIFY(fx.ok());
        QVERIFY(fx.startDataModule());
        logIn(fx);
        fx.sql("insert into V_A(AS01,AI01,AC03,AI02) values('a',2015,1,1)");
        Query list;
        QVERIFY(OpenQuery(list, "select *\nfrom V_A a where 1=1"));
        Tfrm_V_A_edit w(*CategoryByCode("01"), &list);
        w.show();
        // The trigger makes every update of V_A fail.
        fx.sql("create trigger refuse_update before update on V_A begin select raise(abort, 'update refused'); end");
        type(&w, "dbedAS01", "b");
        w.btnSaveClick();
        QCOMPARE(w.pnlinfo->text(), QStringLiteral("保存数据失败"));
        // After the failed save the list stays in Edit state, with the typed text kept and the
        // database unchanged.
        QCOMPARE(list.state(), Query::State::Edit);
        QCOMPARE(w.editorText("AS01"), QStringLiteral("b"));
        QCOMPARE(scalar("select AS01 from V_A"), QStringLiteral("a"));
        // A step that cannot save does not move.
        w.btnNextClick();
        // Next tries to save, fails again and stays on row 0. Each attempt adds an error, hence at
        // least two.
        QCOMPARE(list.recNo(), 0);
        QVERIFY(fx.msgs().texts(Messages::Kind::Error).size() >= 2);
        w.btnCloseClick();
        // Closing drops the edit, so the list shows the stored "a" again.
        QCOMPARE(list.fieldByName("AS01").asString(), QStringLiteral("a"));
    }

    // ------------------------------------------------------------ batch edit

    void batchEdit_data() { testing_support::addEngineRows(); }
    void batchEdit()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        f->sql("insert into V_A(AS01,AI01,AI02,AC03,AF01) values('a',2015,1,1,2.5)");
        f->sql("insert into V_A(AS01,AI01,AI02,AC03,AF01) values('b',2015,2,2,3.5)");
        f->sql("insert into V_A(AS01,AI01,AI02,AC03,AF01) values('c',2016,3,1,4.5)");
        f->sql("update S_FIELD set IDISPLAY=1 where STABLE='V_A' and SFIELD='AF01'");
        // The conditions string is appended to the filter, so the batch edits below change only
        // the 2015 records a and b.
        Tfrm_V_A_batchedit w(*CategoryByCode("01"), QStringLiteral(" and AI01=2015"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("表格字段内容批量修改"));
        QCOMPARE(w.lblScope->text(), QStringLiteral("批量修改范围：主界面表格内所有显示的记录。"));
        const QStringList inUse = column("select sfield from S_FIELD where STABLE='V_A' and IDISPLAY=1 order by ino");
        // The field list holds the fields in use, in INO order, with their keys as item data.
        QCOMPARE(w.dbcb1->count(), inUse.size());
        QCOMPARE(w.dbcb1->itemData(0).toString(), inUse.first());
        QCOMPARE(w.dbcb1->itemText(0), QStringLiteral("全宗号"));

        // Picks a field by its key, and the value editor matching its kind is shown.
        auto pick = [&](const QString &field) {
            const int i = w.dbcb1->findData(field);
            QVERIFY(i >= 0);
            w.dbcb1->setCurrentIndex(i);
        };
        // A text with a quote, over the node's records only.
        pick("AS03");
        QVERIFY(w.dbed3->isVisible() && !w.dbcb3->isVisible() && !w.dbdtp3->isVisible());
        // Ordered by AS01: a and b get the quoted text, while c (2016) keeps an empty AS03.
        typeKeys(w.dbed3, "O'Brien");
        w.btn1Click();
        QCOMPARE(f->msgs().texts(), QStringList{QStringLiteral("批量修改成功！")});
        QCOMPARE(column("select AS03 from V_A order by AS01"), (QStringList{"O'Brien", "O'Brien", ""}));
        // After an edit is applied, the field choice and the text are both reset.
        QCOMPARE(w.dbcb1->currentIndex(), -1);
        QVERIFY(w.dbed3->text().isEmpty());
        // Nothing chosen: nothing happens.
        f->msgs().clear();
        // With no field chosen, btn1Click does nothing and shows no message.
        w.btn1Click();
        QVERIFY(f->msgs().texts().isEmpty());

        // "(空白)" clears a code.
        pick("AC03");
        QVERIFY(w.dbcb3->isVisible() && !w.dbed3->isVisible());
        // The code list ends with "(空白)" and starts with no choice made.
        QCOMPARE(w.dbcb3->itemText(w.dbcb3->count() - 1), QStringLiteral("(空白)"));
        QCOMPARE(w.dbcb3->currentIndex(), -1);
        QStringList names;
        for (int i = 0; i < w.dbcb3->count() - 1; ++i)
            names << w.dbcb3->itemText(i);
        // The other entries are the code names from V_AC03, sorted by name.
        QCOMPARE(names, column("select AC03NAME from V_AC03 order by AC03NAME"));
        // Without a choice the user is told and nothing runs.
        w.btn1Click();
        // Applying without a code choice gives one warning and leaves the codes "1", "2", "1" as
        // they were.
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning).size(), 1);
        QCOMPARE(column("select AC03 from V_A order by AS01"), (QStringList{"1", "2", "1"}));
        // Choosing the final "(空白)" entry clears AC03 for a and b only, giving "", "", "1".
        w.dbcb3->setCurrentIndex(w.dbcb3->count() - 1);
        w.btn1Click();
        QCOMPARE(column("select AC03 from V_A order by AS01"), (QStringList{"", "", "1"}));

        // A word for an integer is refused before any statement runs.
        f->msgs().clear();
        pick("AI02");
        typeKeys(w.dbed3, "abc");
        w.btn1Click();
        // A word for an integer field is refused with a warning, and no error is raised because no
        // statement ran.
        QCOMPARE(f->msgs().texts(Messages::Kind::Warning), QStringList{QStringLiteral("件号必须是整数!")});
        QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
        QCOMPARE(column("select AI02 from V_A order by AS01"), (QStringList{"1", "2", "3"}));

        // An emptied decimal becomes null.
        f->msgs().clear();
        // Applying with an empty value clears AF01 for a and b (2.5 and 3.5), while c keeps 4.5.
        pick("AF01");
        w.btn1Click();
        QCOMPARE(f->msgs().texts(), QStringList{QStringLiteral("批量修改成功！")});
        QCOMPARE(column("select AF01 from V_A order by AS01"), (QStringList{"", "", "4.5"}));

        // A date picker starts on today; the day is stored whole.
        pick("AD01");
        QVERIFY(w.dbdtp3->isVisible());
        // The date picker starts on today's date.
        QCOMPARE(w.dbdtp3->date(), QDate::currentDate());
        w.dbdtp3->setDate(QDate(2024, 2, 29));
        w.btn1Click();
        Query q;
        QVERIFY(OpenQuery(q, "select AD01 from V_A where AI01=2015"));
        // The chosen day is stored at midnight.
        QCOMPARE(q.fieldByName("AD01").asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        // changed() reports that at least one batch edit was applied, and btn2Click closes the
        // screen.
        QVERIFY(w.changed());
        w.btn2Click();
        QVERIFY(!w.isVisible());
    }

    void batchEditWithoutConditions_data() { testing_support::addEngineRows(); }
    void batchEditWithoutConditions()
    {
        RUVO_ENGINE_FIXTURE(f);
        logIn(*f);
        f->sql("insert into V_A(AS01,AI01) values('a',2015)");
        f->sql("insert into V_A(AS01,AI01) values('b',2016)");
        f->sql("insert into U_A(AS01,AI01) values('u',2016)");
        // An empty conditions string applies the edit to every record of V_A.
        Tfrm_V_A_batchedit w(*CategoryByCode("01"), QString());
        w.show();
        w.dbcb1->setCurrentIndex(w.dbcb1->findData("AI01"));
        typeKeys(w.dbed3, "1999");
        w.btn1Click();
        QCOMPARE(column("select AI01 from V_A"), (QStringList{"1999", "1999"}));
        // U_A, the record table of another category, keeps its year.
        QCOMPARE(scalar("select AI01 from U_A"), QStringLiteral("2016"));
    }
};

// QTEST_MAIN creates the QApplication that the offscreen screens need, and then runs the slots.
QTEST_MAIN(TestRecordsScreens)
#include "test_records_screens.moc"
