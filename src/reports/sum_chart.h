#pragma once
// The chart beside the statistics: bars of the count per value of the first grouping
// field, or, with a second grouping field, bars stacked by its values. Many values
// are folded: the largest stay, the rest are summed as "其它".

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QChartView;
class QPainter;
class QRectF;

struct ChartRow
{
    QString first;    // value of the first grouping field, as shown
    QString second;   // value of the second one (ignored with one grouping field)
    double value = 0;
};

struct ChartData
{
    QString title;
    QString valueName;             // "计数"
    QStringList categories;        // along the bottom axis
    QStringList series;            // bar sets (one without a second grouping field)
    QList<QList<double>> values;   // [series][category]
    bool stacked = false;
    bool isEmpty() const { return categories.isEmpty(); }
};

// Blank values show as "(空白)"; beyond maxCategories categories (maxSeries series)
// the largest maxCategories - 1 stay, in text order, and "其它" ends the list.
ChartData MakeChartData(const QList<ChartRow> &rows, bool twoGroups, const QString &title,
                        const QString &valueName, int maxCategories = 30, int maxSeries = 12);

// The chart widget; the charting library stays behind it.
class SumChart : public QWidget
{
    Q_OBJECT

public:
    explicit SumChart(QWidget *parent = nullptr);

    void setData(const ChartData &data);
    void clear() { setData(ChartData()); }
    const ChartData &data() const { return m_data; }

    // The chart drawn into a rectangle of a painter (a printed page: drawn as lines
    // and text, not as a picture), on white.
    void paint(QPainter &painter, const QRectF &area) const;
    // The chart drawn at a size, white background.
    QImage renderImage(const QSize &size) const;
    bool savePng(const QString &path, const QSize &size = QSize(1200, 800)) const;

    QChartView *view() const { return m_view; }

private:
    ChartData m_data;
    QChartView *m_view;
};
