/*
 * Builds and shows grouped counts for one category. The first three drop-downs pick grouping
 * fields and the last two pick decimal fields to sum. actDoQueryExecute turns the choices into one
 * group-by statement through the statistics helpers, sets matching grid columns, opens Qry1 and
 * passes the grid rows to the chart. Printing adds the chart as an extra page, and exporting
 * writes it as PNG. Code fields are shown by name through pick lists loaded together with the
 * drop-downs. Result columns are dropped from the saved screen settings.
 */
#include "reports/V_A_sum.h"

#include "common/base_var.h"
#include "common/field_catalogue.h"
#include "forms/widget_func.h"
#include "reports/sum_chart.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/screen_settings.h"

namespace statistics {

// Skips empty values and kNoField while keeping the drop-downs' order, so {"AF01","null","AF03"}
// gives "AF01,AF03".
QString GroupList(const QStringList &values)
{
    QString g;
    for (const QString &v : values) {
        if (v.isEmpty() || v == kNoField)
            continue;
        if (!g.isEmpty())
            g += QLatin1Char(',');
        g += v;
    }
    return g;
}

QString QuoteAlias(const QString &alias)
{
    // Inner double quotes are doubled, so a"b becomes "a""b".
    QString a = alias;
    a.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + a + QLatin1Char('"');
}

QString Statement(const Category &category, const QStringList &groupValues, const QList<SumField> &sums)
{
    // Returns "" when every grouping choice is empty or kNoField, even when sum fields are chosen.
    const QString g = GroupList(groupValues);
    if (g.isEmpty())
        return QString();
    QString s = g;
    for (const SumField &f : sums) {
        if (f.field.isEmpty() || f.field == kNoField)
            continue;
        // Each alias is the drop-down's caption plus 求和; resultColumns builds the same name for
        // the grid column's field, so the two must stay in step.
        s += QStringLiteral(",sum(") + f.field + QStringLiteral(") as ") + QuoteAlias(f.caption + QStringLiteral("求和"));
    }
    // The count column comes last, and showChart reads the count from the last field.
    return QStringLiteral("select ") + s + QStringLiteral(" ,count(*) as 计数 from ") + category.recordTable()
        + QStringLiteral(" group by ") + g;
}

} // namespace statistics

namespace {

// Serves as the SQL alias of the count and as the grid column's field and title.
const QString kCount = QStringLiteral("计数");

// Left-aligned, numbers included.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;

void addNoField(QComboBox *combo)
{
    // The item's stored value is kNoField, which every builder skips.
    combo->addItem(QStringLiteral("空字段"), statistics::kNoField);
}

} // namespace

// A replaceable hook; exporting asks it for the path and treats "" as cancel.
std::function<QString(QWidget *)> Tfrm_V_A_sum::chartFileDialog = [](QWidget *parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出图表"), QStringLiteral("chart1.png"),
                                        QStringLiteral("PNG图片 (*.png)"));
};

Tfrm_V_A_sum::Tfrm_V_A_sum(const Category &category, QWidget *parent)
    : Tfrm_base_dbsingle(parent), m_category(category)
{
    setObjectName(QStringLiteral("frm_%1_A_sum").arg(category.prefix));
    storeCheckMarks = false;
    // The record-editing actions are hidden, and checking actQuery keeps the query panel shown.
    for (QAction *a : {actAdd, actEdit, actDel, actQuery, actClearQuery, actSetOrder, actSetDoQuery})
        a->setVisible(false);
    btnClearQuery->hide();
    actDoQuery->setText(QStringLiteral("分类汇总"));
    // The drop-downs are always in view.
    actQuery->setChecked(true);

    // Five label and drop-down pairs are added to the query panel in order, and each drop-down's
    // pointer is stored into the matching member.
    const QString labels[5] = {QStringLiteral("分类一"), QStringLiteral("分类二"), QStringLiteral("分类三"),
                               QStringLiteral("求和"), QStringLiteral("求和")};
    QComboBox **combos[5] = {&dbcbClass1, &dbcbClass2, &dbcbClass3, &dbcbClass4, &dbcbClass5};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(labels[i]);
        l->setObjectName(QStringLiteral("lblClass%1").arg(i + 1));
        addQueryControl(l);
        auto *cb = new QComboBox;
        cb->setObjectName(QStringLiteral("dbcbClass%1").arg(i + 1));
        cb->setMinimumWidth(130);
        cb->setMaxVisibleItems(20);
        addQueryControl(cb);
        *combos[i] = cb;
    }
    btnDoQuery->setToolButtonStyle(Qt::ToolButtonTextOnly);

    actExportChart = new QAction(QStringLiteral("导出图表"), this);
    actExportChart->setObjectName(QStringLiteral("actExportChart"));
    actExportChart->setIcon(actExport->icon());
    addToolButton(actExportChart, QStringLiteral("tlbExportChart"), actSet);
    pmEditPrint->addAction(actExportChart);

    // The table with its chart beside it.
    splSum = new QSplitter(Qt::Horizontal, pnlmain);
    splSum->setObjectName(QStringLiteral("splSum"));
    // The grid is taken out of the main layout and placed in a splitter beside the chart,
    // stretched 3:2.
    pnlmainLayout->removeWidget(dbgrid1);
    splSum->addWidget(dbgrid1);
    chtSum = new SumChart(splSum);
    chtSum->setObjectName(QStringLiteral("chtSum"));
    splSum->addWidget(chtSum);
    splSum->setStretchFactor(0, 3);
    splSum->setStretchFactor(1, 2);
    pnlmainLayout->addWidget(splSum);

    connect(actDoQuery, &QAction::triggered, this, &Tfrm_V_A_sum::actDoQueryExecute);
    connect(actExportChart, &QAction::triggered, this, &Tfrm_V_A_sum::actExportChartExecute);

    gridPrint.title = QStringLiteral("分类汇总统计");
    gridPrint.leftMarginMm = 4.0;

    fillDropDowns();
    FormCreate();
    setWindowTitle(QStringLiteral("分类汇总统计"));
}

