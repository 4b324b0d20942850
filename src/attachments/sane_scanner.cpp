/*
 * Drives scanners through the SANE C API. The static devices() and deviceOptions() calls open a
 * device only briefly. start() opens the device, stores its handle under m_lock and runs work() on
 * a QThread. work() applies the settings, reads pages with sane_start/sane_read, turns each frame
 * into a QImage and emits pageScanned for it. At the end it closes the handle under the lock and
 * emits finished. cancel() may run on another thread at any time. Because the signals are emitted
 * on the worker thread, receivers living in the GUI thread get them through queued connections.
 */
#include "attachments/sane_scanner.h"

#include <QThread>

#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

namespace {

bool ensureInit()
{
    // The static is initialised once per process, thread-safely, so sane_init runs at most once. A
    // failed init is remembered, and later calls return false without retrying.
    static const bool ok = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }();
    return ok;
}

QString statusText(SANE_Status s)
{
    return QString::fromLocal8Bit(sane_strstatus(s));
}

// The option of that name, or -1.
int findOption(SANE_Handle h, const char *name, const SANE_Option_Descriptor **out = nullptr)
{
    // Option 0 holds the option count, which includes option 0 itself, so the search starts at 1.
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        // An inactive option counts as absent, so the setters leave it alone and getNumber returns
        // its fallback.
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
            if (out)
                *out = d;
            return i;
        }
    }
    return -1;
}

void setString(SANE_Handle h, const char *name, const QString &value)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, name, &d);
    // An empty value keeps the device's default, and a non-string option is not touched.
    if (i < 0 || value.isEmpty() || d->type != SANE_TYPE_STRING)
        return;
    // The buffer is zero-filled and at least the descriptor size. For a size of 32 and "Color" (6
    // bytes with the terminator), it is 32 bytes and stays NUL-terminated.
    std::vector<char> buf(size_t(qMax<SANE_Int>(d->size, SANE_Int(value.toUtf8().size() + 1))), 0);
    const QByteArray v = value.toUtf8();
    std::memcpy(buf.data(), v.constData(), size_t(v.size()));
    // The status is not checked, so a value the device rejects silently leaves its previous
    // setting.
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
}

void setNumber(SANE_Handle h, const char *name, double value)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, name, &d);
    if (i < 0)
        return;
    // Fixed options take SANE_FIX. Integer options truncate, so 300.7 becomes 300.
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(value);
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr);
}

