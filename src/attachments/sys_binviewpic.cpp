/*
 * Shows the picture attachments of one record in a maximised modal window. FormShow queries the
 * attachment table for the record's picture rows and moves to the requested IID. showCurrent
 * fetches that row's file from BinStore into a temp file and loads it into a PictureSource.
 * PictureSource keeps a JPEG encoded and decodes it at the size asked for, holds other images
 * decoded, and renders PDF pages; it caches the last picture it produced. PictureView paints that
 * picture stretched to its own size and reports drags and double-clicks. Zoom steps 1 to 15 index
 * kFactors. Previous and next move through the pages of a file before moving through rows.
 */
#include "attachments/sys_binviewpic.h"

#include "attachments/bin_store.h"
#include "attachments/jpeg_codec.h"
#include "common/base_func.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// Step n uses element n-1, so step 9 is 1.0, or natural size.
const double kFactors[15] = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2, 3, 5, 7, 10};
// PDF pages at their natural size: 150 dots an inch.
constexpr double kPdfDpi = 150.0;

QString lowerExt(const QString &fileName)
{
    // "a.JPG" gives ".jpg". A name without a suffix gives ".".
    return QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
}

} // namespace

double ZoomFactor(int step)
{
    // Out-of-range steps clamp, so 0 gives 0.05 and 20 gives 10.
    return kFactors[qBound(1, step, 15) - 1];
}

ViewFit FitPicture(const QSize &picture, const QSize &box)
{
    ViewFit f;
    const double h = picture.height(), w = picture.width();
    const double sh = box.height(), sw = box.width();
    f.size = picture;
    // Only a picture both taller and wider than the box is shrunk. The w check keeps the divisions
    // below from dividing by zero.
    if (!(h > sh && w > sw) || w <= 0)
        return f;   // fits the box in at least one direction: natural size
    f.natural = false;
    double step;
    // Portrait case: a 2000x3000 picture in a 1000x700 box gets a width of 700+60=760 and a size
    // of 760x1140, with step 9-2000/760≈6.37. Landscape case: 3000x2000 in the same box gives
    // 1000x666 and step 9-3=6.
    if (h > w) {
        const double width = sh + 0.06 * sw;
        f.size = QSize(int(width), int(h * width / w));
        step = 9 - w / width;
    } else {
        f.size = QSize(int(sw), int(h * sw / w));
        step = 9 - w / sw;
    }
    // Halves go to the even step; a very wide picture would fall off the table.
    f.step = qBound(1, int(std::nearbyint(step)), 15);
    return f;
}

bool IsViewerFile(const QString &fileName)
{
    // The list is compared against lowerExt, so the entries carry a leading dot and are lower
    // case.
    static const QStringList exts{".jpg", ".jpeg", ".bmp", ".png", ".gif", ".tif", ".tiff", ".pdf"};
    return exts.contains(lowerExt(fileName));
}

// ---------------------------------------------------------------- PictureSource

PictureSource::PictureSource() = default;
PictureSource::~PictureSource() = default;

