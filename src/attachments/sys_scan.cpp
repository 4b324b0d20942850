/*
 * Collects the pages a SANE scanner delivers into m_pages, shows one page at a time in a
 * ScanPageView and stores pages as attachments through BinStore. Button1Click clears the batch and
 * starts the scanner, and pageArrived and batchEnded follow its pageScanned and finished signals.
 * ListBox1 holds one item per page, parallel to m_pages, whose text "1" marks a stored page;
 * updateNavigation derives the buttons, labels and stored flag from m_current and that list. The
 * scan options in settings are loaded in FormShow, edited by ChooseScanSettings and written back
 * on FormClose, and PagesToPdf builds the combined PDF.
 */
#include "attachments/sys_scan.h"

#include "attachments/bin_store.h"
#include "attachments/jpeg_codec.h"
#include "common/base_func.h"
#include "forms/screen_settings.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

void ScanPageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ScanPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_image.isNull()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, placeholder);
        return;
    }
    // The page is scaled up or down to fit and keeps its aspect ratio; for example a 1000 x 2000
    // image in a 480 x 560 panel is drawn 280 x 560 at x = (480 - 280) / 2 = 100.
    const QSize s = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

Tfrm_sys_scan::Tfrm_sys_scan(const QString &table, qint64 owner, const QString &folder, QWidget *parent)
    : Tfrm_base_dbform(parent)
    , m_table(table)
    , m_owner(owner)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("frm_sys_scan"));
    setWindowTitle(QStringLiteral("扫描增加附件"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Image = new ScanPageView(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->placeholder = QStringLiteral("请点击“扫描获取图片”按钮扫描");
    Image->setMinimumSize(480, 560);
    dbcbSB = new QComboBox(this);
    dbcbSB->setObjectName(QStringLiteral("dbcbSB"));
    // Each entry's data is its own index (0 .. 5); Button1Click passes the combo index itself to
    // the scanner.
    for (int i = 1; i <= 6; ++i)
        dbcbSB->addItem(QStringLiteral("%1#扫描设备").arg(i), i - 1);
    btnH = button("btnH", QStringLiteral("水平翻转图片"));
    btnV = button("btnV", QStringLiteral("垂直翻图片"));
    Button1 = button("Button1", QStringLiteral("扫描获取图片"));
    btnSave = button("btnSave", QStringLiteral("图片存入附件"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    GoBack = button("GoBack", QStringLiteral("上一张"));
    GoForward = button("GoForward", QStringLiteral("下一张"));
    btnStop = button("btnStop", QStringLiteral("停止扫描"));
    btnSetup = button("btnSetup", QStringLiteral("扫描设置..."));
    chkPdf = new QCheckBox(QStringLiteral("各页合存为一个PDF附件"), this);
    chkPdf->setObjectName(QStringLiteral("chkPdf"));
    Current = new QLabel(this);
    Current->setObjectName(QStringLiteral("Current"));
    lbSum = new QLabel(this);
    lbSum->setObjectName(QStringLiteral("lbSum"));
    lbFlag = new QLabel(QStringLiteral("此图片已存入附件"), this);
    lbFlag->setObjectName(QStringLiteral("lbFlag"));
    lbFlag->setStyleSheet(QStringLiteral("color: red"));
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("扫描设备选择:"), this));
    side->addWidget(dbcbSB);
    side->addWidget(btnSetup);
    side->addWidget(Button1);
    side->addWidget(btnStop);
    side->addSpacing(12);
    side->addWidget(btnH);
    side->addWidget(btnV);
    auto *nav = new QHBoxLayout;
    nav->addWidget(GoBack);
    nav->addWidget(Current);
    nav->addWidget(GoForward);
    side->addLayout(nav);
    side->addWidget(lbSum);
    side->addWidget(lbFlag);
    side->addSpacing(12);
    side->addWidget(new QLabel(QStringLiteral("图片存入的文件名:"), this));
    auto *name = new QHBoxLayout;
    name->addWidget(Edit1);
    name->addWidget(new QLabel(QStringLiteral(".jpg"), this));
    side->addLayout(name);
    side->addWidget(chkPdf);
    side->addWidget(btnSave);
    side->addWidget(lblState);
    side->addStretch();
    side->addWidget(btnClose);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(Image, 1);
    lay->addLayout(side);
    ListBox1->hide();
    lbFlag->hide();
    btnStop->setEnabled(false);

    connect(Button1, &QPushButton::clicked, this, &Tfrm_sys_scan::Button1Click);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_sys_scan::btnSaveClick);
    connect(btnH, &QPushButton::clicked, this, &Tfrm_sys_scan::btnHClick);
    connect(btnV, &QPushButton::clicked, this, &Tfrm_sys_scan::btnVClick);
    connect(GoBack, &QPushButton::clicked, this, &Tfrm_sys_scan::GoBackClick);
    connect(GoForward, &QPushButton::clicked, this, &Tfrm_sys_scan::GoForwardClick);
    connect(btnStop, &QPushButton::clicked, this, &Tfrm_sys_scan::btnStopClick);
    connect(btnSetup, &QPushButton::clicked, this, &Tfrm_sys_scan::btnSetupClick);
    connect(btnClose, &QPushButton::clicked, this, &Tfrm_sys_scan::btnCloseClick);
    // Pages and the end of a batch arrive through these two signals, so the form's state changes
    // between Button1Click and batchEnded.
    connect(&m_scanner, &SaneScanner::pageScanned, this, &Tfrm_sys_scan::pageArrived);
    connect(&m_scanner, &SaneScanner::finished, this, &Tfrm_sys_scan::batchEnded);
    updateNavigation();
    FormCreate();
}

Tfrm_sys_scan::~Tfrm_sys_scan()
{
    // A running batch is cancelled before the scanner member is destroyed along with the form.
    m_scanner.cancel();
}

void Tfrm_sys_scan::FormShow()
{
    Tfrm_base_dbform::FormShow();
    auto s = OpenScreenSettings();
    s->beginGroup(QStringLiteral("frm_sys_scan"));
    // The stored device index is clamped to 0 .. 5, so a bad stored value still selects one of the
    // six entries.
    dbcbSB->setCurrentIndex(qBound(0, s->value(QStringLiteral("dbcbSB"), 0).toInt(), 5));
    settings.source = s->value(QStringLiteral("source")).toString();
    // Resolution 0 and maxPages 0 mean "not chosen": btnSaveClick then uses 100 dpi for the PDF,
    // the setup dialog shows the device's resolution, and the page count spin box shows "不限".
    settings.resolution = s->value(QStringLiteral("resolution"), 0).toInt();
    settings.mode = s->value(QStringLiteral("mode")).toString();
    settings.pageSize = s->value(QStringLiteral("pageSize")).toString();
    settings.maxPages = s->value(QStringLiteral("maxPages"), 0).toInt();
    s->endGroup();
}

void Tfrm_sys_scan::saveSettings()
{
    auto s = OpenScreenSettings();
    s->beginGroup(QStringLiteral("frm_sys_scan"));
    s->setValue(QStringLiteral("dbcbSB"), dbcbSB->currentIndex());
    s->setValue(QStringLiteral("source"), settings.source);
    s->setValue(QStringLiteral("resolution"), settings.resolution);
    s->setValue(QStringLiteral("mode"), settings.mode);
    s->setValue(QStringLiteral("pageSize"), settings.pageSize);
    s->setValue(QStringLiteral("maxPages"), settings.maxPages);
    s->endGroup();
    s->sync();
}

void Tfrm_sys_scan::FormClose()
{
    // The batch is stopped before the settings are saved and the base class closes the form.
    m_scanner.cancel();
    saveSettings();
    Tfrm_base_dbform::FormClose();
}

void Tfrm_sys_scan::Button1Click()
{
    // Edit1 is cleared before the checks, so if the scanner fails to start the number stays empty
    // and btnSaveClick does nothing.
    Edit1->clear();
    if (dbcbSB->currentIndex() < 0 || m_scanner.isRunning())
        return;
    // The previous batch, its stored marks and the shown page are dropped before the new batch
    // starts, keeping m_pages and ListBox1 the same length.
    m_pages.clear();
    ListBox1->clear();
    m_current = -1;
    Image->setImage(QImage());
    lblState->clear();
    updateNavigation();
    QString why;
    if (!m_scanner.start(dbcbSB->currentIndex(), settings, &why)) {
        lblState->setText(why);
        ShowInfo(QStringLiteral("检测不到扫描仪！"));
        return;
    }
    lblState->setText(QStringLiteral("正在扫描……"));
    btnStop->setEnabled(true);
    Button1->setEnabled(false);
    // The suggested file number is the table's largest iid plus one; for example a largest iid of
    // 41 gives "42", and an empty table (no maximum) gives "1".
    if (OpenQuery(*Qry, QStringLiteral("select max(iid)+1 from ") + m_table)) {
        const QString n = Qry->isEmpty() ? QString() : Qry->text(0, 0).trimmed();
        Edit1->setText(n.isEmpty() ? QStringLiteral("1") : n);
    }
    Qry->close();
}

void Tfrm_sys_scan::pageArrived(const QImage &page)
{
    m_pages.append(page);
    // Each new page starts unstored ("0"), at the same index as its image in m_pages.
    ListBox1->addItem(QStringLiteral("0"));
    // Only the first page of a batch is shown at once; later pages only update the counts and
    // buttons, so the page being viewed stays put.
    if (m_pages.size() == 1)
        showPage(0);
    else
        updateNavigation();
}

void Tfrm_sys_scan::batchEnded(const QString &error)
{
    btnStop->setEnabled(false);
    Button1->setEnabled(true);
    // An empty error clears the "正在扫描……" text; otherwise the reason the batch stopped stays on the
    // label.
    lblState->setText(error.isEmpty() ? QString() : QStringLiteral("扫描中断：") + error);
}

void Tfrm_sys_scan::showPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_current = index;
    Image->setImage(m_pages.at(index));
    updateNavigation();
}

