/*
 * Lays out a DbGrid's exported table as printed pages for the page preview, and paints them. On
 * the first prepareMore after a restart, measureColumns reads the grid's export table. It collects
 * the alignment, check-box flag and footer sum of each visible column in visual order, then
 * chooses column widths and a type size that fit the paper. prepareMore splits rows into pages a
 * batch at a time and, once the rows run out, appends a sums-only page if one is needed and the
 * extra pages. paintPage draws the title, header, rows, sum row and foot of a page already
 * prepared.
 */
#include "forms/grid/grid_print.h"

#include "forms/page_preview.h"

#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>

namespace {

constexpr double kTopMm = 10.0;
constexpr double kRightMm = 10.0;
constexpr double kBottomMm = 10.0;
constexpr double kPadH = 1.2;      // left and right inside a cell
constexpr double kPadV = 0.8;      // above and below the lines of a cell
constexpr double kBodyPoints = 9.0;
constexpr double kSmallestPoints = 7.0;
constexpr double kTitlePoints = 16.0;
constexpr double kFootPoints = 8.0;
constexpr int kMeasureRows = 20000;   // rows whose texts decide the optimal widths
constexpr int kMeasureExactly = 48;   // widest-looking texts per column measured exactly

// Width of a text estimated from its characters: ideographs a full em, others less.
double estimatedEm(const QString &text)
{
    // The result is in ems, not millimetres: it only ranks texts cheaply, and for the one
    // unmeasured guess it is multiplied by a measured em width.
    double w = 0;
    for (QChar c : text)
        w += c.unicode() >= 0x2E80 ? 1.0 : 0.62;
    return w;
}

} // namespace

GridPrintSource::GridPrintSource(DbGrid *grid, const GridPrintOptions &options, QObject *parent)
    : PageSource(parent)
    , m_grid(grid)
    , m_options(options)
{
    // With no grid, or a grid font without a family, a fixed default family is used.
    m_family = grid ? grid->appearance().font.family() : QString();
    if (m_family.isEmpty())
        m_family = QStringLiteral("宋体");
}

QSizeF GridPrintSource::pageSizeMm() const
{
    // A4 in millimetres, with width and height swapped for landscape.
    return m_options.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

int GridPrintSource::pageCount() const
{
    return int(m_pages.size());
}

double GridPrintSource::tableWidthMm() const
{
    // The table spans from the left-margin option to the fixed right margin, so every width below
    // depends on orientation.
    return pageSizeMm().width() - m_options.leftMarginMm - kRightMm;
}

void GridPrintSource::setLandscape(bool on)
{
    if (on == m_options.landscape)
        return;
    m_options.landscape = on;
    // Widths and page breaks depend on page width, so everything is laid out again.
    restart();
}

void GridPrintSource::restart()
{
    // Clearing m_measured makes the next prepareMore read the export table and measure again;
    // restarted lets the viewer drop its pages.
    m_pages.clear();
    m_nextRow = 0;
    m_measured = false;
    m_finished = false;
    emit restarted();
}

QString GridPrintSource::cell(int row, int column) const
{
    // A check-box cell prints a mark only when its text parses to a nonzero number, so "0", "" and
    // non-numeric text print blank.
    const QString text = m_table.cell ? m_table.cell(row, column) : QString();
    if (column < m_checkBoxes.size() && m_checkBoxes[column]) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok && v != 0 ? QStringLiteral("√") : QString();
    }
    return text;
}