bool PictureSource::load(const QString &path, const QString &ext)
{
    // All pages and the cache are cleared first, so a failed load leaves no picture from the
    // previous file.
    m_path = path;
    m_cachedPage = -1;
    m_cached = QImage();
    m_images.clear();
    m_pdf.reset();
    m_pages = 0;
    const QString e = ext.toLower();
    if (e == QLatin1String(".pdf")) {
        m_pdf = std::make_unique<QPdfDocument>();
        // A PDF that loads with no pages counts as a failure.
        if (m_pdf->load(path) != QPdfDocument::Error::None || m_pdf->pageCount() < 1)
            return false;
        m_kind = Kind::Pdf;
        m_pages = m_pdf->pageCount();
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.peek(3);
    // JPEG is recognised by its FF D8 opening bytes whatever the extension says. The file stays
    // encoded in memory, and only its header size is checked here.
    if (head.startsWith("\xff\xd8")) {
        m_jpeg = f.readAll();
        if (!JpegSize(m_jpeg).isValid())
            return false;
        m_kind = Kind::Jpeg;
        m_pages = 1;
        return true;
    }
    f.close();
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    // imageCount can be 0 when the reader cannot count, so at least one read is still tried.
    const int n = qMax(1, r.imageCount());
    for (int i = 0; i < n; ++i) {
        // Every page of a multi-page file, such as a TIFF, is decoded up front.
        if (i > 0 && !r.jumpToNextImage())
            break;
        QImage img = r.read();
        if (img.isNull())
            break;
        m_images << img;
        if (r.format() == "gif")
            break;   // a moving picture shows its first frame
    }
    if (m_images.isEmpty())
        return false;
    m_kind = Kind::Image;
    m_pages = int(m_images.size());
    return true;
}

QSize PictureSource::naturalSize(int page) const
{
    switch (m_kind) {
    case Kind::Jpeg:
        return JpegSize(m_jpeg);
    case Kind::Image:
        return m_images.value(page).size();
    case Kind::Pdf: {
        // Points are 1/72 inch, so at 150 dpi an A4 page of 595x842 pt becomes 1239x1754 pixels.
        const QSizeF pt = m_pdf->pagePointSize(page);
        return QSize(int(pt.width() * kPdfDpi / 72), int(pt.height() * kPdfDpi / 72));
    }
    case Kind::None:
        break;
    }
    return {};
}

QImage PictureSource::picture(int page, const QSize &atLeast)
{
    const QSize natural = naturalSize(page);
    // A request larger than the natural size is capped at it, so zoom above 100% paints a
    // natural-size image stretched. An invalid size asks for the natural size.
    const QSize want = atLeast.isValid() ? atLeast.boundedTo(natural) : natural;
    // What was decoded already serves as long as it is large enough.
    if (m_cachedPage == page && m_cached.width() >= want.width() && m_cached.height() >= want.height())
        return m_cached;
    QImage img;
    switch (m_kind) {
    case Kind::Jpeg:
        // The encoded bytes are handed to DecodeJpeg together with the wanted size.
        img = DecodeJpeg(m_jpeg, want);
        break;
    case Kind::Image:
        // Already-decoded images are returned at their full size whatever was asked.
        img = m_images.value(page);
        break;
    case Kind::Pdf: {
        // PDF pages are rendered at the wanted size, never below 1x1.
        img = m_pdf->render(page, want.expandedTo(QSize(1, 1)));
        break;
    }
    case Kind::None:
        break;
    }
    // The cache is replaced even by a null result.
    m_cachedPage = page;
    m_cached = img;
    return img;
}

// ---------------------------------------------------------------- PictureView

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!message.isEmpty()) {
        // A message replaces the picture entirely.
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }
    if (image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The widget's size is the display size that setPictureSize chose, so the stretch is the zoom.
    p.drawImage(rect(), image);   // stretched to the panel
}

void PictureView::mousePressEvent(QMouseEvent *e)
{
    // Global coordinates stay steady while the widget scrolls under the mouse.
    if (e->button() == Qt::LeftButton)
        m_origin = e->globalPosition().toPoint();
}

void PictureView::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint now = e->globalPosition().toPoint();
    // Only the movement since the last event is reported, because the origin moves along with the
    // mouse.
    emit dragged(now - m_origin);
    m_origin = now;
}

void PictureView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

// ---------------------------------------------------------------- the viewer

