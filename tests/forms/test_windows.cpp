// The editing dialog, the browse-screen shell, the key filters of data entry and the
// screen settings kept in pemo120.ini.

#include <QtTest>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/base_dbdialog.h"
#include "forms/base_dbsingle.h"
#include "forms/sys_about.h"
#include "test_support.h"

using testing_support::addEngineRows;

namespace {

// Returns −1 when the query cannot be opened, which tells a failed query from a count of 0.
qint64 count(const QString &sql)
{
    Query q;
    // The first column of the first row is the count.
    return OpenQuery(q, sql) ? q.field(0).asInteger() : -1;
}

QString value(const QString &sql)
{
    Query q;
    return OpenQuery(q, sql) && !q.isEmpty() ? q.field(0).asString() : QStringLiteral("<none>");
}

// An editing dialog over the settings rows of one prefix; new rows get a preset value.
class SetDialog : public Tfrm_base_dbdialog
{
public:
    // The SQL is set before FormCreate, so the form is built over a query that already has it.
    explicit SetDialog(const QString &sql)
    {
        Qry1->setSql(sql);
        FormCreate();
    }
    // Counts the new-record calls, so a test can tell that appending went through this override.
    int presets = 0;

protected:
    // The base handling runs first, so the preset is the last value written to SVALUE.
    void Qry1NewRecord() override
    {
        Tfrm_base_dbdialog::Qry1NewRecord();
        ++presets;
        Qry1->fieldByName(QStringLiteral("SVALUE")).setValue(QStringLiteral("preset"));
    }
};

// Stands for the program's empty-able date picker: a text box that is read back
// when committed.
class NullableDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit NullableDateEdit(QWidget *parent) : QWidget(parent), text(new QLineEdit(this)) {}
    // Created in the constructor as a child of this widget, which owns and deletes it.
    QLineEdit *text;
    // Set only by commitText, so a test can tell that clearing the box also committed it.
    bool committed = false;

public slots:
    void commitText() { committed = true; }
};

class Screen : public Tfrm_base_dbsingle
{
public:
    // With withColumns set, the grid gets fixed SNAME and SVALUE columns, each titled with its
    // field name. Otherwise the grid's columns are left as they are.
    explicit Screen(const QString &name, const QString &sql = QString(), bool withColumns = false)
    {
        setObjectName(name);
        if (withColumns) {
            QList<DbGridColumn> cols;
            for (const char *f : {"SNAME", "SVALUE"}) {
                DbGridColumn c;
                c.field = QString::fromLatin1(f);
                c.title = c.field;
                cols << c;
            }
            // The columns are set before the SQL and FormCreate, so the form is built with them.
            dbgrid1->setColumns(cols);
        }
        Qry1->setSql(sql);
        FormCreate();
    }
    using Tfrm_base_dbsingle::clearQueryControls;
};

// A separator is written as "-", so a whole menu compares as one list.
QStringList menuTexts(const QMenu *m)
{
    QStringList l;
    for (const QAction *a : m->actions())
        l << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return l;
}