double getNumber(SANE_Handle h, const char *name, double fallback)
{
    const SANE_Option_Descriptor *d = nullptr;
    const int i = findOption(h, name, &d);
    SANE_Word w = 0;
    if (i < 0 || sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return fallback;
    // Fixed words are unfixed back to double. A missing option or a failed read returns the
    // fallback instead.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

QStringList stringList(SANE_Handle h, const char *name)
{
    const SANE_Option_Descriptor *d = nullptr;
    QStringList l;
    if (findOption(h, name, &d) < 0 || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return l;
    // The constraint list ends with a null pointer.
    for (const SANE_String_Const *s = d->constraint.string_list; s && *s; ++s)
        l << QString::fromUtf8(*s);
    return l;
}

// Page sizes in millimetres.
bool pageSizeMm(const QString &name, double *w, double *h)
{
    // Names match case-insensitively, so "a4" finds A4. An empty or unknown name returns false and
    // the scan area is left unchanged.
    static const struct { const char *name; double w, h; } sizes[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};
    for (const auto &s : sizes)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            *w = s.w;
            *h = s.h;
            return true;
        }
    return false;
}

// One frame into a picture. Lines may be unknown (-1) until the end.
QImage toImage(const SANE_Parameters &p, const QByteArray &data)
{
    const int bpl = p.bytes_per_line;
    if (bpl <= 0 || p.pixels_per_line <= 0)
        return {};
    // The line count comes from the bytes received, not from p.lines, which can be -1. Integer
    // division drops a partial last line; 7440-byte lines and 26,099,520 bytes give 3508 lines.
    const int lines = int(data.size() / bpl);
    const int w = p.pixels_per_line;
    const auto *src = reinterpret_cast<const uchar *>(data.constData());
    if (p.format == SANE_FRAME_RGB) {
        QImage img(w, lines, QImage::Format_RGB888);
        for (int y = 0; y < lines; ++y) {
            const uchar *row = src + qsizetype(y) * bpl;
            uchar *dst = img.scanLine(y);
            // At depth 8 each pixel is copied as three bytes. At depth 16 the byte at x*2+1 of
            // each two-byte sample is kept.
            if (p.depth == 8) {
                std::memcpy(dst, row, size_t(w) * 3);
            } else if (p.depth == 16) {
                for (int x = 0; x < w * 3; ++x)
                    dst[x] = row[x * 2 + 1];   // high byte (little-endian samples)
            }
        }
        return img;
    }
    if (p.format == SANE_FRAME_GRAY) {
        QImage img(w, lines, QImage::Format_Grayscale8);
        for (int y = 0; y < lines; ++y) {
            const uchar *row = src + qsizetype(y) * bpl;
            uchar *dst = img.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // At depth 1, pixel x is bit 7-(x%8) of byte x/8. For x=10 that is byte 1 with
                // mask 0x20. Any depth other than 1 or 8 is read as 16-bit.
                if (p.depth == 1)
                    dst[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;   // 1 is black
                else if (p.depth == 8)
                    dst[x] = row[x];
                else
                    dst[x] = row[x * 2 + 1];
            }
        }
        return img;
    }
    // Any other frame format yields a null image, which work() reports as an unsupported format.
    return {};
}

} // namespace

SaneScanner::SaneScanner(QObject *parent)
    : QObject(parent)
{
}

SaneScanner::~SaneScanner()
{
    // Cancelling first makes a blocked sane_read return, so wait() can see work() end.
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

QStringList SaneScanner::devices()
{
    QStringList names;
    // Without a working SANE there are no devices.
    if (!ensureInit())
        return names;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. The list stays owned by SANE.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return names;
    for (const SANE_Device **d = list; *d; ++d)
        names << QString::fromUtf8((*d)->name);
    return names;
}

std::optional<ScanDeviceOptions> SaneScanner::deviceOptions(int index)
{
    // Indexes follow the order of a fresh enumeration, so an index is only meaningful while that
    // list is unchanged.
    const QStringList names = devices();
    if (index < 0 || index >= names.size())
        return std::nullopt;
    SANE_Handle h = nullptr;
    // The device is opened only to read its options. It is closed before returning, on every path
    // past this point.
    if (sane_open(names.at(index).toUtf8().constData(), &h) != SANE_STATUS_GOOD)
        return std::nullopt;
    ScanDeviceOptions o;
    o.sources = stringList(h, SANE_NAME_SCAN_SOURCE);
    o.modes = stringList(h, SANE_NAME_SCAN_MODE);
    const SANE_Option_Descriptor *d = nullptr;
    if (findOption(h, SANE_NAME_SCAN_RESOLUTION, &d) >= 0) {
        // Fixed values are truncated to whole dpi, so 299.9 becomes 299.
        auto num = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w)) : int(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            o.minResolution = num(d->constraint.range->min);
            o.maxResolution = num(d->constraint.range->max);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // Element 0 of a word list is its length, and the values follow at 1 to that length.
            for (int i = 1; i <= d->constraint.word_list[0]; ++i)
                o.resolutions << num(d->constraint.word_list[i]);
        }
        // This is the current resolution, or 0 when it cannot be read.
        o.resolution = int(getNumber(h, SANE_NAME_SCAN_RESOLUTION, 0));
    }
    sane_close(h);
    return o;
}

bool SaneScanner::start(int index, const ScanSettings &settings, QString *error)
{
    // m_running is set only here and cleared only at the end of work(), so one scanner object runs
    // one batch at a time.
    if (m_running) {
        if (error)
            *error = QStringLiteral("正在扫描");
        return false;
    }
    const QStringList names = devices();
    if (index < 0 || index >= names.size()) {
        if (error)
            *error = QStringLiteral("没有第%1台扫描设备").arg(index + 1);
        return false;
    }
    SANE_Handle h = nullptr;
    // From here the handle belongs to the batch, and work() closes it.
    const SANE_Status s = sane_open(names.at(index).toUtf8().constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(s);
        return false;
    }
    {
        // Storing the handle under the lock lets cancel() see either this handle or null, never a
        // closed one.
        QMutexLocker lock(&m_lock);
        m_handle = h;
    }
    // The flag is reset before the thread starts, so a cancel of the previous batch does not stop
    // this one.
    m_cancel = false;
    m_running = true;
    // The previous batch has ended because m_running was false, but its QThread object still
    // exists; wait() returns at once and the object is freed. The lambda keeps its own copy of
    // settings.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_thread = QThread::create([this, settings] { work(settings); });
    m_thread->start();
    return true;
}

