/*
 * Shows a PageSource's pages as a vertical column of sheets on a grey background. PageView renders
 * each page into a QImage at the screen's logical DPI times the zoom and caches those images. The
 * fit modes recompute the zoom from the viewport size. PagePreview wraps the view in a dialog with
 * navigation, zoom, orientation, print and export controls. It prepares the source slice by slice
 * on a zero-interval single-shot timer, so the first page shows while the rest is built. The
 * source's pagesAdded and restarted signals keep the view and the page label current.
 */
#include "forms/page_preview.h"

#include "common/base_func.h"
#include "forms/pages/page_source.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The gap in pixels around and between pages; the fit modes leave it on each side.
constexpr int kGap = 16;
// Zoom steps of the zoom buttons and the zoom box after its two fitting entries.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};

} // namespace

// ------------------------------------------------------------------------ PageView

PageView::PageView(PageSource *source, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("pvPages"));
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

int PageView::dpi() const
{
    // For example, 96 dpi at zoom 0.25 gives 24, and the result never drops below 8.
    return qMax(8, qRound(viewport()->logicalDpiX() * m_zoom));
}

QSize PageView::pagePixels() const
{
    const QSizeF mm = m_source->pageSizeMm();
    // Millimetres become pixels as mm × dpi / 25.4, so 210 mm at 96 dpi is 794 pixels wide.
    return QSize(qMax(1, qRound(mm.width() * dpi() / 25.4)), qMax(1, qRound(mm.height() * dpi() / 25.4)));
}

void PageView::setZoom(double zoom)
{
    // An explicit zoom always leaves the fit modes, even when the value is unchanged.
    m_fit = Fit::None;
    zoom = qBound(0.1, zoom, 8.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The current page is worked out at the old size so the view can return to it once the page
    // heights change.
    const int page = currentPage();
    m_zoom = zoom;
    // The cached images have the old pixel size.
    m_images.clear();
    updateScrollBars();
    goToPage(page);
    viewport()->update();
    emit zoomChanged();
}

void PageView::setFit(Fit fit)
{
    m_fit = fit;
    const int page = currentPage();
    applyFit();
    updateScrollBars();
    goToPage(page);
    viewport()->update();
    emit zoomChanged();
}

void PageView::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const QSizeF mm = m_source->pageSizeMm();
    const double screenDpmm = viewport()->logicalDpiX() / 25.4;
    // Worked example: a 826-pixel-wide viewport leaves 794 pixels of room, and a 210 mm page at 96
    // dpi fits that at zoom 1.0.
    const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    double z = room.width() / (mm.width() * screenDpmm);
    // Whole-page fit takes the smaller of the width and height ratios.
    if (m_fit == Fit::Page)
        z = qMin(z, room.height() / (mm.height() * screenDpmm));
    z = qBound(0.1, z, 8.0);
    // The cache is kept when the fitted zoom comes out unchanged.
    if (!qFuzzyCompare(z, m_zoom)) {
        m_zoom = z;
        m_images.clear();
    }
}