void GridPrintSource::measureColumns()
{
    // The alignment, check-box and sum lists are indexed by printed position, the same index that
    // cell() and paintRow use for the table's columns.
    m_table = m_grid ? m_grid->exportTable() : GridExportTable();
    m_alignments.clear();
    m_checkBoxes.clear();
    m_sums.clear();
    if (m_grid) {
        const QList<DbGridColumn> &cols = m_grid->columns();
        bool anySum = false;
        QStringList sums;
        for (int logical : m_grid->visualOrder()) {
            if (m_grid->isColumnHidden(logical) || !cols[logical].visible)
                continue;
            m_alignments << cols[logical].alignment;
            m_checkBoxes << cols[logical].checkBox;
            // Footer texts are taken only when the grid shows its sum row.
            const QString s = m_grid->appearance().sumRow ? m_grid->footerText(logical) : QString();
            anySum = anySum || !s.isEmpty();
            sums << s;
        }
        // m_sums stays empty unless at least one footer text is non-empty, and an empty first cell
        // then gets a label.
        if (anySum) {
            if (!sums.isEmpty() && sums.first().isEmpty())
                sums.first() = QStringLiteral("合计");
            m_sums = sums;
        }
    }
    const int columns = int(m_table.titles.size());
    m_measuredRows = qMin(m_table.rowCount, kMeasureRows);

    // Optimal widths at the normal size: the widest title or text of each column.
    const QFont body = page_text::pageFont(m_family, kBodyPoints);
    const QFont bold = page_text::pageFont(m_family, kBodyPoints, true);
    const double em = page_text::widthMm(QStringLiteral("国"), body);
    QList<double> natural;
    for (int c = 0; c < columns; ++c) {
        double w = 0;
        // Titles may hold line breaks, so each line is measured on its own, in bold as the header
        // prints them.
        for (const QString &word : m_table.titles[c].split(QLatin1Char('\n')))
            w = qMax(w, page_text::widthMm(word, bold));
        w = qMax(w, page_text::widthMm(m_sums.value(c), bold));
        std::vector<std::pair<double, int>> guesses;
        guesses.reserve(size_t(m_measuredRows));
        // Each non-empty cell gets a cheap estimate, and only the widest-looking kMeasureExactly
        // are measured with the font: with 20000 rows that is 48 exact measurements per column
        // instead of 20000.
        for (int r = 0; r < m_measuredRows; ++r) {
            const QString t = cell(r, c);
            if (!t.isEmpty())
                guesses.emplace_back(estimatedEm(t), r);
        }
        const size_t exact = qMin(guesses.size(), size_t(kMeasureExactly));
        std::partial_sort(guesses.begin(), guesses.begin() + exact, guesses.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t i = 0; i < exact; ++i)
            for (const QString &line : cell(guesses[i].second, c).split(QLatin1Char('\n')))
                w = qMax(w, page_text::widthMm(line, body));
        // a guess far wider than what was measured (many narrow characters) still counts
        if (exact < guesses.size())
            w = qMax(w, qMin(guesses[exact].first * em * 0.8, tableWidthMm()));
        natural << w;
    }

    // Too wide for the paper: the narrow columns keep their width and the wide ones share
    // the rest, wrapping their text; only when that leaves a column less than a few
    // characters is the type made smaller.
    const double room = tableWidthMm();
    const double pad = 2 * kPadH;
    m_fontSize = kBodyPoints;
    m_widths.clear();
    m_allFit.clear();
    // With no columns only the title height is needed; widths stay empty, so rows paint nothing.
    if (columns == 0) {
        m_titleHeight = titleHeight();
        m_measured = true;
        return;
    }
    // When the padded wanted widths fit, each is scaled up to fill the room exactly: wanted 40 and
    // 60 with pad 2.4 in 180 mm give 72.8 and 107.2.
    auto fit = [&](const QList<double> &wanted) {
        double total = 0;
        for (double w : wanted)
            total += w + pad;
        QList<double> widths;
        if (total <= room) {
            for (double w : wanted)
                widths << (w + pad) * room / total;
            return widths;
        }
        // Otherwise -1 marks an open column. Each pass gives its padded width to every open column
        // that fits the equal share of the room left, and stops when a pass fixes nothing; the
        // remaining columns split what is left equally. Example: room 180, padded wants 20, 150
        // and 100; share 60 fixes 20, then share 80 fixes neither, so both get 80.
        widths = QList<double>(columns, -1);
        double left = room;
        int open = columns;
        for (;;) {
            const double share = left / open;
            bool fixed = false;
            for (int c = 0; c < columns; ++c)
                if (widths[c] < 0 && wanted[c] + pad <= share) {
                    widths[c] = wanted[c] + pad;
                    left -= widths[c];
                    --open;
                    fixed = true;
                }
            if (!fixed || open == 0) {
                for (int c = 0; c < columns; ++c)
                    if (widths[c] < 0)
                        widths[c] = open ? left / open : 0;
                return widths;
            }
        }
    };
    m_widths = fit(natural);
    // Only columns squeezed below their natural width count; columns that got their full width are
    // ignored.
    double narrowest = room;
    for (int c = 0; c < columns; ++c)
        if (m_widths[c] + 1e-6 < natural[c] + pad)
            narrowest = qMin(narrowest, m_widths[c]);
    // Three ideograph widths plus padding is the narrowest a squeezed column may be at full size.
    const double comfortable = 3 * em + pad;
    if (narrowest < comfortable) {
        // The size shrinks in proportion to the squeeze, not below kSmallestPoints, rounded down
        // to a half point. With em 3.2 and pad 2.4, comfortable is 12.0: narrowest 10.8 gives
        // 7.875, printed at 7.5; narrowest 8.4 gives 5.6, raised to 7.
        m_fontSize = qMax(kSmallestPoints, kBodyPoints * (narrowest - pad) / (comfortable - pad));
        m_fontSize = qMin(kBodyPoints, std::floor(m_fontSize * 2) / 2);
        for (double &w : natural)
            w *= m_fontSize / kBodyPoints;
        m_widths = fit(natural);
    }
    const QFont font = page_text::pageFont(m_family, m_fontSize);
    // The wider of an ideograph and "W", plus 5%, bounds any one character, so cellLines can skip
    // wrapping for short texts.
    const double bound = qMax(page_text::widthMm(QStringLiteral("国"), font),
                              page_text::widthMm(QStringLiteral("W"), font)) * 1.05;
    m_charBound = QList<double>(columns, bound);
    for (int c = 0; c < columns; ++c)
        m_allFit << (natural[c] + pad <= m_widths[c] + 1e-6);
    m_lineHeight = page_text::lineHeightMm(font);
    m_titleHeight = titleHeight();
    m_headerHeight = headerHeight();
    m_measured = true;
}

