// The picture viewer: the fit and the zoom table, paging through a record's pictures in
// name order (any letter case, PDF pages too), dragging within the limits, decoding at
// the scale on screen, printing to PDF, and what it says about missing or broken files.

#include <QtTest>

#include <QImageWriter>
#include <QListWidget>
#include <QPdfDocument>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "attach_support.h"
#include "attachments/attachments_actions.h"
#include "attachments/bin_store.h"
#include "attachments/jpeg_codec.h"
#include "attachments/sys_binviewpic.h"
#include "attachments/sys_scan.h"
#include "browser/V_A_main.h"
#include "common/base_func.h"
#include "common/base_var.h"

using namespace attach_testing;

namespace {

// The colours change with x and y, so flips and scaling alter the pixels and sizes can be told
// apart.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 7 + y / 5) % 256));
    return img;
}

QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}

// The bytes are stored for the given owner in V_BIN, with the extension taken from the name's
// suffix; the value BinAdd returns is used as the attachment key.
qint64 attach(qint64 owner, const QString &name, const QByteArray &bytes)
{
    return BinStore::instance().BinAdd("V_BIN", App().category("01").attachRoot, owner, name,
                                       QLatin1Char('.') + QFileInfo(name).suffix(), BinStore::Content::data(bytes));
}

// The viewer opens on record 1 at the given attachment; the short wait lets the show and the
// resize settle before the sizes are read.
std::unique_ptr<Tfrm_sys_binviewpic> openViewer(qint64 iid, const QSize &size = QSize(800, 600))
{
    auto v = std::make_unique<Tfrm_sys_binviewpic>("V_BIN", 1, iid, App().category("01").attachRoot);
    v->resize(size);
    v->show();
    QTest::qWait(20);
    return v;
}