Tfrm_V_A_sum::~Tfrm_V_A_sum() = default;

void Tfrm_V_A_sum::ShowSum(const Category &category, QWidget *parent)
{
    Tfrm_V_A_sum f(category, parent);
    f.setWindowModality(Qt::ApplicationModal);
    f.exec();
}

void Tfrm_V_A_sum::fillDropDowns()
{
    const QString table = m_category.recordTable();
    // Grouping choices are all displayed fields in ino order plus 空字段; the second and third
    // drop-downs copy these items, so all three offer the same list.
    FillComboFromQuery(*Qry,
                       QStringLiteral("select sfield,sfieldname1 from S_FIELD where stable='") + table
                           + QStringLiteral("' and idisplay=1 order by  ino"),
                       true, dbcbClass1);
    addNoField(dbcbClass1);
    for (QComboBox *cb : {dbcbClass2, dbcbClass3}) {
        cb->clear();
        for (int i = 0; i < dbcbClass1->count(); ++i)
            cb->addItem(dbcbClass1->itemText(i), dbcbClass1->itemData(i));
    }
    for (QComboBox *cb : {dbcbClass4, dbcbClass5}) {
        // Sum choices are limited to displayed fields of type F.
        FillComboFromQuery(*Qry,
                           QStringLiteral("select sfield,sfieldname1 from S_FIELD where stable='") + table
                               + QStringLiteral("' and idisplay=1 and (sfieldtype='F')  order by  ino"),
                           true, cb);
        addNoField(cb);
    }
    // Every drop-down starts on 空字段, so running before any choice produces no statement.
    for (QComboBox *cb : {dbcbClass1, dbcbClass2, dbcbClass3, dbcbClass4, dbcbClass5})
        SelectComboStoredValue(cb, statistics::kNoField);

    // Code columns of a result show names.
    for (const QString &f : FieldCodes()) {
        if (FamilyOf(f) != FieldFamily::Code)
            continue;
        PickList list;
        FillPickListFromQuery(list, *Qry,
                              QStringLiteral("select %1, %1NAME from %2 order by %1ORDER").arg(f, m_category.codeTable(f)));
        m_codeLists.insert(f, list);
    }
}

QString Tfrm_V_A_sum::captionOf(const QString &field) const
{
    // Falls back to the raw field name when the category has no caption for it.
    const QString c = App().categories[m_category.index].captions.caption(field);
    return c.isEmpty() ? field : c;
}

QList<DbGridColumn> Tfrm_V_A_sum::resultColumns(const QStringList &groups, const QList<statistics::SumField> &sums)
{
    QList<DbGridColumn> cols;
    auto add = [&](const QString &field, const QString &title) {
        DbGridColumn c;
        c.field = field;
        c.title = title;
        c.alignment = kLeft;
        // The width fits the title in the header font plus 16 pixels, and is never below 75.
        c.width = qMax(75, dbgrid1->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 16);
        cols << c;
        return &cols.last();
    };
    for (const QString &g : groups) {
        if (g.isEmpty() || g == statistics::kNoField)
            continue;
        DbGridColumn *c = add(g, captionOf(g));
        if (FamilyOf(g) == FieldFamily::Code)
            c->pickList = m_codeLists.value(g.toUpper());
    }
    for (const statistics::SumField &s : sums)
        if (!s.field.isEmpty() && s.field != statistics::kNoField)
            add(s.caption + QStringLiteral("求和"), s.caption + QStringLiteral("求和"));
    add(kCount, kCount);
    return cols;
}

