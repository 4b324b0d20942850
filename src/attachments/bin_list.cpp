/*
 * Gives the attachment lists their content: one of eight drawn type pictures per extension, the
 * rows of a record's attachments, the file-dialog filters, and background thumbnails for picture
 * attachments. BinListFill stores each row's IID as the item's data; BinItemIid reads it back, and
 * RequestThumbnails uses it both to find the stored file and to find the item again when a
 * thumbnail is ready. Type pictures are drawn once per index and kept for the process, while
 * thumbnails are cached as PNG files under the user's cache folder.
 */
#include "attachments/bin_list.h"

#include "common/base_func.h"
#include "common/dataset.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>

// The match is case-insensitive and expects the leading dot, as the extension column holds it;
// only the listed extensions get a picture of their own, and any other gets 7.
int BinImageIndex(const QString &ext)
{
    const QString e = ext.toLower();
    if (e == QLatin1String(".doc") || e == QLatin1String(".docx"))
        return 0;
    if (e == QLatin1String(".xls") || e == QLatin1String(".xlsx"))
        return 1;
    if (e == QLatin1String(".ppt") || e == QLatin1String(".pptx"))
        return 2;
    if (e == QLatin1String(".jpg") || e == QLatin1String(".bmp") || e == QLatin1String(".gif"))
        return 3;
    if (e == QLatin1String(".rar") || e == QLatin1String(".zip"))
        return 4;
    if (e == QLatin1String(".pdf"))
        return 5;
    if (e == QLatin1String(".dwg"))
        return 6;
    return 7;
}

namespace {

// A sheet of paper with a folded corner, a coloured band and a short mark on it.
QPixmap drawPicture(int index, int size)
{
    // Indexed by BinImageIndex's value; index 3 draws a landscape and index 7 draws lines, so
    // neither uses its mark, and only index 3 uses its band colour.
    static const struct { const char *mark; QRgb band; } kinds[8] = {
        {"W", 0x2b579a}, {"X", 0x217346}, {"P", 0xd24726}, {"", 0x3b8fd9},
        {"ZIP", 0x8a6d3b}, {"PDF", 0xc4161c}, {"DWG", 0x00838f}, {"", 0x9e9e9e},
    };
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The folded corner takes 28% of the side, 8.96 px at 32 px, cut from the sheet's top right.
    const qreal fold = s * 0.28;
    QPainterPath sheet;
    sheet.moveTo(s * 0.14, s * 0.04);
    sheet.lineTo(s * 0.86 - fold, s * 0.04);
    sheet.lineTo(s * 0.86, s * 0.04 + fold);
    sheet.lineTo(s * 0.86, s * 0.96);
    sheet.lineTo(s * 0.14, s * 0.96);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), qMax(1.0, s / 32)));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xdd, 0xdd, 0xdd));
    QPainterPath corner;
    corner.moveTo(s * 0.86 - fold, s * 0.04);
    corner.lineTo(s * 0.86 - fold, s * 0.04 + fold);
    corner.lineTo(s * 0.86, s * 0.04 + fold);
    corner.closeSubpath();
    p.drawPath(corner);

    // The caller keeps index within 0..7, the size of kinds.
    const QColor band = QColor::fromRgb(kinds[index].band);
    if (index == 3) {
        // A small landscape: sky, sun and a hill.
        const QRectF r(s * 0.22, s * 0.42, s * 0.56, s * 0.42);
        p.setPen(Qt::NoPen);
        p.setBrush(band.lighter(150));
        p.drawRect(r);
        p.setBrush(QColor(0xf5, 0xb9, 0x00));
        p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), s * 0.07, s * 0.07);
        p.setBrush(QColor(0x38, 0x8e, 0x3c));
        QPainterPath hill;
        hill.moveTo(r.bottomLeft());
        hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.35);
        hill.lineTo(r.right(), r.bottom());
        hill.closeSubpath();
        p.drawPath(hill);
    } else if (index == 7) {
        p.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), qMax(1.0, s / 24)));
        for (int i = 0; i < 4; ++i) {
            const qreal y = s * (0.45 + i * 0.12);
            p.drawLine(QPointF(s * 0.24, y), QPointF(s * 0.76, y));
        }
    } else {
        const QRectF r(s * 0.04, s * 0.46, s * 0.7, s * 0.34);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(r, s * 0.05, s * 0.05);
        QFont f = p.font();
        f.setBold(true);
        // Three-letter marks get a smaller font so they fit the band: at 32 px that is int(7.04) =
        // 7 px against int(9.6) = 9 px for "W", "X" or "P".
        f.setPixelSize(int(s * (qstrlen(kinds[index].mark) > 1 ? 0.22 : 0.3)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(kinds[index].mark));
    }
    return pm;
}

} // namespace

QIcon BinIcon(int index)
{
    // Each index is drawn at most once per process; later calls return the cached icon, and an
    // out-of-range index shows as "anything else".
    static QIcon icons[8];
    if (index < 0 || index > 7)
        index = 7;
    // Both sizes go into one icon so the view picks the 32 or 16 pixel drawing without scaling.
    if (icons[index].isNull()) {
        icons[index].addPixmap(drawPicture(index, 32));
        icons[index].addPixmap(drawPicture(index, 16));
    }
    return icons[index];
}