// The key press goes straight to the widget and does not depend on focus.
void key(QWidget *w, int k, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the zoom step and the size shown. Pictures no wider than the box keep their
    // natural size even when taller, so 300x900 stays 300x900 at step 9. Wider pictures are scaled
    // to the box width: 1600x700 is halved to 800x350 at step 7, 2000x700 becomes 800x280 at step
    // 6, and 16000x700 becomes 800x35 at step 1.
    void fit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("step");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("smaller") << QSize(300, 200) << QSize(800, 600) << 9 << QSize(300, 200);
        QTest::newRow("taller only") << QSize(300, 900) << QSize(800, 600) << 9 << QSize(300, 900);
        QTest::newRow("landscape twice as wide") << QSize(1600, 700) << QSize(800, 600) << 7 << QSize(800, 350);
        QTest::newRow("portrait") << QSize(1000, 2000) << QSize(800, 600) << 7 << QSize(648, 1296);
        QTest::newRow("half goes to even") << QSize(2000, 700) << QSize(800, 600) << 6 << QSize(800, 280);
        QTest::newRow("very wide: into the table") << QSize(16000, 700) << QSize(800, 600) << 1 << QSize(800, 35);
    }
    void fit()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(int, step);
        QFETCH(QSize, shown);
        const ViewFit f = FitPicture(picture, box);
        QCOMPARE(f.step, step);
        QCOMPARE(f.size, shown);
    }

    void pagingZoomAndKeys()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('x')");
        const qint64 a = attach(1, "a.jpg", EncodeJpeg(pattern(200, 100)));
        attach(1, "b.doc", "not a picture");
        attach(1, "c.BMP", encoded(pattern(1600, 700), "BMP"));
        // The PDF has three pages, and the third lies on its side at 140x100.
        const QByteArray pdf = PagesToPdf({pattern(100, 140), pattern(100, 140), pattern(140, 100)}, 72);
        attach(1, "d.pdf", pdf);
        auto v = openViewer(a);
        QCOMPARE(v->windowTitle(), QStringLiteral("图片在线预览-(a.jpg)"));
        // Smaller than the box: natural size, centred.
        QCOMPARE(v->zoomStep(), 9);
        QCOMPARE(v->Image1->size(), QSize(200, 100));
        const QSize box = v->ScrollBox1->viewport()->size();
        QCOMPARE(v->Image1->x(), (box.width() - 200) / 2);
        // a.jpg comes first in name order, so there is nothing before it.
        QVERIFY(!v->tlbPre->isEnabled());

        // Six steps up reach the end of the table.
        for (int i = 0; i < 6; ++i)
            v->tlbZoomInClick();
        // Step 15 is the end of the table and shows the picture at ten times its size, 2000x1000.
        QCOMPARE(v->zoomStep(), 15);
        QVERIFY(!v->tlbZoomIn->isEnabled());
        QCOMPARE(v->Image1->size(), QSize(2000, 1000));
        // "+" does nothing at the end of the table.
        key(v.get(), Qt::Key_Plus, "+");
        QCOMPARE(v->zoomStep(), 15);
        key(v.get(), Qt::Key_Minus, "-");
        QCOMPARE(v->zoomStep(), 14);
        // Step 14 shows the picture at seven times its size, 1400x700.
        QCOMPARE(v->Image1->size(), QSize(1400, 700));
        // "/" goes back to the fitted step.
        key(v.get(), Qt::Key_Slash, "/");
        QCOMPARE(v->zoomStep(), 9);

        // Next: the BMP in capitals, fitted; then the PDF page by page; b.doc never.
        v->tlbNextClick();
        // b.doc is skipped, and the upper-case .BMP extension still counts as a picture; at 1600
        // wide it is fitted below step 9.
        QCOMPARE(v->currentName(), QStringLiteral("c.BMP"));
        QVERIFY(v->zoomStep() < 9);
        v->tlbNextClick();
        QCOMPARE(v->currentName(), QStringLiteral("d.pdf"));
        v->tlbNextClick();
        v->tlbNextClick();
        // Each further Next turns a PDF page; page() counts from 0, so 2 is the third page.
        QCOMPARE(v->page(), 2);
        QVERIFY(v->Image1->width() > v->Image1->height());   // the last page lies on its side
        QVERIFY(!v->tlbNext->isEnabled());
        // Back goes through the PDF pages one by one before leaving for c.BMP.
        v->tlbPreClick();
        v->tlbPreClick();
        v->tlbPreClick();
        QCOMPARE(v->currentName(), QStringLiteral("c.BMP"));

        // A new window size keeps what is on display.
        const int step = v->zoomStep();
        // A resize keeps both the picture on display and its zoom step.
        v->resize(900, 700);
        QTest::qWait(20);
        QCOMPARE(v->currentName(), QStringLiteral("c.BMP"));
        QCOMPARE(v->zoomStep(), step);
        QVERIFY(f->msgs().texts().isEmpty());
    }

    void dragStaysWithinAndScaledDecoding()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('x')");
        const qint64 big = attach(1, "big.jpg", EncodeJpeg(pattern(4000, 3000)));
        auto v = openViewer(big);
        const QSize shown = v->Image1->size();
        // A 4000x3000 picture is fitted to the full width of the viewport.
        QCOMPARE(shown.width(), v->ScrollBox1->maximumViewportSize().width());
        // Decoded at a library scale that covers the screen, not in full.
        QVERIFY(v->Image1->image.width() < 4000);
        QVERIFY(v->Image1->image.width() >= shown.width() && v->Image1->image.height() >= shown.height());
        // At the original zoom the picture is decoded in full.
        v->tlbZoomOriginClick();
        QCOMPARE(v->Image1->image.size(), QSize(4000, 3000));

        // Dragging far in any direction never uncovers the box.
        const QSize box = v->ScrollBox1->viewport()->size();
        // After each press at (10,10) the drag moves far beyond any edge; the picture must stay
        // within limits that keep the viewport covered.
        for (const QPoint &d : {QPoint(5000, 5000), QPoint(-9000, -9000), QPoint(300, -40)}) {
            QTest::mousePress(v->Image1, Qt::LeftButton, {}, QPoint(10, 10));
            // The trigger button is NoButton while the held buttons include LeftButton, as in a
            // real drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(10, 10) + d, v->Image1->mapToGlobal(QPointF(10, 10) + d),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(v->Image1, &move);
            QVERIFY(v->Image1->x() <= 0 && v->Image1->y() <= 0);
            QVERIFY(v->Image1->x() + v->Image1->width() >= box.width());
            QVERIFY(v->Image1->y() + v->Image1->height() >= box.height());
        }

        // Printing: one page, the picture over the printable area.
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.path() + "/print.pdf");
        v->printTo(printer);
        QPdfDocument doc;
        QCOMPARE(doc.load(out.path() + "/print.pdf"), QPdfDocument::Error::None);
        // The printed output must come to a single page.
        QCOMPARE(doc.pageCount(), 1);
    }

    void missingAndBrokenFiles()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('x')");
        const qint64 broken = attach(1, "a-broken.jpg", QByteArray("\xff\xd8 no picture here", 20));
        const qint64 gone = attach(1, "b-gone.jpg", EncodeJpeg(pattern(10, 10)));
        // The row for b-gone.jpg remains while its file is removed.
        QVERIFY(QFile::remove(storedPath(App().category("01").attachRoot, gone)));
        auto v = openViewer(broken);
        // A file that does not decode is reported inside the viewer by name, not in a message box.
        QVERIFY2(v->Image1->message.contains("a-broken.jpg"), qPrintable(v->windowTitle() + v->Image1->message + f->msgs().texts().join(',')));
        QVERIFY(f->msgs().texts().isEmpty());
        v->tlbNextClick();
        // A missing file raises an error message when the viewer pages to it.
        QCOMPARE(f->msgs().texts(Messages::Kind::Error), QStringList{"此附件在附件文件夹不存在!"});
    }

    void openedFromTheList()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("insert into V_A(AS01) values('x')");
        attach(1, "SCAN.BMP", encoded(pattern(50, 50), "BMP"));
        logInWithAllRights();
        Tfrm_V_A_main w;
        InstallAttachmentActions(w.context());
        w.show();
        w.RunRecordQuery();
        QListWidget *lv = w.attachmentList("01");
        QCOMPARE(lv->count(), 1);
        lv->item(0)->setSelected(true);
        bool ran = false;
        // The callback runs when the modal viewer appears; ran confirms it did, since a QVERIFY
        // failing inside the callback only returns from the lambda.
        testing_support::whenModal([](QWidget *m) {
            auto *v = qobject_cast<Tfrm_sys_binviewpic *>(m);
            QVERIFY(v);
            QCOMPARE(v->currentName(), QStringLiteral("SCAN.BMP"));
            QVERIFY(v->windowState() & Qt::WindowMaximized);
        }, &ran);
        // Opening a selected picture from the list shows the viewer maximized on that file.
        w.actBinOpen->trigger();
        QVERIFY(ran);
    }
};

QTEST_MAIN(TestViewer)
#include "test_viewer.moc"