void SaneScanner::cancel()
{
    // The flag is set before taking the lock, so the page loop stops even when no device is open
    // yet.
    m_cancel = true;
    // Allowed from another thread: a read in progress returns SANE_STATUS_CANCELLED.
    QMutexLocker lock(&m_lock);
    if (m_handle)
        sane_cancel(static_cast<SANE_Handle>(m_handle));
}

void SaneScanner::work(const ScanSettings &settings)
{
    // m_handle is set before the thread starts and cleared only at the end of this function, so
    // reading it here without the lock is consistent.
    auto h = static_cast<SANE_Handle>(m_handle);
    setString(h, SANE_NAME_SCAN_SOURCE, settings.source);
    setString(h, SANE_NAME_SCAN_MODE, settings.mode);
    if (settings.resolution > 0)
        setNumber(h, SANE_NAME_SCAN_RESOLUTION, settings.resolution);
    double pw = 0, ph = 0;
    // For a known page size the scan area runs from 0,0 to its width and height in millimetres.
    // For A5 that is 148 by 210.
    if (pageSizeMm(settings.pageSize, &pw, &ph)) {
        setNumber(h, SANE_NAME_SCAN_TL_X, 0);
        setNumber(h, SANE_NAME_SCAN_TL_Y, 0);
        setNumber(h, SANE_NAME_SCAN_BR_X, pw);
        setNumber(h, SANE_NAME_SCAN_BR_Y, ph);
    }
    // A flatbed gives one page a start; a feeder goes on until it is empty.
    const bool feeder = settings.source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive)
                        || settings.source.contains(QLatin1String("ADF"), Qt::CaseInsensitive);
    QString error;
    int pages = 0;
    // One 64 KiB buffer is reused for every read of every page.
    std::vector<SANE_Byte> buf(1 << 16);
    while (!m_cancel) {
        SANE_Status st = sane_start(h);
        // An empty feeder before the first page is an error. After at least one page it is the
        // normal end of the batch.
        if (st == SANE_STATUS_NO_DOCS) {
            if (pages == 0)
                error = QStringLiteral("送纸器里没有纸");
            break;
        }
        if (st != SANE_STATUS_GOOD) {
            // A start interrupted by cancel() ends the batch without an error.
            if (st != SANE_STATUS_CANCELLED)
                error = statusText(st);
            break;
        }
        SANE_Parameters p{};
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD) {
            error = QStringLiteral("读不出扫描参数");
            break;
        }
        QByteArray data;
        // The reserve happens only when the device announces the number of lines.
        if (p.lines > 0)
            data.reserve(qsizetype(p.lines) * p.bytes_per_line);
        SANE_Int len = 0;
        // Reading continues while the status is good. SANE_STATUS_EOF marks the end of the frame,
        // and any other status ends the batch.
        while ((st = sane_read(h, buf.data(), SANE_Int(buf.size()), &len)) == SANE_STATUS_GOOD)
            data.append(reinterpret_cast<const char *>(buf.data()), len);
        // A page interrupted by cancel is dropped, not emitted.
        if (st == SANE_STATUS_CANCELLED || m_cancel)
            break;
        if (st != SANE_STATUS_EOF) {
            error = statusText(st);
            break;
        }
        const QImage page = toImage(p, data);
        if (page.isNull()) {
            error = QStringLiteral("不支持这种扫描格式");
            break;
        }
        ++pages;
        emit pageScanned(page);
        // A flatbed stops after one page. A feeder stops at maxPages when that is above 0, so with
        // 3 it stops after the third page.
        if (!feeder || (settings.maxPages > 0 && pages >= settings.maxPages))
            break;
    }
    {
        QMutexLocker lock(&m_lock);
        // Cancel and close happen under the lock, so a concurrent cancel() never calls sane_cancel
        // on a closed handle.
        sane_cancel(h);
        sane_close(h);
        m_handle = nullptr;
    }
    // m_running is cleared before finished is emitted, so a handler for finished may call start()
    // again.
    m_running = false;
    emit finished(error);
}
