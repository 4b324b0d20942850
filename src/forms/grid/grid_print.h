#pragma once
// The print-out of a grid as it is shown: its visible columns in the order shown, with
// their titles, code names instead of codes, dates as "yyyy-mm-dd", check boxes as
// ticks and the footer sums when the grid shows them. The table spans the width of the
// page: columns get their optimal width (their widest text) and, when they do not all
// fit, the narrow ones keep theirs while the wide ones share the rest and wrap their
// text, so nothing is cut off. The title is centred at the top of every page, the
// column titles repeat on every page, and the page number and count are at the foot.

#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "forms/grid/db_grid.h"
#include "forms/pages/page_source.h"

class QPainter;
class QRectF;
class QWidget;

struct GridPrintOptions
{
    QString title;                 // centred at the top of every page
    double leftMarginMm = 10.0;    // the other margins are 10 mm
    bool landscape = false;
    // Pages after the table (a chart beside the statistics): each paints inside the
    // margins; the rectangle is in the painter's device pixels.
    QList<std::function<void(QPainter &painter, const QRectF &area)>> extraPages;
};

class GridPrintSource : public PageSource
{
    Q_OBJECT

public:
    // The grid is read as it is now and while pages are prepared; it must outlive the
    // source (the preview is modal over the grid's screen).
    GridPrintSource(DbGrid *grid, const GridPrintOptions &options, QObject *parent = nullptr);

    QString title() const override { return m_options.title; }
    QSizeF pageSizeMm() const override;
    int pageCount() const override;
    bool finished() const override { return m_finished; }
    void prepareMore() override;
    void paintPage(int page, QPainter &painter) const override;
    bool canChangeOrientation() const override { return true; }
    bool landscape() const override { return m_options.landscape; }
    void setLandscape(bool on) override;

    // After the first slice: the width of each printed column in millimetres, the
    // width the table may take, and the body font size in points.
    QList<double> columnWidthsMm() const { return m_widths; }
    double tableWidthMm() const;
    double fontPointSize() const { return m_fontSize; }

private:
    struct Page
    {
        int firstRow = 0;
        std::vector<float> heights;   // mm, one per row on the page
        bool sumRow = false;          // the footer sums close the table on this page
        int extra = -1;               // an extra page: index into extraPages
    };

    void restart();
    void measureColumns();
    QString cell(int row, int column) const;
    QStringList cellLines(int row, int column) const;
    double rowHeight(int row) const;
    double sumRowHeight() const;
    double headerHeight() const;
    double titleHeight() const;
    double bodyTop() const;
    double bodyBottom() const;
    void paintRow(QPainter &p, double dpmm, double y, double height, bool bold, bool centred,
                  const std::function<QStringList(int column)> &lines) const;

    DbGrid *m_grid;
    GridPrintOptions m_options;
    GridExportTable m_table;
    QList<Qt::Alignment> m_alignments;
    QList<bool> m_checkBoxes;
    QStringList m_sums;               // footer sums as shown, empty when the grid shows none
    QList<double> m_widths;
    QList<bool> m_allFit;             // every measured text of the column fits on one line
    QList<double> m_charBound;        // an upper bound of one character's width per column
    int m_measuredRows = 0;
    double m_fontSize = 9.0;
    // measured once per layout
    double m_lineHeight = 0;
    double m_titleHeight = 0;
    double m_headerHeight = 0;
    QString m_family;
    std::vector<Page> m_pages;
    int m_nextRow = 0;
    bool m_measured = false;
    bool m_finished = false;
};

// The preview of a grid's print-out, modal; returns when it is closed.
void ShowGridPrintPreview(DbGrid *grid, const QString &title, QWidget *parent);
void ShowGridPrintPreview(DbGrid *grid, const GridPrintOptions &options, QWidget *parent);