// Runs f on the next modal dialog that opens.
template<typename F>
void onModal(F f)
{
    // A zero-delay timer runs the lambda once the event loop turns. By then the caller has opened
    // the modal window, so the trigger that opens it must come after this call.
    QTimer::singleShot(0, qApp, [f] {
        // Waits until a modal widget is active, then hands it to f.
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        f(QApplication::activeModalWidget());
    });
}

}

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so no session state carries from one test to
    // the next.
    void init() { Session().clear(); }

    // ---- editing dialog ----

    void dialogEditing_data() { addEngineRows(); }
    // This runs once for each engine row added by addEngineRows.
    void dialogEditing()
    {
        RUVO_ENGINE_FIXTURE(f);
        // One stored row, TST1 with the value a, is in place before the dialog opens.
        f->sql(QStringLiteral("insert into S_SET(SNAME,SVALUE) values('TST1','a')"));
        SetDialog d(QStringLiteral("select * from S_SET where SNAME like 'TST%' order by SNAME"));
        QCOMPARE(d.tlbSave->text(), QStringLiteral("保存"));
        QCOMPARE(d.tlbUndo->text(), QStringLiteral("撤消"));
        // The query stays closed until the dialog is shown.
        QVERIFY(!d.Qry1->isActive());
        d.show();
        QVERIFY(d.Qry1->isActive());
        QCOMPARE(d.Qry1->recordCount(), 1);
        // With nothing pending, save and undo are both off.
        QVERIFY(!d.tlbSave->isEnabled() && !d.tlbUndo->isEnabled());

        // Append: both on, the dialog's preset ran; save writes straight to the table.
        d.tlbAdd->trigger();
        // The preset ran exactly once for the one appended row.
        QCOMPARE(d.presets, 1);
        QVERIFY(d.tlbSave->isEnabled() && d.tlbUndo->isEnabled());
        d.Qry1->fieldByName(QStringLiteral("SNAME")).setValue(QStringLiteral("TST2"));
        d.tlbSave->trigger();
        QVERIFY(!d.tlbSave->isEnabled() && !d.tlbUndo->isEnabled());
        // The saved row holds the preset value, so the override's value reached the table.
        QCOMPARE(value(QStringLiteral("select SVALUE from S_SET where SNAME='TST2'")), QStringLiteral("preset"));

        // Edit then undo: nothing written, both off again.
        d.Qry1->first();
        // Row TST1 comes first because the query orders by SNAME.
        d.tlbEdit->trigger();
        QVERIFY(d.tlbSave->isEnabled());
        d.Qry1->fieldByName(QStringLiteral("SVALUE")).setValue(QStringLiteral("changed"));
        d.tlbUndo->trigger();
        QVERIFY(!d.tlbSave->isEnabled() && !d.tlbUndo->isEnabled());
        // Undo left the stored value as it was.
        QCOMPARE(value(QStringLiteral("select SVALUE from S_SET where SNAME='TST1'")), QStringLiteral("a"));

        // A row the database refuses (duplicate key): error box, the row stays in editing.
        d.tlbAdd->trigger();
        // TST1 is already stored, so the save breaks the unique key.
        d.Qry1->fieldByName(QStringLiteral("SNAME")).setValue(QStringLiteral("TST1"));
        d.tlbSave->trigger();
        // Exactly one message is recorded, and it is an error.
        QCOMPARE(f->msgs().entries.size(), 1);
        QCOMPARE(f->msgs().entries.last().kind, Messages::Kind::Error);
        QVERIFY(d.Qry1->isEditing());
        QVERIFY(d.tlbSave->isEnabled());
        // "删除" on a row never saved drops only that row; the stored one under it stays.
        f->msgs().clear();
        // The dialog still asks for confirmation, but only the unsaved row is dropped.
        d.tlbDel->trigger();
        QCOMPARE(f->msgs().last(), QStringLiteral("删除后将不能再恢复，确认要删除吗？"));
        QVERIFY(!d.Qry1->isEditing());
        // TST1 and TST2 are both still stored.
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET where SNAME like 'TST%'")), 2);

        // Delete: Cancel keeps the row, OK removes it from the table.
        d.Qry1->first();
        // answers feeds the replies to the confirmations in order: false is Cancel, true is OK.
        f->msgs().answers = {false};
        d.tlbDel->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET where SNAME='TST1'")), 1);
        f->msgs().answers = {true};
        d.tlbDel->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET where SNAME='TST1'")), 0);
        // Only TST2 is left.
        QCOMPARE(d.Qry1->recordCount(), 1);

        // Closing with a pending change asks to save it.
        f->msgs().clear();
        // The current row is now TST2, the only one left.
        d.tlbEdit->trigger();
        d.Qry1->fieldByName(QStringLiteral("SVALUE")).setValue(QStringLiteral("kept"));
        d.tbExit->trigger();
        // The last message is the question about saving the pending change.
        QCOMPARE(f->msgs().last(), QStringLiteral("数据已修改，要保存吗?"));
        QVERIFY(!d.isVisible());
        // The stored value shows that the change was saved while the dialog closed.
        QCOMPARE(value(QStringLiteral("select SVALUE from S_SET where SNAME='TST2'")), QStringLiteral("kept"));
    }

    void dialogEmptyTable()
    {
        auto f = std::make_unique<testing_support::Fixture>(QStringLiteral("0"));
        QVERIFY(f->ok());
        QVERIFY(f->startDataModule());
        // The row count is taken first, so the end can show that nothing was added or removed.
        const qint64 rows = count(QStringLiteral("select count(*) from S_SET"));
        SetDialog d(QStringLiteral("select * from S_SET where SNAME='no such row'"));
        d.show();
        QVERIFY(d.Qry1->isActive() && d.Qry1->isEmpty());
        // Delete and edit on an empty query ask nothing and change nothing.
        d.tlbDel->trigger();
        d.tlbEdit->trigger();
        QVERIFY(f->msgs().entries.isEmpty());
        QVERIFY(!d.Qry1->isEditing());
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET")), rows);
        // The tool bar: captions in order, separators after "删除" and "撤消".
        QStringList bar;
        for (QAction *a : d.toolBar->actions())
            bar << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The expected captions, with "-" standing for each separator.
        QCOMPARE(bar, QStringList({"增加", "修改", "删除", "-", "保存", "撤消", "-", "关闭"}));
        QCOMPARE(d.toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!d.tlbAdd->icon().isNull());
        // The dialog's grid accepts edits.
        QVERIFY(d.dbgrid1->isEditable());

        // The two colours of the caller: window and fixed cells, grid body.
        d.setColours(QColor(1, 2, 3), QColor(4, 5, 6));
        // The first colour goes to the window and the grid titles, the second to both row colours.
        QCOMPARE(d.palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(d.dbgrid1->appearance().titleColour, QColor(1, 2, 3));
        QCOMPARE(d.dbgrid1->appearance().oddColour, QColor(4, 5, 6));
        QCOMPARE(d.dbgrid1->appearance().evenColour, QColor(4, 5, 6));
    }

    // ---- key filters ----

    void keyFilters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // Each row gives the filter, the typed keys and the text that must be left.
        QTest::newRow("float keeps digits and point") << "float" << "12.50" << "12.50";
        // Letters are dropped, so "1a2b.c3" leaves "12.3".
        QTest::newRow("float refuses letters") << "float" << "1a2b.c3" << "12.3";
        // Minus and comma are refused, so "-1,5" leaves "15".
        QTest::newRow("float refuses sign and comma") << "float" << "-1,5" << "15";
        QTest::newRow("integer refuses the point") << "int" << "12.5" << "125";
        // Blanks and letters are dropped, so "4 x2" leaves "42".
        QTest::newRow("integer refuses letters and blanks") << "int" << "4 x2" << "42";
        // With no filter installed every key gets through.
        QTest::newRow("plain edit takes everything") << "none" << "a.1" << "a.1";
    }
    void keyFilters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        Tfrm_base_dbform w;
        // The edit is a child of w, so it is deleted with it.
        auto *e = new QLineEdit(&w);
        if (kind == QLatin1String("float"))
            w.KeyPressCheckFloat(e);
        else if (kind == QLatin1String("int"))
            w.KeyPressCheckInteger(e);
        // keyClicks sends one key event per character, so the filter sees each key on its own.
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), result);
        // Backspace always gets through.
        QTest::keyClick(e, Qt::Key_Backspace);
        // One Backspace removes the last character: "12.50" becomes "12.5".
        QCOMPARE(e->text(), result.left(result.size() - 1));
    }

    void enterMovesOn()
    {
        Tfrm_base_dbform w;
        auto *a = new QLineEdit(&w);
        auto *b = new QLineEdit(&w);
        // b is placed below a, so the next control after a is b.
        b->move(0, 40);
        // The Enter handling is installed on a.
        w.KeyP(a);
        w.show();
        // The window has to be exposed before it can take focus.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        QTest::keyClick(a, Qt::Key_Return);
        QTRY_VERIFY(b->hasFocus());
        // The existing comment says why the window must still be visible.
        QVERIFY(w.isVisible());   // Enter was swallowed, not taken as the default button
    }

    // ---- browse shell ----

    void shellActions_data()
    {
        // Each row gives the action's object name, its caption, its shortcut and its status hint.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        // An empty shortcut is compared with QKeySequence's empty text, and an empty hint means no
        // status tip.
        QTest::newRow("actAdd") << "actAdd" << "增加" << "Ctrl+N" << "新增一条数据记录（快捷键：Ctrl+N）";
        QTest::newRow("actEdit") << "actEdit" << "修改" << "Ctrl+E" << "保存当前数据记录（快捷键：Ctrl+E）";
        QTest::newRow("actDel") << "actDel" << "删除" << "Ctrl+D" << "删除当前数据记录（快捷键：Ctrl+D）";
        // actQuery has a hint but no shortcut.
        QTest::newRow("actQuery") << "actQuery" << "查询" << "" << "打开或关闭查询条件面板";
        QTest::newRow("actDoQuery") << "actDoQuery" << "执行查询" << "Ctrl+F" << "";
        QTest::newRow("actClearQuery") << "actClearQuery" << "清除条件" << "" << "";
        QTest::newRow("actPrint") << "actPrint" << "打印" << "Ctrl+P" << "打印当前查询数据记录（快捷键：Ctrl+P）";
        QTest::newRow("actPrintTable") << "actPrintTable" << "打印表格数据" << "" << "";
        QTest::newRow("actExport") << "actExport" << "表格导出" << "" << "";
        QTest::newRow("actSetOrder") << "actSetOrder" << "设置表格排序方式" << "" << "";
        QTest::newRow("actSetColDisplay") << "actSetColDisplay" << "设置表格显示列" << "" << "";
        QTest::newRow("actSetUI") << "actSetUI" << "设置界面颜色与风格" << "" << "";
        QTest::newRow("actSetDoQuery") << "actSetDoQuery" << "打开窗口执行查询" << "" << "";
        QTest::newRow("actSetUser") << "actSetUser" << "用户设置" << "" << "";
        QTest::newRow("actSetPassword") << "actSetPassword" << "密码设置" << "" << "";
        QTest::newRow("actSet") << "actSet" << "设置" << "" << "";
        QTest::newRow("actHelp") << "actHelp" << "帮助" << "" << "显示帮助文件（快捷键：F1）";
        // The F1 shortcut sits on actHelpF1, a separate action from actHelp.
        QTest::newRow("actHelpF1") << "actHelpF1" << "帮助" << "F1" << "";
        QTest::newRow("actHelpMP4") << "actHelpMP4" << "快速入门视频教程" << "" << "";
        QTest::newRow("actOnlineHelp") << "actOnlineHelp" << "视频教程与资料下载" << "" << "";
        QTest::newRow("actSite") << "actSite" << "主页" << "" << "";
        QTest::newRow("actAbout") << "actAbout" << "关于" << "" << "";
        QTest::newRow("actClose") << "actClose" << "关闭" << "" << "";
    }
    void shellActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        QTemporaryDir dir;
        // Pointing the settings at a temporary file keeps this screen from reading or writing
        // stored settings elsewhere.
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        Screen s(QStringLiteral("frm_shell"));
        // s.action finds the action by its object name.
        QAction *a = s.action(name);
        QVERIFY(a);
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->statusTip(), hint);
        // The hint shows in the first status panel while the pointer is on the entry.
        if (!hint.isEmpty()) {
            // Emitting hovered stands in for the pointer resting on the entry.
            emit a->hovered();
            QCOMPARE(s.stbPanel[0]->text(), hint);
        }
    }

    void shellLayout()
    {
        QTemporaryDir dir;
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        // The module caption becomes the title of the edit menu.
        App().modCaption = QStringLiteral("资料档案管理");
        // The user name is checked in the fourth status panel below.
        Session().userName = QStringLiteral("张三");
        Screen s(QStringLiteral("frm_shell"));
        QCOMPARE(s.windowTitle(), QStringLiteral("Lirvane文件档案管理系统V12.0"));
        QVERIFY(s.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(s.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(s.mnuEdit->text(), QStringLiteral("资料档案管理"));

        // Bands of the top bar, top to bottom.
        QCOMPARE(s.clbLayout->itemAt(0)->widget(), static_cast<QWidget *>(s.tbMenu));
        // The bands in the top bar's layout run from top to bottom: menu bar, tool bar, then query
        // band.
        QCOMPARE(s.clbLayout->itemAt(1)->widget(), static_cast<QWidget *>(s.tlbMain));
        QCOMPARE(s.clbLayout->itemAt(2)->widget(), s.pnlQuery);

        // Tool bar order; the custom buttons are hidden until a screen uses them.
        QStringList bar;
        // Hidden actions are skipped and separators are kept, so custom buttons not yet used do
        // not show in the list.
        for (QAction *a : s.tlbMain->actions()) {
            if (a->isSeparator())
                bar << QStringLiteral("-");
            else if (a->isVisible())
                bar << s.tlbMain->widgetForAction(a)->objectName() + QLatin1Char(':') + a->iconText();
        }
        QCOMPARE(bar, QStringList({"tlbAdd:增加", "tlbEdit:修改", "tlbDel:删除", "-", "tlbQuery:查询", "tlbPrint:打印",
                                   "tlbExport:导出", "tlbSet:设置", "tlbHelp:帮助", "-", "tlbClose:关闭"}));
        QVERIFY(s.actQuery->isCheckable());
        // The print, settings and help buttons each drop down their own menu.
        QCOMPARE(s.toolButton(QStringLiteral("tlbPrint"))->menu(), s.pmPrint);
        QCOMPARE(s.toolButton(QStringLiteral("tlbSet"))->menu(), s.pmSet);
        QCOMPARE(s.toolButton(QStringLiteral("tlbHelp"))->menu(), s.pmHelp);

        // A derived screen's own button goes before the custom buttons and follows
        // its action's visibility; a band goes below the query band.
        auto *mine = new QAction(QStringLiteral("附件"), &s);
        mine->setObjectName(QStringLiteral("actBin"));
        // The button goes right after tbSep2 and is also found through s.action under its object
        // name.
        QToolButton *b = s.addToolButton(mine, QStringLiteral("tlbBin"));
        QVERIFY(b);
        const QList<QAction *> acts = s.tlbMain->actions();
        QCOMPARE(acts.indexOf(mine), acts.indexOf(s.tbSep2) + 1);
        QCOMPARE(s.action(QStringLiteral("actBin")), mine);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QVERIFY(b->isVisible());
        mine->setVisible(false);
        // Hiding the action hides its button. QTRY waits, since the button follows only after
        // events are processed.
        QTRY_VERIFY(!b->isVisible());
        auto *band = new QWidget;
        s.addBand(band);
        // The new band is placed fourth, after the three fixed bands.
        QCOMPARE(s.clbLayout->indexOf(band), 3);

        // Menus.
        QCOMPARE(menuTexts(s.pmSet), QStringList({"打开窗口执行查询", "-", "设置表格显示列", "设置表格排序方式",
                                                  "设置界面颜色与风格", "-", "用户设置", "密码设置", "备份恢复数据"}));
        // The backup entry is listed but disabled.
        QVERIFY(!s.mnuBak->isEnabled());
        QCOMPARE(menuTexts(s.pmHelp), QStringList({"帮助", "快速入门视频教程", "视频教程与资料下载", "-", "主页", "-", "关于"}));
        QCOMPARE(menuTexts(s.pmEdit), QStringList({"增加", "修改", "删除", "-", "查询", "执行查询", "-", "打印", "设置", "-", "关闭"}));
        QCOMPARE(menuTexts(s.pmEditPrint), QStringList({"打印表格数据", "-", "表格导出"}));
        QCOMPARE(menuTexts(s.pmEditSet),
                 QStringList({"设置表格显示列", "设置表格排序方式", "设置界面颜色与风格", "打开窗口执行查询"}));

        // Status panels: a third, a third, a sixth; today's date and the user.
        s.setWindowState(Qt::WindowNoState);
        // Leaving the maximized state first lets the resize take effect.
        s.resize(1200, 700);
        QTRY_VERIFY(s.stbMain->width() > 600);
        const int w = s.stbMain->width();
        // An 8-pixel tolerance absorbs the borders and spacing of the status bar.
        auto near = [](int actual, int wanted) { return qAbs(actual - wanted) <= 8; };
        // With a 1200-pixel bar the panels come to about 400, 400 and 200.
        QTRY_VERIFY2(near(s.stbPanel[0]->width(), w / 3), qPrintable(QString::number(s.stbPanel[0]->width())));
        QVERIFY(near(s.stbPanel[1]->width(), w / 3));
        QVERIFY(near(s.stbPanel[2]->width(), w / 6));
        // The panels do not hold the window at its size.
        s.resize(500, 400);
        // The window can shrink to 500 pixels, so the panels do not hold it at its size, and they
        // keep their share of the bar.
        QTRY_VERIFY(s.stbMain->width() < 600);
        QTRY_VERIFY(near(s.stbPanel[0]->width(), s.stbMain->width() / 3));
        // Today's date is shown in yyyy-MM-dd form.
        QCOMPARE(s.stbPanel[2]->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(s.stbPanel[3]->text(), QStringLiteral("张三"));

        // The query band follows the check mark of "查询"; Esc does not close the screen.
        QVERIFY(!s.pnlQuery->isVisible());
        // Each trigger flips the check mark, and the query band shows or hides with it.
        s.actQuery->trigger();
        QVERIFY(s.actQuery->isChecked());
        QVERIFY(s.pnlQuery->isVisible());
        s.actQuery->trigger();
        QVERIFY(!s.pnlQuery->isVisible());
        // Escape leaves the screen open, while actClose closes it.
        QTest::keyClick(&s, Qt::Key_Escape);
        QVERIFY(s.isVisible());
        s.actClose->trigger();
        QVERIFY(!s.isVisible());
    }

    void shellRecordsAndDelete_data() { addEngineRows(); }
    // This runs once for each engine row.
    void shellRecordsAndDelete()
    {
        RUVO_ENGINE_FIXTURE(f);
        // Two stored rows, TST1 and TST2, both match the screen's SQL.
        f->sql(QStringLiteral("insert into S_SET(SNAME,SVALUE) values('TST1','a')"));
        f->sql(QStringLiteral("insert into S_SET(SNAME,SVALUE) values('TST2','b')"));
        Screen s(QStringLiteral("frm_shell"), QStringLiteral("select * from S_SET where SNAME like 'TST%' order by SNAME"));
        // initialSql keeps the SQL given at construction, so it can be reopened later.
        QCOMPARE(s.initialSql, s.Qry1->sql());

        // Nothing open: "删除" asks nothing.
        s.actDel->trigger();
        // No query is open yet, so delete asks nothing.
        QVERIFY(f->msgs().entries.isEmpty());

        QVERIFY(OpenQuery(*s.Qry1, s.initialSql));
        // Opening the query updates the second panel with the record count.
        QCOMPARE(s.stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有2条"));
        // The first delete is cancelled and the second confirmed, so two questions are asked and
        // one row goes.
        f->msgs().answers = {false, true};
        s.actDel->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET where SNAME like 'TST%'")), 2);
        s.actDel->trigger();
        QCOMPARE(f->msgs().texts(), QStringList(2, QStringLiteral("删除后将不能再恢复，确认要删除吗？")));
        QCOMPARE(count(QStringLiteral("select count(*) from S_SET where SNAME like 'TST%'")), 1);

        // Reopening with no match sets the count panel to 0.
        QVERIFY(OpenQuery(*s.Qry1, QStringLiteral("select * from S_SET where SNAME='none'")));
        QCOMPARE(s.stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有0条"));
        f->msgs().clear();
        // With an open but empty query, delete also asks nothing.
        s.actDel->trigger();
        QVERIFY(f->msgs().entries.isEmpty());
    }

    // Three clicks on a title: descending, ascending, then the loaded order again.
    void titleSortCycle_data() { addEngineRows(); }
    void titleSortCycle()
    {
        RUVO_ENGINE_FIXTURE(f);
        // Stored in SNAME order the values are TST1 b, TST2 c and TST3 a, so the loaded order
        // reads "bca".
        for (const char *row : {"('TST2','c')", "('TST3','a')", "('TST1','b')"})
            f->sql(QStringLiteral("insert into S_SET(SNAME,SVALUE) values") + QString::fromLatin1(row));
        Screen s(QStringLiteral("frm_shell"), QStringLiteral("select SNAME, SVALUE from S_SET where SNAME like 'TST%'"), true);
        auto order = [&s] {
            QStringList l;
            // Column 1 is SVALUE, whose values are joined into one string.
            for (int r = 0; r < s.dbgrid1->rowCount(); ++r)
                l << s.dbgrid1->cellText(r, 1);
            return l.join(QString());
        };
        // Emitting sectionClicked stands in for a click on that column's title.
        auto click = [&s](int column) { emit s.dbgrid1->horizontalHeader()->sectionClicked(column); };

        // No data: the title does nothing.
        click(1);
        // The query is not open yet, so the click sets no mark.
        QCOMPARE(s.dbgrid1->sortMark(1), DbGrid::SortMark::None);

        QVERIFY(OpenQuery(*s.Qry1, s.initialSql + QStringLiteral(" order by SNAME")));
        const QString loaded = order();
        QCOMPARE(loaded, QStringLiteral("bca"));
        // The first click sorts descending by SVALUE: "cba".
        click(1);
        QCOMPARE(s.dbgrid1->sortMark(1), DbGrid::SortMark::Descending);
        QCOMPARE(s.dbgrid1->sortText(), QStringLiteral("SVALUE DESC"));
        QCOMPARE(order(), QStringLiteral("cba"));
        click(1);
        QCOMPARE(s.dbgrid1->sortMark(1), DbGrid::SortMark::Ascending);
        QCOMPARE(order(), QStringLiteral("abc"));
        // Another column's title takes the mark; the first one loses it.
        click(0);
        // A click on column 0 clears column 1's mark and starts column 0 at descending.
        QCOMPARE(s.dbgrid1->sortMark(1), DbGrid::SortMark::None);
        QCOMPARE(s.dbgrid1->sortMark(0), DbGrid::SortMark::Descending);
        click(0);
        // The second click sorts ascending and the third drops the mark, bringing back the loaded
        // order "bca".
        click(0);
        QCOMPARE(s.dbgrid1->sortMark(0), DbGrid::SortMark::None);
        QCOMPARE(order(), loaded);
    }

    void clearQuery()
    {
        // The panel holds one control of each kind, plus a line edit nested one widget deeper.
        auto *panel = new QWidget;
        // The scoped pointer deletes the panel, and with it every child, when the test ends.
        QScopedPointer<QWidget> owner(panel);
        auto *edit = new QLineEdit(QStringLiteral("x"), panel);
        auto *locked = new QLineEdit(QStringLiteral("kept"), panel);
        // A disabled edit must keep its text.
        locked->setEnabled(false);
        auto *combo = new QComboBox(panel);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        combo->setCurrentIndex(1);
        auto *date = new NullableDateEdit(panel);
        date->text->setText(QStringLiteral("2024-05-06"));
        auto *qtDate = new QDateEdit(QDate(2024, 5, 6), panel);
        auto *spin = new QSpinBox(panel);
        spin->setValue(7);
        auto *inner = new QWidget(panel);
        auto *nested = new QLineEdit(QStringLiteral("nested"), inner);

        // clearQueryControls is called through the using declaration that makes it public.
        Screen::clearQueryControls(panel);
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(locked->text(), QStringLiteral("kept"));
        // The combo loses its selection but keeps its items.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->count(), 2);
        QVERIFY(date->text->text().isEmpty());
        // Clearing the date box also commits its text.
        QVERIFY(date->committed);
        QCOMPARE(qtDate->date(), QDate(2024, 5, 6));   // not an empty-able picker: left alone
        QCOMPARE(spin->value(), 7);
        // The nested edit keeps its text, so widgets inside a child widget are left alone.
        QCOMPARE(nested->text(), QStringLiteral("nested"));
    }

    // Each row gives the name returned by the file dialog, the filter index chosen, and the file
    // name expected on disk.
    void exportPaths_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("text, bare name") << "list" << 4 << "list.txt";
        // An extension already present is kept.
        QTest::newRow("text, own extension") << "list.txt" << 4 << "list.txt";
        // The extension check ignores case, so "LIST.TXT" gets nothing added.
        QTest::newRow("text, upper-case extension") << "LIST.TXT" << 4 << "LIST.TXT";
        // For filter 3 ".html" is not taken as its extension, so ".htm" is added after it.
        QTest::newRow("web page, .html") << "a.html" << 3 << "a.html.htm";
        // Filter 1 adds ".xls".
        QTest::newRow("excel") << "b" << 1 << "b.xls";
    }
    void exportPaths()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        auto f = std::make_unique<testing_support::Fixture>(QStringLiteral("0"));
        QVERIFY(f->ok());
        QVERIFY(f->startDataModule());
        Screen s(QStringLiteral("frm_shell"), QStringLiteral("select * from S_SET order by SNAME"), true);
        // The screen lists every settings row.
        QVERIFY(OpenQuery(*s.Qry1, s.initialSql));

        QString proposed;
        int proposedFilter = 0;
        // The file is written into the fixture's folder.
        const QString target = f->folder() + QLatin1Char('/') + chosen;
        // The guard clears the static hook on every exit, including a failed QCOMPARE that returns
        // early.
        const auto restore = qScopeGuard([] { Tfrm_base_dbsingle::exportFileDialog = nullptr; });
        // The hook records the name and filter proposed by the screen, then answers with the row's
        // own.
        Tfrm_base_dbsingle::exportFileDialog = [&](QWidget *, QString &name, int &index) {
            proposed = name;
            proposedFilter = index;
            name = target;
            index = filter;
            return true;
        };
        s.actExport->trigger();
        // The first export proposes the name "file1" and filter 1.
        QCOMPARE(proposed, QStringLiteral("file1"));
        QCOMPARE(proposedFilter, 1);
        // Success is reported with a message.
        QCOMPARE(f->msgs().last(), QStringLiteral("文件导出成功!"));
        QFile out(f->folder() + QLatin1Char('/') + written);
        QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(written));
        // Only the text format's content is checked line by line; the other formats only need a
        // file that is not empty.
        if (filter == 4) {
            // Text: the titles, then every row as shown.
            const QStringList lines = QString::fromUtf8(out.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The first line holds the column titles, separated by a tab.
            QCOMPARE(lines.value(0), QStringLiteral("SNAME\tSVALUE"));
            // One title line plus one line per record.
            QCOMPARE(lines.size(), s.Qry1->recordCount() + 1);
            // The V_SYS row shows App().sysTitle as its value.
            QVERIFY(lines.contains(QStringLiteral("V_SYS\t") + App().sysTitle));
        } else {
            QVERIFY(out.size() > 0);
        }
        // The filter index chosen is stored on the screen.
        QCOMPARE(s.exportFilterIndex, filter);

        // The next export proposes the format chosen last; cancel writes nothing.
        f->msgs().clear();
        Tfrm_base_dbsingle::exportFileDialog = [&](QWidget *, QString &, int &index) {
            proposedFilter = index;
            return false;
        };
        // exportGrid returns an empty string when the dialog is cancelled.
        QCOMPARE(s.exportGrid(s.dbgrid1), QString());
        // The proposal is the filter chosen in the previous export.
        QCOMPARE(proposedFilter, filter);
        QVERIFY(f->msgs().entries.isEmpty());
    }

    void helpActions()
    {
        // The temporary folder stands in for the program folder that holds the help files.
        QTemporaryDir dir;
        RecordingMessages msgs;
        setMessages(&msgs);
        // The help and video files are looked up in the program folder.
        App().programFolder = dir.path();
        App().helpPath = dir.filePath(QStringLiteral("pemo120.doc"));
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        // opened collects, in order, every URL the screen asks to open.
        QList<QUrl> opened;
        // The guard restores the URL hook and the message sink on every exit.
        const auto restore = qScopeGuard([] {
            Tfrm_base_dbsingle::openUrl = nullptr;
            setMessages(nullptr);
        });
        // The hook records the URL and reports success in place of opening it.
        Tfrm_base_dbsingle::openUrl = [&](const QUrl &u) {
            opened << u;
            return true;
        };
        Screen s(QStringLiteral("frm_shell"));

        // A missing help file is reported instead of silently doing nothing.
        s.actHelpF1->trigger();
        // Nothing was opened, and the message names the missing file.
        QVERIFY(opened.isEmpty());
        QVERIFY(msgs.last().contains(QStringLiteral("pemo120.doc")));

        // Empty files are enough to make both help files exist.
        for (const char *name : {"pemo120.doc", "pemo120.MP4"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        s.actHelpF1->trigger();
        s.actHelpMP4->trigger();
        s.actOnlineHelp->trigger();
        s.actSite->trigger();
        // Four triggers, four URLs, in the order triggered.
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("pemo120.doc"))));
        QCOMPARE(opened[1], QUrl::fromLocalFile(dir.filePath(QStringLiteral("pemo120.MP4"))));
        // The online help and the home page are web URLs, not local files.
        QVERIFY(opened[2].scheme().startsWith(QStringLiteral("http")));
        QVERIFY(opened[3].scheme().startsWith(QStringLiteral("http")));

        // The about box closes on a click on its picture.
        bool seen = false;
        // The callback is set up before the trigger because the about box is modal. It checks the
        // picture, then clicks it to close the box.
        onModal([&](QWidget *w) {
            auto *about = qobject_cast<Tfrm_sys_about *>(w);
            QVERIFY(about);
            seen = true;
            QVERIFY(!about->Image1->pixmap().isNull());
            QTest::mouseClick(about->Image1, Qt::LeftButton);
        });
        s.actAbout->trigger();
        // seen shows that the callback reached the about box.
        QVERIFY(seen);
    }

    // ---- stored screen settings ----

    void settingsSurviveRestart()
    {
        QTemporaryDir dir;
        // Every screen in this test shares this one settings file.
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        {
            // The first screen starts with no stored settings.
            Screen s(QStringLiteral("frm_one"), QString(), true);
            // Design look when nothing is stored.
            QVERIFY(!s.actQuery->isChecked());
            QVERIFY(s.actSetDoQuery->isChecked());
            // Navy is the design colour that the stored value must later replace.
            QCOMPARE(s.edtColorS.colour, QColor(0, 0, 128));
            // The export format starts at filter 1.
            QCOMPARE(s.exportFilterIndex, 1);
            s.show();
            // These changes are made while the screen is shown, and closing it must store them.
            s.actQuery->setChecked(true);
            s.actSetDoQuery->setChecked(false);
            s.edtColorS.colour = QColor(10, 20, 30);
            s.edtColorbg1.colour = QColor(40, 50, 60);
            s.edtColorbg2.colour = QColor(70, 80, 90);
            s.setTopBarColour(QColor(200, 100, 50));
            s.exportFilterIndex = 3;
            s.dbgrid1->setColumnVisible(1, false);
            GridAppearance a = s.dbgrid1->appearance();
            a.titleColour = QColor(249, 237, 252);
            a.sumRow = true;
            s.dbgrid1->setAppearance(a);
            // Closing stores the screen's state under its object name.
            s.close();
            // The sums are off once the window has gone, but the stored state says on.
            QVERIFY(!s.dbgrid1->appearance().sumRow);
        }
        {
            // Another screen has a section of its own.
            Screen other(QStringLiteral("frm_two"), QString(), true);
            // frm_two reads a section of its own, so it keeps the design look.
            QVERIFY(!other.actQuery->isChecked());
            QCOMPARE(other.edtColorS.colour, QColor(0, 0, 128));
        }
        {
            // A new screen with the same name reads back everything frm_one stored.
            Screen s(QStringLiteral("frm_one"), QString(), true);
            QVERIFY(s.actQuery->isChecked());
            QVERIFY(!s.actSetDoQuery->isChecked());
            QCOMPARE(s.edtColorS.colour, QColor(10, 20, 30));
            QCOMPARE(s.edtColorbg1.colour, QColor(40, 50, 60));
            QCOMPARE(s.edtColorbg2.colour, QColor(70, 80, 90));
            QCOMPARE(s.topBarColour(), QColor(200, 100, 50));
            QCOMPARE(s.exportFilterIndex, 3);
            // Only column 1 was hidden, so column 0 stays visible.
            QVERIFY(s.dbgrid1->columns()[0].visible);
            QVERIFY(!s.dbgrid1->columns()[1].visible);
            QCOMPARE(s.dbgrid1->appearance().titleColour, QColor(249, 237, 252));
            QVERIFY(s.dbgrid1->appearance().sumRow);
            s.show();
            // The query band was stored as open, so it shows with the window.
            QVERIFY(s.pnlQuery->isVisible());
        }
        // Deleting the file gives the design's look again.
        QVERIFY(QFile::remove(App().settingsPath));
        // With the file gone, the screen starts from the design defaults again.
        Screen s(QStringLiteral("frm_one"), QString(), true);
        QVERIFY(!s.actQuery->isChecked());
        QVERIFY(s.actSetDoQuery->isChecked());
        QCOMPARE(s.edtColorS.colour, QColor(0, 0, 128));
        // With nothing stored, the top bar colour is invalid.
        QVERIFY(!s.topBarColour().isValid());
        QVERIFY(s.dbgrid1->columns()[1].visible);
    }
};

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