Tfrm_sys_binviewpic::Tfrm_sys_binviewpic(const QString &table, qint64 owner, qint64 iid, const QString &folder,
                                         QWidget *parent)
    : Tfrm_base_dbform(parent)
    , m_table(table)
    , m_owner(owner)
    , m_first(iid)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("frm_sys_binviewpic"));
    setWindowTitle(QStringLiteral("图片在线预览"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    Qry1 = new Query(this);
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QStyle *st = style();
    // The buttons take no focus, so the arrow and plus/minus keys reach keyPressEvent.
    auto tool = [this](const char *name, const QString &text, const QIcon &icon) {
        auto *b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        toolBar->addWidget(b);
        return b;
    };
    tlbPre = tool("tlbPre", QStringLiteral("上一张"), st->standardIcon(QStyle::SP_ArrowBack));
    tlbNext = tool("tlbNext", QStringLiteral("下一张"), st->standardIcon(QStyle::SP_ArrowForward));
    tlbZoomIn = tool("tlbZoomIn", QStringLiteral("放大"), st->standardIcon(QStyle::SP_ArrowUp));
    tlbZoomOut = tool("tlbZoomOut", QStringLiteral("缩小"), st->standardIcon(QStyle::SP_ArrowDown));
    tlbZoomOrigin = tool("tlbZoomOrigin", QStringLiteral("原始大小"), st->standardIcon(QStyle::SP_TitleBarNormalButton));
    tlbPrint = tool("tlbPrint", QStringLiteral("打印"), st->standardIcon(QStyle::SP_FileIcon));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);   // the workspace colour
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // With resizing off, Image1 keeps the size setPictureSize gives it, and scroll bars appear
    // when it outgrows the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    Image1 = new PictureView;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    // setWidget makes the scroll area the parent of the view created without one.
    ScrollBox1->setWidget(Image1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(toolBar);
    lay->addWidget(ScrollBox1, 1);
    lay->addWidget(StatusBar1);
    resize(1024, 700);

    connect(tlbPre, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbPreClick);
    connect(tlbNext, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbNextClick);
    connect(tlbZoomIn, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbZoomInClick);
    connect(tlbZoomOut, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbZoomOutClick);
    connect(tlbZoomOrigin, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbZoomOriginClick);
    connect(tlbPrint, &QToolButton::clicked, this, &Tfrm_sys_binviewpic::tlbPrintClick);
    connect(Image1, &PictureView::doubleClicked, this, &QWidget::close);
    connect(Image1, &PictureView::dragged, this, [this](const QPoint &d) {
        // The picture follows the mouse; the scroll limits keep it covering the box.
        ScrollBox1->horizontalScrollBar()->setValue(ScrollBox1->horizontalScrollBar()->value() - d.x());
        ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->value() - d.y());
    });
    FormCreate();
}

Tfrm_sys_binviewpic::~Tfrm_sys_binviewpic() = default;

QString Tfrm_sys_binviewpic::currentName() const
{
    // Returns an empty name when no row is available.
    return Qry1->isActive() && !Qry1->isEmpty() ? Qry1->fieldByName(QStringLiteral("sfilename")).asString() : QString();
}

void Tfrm_sys_binviewpic::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // The query runs only on the first show, so showing the window again keeps the current row and
    // page.
    if (m_opened)
        return;
    m_opened = true;
    // Every picture of the record, whatever the letter case of its extension.
    if (!OpenQuery(*Qry1, QStringLiteral("select IID, sfileext, sfilename from ") + m_table + QStringLiteral(" where ifid=")
                              + QString::number(m_owner)
                              + QStringLiteral(" and lower(sfileext) in ('.jpg','.jpeg','.bmp','.png','.gif','.tif','.tiff','.pdf')"
                                               " order by sfilename")))
        return;
    Qry1->fetchAll();
    // Without a matching IID, the current row stays wherever opening left it.
    const int c = Qry1->fieldIndex(QStringLiteral("IID"));
    for (int r = 0; r < Qry1->recordCount(); ++r)
        if (Qry1->value(r, c).toLongLong() == m_first) {
            Qry1->moveTo(r);
            break;
        }
    // The box has its size once the window is laid out.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    showCurrent(0, true);
}