void Tfrm_sys_scan::updateNavigation()
{
    const int n = int(m_pages.size());
    // With no page m_current is -1, so both arrows are disabled and the page number is blank.
    GoBack->setEnabled(m_current > 0);
    GoForward->setEnabled(m_current >= 0 && m_current < n - 1);
    Current->setText(m_current >= 0 ? QString::number(m_current + 1) : QString());
    lbSum->setText(QStringLiteral("共%1个扫描图片").arg(n));
    // The item check guards against a missing list item; a stored page hides nothing but disables
    // btnSave, so the same page cannot be stored twice from this form.
    const bool stored = m_current >= 0 && ListBox1->item(m_current) && ListBox1->item(m_current)->text() == QLatin1String("1");
    lbFlag->setVisible(stored);
    btnSave->setEnabled(!stored);
}

void Tfrm_sys_scan::GoBackClick()
{
    if (m_current > 0)
        showPage(m_current - 1);
}

void Tfrm_sys_scan::GoForwardClick()
{
    if (m_current + 1 < m_pages.size())
        showPage(m_current + 1);
}

void Tfrm_sys_scan::btnHClick()
{
    if (m_current < 0)
        return;
    // The flipped image replaces the page in m_pages, so a later save stores it flipped; its
    // stored mark is not reset.
    m_pages[m_current] = m_pages.at(m_current).mirrored(true, false);
    Image->setImage(m_pages.at(m_current));
}

