// The statistics screen: the grouping statement, captions as titles and aliases, code
// names, the row count, and the chart beside the table with its PNG export.

#include <QtTest>

#include <QComboBox>
#include <QImage>
#include <QLabel>

#include "common/base_func.h"
#include "common/base_var.h"
#include "forms/grid/db_grid.h"
#include "reports/V_A_sum.h"
#include "reports/sum_chart.h"
#include "forms/page_preview.h"
#include "forms/pages/page_source.h"
#include "pdf_text.h"
#include "test_support.h"

namespace {

void choose(QComboBox *cb, const QString &value)
{
    QVERIFY2(cb->findData(value) >= 0, qPrintable(value));
    cb->setCurrentIndex(cb->findData(value));
}

QStringList titles(const DbGrid *g)
{
    QStringList l;
    for (const DbGridColumn &c : g->columns())
        l << c.title;
    return l;
}

// Rows of the grid as "a|b|c", sorted (the database's order is its own).
QStringList rows(const DbGrid *g)
{
    QStringList l;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columns().size(); ++c)
            cells << g->cellText(r, c);
        l << cells.join('|');
    }
    l.sort();
    return l;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void statement_data();
    void statement();
    void chartData();
    void screen_data() { testing_support::addEngineRows(); }
    void screen();
};

void TestStatistics::statement_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("sums");   // field, caption, ...
    QTest::addColumn<QString>("expected");
    QTest::newRow("two groups, one sum")
        << QStringList{"AS01", "AC02", "null"} << QStringList{"AF01", "金额", "null", "空字段"}
        << "select AS01,AC02,sum(AF01) as \"金额求和\" ,count(*) as 计数 from V_A group by AS01,AC02";
    QTest::newRow("only the second, no leading comma")
        << QStringList{"null", "AI01", ""} << QStringList{} << "select AI01 ,count(*) as 计数 from V_A group by AI01";
    QTest::newRow("a sum without grouping runs nothing")
        << QStringList{"null", "null", "null"} << QStringList{"AF01", "金额"} << "";
    QTest::newRow("symbols and quotes in a caption")
        << QStringList{"AC03"} << QStringList{"AF02", "面积 (m\"2)", "AF01", "金额"}
        << "select AC03,sum(AF02) as \"面积 (m\"\"2)求和\",sum(AF01) as \"金额求和\" ,count(*) as 计数 from V_A group by AC03";
}

void TestStatistics::statement()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, sums);
    QFETCH(QString, expected);
    QList<statistics::SumField> s;
    for (int i = 0; i + 1 < sums.size(); i += 2)
        s << statistics::SumField{sums[i], sums[i + 1]};
    QCOMPARE(statistics::Statement(Categories()[0], groups, s), expected);
}

void TestStatistics::chartData()
{
    // One grouping field: one bar set; two: stacked by the second, blanks named.
    const QList<ChartRow> rows = {{"2024", "永久", 3}, {"2023", "永久", 2}, {"2024", "", 1}, {"2023", "30年", 4}};
    ChartData one = MakeChartData(rows, false, "t", "计数");
    QCOMPARE(one.categories, (QStringList{"2023", "2024"}));
    QCOMPARE(one.values, (QList<QList<double>>{{6, 4}}));
    QVERIFY(!one.stacked);
    ChartData two = MakeChartData(rows, true, "t", "计数");
    QVERIFY(two.stacked);
    QCOMPARE(two.series, (QStringList{"(空白)", "30年", "永久"}));
    QCOMPARE(two.values, (QList<QList<double>>{{0, 1}, {4, 0}, {2, 3}}));
    // Many values: the largest stay, the rest are "其它".
    QList<ChartRow> many;
    for (int i = 0; i < 10; ++i)
        many << ChartRow{QString::number(i), QString(), double(i + 1)};
    ChartData folded = MakeChartData(many, false, "t", "计数", 4);
    QCOMPARE(folded.categories, (QStringList{"7", "8", "9", "其它"}));
    QCOMPARE(folded.values[0], (QList<double>{8, 9, 10, 28}));
}