void PageView::updateScrollBars()
{
    const QSize page = pagePixels();
    const int n = m_source->pageCount();
    // The height is one gap plus each page with its gap below it, so 3 pages of 1123 pixels need 3
    // × 1139 + 16 = 3433.
    const int height = n * (page.height() + kGap) + kGap;
    const int width = page.width() + 2 * kGap;
    const QSize room = viewport()->size();
    verticalScrollBar()->setRange(0, qMax(0, height - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setRange(0, qMax(0, width - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
}

int PageView::currentPage() const
{
    const int n = m_source->pageCount();
    if (n == 0)
        return 0;
    const int step = pagePixels().height() + kGap;
    // The current page is the one whose slot holds the middle of the viewport.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    // With 1139-pixel steps and the middle at 1700, (1700 − 8) / 1139 gives page 1, clamped to the
    // pages that exist.
    return qBound(0, (middle - kGap / 2) / step, n - 1);
}

void PageView::goToPage(int page)
{
    const int n = m_source->pageCount();
    if (n == 0)
        return;
    page = qBound(0, page, n - 1);
    // This leaves one gap above the page's top edge.
    verticalScrollBar()->setValue(page * (pagePixels().height() + kGap));
    // The signal goes out only when the page really changes, and scrollContentsBy follows the same
    // rule.
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

QImage PageView::pageImage(int page)
{
    // The cache owns the stored images, so a copy is returned.
    if (QImage *cached = m_images.object(page))
        return *cached;
    const int d = dpi();
    auto *img = new QImage(pagePixels(), QImage::Format_RGB32);
    // The image gets the zoomed dpi as its resolution, so code that reads the painter device's
    // resolution sees d dots per inch; dividing by 0.0254 turns inches into metres.
    img->setDotsPerMeterX(qRound(d / 0.0254));
    img->setDotsPerMeterY(qRound(d / 0.0254));
    img->fill(Qt::white);
    {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_source->paintPage(page, p);
    }
    // The copy is taken before insert, because once inserted the image belongs to the cache, which
    // may drop it.
    const QImage copy = *img;
    m_images.insert(page, img);
    return copy;
}

void PageView::pagesChanged()
{
    // The pages already rendered are unchanged, so the cache is kept and only the scroll range
    // grows.
    updateScrollBars();
    viewport()->update();
}

// After a restart, page sizes and contents may differ, so the view drops every image, refits and
// returns to the top.
void PageView::layoutChanged()
{
    m_images.clear();
    applyFit();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// Every page is redrawn without moving the view, for example once the page count is printed on the
// pages.
void PageView::refreshPictures()
{
    m_images.clear();
    updateScrollBars();
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int n = m_source->pageCount();
    if (n == 0) {
        p.setPen(Qt::white);
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("正在准备打印页面..."));
        return;
    }
    const QSize page = pagePixels();
    const int step = page.height() + kGap;
    // The page is centred when narrower than the viewport, otherwise it starts one gap from the
    // left, and then the horizontal scroll is applied.
    const int x = qMax(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    // Pages wholly above the viewport are skipped.
    const int first = qMax(0, (top - kGap) / step);
    for (int i = first; i < n; ++i) {
        const int y = kGap + i * step - top;
        // Drawing stops at the first page that starts below the viewport.
        if (y > viewport()->height())
            break;
        // A dark rectangle offset by 3 pixels gives each sheet a shadow.
        p.fillRect(QRect(x + 3, y + 3, page.width(), page.height()), QColor(64, 64, 64));
        p.drawImage(QPoint(x, y), pageImage(i));
    }
}

void PageView::resizeEvent(QResizeEvent *e)
{
    // the page the reader was on, worked out before the viewport changed size
    const int page = qMax(0, m_lastPage);
    // The base class updates the viewport size first, and the fit and scroll range use that new
    // size.
    QAbstractScrollArea::resizeEvent(e);
    if (m_fit != Fit::None) {
        applyFit();
        emit zoomChanged();
    }
    updateScrollBars();
    // At a fixed zoom the scroll value stays as it was, so only a fit mode jumps back to the
    // remembered page.
    if (m_fit != Fit::None)
        goToPage(page);
}

void PageView::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // Each wheel notch multiplies the zoom by 1.25 or 0.8, for example 1.0 to 1.25, within 0.1
        // .. 8.0, and this leaves the fit modes.
        const double factor = e->angleDelta().y() > 0 ? 1.25 : 0.8;
        setZoom(m_zoom * factor);
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void PageView::scrollContentsBy(int, int)
{
    // The whole viewport is repainted from the scroll values rather than shifting pixels.
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

// ------------------------------------------------------------------------ PagePreview

std::function<bool(QPrinter &, QWidget *)> PagePreview::printDialog = [](QPrinter &printer, QWidget *parent) {
    // The print dialog is held in a reassignable static function object. It lets the user choose a
    // page range or the current page, and it returns true only when accepted.
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    return dlg.exec() == QDialog::Accepted;
};

// The file dialog can be reassigned in the same way, and an empty result means cancelled.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> PagePreview::saveFileDialog =
    [](QWidget *parent, const QString &caption, const QString &proposed, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };

PagePreview::PagePreview(PageSource *source, QWidget *parent)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("frmPagePreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(source->title()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1000, 760);

    m_view = new PageView(source, this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tlbPreview"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    QStyle *st = style();
    // Each action gets the given object name, and the constructor makes this dialog its parent.
    auto make = [this](const char *name, const QString &text, const QIcon &icon = QIcon()) {
        auto *a = new QAction(icon, text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actPrintPages = make("actPrintPages", QStringLiteral("打印"), st->standardIcon(QStyle::SP_DialogSaveButton));
    actPrintPages->setShortcut(QKeySequence::Print);
    actExportPdf = make("actExportPdf", QStringLiteral("导出PDF"), st->standardIcon(QStyle::SP_FileIcon));
    actExportPng = make("actExportPng", QStringLiteral("导出图片"), st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actFirstPage = make("actFirstPage", QStringLiteral("首页"), st->standardIcon(QStyle::SP_MediaSkipBackward));
    actPriorPage = make("actPriorPage", QStringLiteral("上一页"), st->standardIcon(QStyle::SP_MediaSeekBackward));
    actNextPage = make("actNextPage", QStringLiteral("下一页"), st->standardIcon(QStyle::SP_MediaSeekForward));
    actLastPage = make("actLastPage", QStringLiteral("末页"), st->standardIcon(QStyle::SP_MediaSkipForward));
    actZoomOut = make("actZoomOut", QStringLiteral("缩小"));
    actZoomOut->setShortcut(QKeySequence::ZoomOut);
    actZoomIn = make("actZoomIn", QStringLiteral("放大"));
    actZoomIn->setShortcut(QKeySequence::ZoomIn);
    actLandscape = make("actLandscape", QStringLiteral("横向"));
    actLandscape->setCheckable(true);
    actLandscape->setToolTip(QStringLiteral("横向打印（纸张横放）"));
    for (QAction *a : {actFirstPage, actPriorPage, actNextPage, actLastPage})
        a->setToolTip(a->text());
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // Entries 0 and 1 are the fit modes and carry no data; zoomChosen and syncZoomBox rely on
    // those indices.
    cbZoom->addItem(QStringLiteral("整页"));
    cbZoom->addItem(QStringLiteral("页宽"));
    for (double z : kZoomSteps)
        cbZoom->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setMinimumWidth(180);
    lblPage->setAlignment(Qt::AlignCenter);

    m_toolBar->addAction(actPrintPages);
    m_toolBar->addAction(actExportPdf);
    m_toolBar->addAction(actExportPng);
    m_toolBar->addSeparator();
    m_toolBar->addAction(actFirstPage);
    m_toolBar->addAction(actPriorPage);
    m_toolBar->addWidget(lblPage);
    m_toolBar->addAction(actNextPage);
    m_toolBar->addAction(actLastPage);
    m_toolBar->addSeparator();
    m_toolBar->addAction(actZoomOut);
    m_toolBar->addWidget(cbZoom);
    m_toolBar->addAction(actZoomIn);
    // The orientation toggle appears only when the source can change orientation.
    if (source->canChangeOrientation()) {
        m_toolBar->addSeparator();
        m_toolBar->addAction(actLandscape);
        actLandscape->setChecked(source->landscape());
    }
    // The toolbar buttons are named "tlb" plus the action name without "act", so actFirstPage
    // becomes tlbFirstPage.
    for (QAction *a : {actFirstPage, actPriorPage, actNextPage, actLastPage})
        if (QWidget *w = m_toolBar->widgetForAction(a))
            w->setObjectName(QStringLiteral("tlb") + a->objectName().mid(3));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);

    connect(actFirstPage, &QAction::triggered, this, [this] { m_view->goToPage(0); });
    // goToPage clamps its argument, so stepping before the first page or past the last stays in
    // range.
    connect(actPriorPage, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() - 1); });
    connect(actNextPage, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() + 1); });
    connect(actLastPage, &QAction::triggered, this, [this] { m_view->goToPage(m_source->pageCount() - 1); });
    connect(actZoomIn, &QAction::triggered, this, [this] {
        // The next step more than 0.01 above the current zoom is chosen, so 1.0 goes to 1.5 and
        // 1.1 also goes to 1.5; at 4.0 nothing happens.
        for (double z : kZoomSteps)
            if (z > m_view->zoom() + 0.01) {
                m_view->setZoom(z);
                return;
            }
    });
    connect(actZoomOut, &QAction::triggered, this, [this] {
        // This mirrors zoom-in: it takes the largest step below the current zoom.
        for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i)
            if (kZoomSteps[i] < m_view->zoom() - 0.01) {
                m_view->setZoom(kZoomSteps[i]);
                return;
            }
    });
    // activated fires only for the user's choice, not for the index that syncZoomBox sets.
    connect(cbZoom, &QComboBox::activated, this, &PagePreview::zoomChosen);
    connect(actLandscape, &QAction::toggled, this, [this](bool on) {
        // The source is told only of a real change, so setChecked in the constructor does not echo
        // back.
        if (on != m_source->landscape())
            m_source->setLandscape(on);
    });
    connect(actPrintPages, &QAction::triggered, this, &PagePreview::actPrintPagesExecute);
    connect(actExportPdf, &QAction::triggered, this, &PagePreview::actExportPdfExecute);
    connect(actExportPng, &QAction::triggered, this, &PagePreview::actExportPngExecute);
    connect(m_view, &PageView::currentPageChanged, this, &PagePreview::updatePageLabel);
    connect(m_view, &PageView::zoomChanged, this, &PagePreview::syncZoomBox);

    // Pages come in slices between events: the first page shows at once.
    m_prepare = new QTimer(this);
    m_prepare->setSingleShot(true);
    m_prepare->setInterval(0);
    connect(m_prepare, &QTimer::timeout, this, &PagePreview::prepareSlice);
    connect(source, &PageSource::pagesAdded, this, [this] {
        m_view->pagesChanged();
        updatePageLabel();
    });
    // A restart brings fresh pages, so the view is reset and slicing starts again.
    connect(source, &PageSource::restarted, this, [this] {
        m_view->layoutChanged();
        updatePageLabel();
        m_prepare->start();
    });
    // The first slice is prepared at once, so a page exists before the dialog is shown.
    if (!source->finished() && source->pageCount() == 0)
        source->prepareMore();
    m_view->layoutChanged();
    syncZoomBox();
    updatePageLabel();
    if (!source->finished())
        m_prepare->start();
}

PagePreview::~PagePreview() = default;

void PagePreview::prepareSlice()
{
    // Each slice runs from the event loop, and the zero-interval restart lets input and painting
    // happen between slices.
    if (m_source->finished())
        return;
    m_source->prepareMore();
    if (m_source->finished()) {
        // the page count printed on the pages is known now
        m_view->refreshPictures();
        updatePageLabel();
    } else {
        m_prepare->start();
    }
}

void PagePreview::updatePageLabel()
{
    const int n = m_source->pageCount();
    // The current page number is 1-based, and 0 when there are no pages.
    const int current = n ? m_view->currentPage() + 1 : 0;
    if (m_source->finished())
        lblPage->setText(QStringLiteral("第 %1 页，共 %2 页").arg(current).arg(n));
    else
        lblPage->setText(QStringLiteral("第 %1 页，已准备 %2 页...").arg(current).arg(n));
    actFirstPage->setEnabled(current > 1);
    actPriorPage->setEnabled(current > 1);
    actNextPage->setEnabled(current < n);
    // Last stays enabled while pages are still coming, even on the last prepared page.
    actLastPage->setEnabled(current < n || !m_source->finished());
}

void PagePreview::zoomChosen(int index)
{
    if (index == 0)
        m_view->setFit(PageView::Fit::Page);
    else if (index == 1)
        m_view->setFit(PageView::Fit::Width);
    else
        m_view->setZoom(cbZoom->itemData(index).toDouble());
}

void PagePreview::syncZoomBox()
{
    // The box's signals are blocked while its index is set here.
    const QSignalBlocker block(cbZoom);
    if (m_view->fit() == PageView::Fit::Page) {
        cbZoom->setCurrentIndex(0);
        return;
    }
    if (m_view->fit() == PageView::Fit::Width) {
        cbZoom->setCurrentIndex(1);
        return;
    }
    const int percent = qRound(m_view->zoom() * 100);
    // A zoom that is not listed is added as a new entry, for example 0.8 adds "80%".
    int found = cbZoom->findText(QStringLiteral("%1%").arg(percent));
    if (found < 0) {
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), m_view->zoom());
        found = cbZoom->count() - 1;
    }
    cbZoom->setCurrentIndex(found);
}

QString PagePreview::proposedFileName(const QString &suffix) const
{
    QString name = m_source->title().trimmed();
    // These characters cannot appear in Windows file names, so each becomes '_', and a title left
    // empty becomes "print".
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty())
        name = QStringLiteral("print");
    // The Documents folder is used, or the home folder when there is none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return dir + QLatin1Char('/') + name + suffix;
}

void PagePreview::actPrintPagesExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_source->title());
    // With full page on, the source paints the whole sheet and places its own margins.
    printer.setFullPage(true);
    printer.setCreator(QStringLiteral("ruvo"));
    // Every page is prepared before the dialog opens, so the page range and the page total are
    // final.
    m_source->prepareAll();
    m_view->refreshPictures();
    updatePageLabel();
    const int n = m_source->pageCount();
    printer.setFromTo(1, qMax(1, n));
    if (!printDialog(printer, this))
        return;
    int first = 0;
    int last = n - 1;
    // The dialog's 1-based range becomes indices, so pages 3 to 5 become 2..4, and a to-page below
    // the from-page prints just the from-page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = qMax(first, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_view->currentPage();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // PaintPages reports failure through its result, which is then shown as an error.
    const bool ok = PaintPages(*m_source, printer, first, last);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ShowError(QStringLiteral("打印失败，请检查打印机设置。"));
}

