// The picture viewer on large scans, beside djpeg decoding the same file in full:
//  - opening a 6000 x 8000 JPEG fitted to a 1400 x 900 window (read, fit, decode at the
//    scale on screen), against djpeg's full decode of the file;
//  - paging through 200 pictures (2480 x 3508, an A4 page at 300 dpi) of one record in
//    the viewer window: time per page.
//
// Usage: bench_viewer [pictures]   (200 by default)

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "admin_db.h"
#include "attachments/bin_store.h"
#include "attachments/jpeg_codec.h"
#include "attachments/sys_binviewpic.h"
#include "common/base_dm.h"
#include "common/base_var.h"
#include "common/messages.h"

namespace {

void figure(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

void ratio(const char *name, double ours, double reference)
{
    std::printf("%s ratio: %.3f\n", name, reference > 0 ? ours / reference : 0.0);
    std::fflush(stdout);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A scan-like page: paper, lines of "text" and a photo block.
QImage page(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(250, 248, 240));
    QPainter p(&img);
    p.setPen(QPen(QColor(30, 30, 30), qMax(1, w / 800)));
    for (int y = h / 12; y < h * 5 / 6; y += h / 60)
        for (int x = w / 10; x < w * 9 / 10; x += w / 30 + (seed + y) % 7)
            p.drawLine(x, y, x + w / 40, y);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(200, 120, 40 + seed % 100));
    p.fillRect(QRect(w / 10, h * 5 / 6, w * 8 / 10, h / 12), g);
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pictures = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    RecordingMessages messages;
    setMessages(&messages);
    QTemporaryDir dir;

    // ---- one large scan
    const QString big = dir.path() + "/big.jpg";
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        f.write(EncodeJpeg(page(6000, 8000, 1), 80));
    }
    std::vector<double> ours, djpeg;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        PictureSource s;
        s.load(big, ".jpg");
        const ViewFit fit = FitPicture(s.naturalSize(0), QSize(1400, 900));
        const QImage img = s.picture(0, fit.size);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        if (img.isNull())
            return 1;

        QProcess p;
        t.restart();
        p.start("djpeg", {"-outfile", "/dev/null", big});
        p.waitForFinished(-1);
        djpeg.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    figure("open 6000x8000 fitted to 1400x900", median(ours), "ms");
    figure("djpeg full decode", median(djpeg), "ms");
    ratio("open fitted", median(ours), median(djpeg));

    // ---- paging through a record's pictures in the viewer
    const QString prog = dir.path() + "/prog";
    QDir().mkpath(prog);
    QString error;
    admin::createSqliteDatabase(prog + "/data100.dbf", &error);
    Tfrm_base_dm dm(prog, QStringLiteral("0"));
    if (!dm.create() || !dm.connected())
        return 1;
    dm.conPublic->exec(QStringLiteral("insert into V_A(AS01) values('x')"));
    BinStore &store = BinStore::instance();
    const QString folder = App().category("01").attachRoot;
    store.beginBatch();
    qint64 first = 0;
    for (int i = 0; i < pictures; ++i) {
        const qint64 iid = store.BinAdd("V_BIN", folder, 1, QStringLiteral("page%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                        ".jpg", BinStore::Content::data(EncodeJpeg(page(2480, 3508, i), 80)));
        if (!first)
            first = iid;
    }
    store.endBatch();
    Tfrm_sys_binviewpic viewer("V_BIN", 1, first, folder);
    viewer.resize(1400, 900);
    viewer.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    int pages = 0;
    while (viewer.tlbNext->isEnabled()) {
        viewer.tlbNextClick();
        viewer.Image1->repaint();
        ++pages;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    figure("pictures paged", pages + 1, "pictures");
    figure("paging per picture", ms / qMax(1, pages), "ms");
    if (!messages.entries.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(messages.texts().join(", ")));
    return 0;
}
