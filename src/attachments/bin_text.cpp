/*
 * Extracts the text of picture and PDF attachments and stores it per attachment id in the
 * category's _BINTEXT table. ReadAttachmentText does the reading: for a PDF it takes each page's
 * text layer and runs OCR on pages that have none, and for a picture file it runs OCR on each
 * frame. ReadMissingTexts runs it in one pass over a category's readable attachments that have no
 * text row yet, and counts the results. BinTextReader does the same work one job at a time:
 * readMissing fills the queue, next fetches one file and reads it on a worker thread, and finish
 * writes the result on the reader's own thread and then calls next again.
 */
#include "attachments/bin_text.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"

#include <QFile>
#include <QThread>
#include <QTimer>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>
#include <QPdfSelection>

#include <memory>
#include <tesseract/baseapi.h>

namespace {

// The accepted extensions, in lower case with the dot. HasReadableText and both SQL IN lists below
// are built from this one table, so adding an extension here widens all of them.
const char *const kTextExts[] = {".jpg", ".jpeg", ".bmp", ".png", ".gif", ".tif", ".tiff", ".pdf"};

QString ocr(tesseract::TessBaseAPI &api, const QImage &picture)
{
    // Tesseract is given one byte per pixel, so every picture is first turned into 8-bit grey.
    // bytesPerLine is passed as the stride because QImage pads each row to 4 bytes: a row 101
    // pixels wide takes 104 bytes.
    const QImage img = picture.convertToFormat(QImage::Format_Grayscale8);
    api.SetImage(img.constBits(), img.width(), img.height(), 1, int(img.bytesPerLine()));
    // The buffer from GetUTF8Text is freed with delete[] through unique_ptr<char[]>. A null result
    // gives an empty string.
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    return text ? QString::fromUtf8(text.get()) : QString();
}

bool initOcr(tesseract::TessBaseAPI &api, QString *error)
{
    // A null data path lets Tesseract use its default data location. Init fails unless both
    // language models load, and in that case the caller gets the message.
    if (api.Init(nullptr, "chi_sim+eng") != 0) {
        if (error)
            *error = QStringLiteral("文字识别的语言数据(chi_sim, eng)没有安装");
        return false;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    return true;
}

} // namespace

bool HasReadableText(const QString &ext)
{
    // Only the argument is lowered, so ".PNG" matches. An extension without the dot never matches.
    const QString e = ext.toLower();
    for (const char *x : kTextExts)
        if (e == QLatin1String(x))
            return true;
    return false;
}

QString ReadAttachmentText(const QString &path, const QString &ext, QString *error)
{
    QStringList pages;
    if (ext.toLower() == QLatin1String(".pdf")) {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None) {
            if (error)
                *error = QStringLiteral("读不出PDF文件");
            return {};
        }
        // The OCR engine is created only when the first page without a text layer is met, so a PDF
        // with text on every page never loads the language data.
        std::unique_ptr<tesseract::TessBaseAPI> api;
        for (int i = 0; i < doc.pageCount(); ++i) {
            QString t = doc.getAllText(i).text().trimmed();
            // A scanned page has no text layer: it is read like a picture.
            if (t.isEmpty()) {
                if (!api) {
                    api = std::make_unique<tesseract::TessBaseAPI>();
                    // Missing language data ends the whole document: the pages already read are
                    // dropped and an empty string is returned.
                    if (!initOcr(*api, error))
                        return {};
                }
                const QSizeF pt = doc.pagePointSize(i);
                // Page sizes are in points (1/72 inch), so rendering at 300 dpi multiplies them by
                // 300/72. An A4 page of 595×842 points becomes 2479×3508 pixels.
                t = ocr(*api, doc.render(i, QSize(int(pt.width() * 300 / 72), int(pt.height() * 300 / 72)))).trimmed();
            }
            // Empty pages are still appended, so the joined text keeps one line break between each
            // pair of pages.
            pages << t;
        }
        return pages.join(QLatin1Char('\n'));
    }
    QImageReader r(path);
    // The format is taken from the content, not the name: the temp files the callers pass have no
    // extension.
    r.setDecideFormatFromContent(true);
    tesseract::TessBaseAPI api;
    if (!initOcr(api, error))
        return {};
    // imageCount can be 0 when the format reports no frame count, so at least one read is tried. A
    // multi-page TIFF gives one block of text per page.
    for (int i = 0; i < qMax(1, r.imageCount()); ++i) {
        if (i > 0 && !r.jumpToNextImage())
            break;
        const QImage img = r.read();
        if (img.isNull()) {
            // Only a failure on the first frame counts as an error. A bad later frame just ends
            // the loop, and the pages read so far are returned.
            if (i == 0 && error)
                *error = QStringLiteral("读不出图片");
            break;
        }
        pages << ocr(api, img).trimmed();
    }
    api.End();
    return pages.join(QLatin1Char('\n'));
}