bool Tfrm_sys_binviewpic::showCurrent(int page, bool fit)
{
    // The view is emptied first, so every failure below shows no stale picture.
    m_source.reset();
    Image1->image = QImage();
    Image1->message.clear();
    if (!Qry1->isActive() || Qry1->isEmpty())
        return false;
    const qint64 iid = Qry1->fieldByName(QStringLiteral("IID")).asInteger();
    const QString ext = Qry1->fieldByName(QStringLiteral("sfileext")).asString();
    setWindowTitle(QStringLiteral("图片在线预览-(") + currentName() + QLatin1Char(')'));
    // The buttons are updated before the file is fetched, so navigation still works when this file
    // fails.
    updateButtons();
    BinStore &store = BinStore::instance();
    try {
        // A transfer error here triggers a reconnect and returns without a message.
        if (!store.BinFileExists(m_folder, iid)) {
            ShowError(QStringLiteral("此附件在附件文件夹不存在!"));
            return false;
        }
    } catch (const FtpError &) {
        store.FtpConnect();
        return false;
    }
    // QFileInfo keeps only the last path component of "x"+ext, and mid(1) drops the x. For IID 42
    // and ".png" the file is "42.png" in the temp folder.
    const QString temp = TempFolderPath() + QString::number(iid) + QFileInfo(QStringLiteral("x") + ext).fileName().mid(1);
    // Any earlier copy is removed before the fetch writes the file.
    QFile::remove(temp);
    try {
        store.BinFetchFile(m_folder, iid, temp);
    } catch (const std::exception &) {
        ShowInfo(QStringLiteral("在线预览图片附件失败!"));
        return false;
    }
    auto source = std::make_unique<PictureSource>();
    const bool loaded = source->load(temp, ext);
    // A header that reads but a picture that does not decode is as broken as no header.
    if (!loaded || source->picture(qMax(0, page), QSize(1, 1)).isNull()) {
        Image1->message = QStringLiteral("无法显示“%1”：文件已损坏，或不是能显示的图片。").arg(currentName());
        // The message panel fills the visible box.
        setPictureSize(ScrollBox1->viewport()->size());
        StatusBar1->showMessage(Image1->message);
        return false;
    }
    m_source = std::move(source);
    // Page -1 means the last page. With 5 pages, -1 gives 4 and 7 is clamped to 4.
    m_page = qBound(0, page < 0 ? m_source->pageCount() - 1 : page, m_source->pageCount() - 1);
    const QSize natural = m_source->naturalSize(m_page);
    if (fit) {
        // Fitting also sets m_step, so zooming in or out continues from the fitted step.
        const ViewFit f = FitPicture(natural, ScrollBox1->viewport()->size());
        m_step = f.step;
        setPictureSize(f.size);
    } else {
        setPictureSize(QSize(int(natural.width() * ZoomFactor(m_step)), int(natural.height() * ZoomFactor(m_step))));
    }
    updateButtons();
    return true;
}

void Tfrm_sys_binviewpic::setPictureSize(const QSize &size)
{
    // The picture is produced at the display size, capped at natural, and cached by PictureSource.
    if (m_source)
        Image1->image = m_source->picture(m_page, size);
    // The view is never smaller than 1x1.
    Image1->resize(size.expandedTo(QSize(1, 1)));
    Image1->update();
    if (m_source) {
        // The percentage is displayed width over natural width: 760 of 2000 shows 38%.
        StatusBar1->showMessage(QStringLiteral("%1  第%2/%3页  %4×%5  %6%")
                                    .arg(currentName())
                                    .arg(m_page + 1)
                                    .arg(m_source->pageCount())
                                    .arg(m_source->naturalSize(m_page).width())
                                    .arg(m_source->naturalSize(m_page).height())
                                    .arg(qRound(100.0 * size.width() / qMax(1, m_source->naturalSize(m_page).width()))));
    }
}

void Tfrm_sys_binviewpic::applyZoom(int step)
{
    // The step is stored even without a source.
    m_step = qBound(1, step, 15);
    if (!m_source)
        return;
    const QSize natural = m_source->naturalSize(m_page);
    setPictureSize(QSize(int(natural.width() * ZoomFactor(m_step)), int(natural.height() * ZoomFactor(m_step))));
    updateButtons();
}

