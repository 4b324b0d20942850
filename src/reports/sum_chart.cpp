/*
 * Turns rows of one or two group labels with a value into bar-chart data and draws it.
 * MakeChartData totals rows per category and per series, keeps the largest keys up to the limits
 * and folds the rest into 其它. It then fills a series-by-category value table. makeChart builds a
 * fresh chart from that data for the widget, for printing and for PNG export. SumChart keeps the
 * last data so painting and export can rebuild the chart off screen.
 */
#include "reports/sum_chart.h"

#include <QBarCategoryAxis>
#include <QChartView>
#include <QVBoxLayout>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

const QString kBlank = QStringLiteral("(空白)");
const QString kOther = QStringLiteral("其它");

// The keys kept (the largest, in text order) and whether the rest fold into "其它".
QStringList keptKeys(const QHash<QString, double> &totals, int max, bool *folded)
{
    // With max 5 and seven keys, the four largest are kept, with ties broken by text. They are
    // sorted by text, and 其它 is added as the fifth. A max of 1 or less never folds.
    QStringList keys = totals.keys();
    *folded = max > 1 && keys.size() > max;
    if (*folded) {
        std::sort(keys.begin(), keys.end(), [&totals](const QString &a, const QString &b) {
            const double ta = totals.value(a), tb = totals.value(b);
            return ta != tb ? ta > tb : a < b;
        });
        keys = keys.mid(0, max - 1);
    }
    std::sort(keys.begin(), keys.end());
    if (*folded)
        keys << kOther;
    return keys;
}

} // namespace

ChartData MakeChartData(const QList<ChartRow> &rows, bool twoGroups, const QString &title, const QString &valueName,
                        int maxCategories, int maxSeries)
{
    ChartData d;
    d.title = title;
    d.valueName = valueName;
    d.stacked = twoGroups;
    QHash<QString, double> categoryTotals, seriesTotals;
    // Empty labels count as (空白); with one grouping, every row falls into a single series named
    // valueName.
    auto categoryOf = [](const ChartRow &r) { return r.first.isEmpty() ? kBlank : r.first; };
    auto seriesOf = [&](const ChartRow &r) {
        return twoGroups ? (r.second.isEmpty() ? kBlank : r.second) : valueName;
    };
    for (const ChartRow &r : rows) {
        categoryTotals[categoryOf(r)] += r.value;
        seriesTotals[seriesOf(r)] += r.value;
    }
    bool foldCategories = false, foldSeries = false;
    d.categories = keptKeys(categoryTotals, maxCategories, &foldCategories);
    // Only two groupings can fold series, because one grouping allows just one series.
    d.series = keptKeys(seriesTotals, twoGroups ? maxSeries : 1, &foldSeries);
    QHash<QString, int> ci, si;
    for (int i = 0; i < d.categories.size(); ++i)
        ci.insert(d.categories[i], i);
    for (int i = 0; i < d.series.size(); ++i)
        si.insert(d.series[i], i);
    d.values = QList<QList<double>>(d.series.size(), QList<double>(d.categories.size(), 0.0));
    for (const ChartRow &r : rows) {
        // A row whose key was dropped by folding adds to 其它's slot.
        const int c = ci.value(categoryOf(r), foldCategories ? ci.value(kOther) : -1);
        const int s = si.value(seriesOf(r), foldSeries ? si.value(kOther) : -1);
        if (c >= 0 && s >= 0)
            d.values[s][c] += r.value;
    }
    return d;
}

namespace {

QChart *makeChart(const ChartData &data)
{
    auto *chart = new QChart;
    chart->setTitle(data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Empty data gives a titled chart with no series or axes.
    chart->legend()->setVisible(false);
    if (data.isEmpty())
        return chart;
    QAbstractBarSeries *series = data.stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries);
    for (int s = 0; s < data.series.size(); ++s) {
        auto *set = new QBarSet(data.series[s]);
        for (double v : data.values[s])
            *set << v;
        series->append(set);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(data.categories);
    // More than eight categories tilt the labels.
    if (data.categories.size() > 8)
        x->setLabelsAngle(-60);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(data.valueName);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The tallest bar (stack) decides the scale; small counts get whole-number ticks.
    double top = 0;
    for (int c = 0; c < data.categories.size(); ++c) {
        double bar = 0;
        for (int s = 0; s < data.series.size(); ++s)
            bar = data.stacked ? bar + data.values[s][c] : qMax(bar, data.values[s][c]);
        top = qMax(top, bar);
    }
    // Up to 10, the axis runs from 0 to the ceiling with one tick per whole number: a top of 3.2
    // gives 0 to 4 with 5 ticks, and a top of 0 gives 0 to 1.
    if (top <= 10) {
        const int steps = qMax(1, int(std::ceil(top)));
        y->setRange(0, steps);
        y->setTickCount(steps + 1);
    } else {
        y->setRange(0, top);
        y->applyNiceNumbers();
    }
    // The legend shows only for stacked charts, whose bars hold several series.
    chart->legend()->setVisible(data.stacked);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

} // namespace

SumChart::SumChart(QWidget *parent) : QWidget(parent), m_view(new QChartView(this))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_view);
    m_view->setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(200);
    clear();
}

void SumChart::setData(const ChartData &data)
{
    m_data = data;
    // setChart releases the old chart without deleting it, so it is deleted here after the new one
    // is set.
    QChart *old = m_view->chart();
    m_view->setChart(makeChart(data));
    delete old;
}

void SumChart::paint(QPainter &painter, const QRectF &area) const
{
    if (area.isEmpty())
        return;
    // Laid out at a screen-like size and scaled into the area, so that the text keeps
    // its size relative to the chart on any device.
    const QSizeF logical(1000.0, 1000.0 * area.height() / area.width());
    // The scene takes the chart item and deletes it when the scene goes out of scope.
    QGraphicsScene scene;
    QChart *chart = makeChart(m_data);
    scene.addItem(chart);
    chart->setBackgroundBrush(Qt::white);
    chart->resize(logical);
    // Activating the layout positions the chart's parts before rendering.
    if (chart->layout())
        chart->layout()->activate();
    const QRectF source(QPointF(0, 0), logical);
    scene.setSceneRect(source);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, source);
    painter.restore();
}

QImage SumChart::renderImage(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32);
    // The chart is rendered over a white background.
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p, QRectF(QPointF(0, 0), size));
    return image;
}

bool SumChart::savePng(const QString &path, const QSize &size) const
{
    // Returns false when the image cannot be written to path.
    return renderImage(size).save(path, "PNG");
}