BinTextRun ReadMissingTexts(const Category &category, const std::function<void(int, int)> &progress)
{
    BinTextRun run;
    Query q;
    QString exts;
    // Builds the quoted list for the IN clause: '.jpg','.jpeg',…,'.pdf'.
    for (const char *x : kTextExts)
        exts += (exts.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('\'') + QLatin1String(x) + QLatin1Char('\'');
    const QString sql = QStringLiteral("select b.iid,b.sfileext from ") + category.binTable() + QStringLiteral(" b where lower(b.sfileext) in (")
                        + exts + QStringLiteral(") and not exists (select 1 from ") + category.prefix
                        + QStringLiteral("_BINTEXT t where t.IID=b.IID) order by b.iid");
    // If the query fails to open, the function returns zero counts.
    if (!OpenQuery(q, sql))
        return run;
    q.fetchAll();
    QList<std::pair<qint64, QString>> todo;
    for (int r = 0; r < q.recordCount(); ++r)
        todo.append({q.value(r, 0).toLongLong(), q.text(r, 1)});
    q.close();
    BinStore &store = BinStore::instance();
    const QString folder = App().category(category).attachRoot;
    for (int i = 0; i < todo.size(); ++i) {
        const auto &[iid, ext] = todo.at(i);
        const QString temp = TempFolderPath() + QStringLiteral("ruvo-text-") + QString::number(iid);
        QString text;
        bool ok = false;
        try {
            store.BinFetchFile(folder, iid, temp);
            QString why;
            text = ReadAttachmentText(temp, ext, &why);
            // Success means that no error text was set. A file that yields empty text still gets
            // an empty row, so later runs do not select it again.
            ok = why.isEmpty();
        } catch (const std::exception &) {
        }
        QFile::remove(temp);
        if (ok) {
            try {
                // A database error counts the attachment as failed, and the loop moves on to the
                // next one.
                ExecSql(q, QStringLiteral("insert into ") + category.prefix + QStringLiteral("_BINTEXT(IID,STEXT) values(")
                               + QString::number(iid) + QStringLiteral(",'") + SqlQuote(text) + QStringLiteral("')"));
                ++run.read;
            } catch (const DbError &) {
                ++run.failed;
            }
        } else {
            ++run.failed;
        }
        // Progress is reported after every attachment, failed or not, so the last call is (total,
        // total). If nothing is missing, there is no call at all.
        if (progress)
            progress(i + 1, int(todo.size()));
    }
    return run;
}

BinTextReader &BinTextReader::instance()
{
    // A function-local static: one reader per process, created on first use.
    static BinTextReader reader;
    return reader;
}

void BinTextReader::readMissing(const Category &category)
{
    // Once a query has thrown, the reader stays off for the rest of the process.
    if (m_disabled)
        return;
    Query q;
    QString exts;
    for (const char *x : kTextExts)
        exts += (exts.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('\'') + QLatin1String(x) + QLatin1Char('\'');
    try {
        q.setSql(QStringLiteral("select b.iid,b.sfileext from ") + category.binTable() + QStringLiteral(" b where lower(b.sfileext) in (")
                 + exts + QStringLiteral(") and not exists (select 1 from ") + category.prefix
                 + QStringLiteral("_BINTEXT t where t.IID=b.IID) order by b.iid"));
        q.open();   // quietly: an older database has no text table
        q.fetchAll();
    } catch (const DbError &) {
        m_disabled = true;
        return;
    }
    for (int r = 0; r < q.recordCount(); ++r) {
        const qint64 iid = q.value(r, 0).toLongLong();
        bool queued = false;
        // A duplicate is detected by id plus category code. A job that next has already taken is
        // no longer in m_queue and can be queued again.
        for (const Job &j : std::as_const(m_queue))
            queued = queued || (j.iid == iid && j.category.code == category.code);
        if (!queued)
            m_queue.append({category, iid, q.text(r, 1)});
    }
    q.close();
    next();
}

void BinTextReader::next()
{
    // Only one job runs at a time. finish clears m_busy and calls next, which chains the queue
    // until it is empty and idle is emitted.
    if (m_busy)
        return;
    if (m_queue.isEmpty()) {
        emit idle();
        return;
    }
    const Job job = m_queue.takeFirst();
    // The temp name includes the category prefix as well as the id, because the queue can hold
    // jobs from several categories.
    const QString temp = TempFolderPath() + QStringLiteral("ruvo-text-%1-%2").arg(job.category.prefix).arg(job.iid);
    try {
        BinStore::instance().BinFetchFile(App().category(job.category).attachRoot, job.iid, temp);
    } catch (const std::exception &) {
        QFile::remove(temp);
        // A failed fetch drops the job. The next one is started through a zero-delay timer, so a
        // long run of failures goes through the event loop instead of recursing.
        QTimer::singleShot(0, this, [this] { next(); });
        return;
    }
    m_busy = true;
    // The worker only reads the temp file. The result comes back through a queued call, so finish
    // and all database work run on the reader's thread.
    QThread *t = QThread::create([this, job, temp] {
        QString why;
        const QString text = ReadAttachmentText(temp, job.ext, &why);
        const bool ok = why.isEmpty();
        QMetaObject::invokeMethod(this, [this, job, temp, text, ok] { finish(job, temp, text, ok); }, Qt::QueuedConnection);
    });
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

void BinTextReader::finish(const Job &job, const QString &temp, const QString &text, bool ok)
{
    // While the shared connection has a transaction open, finish retries every 200 ms. m_busy
    // stays true during that time, so no other job starts.
    Connection *conn = Connection::shared();
    // Never inside a transaction of the window's: a failure would spoil it.
    if (conn && conn->inTransaction()) {
        QTimer::singleShot(200, this, [this, job, temp, text, ok] { finish(job, temp, text, ok); });
        return;
    }
    QFile::remove(temp);
    m_busy = false;
    // Insert errors are ignored. When the text is not written (failure or no connection), the
    // attachment has no row, so a later readMissing queues it again.
    if (ok && conn) {
        try {
            conn->exec(QStringLiteral("insert into ") + job.category.prefix + QStringLiteral("_BINTEXT(IID,STEXT) values(")
                       + QString::number(job.iid) + QStringLiteral(",'") + SqlQuote(text) + QStringLiteral("')"));
        } catch (const DbError &) {
        }
    }
    next();
}