void Tfrm_V_A_sum::FormShow()
{
    Tfrm_base_dbsingle::FormShow();
    // Splits at least 1000 pixels 3:2, so a width of 1000 gives 600 and 400.
    const int w = qMax(splSum->width(), 1000);
    splSum->setSizes({w * 3 / 5, w * 2 / 5});
    if (edtColorbg1.colour.isValid())
        setWindowColour(edtColorbg1.colour);
    if (edtColorbg2.colour.isValid()) {
        QPalette p = pnlQuery->palette();
        p.setColor(QPalette::Base, edtColorbg2.colour);
        pnlQuery->setPalette(p);
    }
}

void Tfrm_V_A_sum::actDoQueryExecute()
{
    const QStringList groups = {ComboStoredValue(dbcbClass1), ComboStoredValue(dbcbClass2),
                                ComboStoredValue(dbcbClass3)};
    QList<statistics::SumField> sums;
    for (QComboBox *cb : {dbcbClass4, dbcbClass5})
        sums << statistics::SumField{ComboStoredValue(cb), cb->currentText()};
    const QString sql = statistics::Statement(m_category, groups, sums);
    if (sql.isEmpty())
        return;   // nothing to group by: the grid keeps what it shows
    // Columns are set before opening so that they name the new result's fields; on failure the
    // chart is cleared but the grid keeps the new columns.
    Qry1->close();
    dbgrid1->setColumns(resultColumns(groups, sums));
    if (!OpenQuery(*Qry1, sql)) {
        chtSum->clear();
        return;
    }
    // All rows are fetched so the chart sees the whole result.
    Qry1->fetchAll();
    showChart(groups);
}

void Tfrm_V_A_sum::showChart(const QStringList &groups)
{
    QStringList used;
    for (const QString &g : groups)
        if (!g.isEmpty() && g != statistics::kNoField)
            used << g;
    // The count is the statement's last column.
    const int countColumn = Qry1->fieldCount() - 1;
    QList<ChartRow> rows;
    rows.reserve(Qry1->recordCount());
    // Walks the grid's rows in display order and maps each to its dataset row for the count.
    // Column 0 is the first grouping, shown as a name for code fields. Column 1 is used only with
    // two or more groupings, so a third grouping is merged into the chart's totals.
    for (int r = 0; r < dbgrid1->rowCount(); ++r) {
        ChartRow row;
        row.first = dbgrid1->cellText(r, 0);
        if (used.size() > 1)
            row.second = dbgrid1->cellText(r, 1);
        row.value = Qry1->number(dbgrid1->datasetRow(r), countColumn);
        rows << row;
    }
    QStringList captions;
    // The title names at most the first two groupings, as in 按A、B统计计数.
    for (const QString &g : used.mid(0, 2))
        captions << captionOf(g);
    chtSum->setData(MakeChartData(rows, used.size() > 1,
                                  QStringLiteral("按") + captions.join(QStringLiteral("、")) + QStringLiteral("统计")
                                      + kCount,
                                  kCount));
}

void Tfrm_V_A_sum::actPrintTableExecute()
{
    // The chart is printed on a page after the table.
    gridPrint.extraPages.clear();
    if (!chtSum->data().isEmpty())
        gridPrint.extraPages << [this](QPainter &painter, const QRectF &area) {
            chtSum->paint(painter, QRectF(area.topLeft(), QSizeF(area.width(), qMin(area.height(), area.width() * 0.75))));
        };
    Tfrm_base_dbsingle::actPrintTableExecute();
}

void Tfrm_V_A_sum::actExportChartExecute()
{
    if (chtSum->data().isEmpty()) {
        ShowInfo(QStringLiteral("请先分类汇总，再导出图表!"));
        return;
    }
    // A null hook counts as cancel.
    QString path = chartFileDialog ? chartFileDialog(this) : QString();
    if (path.isEmpty())
        return;
    // A missing .png suffix, in any letter case, is appended.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (!chtSum->savePng(path)) {
        ShowError(QStringLiteral("图表导出失败!\n") + path);
        return;
    }
    ShowInfo(QStringLiteral("图表导出成功!"));
}

void Tfrm_V_A_sum::saveScreenSettings()
{
    Tfrm_base_dbsingle::saveScreenSettings();
    auto s = OpenScreenSettings();
    s->beginGroup(settingsSection() + QStringLiteral("/dbgrid1"));
    // After the base class saves, the grid's column order and columns are removed again.
    s->remove(QStringLiteral("ColumnOrder"));
    s->remove(QStringLiteral("Columns"));
    s->endGroup();
    s->sync();
}
