// The main window offscreen: its controls, the query panels, the tree, the record list,
// rights, stored settings and closing.

#include <QtTest>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "common/base_var.h"
#include "browser/V_A_main.h"
#include "browser/query_date_edit.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "test_support.h"

using testing_support::addEngineRows;

namespace {

// Resets the session to a user holding every right column at 1. init() runs this before each test
// function, so the rights rows refuse rights afterwards by overwriting them with 0.
void grantAll()
{
    Session().clear();
    Session().userId = QStringLiteral("0000");
    Session().userName = QStringLiteral("管理员");
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
}

// Tree levels of a category, as the tree set-up stores them, then reloaded.
void setTreeLevels(testing_support::Fixture &f, const Category &c, const QStringList &fields)
{
    // Rewrites the category's rows in S_TREE, numbered from 1 in list order. It then reloads the
    // data module's levels for that category index, so a window opened afterwards sees the new
    // levels.
    f.sql(QStringLiteral("delete from S_TREE where STABLE='%1'").arg(c.recordTable()));
    int i = 1;
    for (const QString &field : fields)
        f.sql(QStringLiteral("insert into S_TREE(STABLE,INO,SFIELD) values('%1',%2,'%3')")
                  .arg(c.recordTable()).arg(i++).arg(field));
    f.dm()->loadTreeLevels(c.index);
}

void setQueryFields(testing_support::Fixture &f, const Category &c, const QList<QPair<int, QString>> &rows)
{
    // Each pair is (panel position, field code). Unlike setTreeLevels nothing is reloaded here;
    // callers open or rebuild the window's panels after the rows are written.
    f.sql(QStringLiteral("delete from S_QUERY where STABLE='%1'").arg(c.recordTable()));
    for (const auto &r : rows)
        f.sql(QStringLiteral("insert into S_QUERY(STABLE,INO,SFIELD) values('%1',%2,'%3')")
                  .arg(c.recordTable()).arg(r.first).arg(r.second));
}

// The window is shown so that isVisible() checks on its widgets mean something; a widget inside a
// hidden window reports false.
std::unique_ptr<Tfrm_V_A_main> openWindow()
{
    auto w = std::make_unique<Tfrm_V_A_main>();
    w->show();
    return w;
}

// Returns the first direct child whose column-0 text matches, or nullptr; it looks only one level
// down.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// Makes the node current and then calls the click handler directly, with no mouse event.
void click(Tfrm_V_A_main &w, QTreeWidgetItem *node)
{
    w.tv1->setCurrentItem(node);
    w.tv1Click();
}

// Fetches every row first, because the list can still be reading in the background. It then
// returns the named field's text for each record.
QStringList column(Query *q, const QString &field)
{
    q->fetchAll();
    QStringList l;
    const int c = q->fieldIndex(field);
    for (int r = 0; r < q->recordCount(); ++r)
        l << q->text(r, c);
    return l;
}

// Which cell of a query panel holds a widget: "row,col", or "" when it is not laid out.
QString cellOf(QGridLayout *grid, QWidget *w)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem *item = grid->itemAtPosition(r, c);
            if (!item)
                continue;
            // Matches either the widget itself or a widget held in a nested layout at that cell,
            // so a label and an input sharing a sub-layout report the same cell. Scanning row by
            // row returns the first cell found.
            if (item->widget() == w || (item->layout() && item->layout()->indexOf(w) >= 0))
                return QStringLiteral("%1,%2").arg(r).arg(c);
        }
    return QString();
}

// Gives the captions of the actions in order, with "|" for each separator.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList l;
    for (QAction *a : actions)
        l << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return l;
}

} // namespace

class TestBrowserWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { grantAll(); }

    // For every category this checks the widgets named by prefix plus category code or suffix, one
    // label tagged 8 per field code, and the kind of input for each field family.
    void structure()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(f.startDataModule());
        auto w = openWindow();
        for (const Category &c : Categories()) {
            for (const char *name : {"pnl", "dbgrid", "lv", "spl", "pnlQuery", "btnDoQuery", "btnClearQuery"})
                QVERIFY2(w->findChild<QWidget *>(QString::fromLatin1(name) + c.code),
                         qPrintable(QString::fromLatin1(name) + c.code));
            // Here the loop variable f is a field code, and it hides the fixture f for the rest of
            // this loop.
            for (const QString &f : FieldCodes()) {
                QWidget *lbl = w->findChild<QLabel *>(QStringLiteral("lbl") + f + c.suffix());
                QVERIFY(lbl);
                QCOMPARE(lbl->property("tag").toInt(), 8);
                const FieldFamily fam = FamilyOf(f);
                // Code fields get a combo. Date fields get a from box and a to box with a "-"
                // label between them. Every other field gets a line edit tagged 8.
                if (fam == FieldFamily::Code)
                    QVERIFY(w->findChild<QComboBox *>(QStringLiteral("dbcb") + f + c.suffix()));
                else if (fam == FieldFamily::Date) {
                    QVERIFY(w->findChild<QueryDateEdit *>(QStringLiteral("dbdts") + f + c.suffix()));
                    QVERIFY(w->findChild<QueryDateEdit *>(QStringLiteral("dbdte") + f + c.suffix()));
                    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl") + f + QStringLiteral("3") + c.suffix())->text(),
                             QStringLiteral("-"));
                } else
                    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("dbed") + f + c.suffix())->property("tag").toInt(), 8);
            }
            QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblbinname") + c.suffix())->text(), QStringLiteral("附件名称"));
            QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("dbedbinname") + c.suffix()));
            QCOMPARE(w->categoryGrid(c.code)->columns().size(), 38);
        }
        // Grid columns: AS02 after AS07; AIID has none.
        const QList<DbGridColumn> &cols = w->categoryGrid(QStringLiteral("01"))->columns();
        // The grid has its own column order: AS02 sits at index 6, right after AS07 at index 5,
        // the last column is AD04, and AIID has no column.
        QCOMPARE(cols[6].field, QStringLiteral("AS02"));
        QCOMPARE(cols[5].field, QStringLiteral("AS07"));
        QCOMPARE(cols.last().field, QStringLiteral("AD04"));
        QCOMPARE(w->categoryGrid(QStringLiteral("01"))->columnIndexOfField(QStringLiteral("AIID")), -1);

        // The exact sequence is checked, separators included, so moving or adding an action
        // changes this list.
        QCOMPARE(captions(w->tlbMain->actions()),
                 (QStringList{"增加", "修改", "删除", "|", "附件", "导入", "批修", "统计", "批删", "刷新", "|", "借阅",
                              "归还", "历史", "提醒", "|", "查询", "打印", "表格导出", "设置", "帮助", "|", "关闭"}));
        QCOMPARE(captions(w->pmSet->actions()),
                 (QStringList{"打开窗口执行查询", "|", "设置表格显示列", "设置表格排序方式", "设置界面颜色与风格", "|",
                              "用户设置", "密码设置", "备份恢复数据", "设置系统自定义名称", "设置字段（初次使用设置）",
                              "设置选择下拉字段内容", "设置文本字段快捷录入", "显示文件附件", "|", "设置显示查询条件", "|",
                              "显示树型层次", "设置树型层次显示顺序", "设置附件FTP功能"}));
        QCOMPARE(captions(w->pmEdit->actions()), (QStringList{"增加", "修改", "删除"}));
        QCOMPARE(captions(w->pmTree->actions()), (QStringList{"设置树型层次显示顺序", "显示树型层次"}));
        // Only entries 9 to 11 of the print menu are checked.
        QCOMPARE(captions(w->pmPrint->actions()).mid(9, 3),
                 (QStringList{"打印条码", "|", "收文处理单打印模板设置"}));
        QCOMPARE(w->windowTitle(), App().sysTitle);
        QCOMPARE(w->mnuEdit->text(), App().modCaption);
        // The window opens on category 01 with its whole list.
        QCOMPARE(w->CurrentCategory, QStringLiteral("01"));
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("pnl01"))->isVisible());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("pnl02"))->isVisible());
        QVERIFY(w->Qry1->isActive());
        QVERIFY(w->Qry1->sql().startsWith(QStringLiteral("select *\nfrom V_A a where 1=1")));
        // There is one tree root per category. Each root holds a placeholder child until it is
        // expanded, so its level has not been read when the window opens.
        QCOMPARE(w->tv1->topLevelItemCount(), 4);
        QCOMPARE(w->tv1->topLevelItem(2)->text(0), App().categories[2].name);
        QVERIFY(IsPlaceholder(w->tv1->topLevelItem(0)->child(0)));
        QVERIFY(f.msgs().texts(Messages::Kind::Error).isEmpty());
    }

    void queryPanelLayout_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("doQuery");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("buttonCells");
        // With one row both buttons share cell 0,3. With two rows the do-query button moves to 1,3
        // and the clear button stays at 0,3.
        QTest::newRow("positions 1 to 3") << QList<int>{1, 2, 3} << "0,0 0,1 0,2" << "查询" << "清除" << "0,3 0,3";
        QTest::newRow("single position 5") << QList<int>{5} << "1,1" << "执行查询" << "清除条件" << "1,3 0,3";
    }
    void queryPanelLayout()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QString, cells);
        QFETCH(QString, doQuery);
        QFETCH(QString, clear);
        QFETCH(QString, buttonCells);
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        const Category &c = *CategoryByCode(QStringLiteral("01"));
        // Text, code and date fields at the given positions.
        const QStringList fields = {QStringLiteral("AS01"), QStringLiteral("AC02"), QStringLiteral("AD01")};
        // Position i goes to fields[i], so a row of data gives at most three positions: one text,
        // one code and one date field.
        QList<QPair<int, QString>> rows;
        for (int i = 0; i < positions.size(); ++i)
            rows << qMakePair(positions[i], fields[i]);
        setQueryFields(f, c, rows);
        auto w = openWindow();
        w->BuildQueryPanel(QStringLiteral("01"));
        Tfrm_V_A_main::CategoryControls &cc = w->controls(QStringLiteral("01"));
        QStringList got;
        for (int i = 0; i < positions.size(); ++i) {
            // Picks the input by family: the edit for the text field, the combo for the code
            // field, and the from-date box for the date field.
            QWidget *input = fields[i] == QLatin1String("AS01") ? static_cast<QWidget *>(cc.edits.value(fields[i]))
                             : fields[i] == QLatin1String("AC02") ? static_cast<QWidget *>(cc.combos.value(fields[i]))
                                                                  : cc.dateFrom.value(fields[i]);
            QVERIFY(input->isVisible());
            QVERIFY(cc.labels.value(fields[i])->isVisible());
            // The label and its input must report the same cell.
            QCOMPARE(cellOf(cc.queryGrid, cc.labels.value(fields[i])), cellOf(cc.queryGrid, input));
            got << cellOf(cc.queryGrid, input);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), cells);
        // A date field at position 3 also shows its to-date box.
        if (positions.contains(3))
            QVERIFY(cc.dateTo.value(QStringLiteral("AD01"))->isVisible());
        // Fields not configured stay out of sight.
        QVERIFY(!cc.edits.value(QStringLiteral("AS02"))->isVisible());
        QVERIFY(!cc.dbedbinname->isVisible());
        QCOMPARE(cc.btnDoQuery->text(), doQuery);
        QCOMPARE(cc.btnClearQuery->text(), clear);
        QCOMPARE(cellOf(cc.queryGrid, cc.btnDoQuery) + QLatin1Char(' ') + cellOf(cc.queryGrid, cc.btnClearQuery),
                 buttonCells);
        // The panel has two rows exactly when a placement lands in row 1, which here means the
        // position-5 row.
        QCOMPARE(cc.queryRows, cells.startsWith(QLatin1String("1")) ? 2 : 1);
        // Rebuilding keeps what was typed, hidden fields included.
        cc.edits.value(QStringLiteral("AS02"))->setText(QStringLiteral("kept"));
        w->BuildQueryPanel(QStringLiteral("01"));
        QCOMPARE(cc.edits.value(QStringLiteral("AS02"))->text(), QStringLiteral("kept"));
    }

    void treeExpansion_data() { addEngineRows(); }
    void treeExpansion()
    {
        RUVO_ENGINE_FIXTURE(f);
        // Category 01 gets four levels. The full path exists only for the first V_A row, the 2024
        // row stops after its first level, and the T_A row gives category 03 a record.
        setTreeLevels(*f, Categories()[0], {QStringLiteral("AS03"), QStringLiteral("AC02"), QStringLiteral("AS04"),
                                            QStringLiteral("AS05")});
        f->sql(QStringLiteral("delete from V_AC02"));
        f->sql(QStringLiteral("insert into V_AC02(AC02NAME,AC02ORDER) values('甲类',1)"));
        Query k;
        QVERIFY(OpenQuery(k, QStringLiteral("select AC02 from V_AC02")));
        const QString kA = k.text(0, 0);
        k.close();
        f->sql(QStringLiteral("insert into V_A(AS03,AC02,AS04,AS05) values('2023',%1,'x','y')").arg(kA));
        f->sql(QStringLiteral("insert into V_A(AS03) values('2024')"));
        f->sql(QStringLiteral("insert into T_A(AS01) values('t')"));
        auto w = openWindow();
        const QString listSql = w->Qry1->sql();

        QTreeWidgetItem *root = w->tv1->topLevelItem(0);
        root->setExpanded(true);
        // Expanding the root reads the first level: 2023 and 2024.
        QCOMPARE(root->childCount(), 2);
        QTreeWidgetItem *n2023 = childNamed(root, QStringLiteral("2023"));
        QVERIFY(n2023);
        QVERIFY(IsPlaceholder(n2023->child(0)));
        // The node record mirrors the level columns: c1 holds 2023, the unused slots hold the text
        // "null", and c5 holds the category code.
        const TGRec r = NodeRec(n2023);
        QCOMPARE(QStringList({r.c1, r.c2, r.c3, r.c4, r.c5}), (QStringList{"2023", "null", "null", "null", "01"}));
        // Expanding a node does not make it current; the root stays selected.
        QCOMPARE(w->tv1->currentItem(), root);

        // A node reads its level once: later records show only after the roots are rebuilt.
        f->sql(QStringLiteral("insert into V_A(AS03) values('2025')"));
        root->setExpanded(false);
        root->setExpanded(true);
        // Still two children: the 2025 row is not read, because this node has already read its
        // level.
        QCOMPARE(root->childCount(), 2);

        n2023->setExpanded(true);
        QTreeWidgetItem *code = n2023->child(0);
        QCOMPARE(code->text(0), QStringLiteral("甲类"));
        QCOMPARE(NodeRec(code).c2, kA);
        // AS05, the last configured level, gives leaf "y" with no children, since there is no
        // fifth level. x has just that one child.
        code->setExpanded(true);
        QTreeWidgetItem *x = code->child(0);
        x->setExpanded(true);
        QTreeWidgetItem *leaf = x->child(0);
        QCOMPARE(leaf->text(0), QStringLiteral("y"));
        QCOMPARE(leaf->childCount(), 0);   // depth 4: no expand mark
        QCOMPARE(x->childCount(), 1);

        // Expanding a node of another category switches to it and runs no search.
        QTreeWidgetItem *root3 = w->tv1->topLevelItem(2);
        root3->setExpanded(true);
        QCOMPARE(w->CurrentCategory, QStringLiteral("03"));
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("pnl03"))->isVisible());
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("pnlQuery03"))->isVisible());
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("pnlQuery01"))->isVisible());
        // Switching category by expanding a root leaves the list statement as it was.
        QCOMPARE(w->Qry1->sql(), listSql);
        // Category 03 has no tree levels here unless the catalogue gives it some: a
        // node without a next level ends up without children, and nothing fails.
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));

        // Rebuilding the roots collapses everything and reads again.
        w->BuildTreeRoots();
        w->tv1->topLevelItem(0)->setExpanded(true);
        QCOMPARE(w->tv1->topLevelItem(0)->childCount(), 3);
    }

    void treeClick_data() { addEngineRows(); }
    // Category 01 gets the levels AS03 then AC02 and a single query field, AS01 at position 1, so
    // the AS03 edit is not placed in the panel. Category 03 gets one integer level on AI01.
    void treeClick()
    {
        RUVO_ENGINE_FIXTURE(f);
        setTreeLevels(*f, Categories()[0], {QStringLiteral("AS03"), QStringLiteral("AC02")});
        setTreeLevels(*f, Categories()[2], {QStringLiteral("AI01")});
        setQueryFields(*f, Categories()[0], {{1, QStringLiteral("AS01")}});
        f->sql(QStringLiteral("delete from V_AC02"));
        f->sql(QStringLiteral("insert into V_AC02(AC02NAME,AC02ORDER) values('甲类',1)"));
        f->sql(QStringLiteral("insert into V_AC02(AC02NAME,AC02ORDER) values('乙类',2)"));
        Query k;
        QVERIFY(OpenQuery(k, QStringLiteral("select AC02 from V_AC02 order by AC02ORDER")));
        const QString kA = k.text(0, 0), kB = k.text(1, 0);
        k.close();
        // Four V_A rows: '12' and '112' under kA, '12A' and '1 2' under kB. The binding unpacks
        // pairs of Latin-1 text and key.
        for (const auto &[text, key] : {std::pair{"12", kA}, {"112", kA}, {"12A", kB}, {"1 2", kB}})
            f->sql(QStringLiteral("insert into V_A(AS03,AC02) values('%1',%2)").arg(QString::fromLatin1(text), key));
        f->sql(QStringLiteral("insert into T_A(AI01,AS01) values(5,'t5')"));
        f->sql(QStringLiteral("insert into T_A(AI01,AS01) values(6,'t6')"));
        f->sql(QStringLiteral("insert into T_A(AI01,AS01) values(15,'t15')"));
        auto w = openWindow();
        QTreeWidgetItem *root = w->tv1->topLevelItem(0);
        root->setExpanded(true);

        // A text node selects by containment, through the hidden query edit.
        w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("typed"));
        // The click clears what was typed in the panel, writes the node's value into the AS03 edit
        // and runs the search. '%12%' matches 12, 112 and 12A, but not "1 2".
        click(*w, childNamed(root, QStringLiteral("12")));
        QVERIFY(w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->text().isEmpty());
        QCOMPARE(w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS03"))->text(), QStringLiteral("12"));
        QCOMPARE(column(w->Qry1, QStringLiteral("AS03")).size(), 3);
        QCOMPARE(w->CurrentConditions, QStringLiteral(" and AS03 like '%12%'"));

        // A code node under it adds equality on the code.
        QTreeWidgetItem *n12 = childNamed(root, QStringLiteral("12"));
        n12->setExpanded(true);
        QTreeWidgetItem *codeNode = childNamed(n12, QStringLiteral("甲类"));
        QVERIFY(codeNode);
        // The code node selects its key in the combo, which adds AC02=kA after the text clause, so
        // only 12 and 112 remain.
        click(*w, codeNode);
        QCOMPARE(ComboStoredValue(w->codeCombo(QStringLiteral("01"), QStringLiteral("AC02"))), kA);
        QCOMPARE(w->CurrentConditions, QStringLiteral(" and AS03 like '%12%' and AC02=") + kA);
        QCOMPARE(column(w->Qry1, QStringLiteral("AS03")), (QStringList{"12", "112"}));

        // A node of category 03 while 01 is current: 03's panel is cleared, 01's kept.
        w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("left alone"));
        w->controls(QStringLiteral("03")).edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("t"));
        QTreeWidgetItem *root3 = w->tv1->topLevelItem(2);
        root3->setExpanded(true);
        // A node of 03 switches to category 03 and clears only 03's panel. The integer level
        // compares with =, so AI01=5 leaves out the row holding 15.
        click(*w, childNamed(root3, QStringLiteral("5")));
        QCOMPARE(w->CurrentCategory, QStringLiteral("03"));
        QCOMPARE(w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->text(),
                 QStringLiteral("left alone"));
        QVERIFY(w->controls(QStringLiteral("03")).edits.value(QStringLiteral("AS01"))->text().isEmpty());
        QVERIFY(w->Qry1->sql().contains(QStringLiteral("from T_A a where 1=1 and AI01=5")));
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"t5"});
        // One list query serves every grid: the current category's grid is bound to it and the
        // other grids are unbound.
        QCOMPARE(w->categoryGrid(QStringLiteral("03"))->dataSet(), w->Qry1);
        QVERIFY(!w->categoryGrid(QStringLiteral("01"))->dataSet());

        // A root lists the whole category with an empty panel.
        click(*w, root);
        QCOMPARE(w->CurrentCategory, QStringLiteral("01"));
        QVERIFY(w->CurrentConditions.isEmpty());
        QCOMPARE(column(w->Qry1, QStringLiteral("AS03")).size(), 4);
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }

    void dateNodeFiltersItsDay_data() { addEngineRows(); }
    void dateNodeFiltersItsDay()
    {
        RUVO_ENGINE_FIXTURE(f);
        // A date level comes first with AS01 below it: two records on 2024-01-01 and one on
        // 2024-01-02.
        setTreeLevels(*f, Categories()[0], {QStringLiteral("AD01"), QStringLiteral("AS01")});
        const QString m = f->mode();
        f->sql(QStringLiteral("insert into V_A(AD01,AS01) values(%1,'a')").arg(DateToSqlNumber(m, QDate(2024, 1, 1))));
        f->sql(QStringLiteral("insert into V_A(AD01,AS01) values(%1,'b')").arg(DateToSqlNumber(m, QDate(2024, 1, 1))));
        f->sql(QStringLiteral("insert into V_A(AD01,AS01) values(%1,'c')").arg(DateToSqlNumber(m, QDate(2024, 1, 2))));
        auto w = openWindow();
        QTreeWidgetItem *root = w->tv1->topLevelItem(0);
        root->setExpanded(true);
        QCOMPARE(root->childCount(), 2);
        QTreeWidgetItem *day = childNamed(root, QStringLiteral("2024-01-01"));
        QVERIFY(day);
        QCOMPARE(NodeRec(day).c1, QStringLiteral("2024-01-01"));
        // Clicking a day node selects that day's records and puts the day in AD01's from-date box.
        click(*w, day);
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")).size(), 2);
        QCOMPARE(w->controls(QStringLiteral("01")).dateFrom.value(QStringLiteral("AD01"))->date(), QDate(2024, 1, 1));
        day->setExpanded(true);
        QCOMPARE(day->childCount(), 2);
        // The child node adds its AS01 value, which leaves only b.
        click(*w, childNamed(day, QStringLiteral("b")));
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"b"});
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }

    void clearOnlyCurrentPanel()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        f.sql(QStringLiteral("delete from U_AC01"));
        f.sql(QStringLiteral("insert into U_AC01(AC01NAME,AC01ORDER) values('名',1)"));
        auto w = openWindow();
        // Both panels get the same text, integer, to-date and attachment values, and 02's one-item
        // code combo is set as well.
        for (const QString &code : {QStringLiteral("01"), QStringLiteral("02")}) {
            Tfrm_V_A_main::CategoryControls &cc = w->controls(code);
            cc.edits.value(QStringLiteral("AS07"))->setText(QStringLiteral("x"));
            cc.edits.value(QStringLiteral("AI02"))->setText(QStringLiteral("3"));
            cc.dateTo.value(QStringLiteral("AD03"))->setDate(QDate(2020, 5, 5));
            cc.dbedbinname->setText(QStringLiteral("b"));
        }
        QComboBox *combo = w->codeCombo(QStringLiteral("02"), QStringLiteral("AC01"));
        QCOMPARE(combo->count(), 1);
        combo->setCurrentIndex(0);
        w->SwitchCategory(QStringLiteral("02"));
        // The clear action works on the current category, which SwitchCategory has just made 02.
        w->actClearQuery->trigger();
        QueryPanelValues v2 = w->QueryValues(QStringLiteral("02"));
        QString c2;
        // After clearing, 02 builds no conditions and its combo has no selection, while 01 keeps
        // its values. In mode "0" the to-date 2020-05-05 becomes AD03 <= 43956, and the attachment
        // subselect comes last.
        QVERIFY(record_list::BuildConditions(v2, *CategoryByCode(QStringLiteral("02")), QStringLiteral("0"), &c2));
        QCOMPARE(c2, QString());
        QCOMPARE(combo->currentIndex(), -1);
        QString c1;
        QVERIFY(record_list::BuildConditions(w->QueryValues(QStringLiteral("01")), *CategoryByCode(QStringLiteral("01")),
                                             QStringLiteral("0"), &c1));
        QCOMPARE(c1, QStringLiteral(" and AS07 like '%x%' and AI02=3 and AD03 <= 43956 and AIID in (select IFID from "
                                    "V_BIN where SFILENAME like '%b%')"));
    }

    void addedRecordsNewestFirst()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        auto w = openWindow();
        w->SwitchCategory(QStringLiteral("02"));
        // On an empty table the list is empty and ReadLastKey() gives an empty key; after the
        // first insert it gives a non-empty key.
        w->RunRecordQuery();
        QVERIFY(w->Qry1->isEmpty());
        const QString conditions = w->CurrentConditions;
        const QString emptyKey = w->ReadLastKey();
        QCOMPARE(emptyKey, QString());
        f.sql(QStringLiteral("insert into U_A(AS01) values('first')"));
        const QString firstKey = w->ReadLastKey();
        QVERIFY(!firstKey.isEmpty());
        f.sql(QStringLiteral("insert into U_A(AS01) values('second')"));
        // An empty key lists both added records, newest first, while firstKey lists only the
        // record after it. Showing added records leaves the stored search conditions unchanged.
        w->ShowAddedRecords(emptyKey);
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), (QStringList{"second", "first"}));
        w->ShowAddedRecords(firstKey);
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"second"});
        QCOMPARE(w->CurrentConditions, conditions);
        QCOMPARE(w->categoryGrid(QStringLiteral("02"))->dataSet(), w->Qry1);
        // Records added in a category that was not searched last show in its own grid.
        w->SwitchCategory(QStringLiteral("03"));
        f.sql(QStringLiteral("insert into T_A(AS01) values('t')"));
        w->ShowAddedRecords(QString());
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"t"});
        QCOMPARE(w->categoryGrid(QStringLiteral("03"))->dataSet(), w->Qry1);
        QVERIFY(!w->categoryGrid(QStringLiteral("02"))->dataSet());
    }

    void searchesFromThePanel()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        f.sql(QStringLiteral("insert into V_A(AS01,AI01) values('O''Brien',1)"));
        f.sql(QStringLiteral("insert into V_A(AS01,AI01) values('Smith',2)"));
        Query k;
        QVERIFY(OpenQuery(k, QStringLiteral("select AIID from V_A where AS01='Smith'")));
        f.sql(QStringLiteral("insert into V_BIN(IFID,SFILENAME,SFILEEXT) values(%1,'合同扫描','.pdf')").arg(k.text(0, 0)));
        k.close();
        auto w = openWindow();
        Tfrm_V_A_main::CategoryControls &cc = w->controls(QStringLiteral("01"));

        // The quote typed in the panel is doubled in the statement, and the containment search
        // finds O'Brien.
        cc.edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("O'B"));
        w->actDoQuery->trigger();
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"O'Brien"});
        cc.edits.value(QStringLiteral("AS01"))->clear();

        // The category's sort clause closes the statement.
        f.sql(QStringLiteral("delete from S_ORDER where STABLE='V_A'"));
        f.sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',1,'AS01','ASC')"));
        f.sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',2,'','ASC')"));
        f.sql(QStringLiteral("insert into S_ORDER(STABLE,INO,SFIELD,STYPE) values('V_A',3,'AD01','DESC')"));
        f.dm()->loadSortClause(0);
        cc.edits.value(QStringLiteral("AS03"))->setText(QStringLiteral("2023"));
        w->RunRecordQuery();
        QCOMPARE(w->Qry1->sql(),
                 QStringLiteral("select *\nfrom V_A a where 1=1 and AS03 like '%2023%' order by AS01 ,AD01 DESC"));
        QVERIFY(w->Qry1->isActive());
        cc.edits.value(QStringLiteral("AS03"))->clear();

        // The attachment name alone finds Smith, whose record owns '合同扫描'.
        cc.dbedbinname->setText(QStringLiteral("扫描"));
        w->RunRecordQuery();
        QCOMPARE(column(w->Qry1, QStringLiteral("AS01")), QStringList{"Smith"});
        cc.dbedbinname->clear();

        // Text pasted into a number field is refused with a warning; the list stays.
        const QString before = w->Qry1->sql();
        // A refused panel gives one warning and no error, and the list keeps its previous
        // statement.
        cc.edits.value(QStringLiteral("AI01"))->setText(QStringLiteral("一二"));
        f.msgs().clear();
        w->RunRecordQuery();
        QCOMPARE(f.msgs().texts(Messages::Kind::Warning).size(), 1);
        QVERIFY(f.msgs().texts(Messages::Kind::Error).isEmpty());
        QCOMPARE(w->Qry1->sql(), before);
        cc.edits.value(QStringLiteral("AI01"))->clear();

        // A date box holding no date is refused the same way.
        cc.dateFrom.value(QStringLiteral("AD01"))->lineEdit()->setText(QStringLiteral("2024-13-45"));
        f.msgs().clear();
        w->RunRecordQuery();
        QCOMPARE(f.msgs().texts(Messages::Kind::Warning).size(), 1);
        cc.dateFrom.value(QStringLiteral("AD01"))->clear();

        // Key filters: letters never reach a number field; a decimal takes its point.
        QLineEdit *i = cc.edits.value(QStringLiteral("AI01"));
        QLineEdit *d = cc.edits.value(QStringLiteral("AF01"));
        i->show();
        d->show();
        // The integer edit drops the letter and the point and keeps "12"; the decimal edit keeps
        // its point and drops the letter.
        QTest::keyClicks(i, QStringLiteral("1a.2"));
        QCOMPARE(i->text(), QStringLiteral("12"));
        QTest::keyClicks(d, QStringLiteral("12.5x"));
        QCOMPARE(d->text(), QStringLiteral("12.5"));

    }

    void countWhileRowsComeIn_data() { addEngineRows(); }
    void countWhileRowsComeIn()
    {
        RUVO_ENGINE_FIXTURE(f);
        // 450 records: each n divisible by 3 gives 乙 (150 rows) and every other n gives 甲 (300
        // rows).
        for (int n = 0; n < 450; ++n)
            f->sql(QStringLiteral("insert into V_A(AS01) values('%1')").arg(n % 3 ? QStringLiteral("甲") : QStringLiteral("乙")));
        auto w = openWindow();
        // QTRY_VERIFY waits until the list has read all rows in the background.
        QTRY_VERIFY(w->Qry1->fetchedAll());
        QCOMPARE(w->stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有450条"));
        // The local database counts the whole category before its last rows are in; the
        // server's count waits for the rows. A part of the rows is never shown as the count.
        w->RunRecordQuery();
        QVERIFY(!w->Qry1->fetchedAll());
        QCOMPARE(w->stbPanel[1]->text(),
                 f->mode() == QLatin1String("0") ? QStringLiteral("符合查询条件的记录共有450条") : QString());
        QTRY_VERIFY(w->Qry1->fetchedAll());
        QCOMPARE(w->stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有450条"));
        // A search shows its count once its rows are in, never a part of them as the count.
        w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("甲"));
        w->RunRecordQuery();
        QVERIFY(!w->Qry1->fetchedAll());
        QVERIFY(w->stbPanel[1]->text().isEmpty());
        QTRY_VERIFY(w->Qry1->fetchedAll());
        QCOMPARE(w->Qry1->recordCount(), 300);
        QCOMPARE(w->stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有300条"));
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }

    void rights_data()
    {
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hiddenSeparators");
        // With all rights, only actSetFtp is hidden. Each other row refuses some right columns and
        // lists the actions that must go with them and the ones that must stay.
        QTest::newRow("all rights") << QStringList() << QStringList{"actSetFtp"}
                                    << QStringList{"actAdd", "actSetTree", "actBin", "actBorrowOut"} << QStringList();
        QTest::newRow("no add, edit, delete")
            << QStringList{"IRADD", "IREDIT", "IRDEL"} << QStringList{"actAdd", "actEdit", "actDel"}
            << QStringList{"actBatchEdit"} << QStringList{"tbSep2"};
        QTest::newRow("no set-up")
            << QStringList{"IRSET"}
            << QStringList{"actSetTree", "actSetQuery", "actSetOrder", "actSetField", "actSetCode", "actSetEasy",
                           "actSetUser", "actSetFtp"}
            << QStringList{"actSetColDisplay", "actSetUI", "actSetPassword", "actSetSysname", "mnuBak"} << QStringList();
        QTest::newRow("no lending") << QStringList{"IRBORROW"}
                                    << QStringList{"actBorrowOut", "actBorrowIn", "actBorrowInfo", "actBorrowRemind"}
                                    << QStringList() << QStringList{"tbSep3"};
        QTest::newRow("no rights at all")
            << RightColumns()
            << QStringList{"actAdd", "actPrint", "actPrint3Set", "actExport", "actBin", "actBinOpen", "actBinAdd",
                           "actBinDel", "actBinSave", "actInput", "actBatchDel"}
            << QStringList{"actSum", "actRefresh", "actQuery", "actDoQuery", "actSetDisplayTree", "actBinSetDisplay",
                           "actHelp", "actClose"}
            << QStringList{"tbSep2", "tbSep3"};
    }
    void rights()
    {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hiddenSeparators);
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        // The refusals overwrite the rights granted in init() before the window opens and reads
        // them.
        for (const QString &r : refused)
            Session().rights.insert(r, 0);
        auto w = openWindow();
        for (const QString &name : hidden) {
            QAction *a = w->findChild<QAction *>(name);
            QVERIFY2(a, qPrintable(name));
            // A refused action must be both hidden and disabled; a shown action only needs to be
            // visible.
            QVERIFY2(!a->isVisible() && !a->isEnabled(), qPrintable(name));
        }
        for (const QString &name : shown) {
            QAction *a = w->findChild<QAction *>(name);
            QVERIFY2(a && a->isVisible(), qPrintable(name));
        }
        // tbSep5 never appears in hiddenSeparators, so every row expects it to be shown.
        for (const char *name : {"tbSep2", "tbSep3", "tbSep5"}) {
            QAction *s = w->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY(s);
            QCOMPARE(s->isVisible(), !hiddenSeparators.contains(QString::fromLatin1(name)));
        }
        // The always-open actions work whatever the rights.
        QVERIFY(w->actRefresh->isEnabled());
        QVERIFY(w->actDoQuery->isEnabled());
        // An action whose screen is not in this build stays disabled even when granted,
        // until its screen switches it on.
        if (refused.isEmpty()) {
            QVERIFY(w->actInput->isVisible());
            QVERIFY(!w->actInput->isEnabled());
            w->setActionAvailable(w->actInput, true);
            QVERIFY(w->actInput->isEnabled());
        }
    }

    void settingsSurviveRestart()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        f.sql(QStringLiteral("insert into V_A(AS01) values('a')"));
        {
            auto w = openWindow();
            QVERIFY(w->Qry1->isActive());   // nothing stored: the list opens with the window
            QVERIFY(w->actSetDisplayTree->isChecked());
            QVERIFY(w->actBinSetDisplay->isChecked());
            QVERIFY(w->actBinIcoB->isChecked());
            QVERIFY(w->attachmentList(QStringLiteral("01"))->isVisible());
            // Turns off the open-time query, hides the tree and the attachment lists, switches the
            // attachment icons to list mode and sets two colours.
            w->actSetDoQuery->setChecked(false);
            w->actSetDisplayTree->trigger();
            QVERIFY(!w->pnlTree->isVisible());
            w->actBinSetDisplay->trigger();
            QVERIFY(!w->attachmentList(QStringLiteral("01"))->isVisible());
            w->actBinIcoL->trigger();
            w->edtColorS.colour = QColor(10, 20, 30);
            w->edtColorbg2.colour = QColor(200, 210, 220);
            w->close();
        }
        auto w = openWindow();
        QVERIFY(!w->actSetDoQuery->isChecked());
        // With the open-time query off, the list query is not active when the window opens.
        QVERIFY(!w->Qry1->isActive());
        QVERIFY(!w->actSetDisplayTree->isChecked());
        QVERIFY(!w->pnlTree->isVisible());
        QVERIFY(!w->actBinSetDisplay->isChecked());
        // The attachment setting holds for category 02 too, not only for 01, where it was changed.
        QVERIFY(!w->attachmentList(QStringLiteral("02"))->isVisible());
        QVERIFY(w->actBinIcoL->isChecked());
        QCOMPARE(w->attachmentList(QStringLiteral("01"))->viewMode(), QListView::ListMode);
        QCOMPARE(w->edtColorS.colour, QColor(10, 20, 30));
        QCOMPARE(w->edtColorbg2.colour, QColor(200, 210, 220));
        // The stored background colour is applied to the tree and to panel edits of other
        // categories.
        QCOMPARE(w->tv1->palette().color(QPalette::Base), QColor(200, 210, 220));
        QCOMPARE(w->controls(QStringLiteral("04")).edits.value(QStringLiteral("AS01"))->palette().color(QPalette::Base),
                 QColor(200, 210, 220));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("stillOpen");
        // The delivered program name, in any letter case, closes without asking. Any other name
        // asks once, and the queued answer replies.
        QTest::newRow("delivered name") << "ruvo" << false << false << false;
        QTest::newRow("any letter case") << "RUVO" << false << false << false;
        QTest::newRow("other name, cancel") << "archive" << false << true << true;
        QTest::newRow("other name, ok") << "ruvo.bin" << true << true << true;
    }
    void closing()
    {
        QFETCH(QString, program);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, stillOpen);
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        auto w = openWindow();
        w->programFileName = program;
        f.msgs().clear();
        // The reply to the confirmation is queued before the action runs.
        f.msgs().answers = {answer};
        w->actClose->trigger();
        QCOMPARE(f.msgs().texts(Messages::Kind::Confirm),
                 asked ? QStringList{QStringLiteral("确认要退出系统吗?")} : QStringList());
        // On OK the application ends; the window itself is left to the ending loop.
        QCOMPARE(w->isVisible(), stillOpen);
    }

    void refreshKeepsConditions()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        f.sql(QStringLiteral("delete from V_AC03"));
        f.sql(QStringLiteral("insert into V_AC03(AC03NAME,AC03ORDER) values('旧',1)"));
        Query k;
        QVERIFY(OpenQuery(k, QStringLiteral("select AC03 from V_AC03")));
        const QString old = k.text(0, 0);
        k.close();
        f.sql(QStringLiteral("insert into V_A(AS01,AC03) values('a',%1)").arg(old));
        auto w = openWindow();
        QComboBox *combo = w->codeCombo(QStringLiteral("01"), QStringLiteral("AC03"));
        // Selects the old code key and searches on AS01 'a' together with that code, which finds
        // one record.
        SelectComboStoredValue(combo, old);
        w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->setText(QStringLiteral("a"));
        w->RunRecordQuery();
        const QString sql = w->Qry1->sql();
        QCOMPARE(w->Qry1->recordCount(), 1);

        // A new code and a second matching record are added. The combo keeps its single item until
        // the refresh.
        f.sql(QStringLiteral("insert into V_AC03(AC03NAME,AC03ORDER) values('新',2)"));
        f.sql(QStringLiteral("insert into V_A(AS01,AC03) values('a',%1)").arg(old));
        QCOMPARE(combo->count(), 1);   // code lists follow the table only after "刷新"
        // The refresh reloads the code lists, keeps the selected key and the typed text, and
        // reruns the same statement, which now finds two records in category 01.
        w->actRefresh->trigger();
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("新"));
        QCOMPARE(ComboStoredValue(combo), old);
        QCOMPARE(w->controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->text(), QStringLiteral("a"));
        QCOMPARE(w->Qry1->sql(), sql);
        QCOMPARE(w->Qry1->recordCount(), 2);
        QCOMPARE(w->CurrentCategory, QStringLiteral("01"));
        // The grid shows the code's name.
        DbGrid *g = w->categoryGrid(QStringLiteral("01"));
        const int col = g->columnIndexOfField(QStringLiteral("AC03"));
        // The grid column's pick list turns the key into its name. The entry screens get the same
        // list as "name\tkey" strings.
        QCOMPARE(g->columns()[col].pickList.display(old), QStringLiteral("旧"));
        // The entry screens get the same lists.
        QCOMPARE(w->CodePickLists(QStringLiteral("01")).value(QStringLiteral("AC03")).value(0),
                 QStringLiteral("旧\t") + old);
    }

    void captionsAndVisibility()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        // S_FIELD gives AS01 a caption and shows it, hides AS02 and loses AS03's row, and
        // loadCaptions(0) reloads them before the window opens. A field without a row gets an
        // empty grid title, and the attachment label keeps its fixed caption.
        f.sql(QStringLiteral("update S_FIELD set SFIELDNAME1='题名', IDISPLAY=1 where STABLE='V_A' and SFIELD='AS01'"));
        f.sql(QStringLiteral("update S_FIELD set IDISPLAY=0 where STABLE='V_A' and SFIELD='AS02'"));
        f.sql(QStringLiteral("delete from S_FIELD where STABLE='V_A' and SFIELD='AS03'"));
        f.dm()->loadCaptions(0);
        auto w = openWindow();
        DbGrid *g = w->categoryGrid(QStringLiteral("01"));
        QCOMPARE(g->columns()[g->columnIndexOfField(QStringLiteral("AS01"))].title, QStringLiteral("题名"));
        QCOMPARE(w->controls(QStringLiteral("01")).labels.value(QStringLiteral("AS01"))->text(), QStringLiteral("题名"));
        QVERIFY(g->columns()[g->columnIndexOfField(QStringLiteral("AS01"))].visible);
        QVERIFY(!g->columns()[g->columnIndexOfField(QStringLiteral("AS02"))].visible);
        QCOMPARE(g->columns()[g->columnIndexOfField(QStringLiteral("AS03"))].title, QString());
        QCOMPARE(w->controls(QStringLiteral("01")).lblbinname->text(), QStringLiteral("附件名称"));
    }

    void gridEvents()
    {
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY(f.startDataModule());
        for (const char *v : {"b", "c", "a"})
            f.sql(QStringLiteral("insert into V_A(AS01) values('%1')").arg(QString::fromLatin1(v)));
        auto w = openWindow();
        int fills = 0;
        // Counts every currentRecordChanged signal from the browser context.
        connect(&w->context(), &BrowserContext::currentRecordChanged, this, [&fills] { ++fills; });
        w->RunRecordQuery();
        QCOMPARE(fills, 1);   // opening on rows is a move to the first row
        // While attachments are shown, each move to another row signals once more.
        w->Qry1->next();
        QCOMPARE(fills, 2);
        w->actBinSetDisplay->trigger();   // off: moving leaves the list alone
        w->Qry1->next();
        QCOMPARE(fills, 2);

        // Double-click edits only when editing is there.
        int edits = 0;
        // counted here; no edit screen is installed in this window
        connect(w->actEdit, &QAction::triggered, this, [&edits] { ++edits; });
        w->setActionAvailable(w->actEdit, false);
        // While editing is unavailable a double click does nothing. Once it is available, a double
        // click triggers edit and moves the list to the clicked row 2.
        w->dbgrid1DblClick(0);
        QCOMPARE(edits, 0);
        w->setActionAvailable(w->actEdit, true);
        w->dbgrid1DblClick(2);
        QCOMPARE(edits, 1);
        QCOMPARE(w->Qry1->recNo(), 2);

        // A title click re-sorts the loaded rows without asking the database again.
        DbGrid *g = w->categoryGrid(QStringLiteral("01"));
        const int col = g->columnIndexOfField(QStringLiteral("AS01"));
        const QString sql = w->Qry1->sql();
        // The first title click sorts the loaded rows descending in the grid only: with b, c, a
        // loaded, row 0 now shows c and the statement is unchanged.
        g->titleClick(col);
        QCOMPARE(g->sortMark(col), DbGrid::SortMark::Descending);
        QCOMPARE(w->Qry1->text(g->datasetRow(0), w->Qry1->fieldIndex(QStringLiteral("AS01"))), QStringLiteral("c"));
        QCOMPARE(w->Qry1->sql(), sql);
        // Clicks on the title itself go on through ascending and back to the loaded order.
        QHeaderView *h = g->horizontalHeader();
        // Points at the middle of the column's header section, in viewport coordinates.
        const QPoint title(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
        // The second click, this time on the header itself, goes to ascending, so a comes first.
        QCOMPARE(g->sortMark(col), DbGrid::SortMark::Ascending);
        QCOMPARE(w->Qry1->text(g->datasetRow(0), w->Qry1->fieldIndex(QStringLiteral("AS01"))), QStringLiteral("a"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
        // The third click returns to no sort mark, and grid row 0 maps back to dataset row 0.
        QCOMPARE(g->sortMark(col), DbGrid::SortMark::None);
        QCOMPARE(g->datasetRow(0), 0);
    }
};

QTEST_MAIN(TestBrowserWindow)
#include "test_browser_window.moc"