void BinListFill(QListWidget *list, Query &query, const QString &table, qint64 owner)
{
    // Clearing comes first, so a failed query or an owner of 0 leaves an empty list rather than
    // the previous record's attachments.
    list->clear();
    if (owner == 0)
        return;
    // A failed query leaves the list empty; the query is left as OpenQuery returned it.
    if (!OpenQuery(query, QStringLiteral("select iid,sfilename,sfileext from ") + table + QStringLiteral(" where ifid=")
                              + QString::number(owner) + QStringLiteral(" order by sfilename")))
        return;
    query.fetchAll();
    for (int r = 0; r < query.recordCount(); ++r) {
        // Columns follow the select: 0 IID, 1 shown name, 2 extension; the list takes ownership of
        // the item.
        auto *item = new QListWidgetItem(BinIcon(BinImageIndex(query.text(r, 2))), query.text(r, 1), list);
        item->setData(Qt::UserRole, query.text(r, 0));
    }
    query.close();
}

qint64 BinItemIid(const QListWidgetItem *item)
{
    // The IID is kept as text; a null item or text that is not a number gives 0.
    return item ? item->data(Qt::UserRole).toString().toLongLong() : 0;
}

QStringList BinFileFilters()
{
    // Each extension yields a lower-case and an upper-case pattern, so "jpg" gives "*.jpg *.JPG";
    // mixed case such as "*.Jpg" is matched by neither.
    auto both = [](std::initializer_list<const char *> exts) {
        QStringList l;
        for (const char *e : exts)
            l << QStringLiteral("*.") + QString::fromLatin1(e) << QStringLiteral("*.") + QString::fromLatin1(e).toUpper();
        return l.join(QLatin1Char(' '));
    };
    return {QStringLiteral("所有文件 (*)"), QStringLiteral("JPEG图片文件 (") + both({"jpg", "jpeg", "jpe"}) + QLatin1Char(')'),
            QStringLiteral("PDF文件 (") + both({"pdf"}) + QLatin1Char(')'),
            QStringLiteral("WORD文件 (") + both({"doc", "docx"}) + QLatin1Char(')'),
            QStringLiteral("EXCEL文件 (") + both({"xls", "xlsx"}) + QLatin1Char(')')};
}

namespace {

// The cached small picture of a file, named after its path, size and time.
QString thumbnailPath(const QFileInfo &fi)
{
    // Computed once; the folder is created only when the first thumbnail is saved.
    static const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbs");
    // Any change of the file's path, size or modification time gives a new key, so an edited file
    // gets a fresh thumbnail and the old one is simply never read again.
    const QByteArray key = (fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|')
                            + QString::number(fi.lastModified().toMSecsSinceEpoch()))
                               .toUtf8();
    return dir + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".png");
}

QImage makeThumbnail(const QString &file, int side)
{
    const QFileInfo fi(file);
    const QString cached = thumbnailPath(fi);
    // A cache hit skips decoding the stored file entirely.
    QImage img(cached);
    if (!img.isNull())
        return img;
    QImageReader r(file);
    r.setDecideFormatFromContent(true);
    const QSize size = r.size();
    // With a known size, e.g. 640×480 and side 32, the reader decodes straight at 32×24; formats
    // that cannot report a size are decoded in full and scaled below.
    if (size.isValid())
        r.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));   // JPEGs decode at that scale
    img = r.read();
    if (img.isNull())
        return img;
    // Only shrinks: a picture already within side is kept at its own size and centred by framed.
    if (img.width() > side || img.height() > side)
        img = img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QDir().mkpath(QFileInfo(cached).path());
    img.save(cached, "PNG");
    return img;
}

QIcon framed(const QImage &thumb, int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Centres the thumbnail in the square: a 32×24 picture is drawn at (0, 4).
    const QPoint at((side - thumb.width()) / 2, (side - thumb.height()) / 2);
    p.drawImage(at, thumb);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRect(at, thumb.size()).adjusted(0, 0, -1, -1));
    p.end();
    QIcon icon(pm);
    // The 16 pixel size is scaled from the framed 32 pixel one, frame included.
    icon.addPixmap(pm.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

} // namespace

void RequestThumbnails(QListWidget *list, const QString &folder)
{
    // The guard lets a task that finishes after the list was destroyed do nothing.
    QPointer<QListWidget> target(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // The decision rests on the shown name's suffix, since the stored file has no extension.
        const QString ext = QFileInfo(item->text()).suffix().toLower();
        if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") && ext != QLatin1String("bmp")
            && ext != QLatin1String("png") && ext != QLatin1String("gif"))
            continue;
        const qint64 iid = BinItemIid(item);
        // Same layout as BinFilePath: the folder and the bare IID.
        const QString file = folder + QLatin1Char('/') + QString::number(iid);
        // One pool task per picture attachment; decoding and the disk cache run off the GUI
        // thread.
        QThreadPool::globalInstance()->start([target, iid, file] {
            const QImage thumb = makeThumbnail(file, 32);
            if (thumb.isNull())
                return;
            // Posted to the application object, so the icon is set on the GUI thread; every item
            // with that IID gets it.
            QMetaObject::invokeMethod(qApp, [target, iid, thumb] {
                if (!target)
                    return;
                // The list may have been filled again meanwhile: the item is found by its key.
                for (int i = 0; i < target->count(); ++i)
                    if (BinItemIid(target->item(i)) == iid)
                        target->item(i)->setIcon(framed(thumb, 32));
            });
        });
    }
}