void Tfrm_sys_scan::btnVClick()
{
    if (m_current < 0)
        return;
    m_pages[m_current] = m_pages.at(m_current).mirrored(false, true);
    Image->setImage(m_pages.at(m_current));
}

QString Tfrm_sys_scan::pageName(int index) const
{
    const QString number = Edit1->text().trimmed();
    // A batch of one page is named "42.jpg" and a longer batch "42_3.jpg" for index 2; the batch
    // size at the moment of saving decides, so a first page stored as "42.jpg" is followed by
    // "42_2.jpg" if more pages arrive.
    if (m_pages.size() == 1)
        return number + QStringLiteral(".jpg");
    return number + QLatin1Char('_') + QString::number(index + 1) + QStringLiteral(".jpg");
}

void Tfrm_sys_scan::btnSaveClick()
{
    const QString number = Edit1->text().trimmed();
    if (number.isEmpty() || m_current < 0)
        return;
    BinStore &store = BinStore::instance();
    // In PDF mode every page of the batch goes into a single attachment, whichever page is shown.
    if (chkPdf->isChecked()) {
        // Every page of the batch in one document named after the number.
        const QString name = number + QStringLiteral(".pdf");
        const QByteArray pdf = PagesToPdf(m_pages, settings.resolution > 0 ? settings.resolution : 100);
        if (pdf.isEmpty() || !store.BinAdd(m_table, m_folder, m_owner, name, QStringLiteral(".pdf"), BinStore::Content::data(pdf))) {
            lblState->setText(store.lastError());
            ShowInfo(QStringLiteral("当前显示图片") + name + QStringLiteral("存入附件失败!"));
            return;
        }
        // After one PDF is stored, every page counts as stored, so btnSave stays disabled on all
        // of them until a new batch starts.
        for (int i = 0; i < ListBox1->count(); ++i)
            ListBox1->item(i)->setText(QStringLiteral("1"));
        updateNavigation();
        return;
    }
    const QString name = pageName(m_current);
    // The current page is encoded as a JPEG at quality 80; an empty result counts as a failure,
    // like a failed BinAdd.
    const QByteArray jpeg = EncodeJpeg(m_pages.at(m_current), 80);
    if (jpeg.isEmpty() || !store.BinAdd(m_table, m_folder, m_owner, name, QStringLiteral(".jpg"), BinStore::Content::data(jpeg))) {
        lblState->setText(store.lastError());
        ShowInfo(QStringLiteral("当前显示图片") + name + QStringLiteral("存入附件失败!"));
        return;
    }
    ListBox1->item(m_current)->setText(QStringLiteral("1"));
    updateNavigation();
}