void TestStatistics::screen()
{
    RUVO_ENGINE_FIXTURE(f);
    // A decimal field in use whose caption is no plain alias.
    f->sql("update S_FIELD set IDISPLAY=1, SFIELDNAME1='金额 (元)' where STABLE='V_A' and SFIELD='AF01'");
    App().categories[0].captions.set("AF01", "金额 (元)");
    const QStringList rowsIn = {"2023,1,10.5", "2023,1,2", "2023,2,1", "2024,1,100", "2024,NULL,1"};
    for (const QString &r : rowsIn)
        f->sql("insert into V_A(AI01,AC03,AF01) values(" + r + ")");

    Tfrm_V_A_sum w(Categories()[0]);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("分类汇总统计"));
    QVERIFY(w.pnlQuery->isVisible());
    QCOMPARE(w.actDoQuery->text(), QStringLiteral("分类汇总"));
    for (QAction *a : {w.actAdd, w.actEdit, w.actDel, w.actQuery, w.actClearQuery, w.actSetOrder, w.actSetDoQuery})
        QVERIFY(!a->isVisible());
    for (QComboBox *cb : {w.dbcbClass1, w.dbcbClass2, w.dbcbClass3, w.dbcbClass4, w.dbcbClass5})
        QCOMPARE(cb->currentData().toString(), QStringLiteral("null"));
    QCOMPARE(w.dbcbClass1->itemText(1), QStringLiteral("年度"));
    QCOMPARE(w.dbcbClass2->count(), w.dbcbClass1->count());
    QCOMPARE(w.dbcbClass4->count(), 2);   // the one decimal field in use and "空字段"
    QCOMPARE(w.dbcbClass4->itemText(1), QStringLiteral("空字段"));

    // Nothing chosen: nothing runs.
    w.actDoQuery->trigger();
    QVERIFY(!w.Qry1->isActive());

    // By year and retention period, summing the amount: captions as titles, code names.
    choose(w.dbcbClass1, "AI01");
    choose(w.dbcbClass2, "AC03");
    choose(w.dbcbClass4, "AF01");
    w.actDoQuery->trigger();
    QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
    QCOMPARE(titles(w.dbgrid1), (QStringList{"年度", "保管期限", "金额 (元)求和", "计数"}));
    QCOMPARE(rows(w.dbgrid1),
             (QStringList{"2023|定期30年|1|1", "2023|永久|12.5|2", "2024||1|1", "2024|永久|100|1"}));
    QCOMPARE(w.stbPanel[1]->text(), QStringLiteral("符合查询条件的记录共有4条"));
    QVERIFY(Qt::Alignment(w.dbgrid1->model()->data(w.dbgrid1->model()->index(0, 3), Qt::TextAlignmentRole).toInt())
            & Qt::AlignLeft);
    // The chart: years along the axis, stacked by retention period.
    const ChartData &c = w.chtSum->data();
    QVERIFY(c.stacked);
    QCOMPARE(c.categories, (QStringList{"2023", "2024"}));
    QCOMPARE(c.series, (QStringList{"(空白)", "定期30年", "永久"}));
    QCOMPARE(c.title, QStringLiteral("按年度、保管期限统计计数"));

    // Exported as a PNG picture with something drawn on it.
    const QString png = f->folder() + "/chart";
    Tfrm_V_A_sum::chartFileDialog = [&](QWidget *) { return png; };
    w.actExportChart->trigger();
    QCOMPARE(f->msgs().last(), QStringLiteral("图表导出成功!"));
    QImage image(png + ".png");
    QCOMPARE(image.size(), QSize(1200, 800));
    int coloured = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor p = image.pixelColor(x, y);
            coloured += p.saturation() > 80 ? 1 : 0;
        }
    QVERIFY2(coloured > 500, qPrintable(QString::number(coloured)));

    // Printed: the table under "分类汇总统计", then the chart on a page of its own.
    QStringList pages;
    bool ran = false;
    testing_support::whenModal(
        [&](QWidget *m) {
            auto *p = qobject_cast<PagePreview *>(m);
            QVERIFY(p);
            const QString pdf = f->folder() + "/sum.pdf";
            QVERIFY(WritePdf(*p->source(), pdf));
            pages = testing_support::pdfPages(pdf);
        },
        &ran);
    w.actPrint->trigger();
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains("分类汇总统计") && pages[0].contains("求和") && pages[0].contains("永久"));
    QVERIFY(pages[1].contains("按年度、保管期限统计计数"));

    // One grouping field alone (the second drop-down): plain bars.
    choose(w.dbcbClass1, "null");
    choose(w.dbcbClass4, "null");
    w.actDoQuery->trigger();
    QCOMPARE(titles(w.dbgrid1), (QStringList{"保管期限", "计数"}));
    QCOMPARE(rows(w.dbgrid1), (QStringList{"|1", "定期30年|1", "永久|3"}));
    QVERIFY(!w.chtSum->data().stacked);
    QVERIFY(f->msgs().texts(Messages::Kind::Error).isEmpty());
}

QTEST_MAIN(TestStatistics)
#include "test_statistics.moc"
