/*
 * Lays out and paints a PageSource's pages onto paged devices, PNG pictures and PDF files, and
 * measures and wraps text for page layout. PaintPages prepares pages lazily, calling prepareMore
 * only until the page it is about to paint exists. WritePngPages prepares everything first,
 * because its file names depend on the final page count. All text metrics come from one shared 1x1
 * image at a fixed 1200 dpi, so page_text gives millimetre values that do not depend on the screen
 * or printer in use.
 */
#include "forms/pages/page_source.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

void PageSource::prepareAll()
{
    // Returns only once finished() is true, so it depends on every prepareMore call making
    // progress.
    while (!finished())
        prepareMore();
}

double DotsPerMm(const QPaintDevice *device)
{
    // A null device gives 1.0, one pixel per millimetre; a 96 dpi screen gives 96 / 25.4 ≈ 3.78.
    return device ? device->logicalDpiX() / 25.4 : 1.0;
}

namespace {

QPageLayout layoutOf(const QSizeF &mm)
{
    // QPageSize wants the portrait size plus an orientation: 297 x 210 mm becomes a 210 x 297 page
    // in Landscape, and a square stays Portrait; margins are zero so the painter's origin is the
    // paper's corner.
    const bool across = mm.width() > mm.height();
    const QSizeF portrait = across ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       across ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool folderWritable(const QString &fileName, QString *error)
{
    const QFileInfo fi(fileName);
    const QFileInfo dir(fi.absolutePath());
    // Fails when the folder is missing or read-only, or when a file of that name already exists
    // and cannot be overwritten; a new file in a writable folder passes.
    if (!dir.isDir() || !dir.isWritable() || (fi.exists() && !fi.isWritable())) {
        if (error)
            *error = QStringLiteral("文件无法写入：%1").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return true;
}

} // namespace

bool PaintPages(PageSource &source, QPagedPaintDevice &device, int first, int last)
{
    device.setPageLayout(layoutOf(source.pageSizeMm()));
    // A negative first is clamped, so first = -3 paints from page 0.
    if (first < 0)
        first = 0;
    // pages are prepared only as far as they are painted
    while (!source.finished() && source.pageCount() <= first)
        source.prepareMore();
    // A start beyond the last page paints nothing and counts as success, without the painter ever
    // being opened.
    if (first >= source.pageCount())
        return true;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = first; last < 0 || page <= last; ++page) {
        while (!source.finished() && source.pageCount() <= page)
            source.prepareMore();
        if (page >= source.pageCount())
            break;
        // The device already holds one open page when painting begins, so newPage is requested
        // only from the second painted page on.
        if (page > first && !device.newPage()) {
            painter.end();
            return false;
        }
        // save/restore keeps pen, font and transform changes made while painting one page from
        // carrying over into the next.
        painter.save();
        source.paintPage(page, painter);
        painter.restore();
    }
    return painter.end();
}

bool WritePdf(PageSource &source, const QString &fileName, QString *error)
{
    if (!folderWritable(fileName, error))
        return false;
    QPdfWriter writer(fileName);
    writer.setTitle(source.title());
    writer.setCreator(QStringLiteral("ruvo"));
    // At 1200 dpi, DotsPerMm of the writer is 1200 / 25.4 ≈ 47.24, the same scale that page_text
    // measures at.
    writer.setResolution(1200);
    if (!PaintPages(source, writer)) {
        if (error)
            *error = QStringLiteral("文件无法写入：%1").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return true;
}

QStringList WritePngPages(PageSource &source, const QString &fileName, int dpi, QString *error)
{
    QStringList written;
    if (!folderWritable(fileName, error))
        return written;
    // The full count is needed up front to choose between the single name and the numbered names.
    source.prepareAll();
    const int n = source.pageCount();
    QString base = fileName;
    // The suffix is stripped case-insensitively: "Report.PNG" with three pages writes Report-1.png
    // to Report-3.png.
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    const QSizeF mm = source.pageSizeMm();
    // A4 at 200 dpi gives 210*200/25.4 ≈ 1654 by 297*200/25.4 ≈ 2339 pixels; the dots-per-metre
    // values (200/0.0254 ≈ 7874) make DotsPerMm on the image return the same scale.
    const QSize px(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4));
    for (int page = 0; page < n; ++page) {
        QImage img(px, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        // Format_RGB32 has no alpha and a new image's pixels are undefined, so the page is
        // whitened before painting.
        img.fill(Qt::white);
        {
            // The painter lives in its own block so it has ended before the image is saved.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            source.paintPage(page, p);
        }
        const QString name = n == 1 ? base + QStringLiteral(".png") : QStringLiteral("%1-%2.png").arg(base).arg(page + 1);
        if (!img.save(name, "PNG")) {
            if (error)
                *error = QStringLiteral("文件无法写入：%1").arg(QDir::toNativeSeparators(name));
            // Stops at the first failed save; the returned list then names only the files already
            // written, and error names the one that failed.
            return written;
        }
        written << name;
    }
    return written;
}

namespace page_text {

namespace {

constexpr int kMeasureDpi = 1200;

const QPaintDevice *measureDevice()
{
    // Built once on first use; only its 1200 dpi logical resolution matters, and the single pixel
    // is never painted.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return img;
    }();
    return &device;
}

constexpr double kPxPerMm = kMeasureDpi / 25.4;

} // namespace

QFont pageFont(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont f(family);
    // A size of zero or below falls back to 9 points.
    f.setPointSizeF(pointSize > 0 ? pointSize : 9);
    f.setBold(bold);
    f.setItalic(italic);
    // Without hinting, glyph advances scale linearly with resolution, so widths measured at 1200
    // dpi hold on screen and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double widthMm(const QString &text, const QFont &font)
{
    return QFontMetricsF(font, measureDevice()).horizontalAdvance(text) / kPxPerMm;
}

double lineHeightMm(const QFont &font)
{
    return QFontMetricsF(font, measureDevice()).height() / kPxPerMm;
}

double ascentMm(const QFont &font)
{
    return QFontMetricsF(font, measureDevice()).ascent() / kPxPerMm;
}

QStringList wrap(const QString &text, const QFont &font, double widthMm)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // The width is at least one pixel, so a zero or negative width still yields lines of one or a
    // few characters each.
    const double width = qMax(1.0, widthMm * kPxPerMm);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString all = text;
    // "\r\n" and a lone "\r" both become "\n", so "a\r\n\r\nb" splits into "a", an empty line, and
    // "b".
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : all.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, measureDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Spaces left at the end of a wrapped line are dropped so they do not count toward the
            // line's width.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace page_text