void PagePreview::actExportPdfExecute()
{
    QString name = saveFileDialog(this, QStringLiteral("导出PDF文件"), proposedFileName(QStringLiteral(".pdf")),
                                  QStringLiteral("PDF文件 (*.pdf)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = WritePdf(*m_source, name, &error);
    QApplication::restoreOverrideCursor();
    // The pictures and the label are redrawn after the export, in case the source prepared more
    // pages during it.
    m_view->refreshPictures();
    updatePageLabel();
    if (ok)
        ShowInfo(QStringLiteral("文件导出成功!"));
    else
        ShowError(error);
}

void PagePreview::actExportPngExecute()
{
    QString name = saveFileDialog(this, QStringLiteral("导出图片"), proposedFileName(QStringLiteral(".png")),
                                  QStringLiteral("PNG图片 (*.png)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        name += QStringLiteral(".png");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Images are written at 200 dpi and there may be several files; an empty error means success.
    const QStringList written = WritePngPages(*m_source, name, 200, &error);
    QApplication::restoreOverrideCursor();
    m_view->refreshPictures();
    updatePageLabel();
    if (error.isEmpty())
        ShowInfo(written.size() > 1 ? QStringLiteral("文件导出成功! 共%1个图片文件。").arg(written.size())
                                    : QStringLiteral("文件导出成功!"));
    else
        ShowError(error);
}

void ShowPagePreview(PageSource *source, QWidget *parent)
{
    // The preview opens maximized and modal, and it returns when closed.
    PagePreview preview(source, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