QStringList GridPrintSource::cellLines(int row, int column) const
{
    const QString text = cell(row, column);
    if (text.isEmpty())
        return {};
    // Fast path: with bound 3.4 mm and 30 mm inside, a single line of up to 8 characters is
    // returned unwrapped; longer text or text with line breaks goes through wrap.
    const double inner = m_widths[column] - 2 * kPadH;
    if (!text.contains(QLatin1Char('\n')) && text.size() * m_charBound[column] <= inner)
        return {text};
    return page_text::wrap(text, page_text::pageFont(m_family, m_fontSize), inner);
}

double GridPrintSource::titleHeight() const
{
    if (m_options.title.isEmpty())
        return 0;
    const QFont f = page_text::pageFont(m_family, kTitlePoints, true);
    // A non-empty title takes at least one line, plus a 4 mm gap before the table.
    return qMax<qsizetype>(1, page_text::wrap(m_options.title, f, tableWidthMm()).size()) * page_text::lineHeightMm(f)
           + 4.0;
}

double GridPrintSource::bodyTop() const
{
    return kTopMm + m_titleHeight;
}

double GridPrintSource::bodyBottom() const
{
    const QFont f = page_text::pageFont(m_family, kFootPoints);
    // The body stops above the foot line and a 2 mm gap.
    return pageSizeMm().height() - kBottomMm - page_text::lineHeightMm(f) - 2.0;
}

double GridPrintSource::headerHeight() const
{
    const QFont f = page_text::pageFont(m_family, m_fontSize, true);
    qsizetype lines = 1;
    for (int c = 0; c < m_table.titles.size(); ++c)
        lines = qMax(lines, page_text::wrap(m_table.titles[c], f, m_widths[c] - 2 * kPadH).size());
    return lines * page_text::lineHeightMm(f) + 2 * kPadV;
}