void Tfrm_sys_binviewpic::updateButtons()
{
    tlbZoomIn->setEnabled(m_step < 15);
    tlbZoomOut->setEnabled(m_step > 1);
    const bool open = Qry1->isActive() && !Qry1->isEmpty();
    // Previous is enabled when an earlier row exists or the current file has an earlier page; Next
    // mirrors this.
    tlbPre->setEnabled(open && (Qry1->recNo() > 0 || m_page > 0));
    tlbNext->setEnabled(open && (Qry1->recNo() < Qry1->recordCount() - 1 || (m_source && m_page < m_source->pageCount() - 1)));
}

void Tfrm_sys_binviewpic::tlbZoomInClick()
{
    if (m_step < 15)
        applyZoom(m_step + 1);
}

void Tfrm_sys_binviewpic::tlbZoomOutClick()
{
    if (m_step > 1)
        applyZoom(m_step - 1);
}

void Tfrm_sys_binviewpic::tlbZoomOriginClick()
{
    // Step 9 is factor 1.0, the natural size.
    applyZoom(9);
}

void Tfrm_sys_binviewpic::tlbPreClick()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    // Within a multi-page file, pages change first, and each page is fitted anew.
    if (m_source && m_page > 0) {
        m_page -= 1;
        const ViewFit f = FitPicture(m_source->naturalSize(m_page), ScrollBox1->viewport()->size());
        m_step = f.step;
        setPictureSize(f.size);
        updateButtons();
        return;
    }
    if (Qry1->recNo() <= 0)
        return;
    Qry1->prior();
    // The previous row opens at its last page, so stepping back runs through the pages in reverse.
    showCurrent(-1, true);
}

void Tfrm_sys_binviewpic::tlbNextClick()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (m_source && m_page < m_source->pageCount() - 1) {
        m_page += 1;
        const ViewFit f = FitPicture(m_source->naturalSize(m_page), ScrollBox1->viewport()->size());
        m_step = f.step;
        setPictureSize(f.size);
        updateButtons();
        return;
    }
    if (Qry1->recNo() >= Qry1->recordCount() - 1)
        return;
    Qry1->next();
    // The next row opens at its first page.
    showCurrent(0, true);
}

void Tfrm_sys_binviewpic::printTo(QPrinter &printer)
{
    if (!m_source)
        return;
    QPainter p;
    if (!p.begin(&printer))
        return;
    // The whole picture over the whole printable area; the proportions are not kept.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // The picture is produced at the print size, capped at its natural size, and then stretched.
    const QImage img = m_source->picture(m_page, area.size());
    p.drawImage(QRect(QPoint(0, 0), area.size()), img);
    p.end();
}

void Tfrm_sys_binviewpic::tlbPrintClick()
{
    if (!m_source)
        return;
    // High resolution gives the print area, and so the decoded picture, more pixels.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

void Tfrm_sys_binviewpic::keyPressEvent(QKeyEvent *e)
{
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // The keys check the button state, so they obey the same step limits as the buttons.
        if (tlbZoomIn->isEnabled())
            tlbZoomInClick();
        return;
    case Qt::Key_Minus:
        if (tlbZoomOut->isEnabled())
            tlbZoomOutClick();
        return;
    // These keys return to natural size.
    case Qt::Key_Backspace:
    case Qt::Key_Space:
    case Qt::Key_Slash:
        tlbZoomOriginClick();
        return;
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        // Any other key goes to the base form.
        Tfrm_base_dbform::keyPressEvent(e);
    }
}

void Tfrm_sys_binviewpic::changeEvent(QEvent *e)
{
    Tfrm_base_dbform::changeEvent(e);
    // Minimising the viewer minimises the program.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && parentWidget())
        parentWidget()->window()->showMinimized();
}

void ShowPictureViewer(const QString &table, qint64 owner, qint64 iid, const QString &folder, QWidget *parent)
{
    // The viewer lives on the stack; exec() blocks until it closes, and it opens maximised.
    Tfrm_sys_binviewpic viewer(table, owner, iid, folder, parent);
    viewer.setWindowState(viewer.windowState() | Qt::WindowMaximized);
    viewer.exec();
}