void Tfrm_sys_scan::btnStopClick()
{
    m_scanner.cancel();
}

void Tfrm_sys_scan::btnSetupClick()
{
    // The return value is not used; settings change only when the dialog is accepted.
    ChooseScanSettings(dbcbSB->currentIndex(), settings, this);
}

void Tfrm_sys_scan::btnCloseClick()
{
    close();
}

bool ChooseScanSettings(int device, ScanSettings &settings, QWidget *parent)
{
    // No options for the device means no scanner answered, and the dialog is not shown.
    const std::optional<ScanDeviceOptions> o = SaneScanner::deviceOptions(device);
    if (!o) {
        ShowInfo(QStringLiteral("检测不到扫描仪！"));
        return false;
    }
    QDialog d(parent);
    d.setObjectName(QStringLiteral("frm_scan_setup"));
    d.setWindowTitle(QStringLiteral("扫描设置"));
    auto *form = new QFormLayout(&d);
    auto *source = new QComboBox(&d);
    source->setObjectName(QStringLiteral("cbSource"));
    source->addItem(QStringLiteral("(设备默认)"), QString());
    // Feeder and flatbed names are shown translated, but each entry's data keeps the device's own
    // name, and that name is what lands in settings.source.
    for (const QString &s : o->sources)
        source->addItem(s == QLatin1String("Flatbed") ? QStringLiteral("平板") :
                        s.contains(QLatin1String("Feeder")) ? QStringLiteral("送纸器") : s, s);
    // findData returns -1 for an unknown or empty stored value, and qMax turns that into entry 0,
    // the device default.
    source->setCurrentIndex(qMax(0, source->findData(settings.source)));
    auto *mode = new QComboBox(&d);
    mode->setObjectName(QStringLiteral("cbMode"));
    mode->addItem(QStringLiteral("(设备默认)"), QString());
    for (const QString &m : o->modes)
        mode->addItem(m == QLatin1String("Color") ? QStringLiteral("彩色") :
                      m == QLatin1String("Gray") ? QStringLiteral("灰度") :
                      m == QLatin1String("Lineart") ? QStringLiteral("黑白") : m, m);
    mode->setCurrentIndex(qMax(0, mode->findData(settings.mode)));
    auto *dpi = new QSpinBox(&d);
    dpi->setObjectName(QStringLiteral("spResolution"));
    // The range comes from the device's list of resolutions when it has one, otherwise from its
    // minimum and maximum; for example {75, 150, 300} gives 75 .. 300. The lower bound is at least
    // 1 and the upper bound never falls below it.
    const int lo = o->resolutions.isEmpty() ? o->minResolution : *std::min_element(o->resolutions.begin(), o->resolutions.end());
    const int hi = o->resolutions.isEmpty() ? o->maxResolution : *std::max_element(o->resolutions.begin(), o->resolutions.end());
    dpi->setRange(qMax(1, lo), qMax(qMax(1, lo), hi));
    dpi->setSuffix(QStringLiteral(" dpi"));
    // A stored 0 shows the device's current resolution; a stored value outside the range is
    // clamped by the spin box.
    dpi->setValue(settings.resolution > 0 ? settings.resolution : o->resolution);
    auto *page = new QComboBox(&d);
    page->setObjectName(QStringLiteral("cbPage"));
    page->addItem(QStringLiteral("整个扫描区"), QString());
    for (const char *p : {"A4", "A5", "B5", "Letter"})
        page->addItem(QString::fromLatin1(p), QString::fromLatin1(p));
    page->setCurrentIndex(qMax(0, page->findData(settings.pageSize)));
    auto *pages = new QSpinBox(&d);
    pages->setObjectName(QStringLiteral("spMaxPages"));
    pages->setRange(0, 9999);
    pages->setSpecialValueText(QStringLiteral("不限"));
    pages->setValue(settings.maxPages);
    form->addRow(QStringLiteral("纸张来源"), source);
    form->addRow(QStringLiteral("色彩"), mode);
    form->addRow(QStringLiteral("分辨率"), dpi);
    form->addRow(QStringLiteral("纸张大小"), page);
    form->addRow(QStringLiteral("送纸器最多页数"), pages);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (d.exec() != QDialog::Accepted)
        return false;
    // Written back only after OK, so cancelling leaves the caller's settings untouched.
    settings.source = source->currentData().toString();
    settings.mode = mode->currentData().toString();
    settings.resolution = dpi->value();
    settings.pageSize = page->currentData().toString();
    settings.maxPages = pages->value();
    return true;
}

QByteArray PagesToPdf(const QList<QImage> &pages, int dpi)
{
    if (pages.isEmpty())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        for (int i = 0; i < pages.size(); ++i) {
            const QImage &img = pages.at(i);
            // Each page is sized from its pixels at dpi; for example 850 x 1100 pixels at 100 dpi
            // give 215.9 x 279.4 mm.
            const QSizeF mm(img.width() * 25.4 / dpi, img.height() * 25.4 / dpi);
            // The page size is set before begin for the first page and before newPage for later
            // ones, since the writer applies it to the page it starts next.
            pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter));
            if (i == 0) {
                if (!p.begin(&pdf))
                    return {};
            } else {
                pdf.newPage();
            }
            // With the writer at dpi and no margins, one image pixel is one device unit, so the
            // rectangle of the image's pixel size fills the page.
            p.drawImage(QRect(QPoint(0, 0), img.size()), img);
        }
        p.end();
    }
    // The inner block ends the painter and destroys the writer before the buffer is read, so the
    // returned bytes hold the finished document.
    return buffer.data();
}