double GridPrintSource::rowHeight(int row) const
{
    qsizetype lines = 1;
    for (int c = 0; c < m_widths.size(); ++c)
        lines = qMax(lines, cellLines(row, c).size());
    const double h = lines * m_lineHeight + 2 * kPadV;
    // a row never takes more than a page; what does not fit is cut at the page's foot
    return qMin(h, bodyBottom() - bodyTop() - m_headerHeight);
}

double GridPrintSource::sumRowHeight() const
{
    const QFont bold = page_text::pageFont(m_family, m_fontSize, true);
    qsizetype lines = 1;
    for (int c = 0; c < m_widths.size(); ++c)
        lines = qMax(lines, page_text::wrap(m_sums.value(c), bold, m_widths[c] - 2 * kPadH).size());
    return lines * page_text::lineHeightMm(bold) + 2 * kPadV;
}

void GridPrintSource::prepareMore()
{
    if (m_finished)
        return;
    if (!m_measured)
        measureColumns();
    QElapsedTimer clock;
    clock.start();
    const double top = bodyTop() + m_headerHeight;
    const double bottom = bodyBottom();
    const int rows = m_table.rowCount;
    int added = 0;
    // Each call adds at least one page while rows remain, then stops after 20 pages or 30 ms, so
    // the preview can show early pages of a large table before the rest is laid out.
    while (m_nextRow < rows && (added == 0 || (added < 20 && clock.elapsed() < 30))) {
        Page page;
        page.firstRow = m_nextRow;
        double y = top;
        while (m_nextRow < rows) {
            const double h = rowHeight(m_nextRow);
            // A page's first row is placed even when too tall, so no page is empty and the loop
            // always advances; rowHeight caps it at the body height.
            if (!page.heights.empty() && y + h > bottom + 1e-6)
                break;
            page.heights.push_back(float(h));
            y += h;
            ++m_nextRow;
        }
        // The sum row joins the last page only if it fits below the last row.
        if (m_nextRow == rows && !m_sums.isEmpty() && y + sumRowHeight() <= bottom + 1e-6)
            page.sumRow = true;
        m_pages.push_back(std::move(page));
        ++added;
    }
    if (m_nextRow >= rows) {
        const bool sumPlaced = !m_pages.empty() && m_pages.back().sumRow;
        // When the rows run out, a sums-only page is added if the sum row did not fit, and an
        // empty page if the table had no rows, so there is always at least one page.
        if (m_pages.empty() || (!m_sums.isEmpty() && !sumPlaced)) {
            Page page;
            page.firstRow = rows;
            page.sumRow = !m_sums.isEmpty();
            m_pages.push_back(page);
        }
        // Extra pages come after the table; extra indexes options.extraPages, and paintPage calls
        // that function instead of drawing rows.
        for (int i = 0; i < m_options.extraPages.size(); ++i) {
            Page page;
            page.firstRow = rows;
            page.extra = i;
            m_pages.push_back(page);
        }
        m_finished = true;
    }
    emit pagesAdded();
}

void GridPrintSource::paintRow(QPainter &p, double dpmm, double y, double height, bool bold, bool centred,
                               const std::function<QStringList(int column)> &cellLinesOf) const
{
    const QFont font = page_text::pageFont(m_family, m_fontSize, bold);
    const double lh = page_text::lineHeightMm(font);
    p.setFont(font);
    double x = m_options.leftMarginMm;
    for (int c = 0; c < m_widths.size(); ++c) {
        const double w = m_widths[c];
        const QRectF cellPx(x * dpmm, y * dpmm, w * dpmm, height * dpmm);
        const QStringList lines = cellLinesOf(c);
        // centred marks the header: shaded and centred. Other rows use the horizontal part of the
        // column's alignment.
        if (centred)
            p.fillRect(cellPx, QColor(232, 232, 232));
        const Qt::Alignment h = centred ? Qt::AlignHCenter
                                        : (c < m_alignments.size() ? m_alignments[c] & Qt::AlignHorizontal_Mask
                                                                   : Qt::AlignLeft);
        const double block = lines.size() * lh;
        // The lines are centred vertically but start no higher than the padding; a taller block
        // runs past the bottom and is clipped.
        double ly = y + qMax(kPadV, (height - block) / 2);
        // save/restore keeps the clip to this cell; the border is drawn after restore so it is not
        // clipped.
        p.save();
        p.setClipRect(cellPx);
        for (const QString &line : lines) {
            p.drawText(QRectF((x + kPadH) * dpmm, ly * dpmm, (w - 2 * kPadH) * dpmm, lh * dpmm),
                       int(h | Qt::AlignVCenter | Qt::TextSingleLine), line);
            ly += lh;
        }
        p.restore();
        p.drawRect(cellPx);
        x += w;
    }
}

