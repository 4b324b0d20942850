#include "attachments/bin_text.h"

#include "attachments/bin_store.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>
#include <QPdfSelection>

#include <memory>
#include <tesseract/baseapi.h>

namespace {

const char *const kTextExts[] = {".jpg", ".jpeg", ".bmp", ".png", ".gif", ".tif", ".tiff", ".pdf"};

QString ocr(tesseract::TessBaseAPI &api, const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_Grayscale8);
    api.SetImage(img.constBits(), img.width(), img.height(), 1, int(img.bytesPerLine()));
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    return text ? QString::fromUtf8(text.get()) : QString();
}

bool initOcr(tesseract::TessBaseAPI &api, QString *error)
{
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
        std::unique_ptr<tesseract::TessBaseAPI> api;
        for (int i = 0; i < doc.pageCount(); ++i) {
            QString t = doc.getAllText(i).text().trimmed();
            // A scanned page has no text layer: it is read like a picture.
            if (t.isEmpty()) {
                if (!api) {
                    api = std::make_unique<tesseract::TessBaseAPI>();
                    if (!initOcr(*api, error))
                        return {};
                }
                const QSizeF pt = doc.pagePointSize(i);
                t = ocr(*api, doc.render(i, QSize(int(pt.width() * 300 / 72), int(pt.height() * 300 / 72)))).trimmed();
            }
            pages << t;
        }
        return pages.join(QLatin1Char('\n'));
    }
    QImageReader r(path);
    r.setDecideFormatFromContent(true);
    tesseract::TessBaseAPI api;
    if (!initOcr(api, error))
        return {};
    for (int i = 0; i < qMax(1, r.imageCount()); ++i) {
        if (i > 0 && !r.jumpToNextImage())
            break;
        const QImage img = r.read();
        if (img.isNull()) {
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
    for (const char *x : kTextExts)
        exts += (exts.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('\'') + QLatin1String(x) + QLatin1Char('\'');
    const QString sql = QStringLiteral("select b.iid,b.sfileext from ") + category.binTable() + QStringLiteral(" b where lower(b.sfileext) in (")
                        + exts + QStringLiteral(") and not exists (select 1 from ") + category.prefix
                        + QStringLiteral("_BINTEXT t where t.IID=b.IID) order by b.iid");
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
            ok = why.isEmpty();
        } catch (const std::exception &) {
        }
        QFile::remove(temp);
        if (ok) {
            try {
                ExecSql(q, QStringLiteral("insert into ") + category.prefix + QStringLiteral("_BINTEXT(IID,STEXT) values(")
                               + QString::number(iid) + QStringLiteral(",'") + SqlQuote(text) + QStringLiteral("')"));
                ++run.read;
            } catch (const DbError &) {
                ++run.failed;
            }
        } else {
            ++run.failed;
        }
        if (progress)
            progress(i + 1, int(todo.size()));
    }
    return run;
}
