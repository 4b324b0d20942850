#pragma once
// Pages that are prepared a few at a time and painted on any device: the preview on
// screen, the printer, a PDF file or PNG pictures. The grid's print-out and the report
// engine deliver their pages through this interface, so every output shows the same
// pages.
//
// Painting: the painter's origin is the top-left corner of the paper and one unit is
// one device pixel; the device's logical resolution says how many pixels make a
// millimetre (dotsPerMm), so fonts given in points come out at their size everywhere.
// Pages are laid out once, at preparation, independently of the device: the lines of
// a wrapped text and the page breaks are the same on screen, on paper and in files.

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QFont;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

class PageSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PageSource() override = default;

    // Name of the document: the print job and the proposed file names.
    virtual QString title() const = 0;
    // Paper size in millimetres as the page lies (landscape is wider than high).
    virtual QSizeF pageSizeMm() const = 0;
    // Pages prepared so far, and whether every page is prepared.
    virtual int pageCount() const = 0;
    virtual bool finished() const = 0;
    // Prepares the next few pages (a short slice of work) and emits pagesAdded.
    // Nothing happens once finished.
    virtual void prepareMore() = 0;
    // Paints a prepared page (0-based).
    virtual void paintPage(int page, QPainter &painter) const = 0;

    // Sources that can lay their pages out again across the paper (the grid) say so;
    // changing the orientation starts the preparation anew.
    virtual bool canChangeOrientation() const { return false; }
    virtual bool landscape() const { return pageSizeMm().width() > pageSizeMm().height(); }
    virtual void setLandscape(bool) {}

    // Prepares every remaining page.
    void prepareAll();

signals:
    void pagesAdded();
    // Everything prepared so far was thrown away (the layout changed).
    void restarted();
};

// Pixels per millimetre of a device, from its logical resolution.
double DotsPerMm(const QPaintDevice *device);

// Writes pages first..last (0-based, inclusive; -1 = to the end) on a paged device
// such as a printer or a PDF writer, preparing them as needed. The device's page size
// is set from the source and its margins to zero. Returns false when the device
// refused a page.
bool PaintPages(PageSource &source, QPagedPaintDevice &device, int first = 0, int last = -1);

// A PDF file of every page. False with a message in the system's own words when the
// file cannot be written.
bool WritePdf(PageSource &source, const QString &fileName, QString *error = nullptr);

// One PNG picture per page at the given resolution: "name.png" for a single page,
// else "name-1.png", "name-2.png" ... beside it. Returns the files written.
QStringList WritePngPages(PageSource &source, const QString &fileName, int dpi = 200, QString *error = nullptr);

// Text measured and wrapped once for every device: a fixed high resolution, no hinting.
namespace page_text {
// The font as pages use it (no hinting, so widths scale with the resolution).
QFont pageFont(const QString &family, double pointSize, bool bold = false, bool italic = false);
double widthMm(const QString &text, const QFont &font);
double lineHeightMm(const QFont &font);
double ascentMm(const QFont &font);
// The lines of a text wrapped at word boundaries (anywhere when a word is too long)
// into a width; explicit line breaks are kept. Empty text gives no lines.
QStringList wrap(const QString &text, const QFont &font, double widthMm);
} // namespace page_text