void GridPrintSource::paintPage(int index, QPainter &p) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return;
    const Page &page = m_pages[size_t(index)];
    // All layout is in millimetres, and dpmm turns it into device units.
    const double dpmm = DotsPerMm(p.device());
    const double width = tableWidthMm();
    const double left = m_options.leftMarginMm;
    // The pen is at least one device unit wide, so lines stay visible at low resolution.
    p.setPen(QPen(Qt::black, qMax(1.0, 0.12 * dpmm)));

    // title, centred
    double y = kTopMm;
    if (!m_options.title.isEmpty()) {
        const QFont f = page_text::pageFont(m_family, kTitlePoints, true);
        const double lh = page_text::lineHeightMm(f);
        p.setFont(f);
        for (const QString &line : page_text::wrap(m_options.title, f, width)) {
            p.drawText(QRectF(left * dpmm, y * dpmm, width * dpmm, lh * dpmm),
                       int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), line);
            y += lh;
        }
    }
    // The body starts below the height titleHeight reserved, the 4 mm gap included.
    y = bodyTop();

    if (page.extra >= 0) {
        const QRectF area(left * dpmm, y * dpmm, width * dpmm, (bodyBottom() - y) * dpmm);
        p.save();
        // The extra-page function gets the body area, and save/restore keeps its painter changes
        // from reaching the foot.
        m_options.extraPages[page.extra](p, area);
        p.restore();
    } else {
        const QFont bold = page_text::pageFont(m_family, m_fontSize, true);
        paintRow(p, dpmm, y, m_headerHeight, true, true, [&](int c) {
            return page_text::wrap(m_table.titles[c], bold, m_widths[c] - 2 * kPadH);
        });
        y += m_headerHeight;
        for (size_t i = 0; i < page.heights.size(); ++i) {
            const int row = page.firstRow + int(i);
            paintRow(p, dpmm, y, page.heights[i], false, false, [&](int c) { return cellLines(row, c); });
            y += page.heights[i];
        }
        if (page.sumRow)
            paintRow(p, dpmm, y, sumRowHeight(), true, false, [&](int c) {
                return page_text::wrap(m_sums.value(c), bold, m_widths[c] - 2 * kPadH);
            });
    }

    // page number at the foot
    const QFont f = page_text::pageFont(m_family, kFootPoints);
    const double lh = page_text::lineHeightMm(f);
    p.setFont(f);
    // The page count is known, and shown, only once every page has been prepared.
    const QString foot = m_finished ? QStringLiteral("第 %1 页 共 %2 页").arg(index + 1).arg(m_pages.size())
                                    : QStringLiteral("第 %1 页").arg(index + 1);
    p.drawText(QRectF(left * dpmm, (pageSizeMm().height() - kBottomMm - lh) * dpmm, width * dpmm, lh * dpmm),
               int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), foot);
}

void ShowGridPrintPreview(DbGrid *grid, const QString &title, QWidget *parent)
{
    GridPrintOptions options;
    options.title = title;
    ShowGridPrintPreview(grid, options, parent);
}

void ShowGridPrintPreview(DbGrid *grid, const GridPrintOptions &options, QWidget *parent)
{
    if (!grid)
        return;
    // The source lives on the stack, only for the length of the ShowPagePreview call.
    GridPrintSource source(grid, options);
    ShowPagePreview(&source, parent);
}
