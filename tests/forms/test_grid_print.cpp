// The grid's print-out: what it prints (as the grid shows it), how the table is fitted
// to the paper, its pages, the preview that shows the first page while the rest is
// prepared, and the browse screens' print actions. Checked on real PDF files.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/base_func.h"
#include "common/database.h"
#include "common/dataset.h"
#include "common/dates.h"
#include "forms/base_dbsingle.h"
#include "forms/grid/db_grid.h"
#include "forms/grid/grid_print.h"
#include "forms/page_preview.h"
#include "pdf_text.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// A record table in a SQLite file of its own, a dataset over it and a grid showing it.
struct PrintDb
{
    // The temporary folder holds the database file and every PDF a test writes, and QTemporaryDir
    // removes it with its contents when the PrintDb goes out of scope.
    QTemporaryDir dir;
    // C++ destroys members in reverse order of declaration, so the grid goes first, then the query
    // it shows, then the connection the query reads through.
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Query> query;
    std::unique_ptr<DbGrid> grid;

    PrintDb()
    {
        // The path is inside the PrintDb's own temporary folder, so each PrintDb starts from an
        // empty database.
        const QString path = dir.path() + QStringLiteral("/print.db");
        // Opening the file for writing creates it empty on disk before the connection opens it.
        QFile(path).open(QIODevice::WriteOnly);
        // The connection name is built from this object's address, so two PrintDb objects alive at
        // once get different names.
        conn = std::make_unique<Connection>(DbEngine::Sqlite, QStringLiteral("print%1").arg(quintptr(this)));
        QString error;
        // qFatal ends the whole test run, since no test here can go on without the database.
        if (!conn->openLocal(path, &error))
            qFatal("%s", qPrintable(error));
        // AS01 and AS02 are text, and AC01 is an integer that show() puts behind a pick list. AD01
        // holds a day number from DateToDays, AI01 is drawn as a check box, and AF01 is a float
        // that gets summed.
        conn->exec(QStringLiteral("create table V_A (AIID integer primary key autoincrement, AS01 varchar(50), "
                                  "AS02 varchar(2000), AC01 integer, AD01 real, AI01 integer, AF01 float)"));
    }
    // The defaults let most tests give just the two texts: period 1, a fixed date, not lent and an
    // amount of 0.
    void insert(const QString &as01, const QString &as02, int ac01 = 1, const QDate &ad01 = QDate(2020, 3, 1),
                int ai01 = 0, double af01 = 0)
    {
        // The text values go through SqlQuote before they are put between single quotes, so a
        // title like "O'Brien's report" is stored whole. The numbers and the date's day number go
        // in unquoted.
        conn->exec(QStringLiteral("insert into V_A(AS01,AS02,AC01,AD01,AI01,AF01) values('%1','%2',%3,%4,%5,%6)")
                       .arg(SqlQuote(as01), SqlQuote(as02))
                       .arg(ac01)
                       .arg(DateToDays(ad01))
                       .arg(ai01)
                       .arg(af01));
    }
    // Shows the listed fields, titled, in the grid.
    DbGrid *show(const QStringList &fields)
    {
        // The query and the grid are made anew on each call. Rows come back ordered by AIID, so
        // the grid shows them in the order they were inserted.
        query = std::make_unique<Query>(nullptr, conn.get());
        query->setSql(QStringLiteral("select * from V_A order by AIID"));
        query->open();
        grid = std::make_unique<DbGrid>();
        QList<DbGridColumn> cols;
        // Titles for the known fields. titles.value(f, f) below falls back to the field name
        // itself for any other field.
        const QHash<QString, QString> titles = {
            {QStringLiteral("AIID"), QStringLiteral("序号")},   {QStringLiteral("AS01"), QStringLiteral("档号")},
            {QStringLiteral("AS02"), QStringLiteral("题名")},   {QStringLiteral("AC01"), QStringLiteral("保管期限")},
            {QStringLiteral("AD01"), QStringLiteral("日期")},   {QStringLiteral("AI01"), QStringLiteral("已借出")},
            {QStringLiteral("AF01"), QStringLiteral("金额")}};
        // A field listed twice gets two columns, which is how tableFitsThePage builds several
        // copies of the text column.
        for (const QString &f : fields) {
            DbGridColumn c;
            c.field = f;
            c.title = titles.value(f, f);
            // The AC01 pick list turns the stored 1 and 2 into the words 永久 and 长期, so the print
            // shows those words and not the numbers.
            if (f == QLatin1String("AC01")) {
                c.pickList.values = QStringList{QStringLiteral("1"), QStringLiteral("2")};
                c.pickList.items = QStringList{QStringLiteral("永久"), QStringLiteral("长期")};
            }
            // AI01 is drawn as a check box, which the print shows as a tick on a checked row only.
            c.checkBox = f == QLatin1String("AI01");
            cols << c;
        }
        grid->setColumns(cols);
        grid->setDataSet(query.get());
        return grid.get();
    }
};

// Returns an empty string when WritePdf fails, so a caller can check isEmpty before reading the
// file.
QString writePdf(PageSource &source, const QTemporaryDir &dir, const QString &name = QStringLiteral("out.pdf"))
{
    const QString file = dir.path() + QLatin1Char('/') + name;
    QString error;
    if (!WritePdf(source, file, &error))
        return QString();
    return file;
}

// Text without white space: pdftotext drops narrow spaces between words.
QString squeezed(QString s)
{
    // Every white-space character goes, so a footer printed as "第 1 页 共 1 页" compares equal to
    // "第1页共1页".
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Options with only the title set; every other option keeps its default.
GridPrintOptions titled(const QString &title)
{
    GridPrintOptions o;
    o.title = title;
    return o;
}

double sum(const QList<double> &l)
{
    double s = 0;
    for (double v : l)
        s += v;
    return s;
}

// Words "第1段" .. "第n段": a long title whose every piece can be found again.
QString longTitle(int words)
{
    // longTitle(3) gives "第1段 第2段 第3段": numbered words joined by single spaces, so any word can be
    // looked for after a wrap or a page break.
    QStringList l;
    for (int i = 1; i <= words; ++i)
        l << QStringLiteral("第%1段").arg(i);
    return l.join(QLatin1Char(' '));
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void printsWhatTheGridShows()
    {
        PrintDb db;
        db.insert(QStringLiteral("A-001"), QStringLiteral("关于档案工作的通知"), 1, QDate(2020, 3, 1), 1);
        db.insert(QStringLiteral("A-002"), QStringLiteral("O'Brien's report"), 2, QDate(1999, 12, 31), 0);
        DbGrid *grid = db.show({QStringLiteral("AIID"), QStringLiteral("AS01"), QStringLiteral("AS02"),
                                QStringLiteral("AC01"), QStringLiteral("AD01"), QStringLiteral("AI01")});
        // Column 0 is AIID, and hiding it must keep both its title and its values out of the
        // print.
        grid->setColumnVisible(0, false);
        // moveSection works on visual positions. With AIID hidden at position 0, this moves AS02
        // at 2 in front of AS01 at 1.
        grid->horizontalHeader()->moveSection(2, 1);   // 题名 before 档号, as the user arranged it

        GridPrintSource source(grid, titled(QStringLiteral("文件目录清单")));
        // Two rows fit on a single page.
        const QStringList pages = pdfPages(writePdf(source, db.dir));
        QCOMPARE(pages.size(), 1);
        const QString &page = pages[0];
        // In pdftotext's output the title comes first, then the header row.
        const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).trimmed() == QStringLiteral("文件目录清单"), qPrintable(page));
        const QString header = lines.value(1);
        // The print follows the header's visual order, not the order of the column list given to
        // show().
        QVERIFY2(header.indexOf(QStringLiteral("题名")) < header.indexOf(QStringLiteral("档号")), qPrintable(header));
        for (const QString &shown : {QStringLiteral("保管期限"), QStringLiteral("日期"), QStringLiteral("永久"),
                                     QStringLiteral("长期"), QStringLiteral("2020-03-01"), QStringLiteral("1999-12-31"),
                                     QStringLiteral("O'Brien's report"), QStringLiteral("√")})
            QVERIFY2(page.contains(shown), qPrintable(shown + QStringLiteral(" missing in\n") + page));
        // The footer is compared with the white space squeezed out.
        QVERIFY(squeezed(page).contains(QStringLiteral("第1页共1页")));
        // the hidden column and stored values stay out: no key title, no day number
        QVERIFY(!page.contains(QStringLiteral("序号")));
        // AD01 is stored as a day number, so that number must not appear; only the formatted date
        // may.
        QVERIFY(!page.contains(QString::number(DateToDays(QDate(2020, 3, 1)))));
        // the tick is the checked row's only
        QCOMPARE(page.count(QStringLiteral("√")), 1);
    }

    // Each row gives a number of AS02 copies, one cell text, the paper orientation, the left
    // margin, the table width expected in mm, and whether the type must shrink.
    void tableFitsThePage_data()
    {
        // The grid always has AS01 first, then this many copies of AS02.
        QTest::addColumn<int>("columns");       // copies of the text column beside 档号
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<double>("tableWidth");
        QTest::addColumn<bool>("smallerType");

        // Portrait paper with 10 mm margins gives 210 − 10 − 10 = 190 mm. A 4 mm left margin gives
        // 210 − 4 − 10 = 196 mm, and landscape gives 297 − 20 = 277 mm.
        QTest::newRow("narrow table stretched") << 1 << QStringLiteral("通知") << false << 10.0 << 190.0 << false;
        QTest::newRow("long title wraps") << 1 << longTitle(120) << false << 10.0 << 190.0 << false;
        QTest::newRow("left margin 4 mm") << 1 << longTitle(30) << false << 4.0 << 196.0 << false;
        QTest::newRow("landscape") << 1 << longTitle(120) << true << 10.0 << 277.0 << false;
        QTest::newRow("nine wide columns wrap") << 9 << QStringLiteral("二〇二〇年度文书档案管理工作总结报告") << false
                                                << 10.0 << 190.0 << false;
        // Only the twenty-column row expects the type to shrink below 9 points.
        QTest::newRow("twenty columns, smaller type") << 20 << QStringLiteral("二〇二〇年度文书档案管理工作总结报告")
                                                      << false << 10.0 << 190.0 << true;
    }

    void tableFitsThePage()
    {
        QFETCH(int, columns);
        QFETCH(QString, text);
        QFETCH(bool, landscape);
        QFETCH(double, leftMargin);
        QFETCH(double, tableWidth);
        QFETCH(bool, smallerType);

        PrintDb db;
        // The first row carries the text under test.
        db.insert(QStringLiteral("A-1"), text);
        // The second row is short, which checks that short cells are still drawn in a table laid
        // out for long ones.
        db.insert(QStringLiteral("A-22"), QStringLiteral("短"));
        QStringList fields{QStringLiteral("AS01")};
        for (int i = 0; i < columns; ++i)
            fields << QStringLiteral("AS02");
        DbGrid *grid = db.show(fields);

        GridPrintOptions options = titled(QStringLiteral("归档文件目录"));
        options.landscape = landscape;
        options.leftMarginMm = leftMargin;
        GridPrintSource source(grid, options);
        const QString pdf = writePdf(source, db.dir);
        QVERIFY(!pdf.isEmpty());

        // the table spans the page between the margins
        const QList<double> widths = source.columnWidthsMm();
        // There is one width for each grid column, copies included.
        QCOMPARE(widths.size(), fields.size());
        // A 0.01 mm tolerance absorbs rounding in the width sums.
        QVERIFY2(qAbs(sum(widths) - tableWidth) < 0.01, qPrintable(QString::number(sum(widths))));
        // A size below 9 points counts as the smaller type.
        QCOMPARE(source.fontPointSize() < 9.0, smallerType);
        // the short column keeps what it needs; the long text takes the rest
        if (text.size() > 100) {
            // This applies only when the text is longer than 100 characters, which only the
            // longTitle rows are: longTitle(30) is already 140 characters. The narrow AS01 column
            // must then stay under 30 mm and narrower than the text column.
            QVERIFY(widths[0] < widths[1]);
            QVERIFY2(widths[0] < 30, qPrintable(QString::number(widths[0])));
        }

        // nothing is cut off: every cell's text is on the page, line after line
        QString drawn = pdfRawText(pdf);
        // With all white space gone, a text wrapped over several lines joins back into one string.
        drawn.remove(QRegularExpression(QStringLiteral("\\s")));
        QString whole = text;
        // The spaces inside the title are removed too, to match the drawn text.
        whole.remove(QLatin1Char(' '));
        // Each copy of the column must hold the whole text once, so any line dropped in wrapping
        // makes the count fall short.
        QCOMPARE(drawn.count(whole), columns);
        QVERIFY(drawn.contains(QStringLiteral("A-22")));
    }

    void pagesRepeatTitleAndHeader()
    {
        PrintDb db;
        // This builds 150 rows. Row 70 gets a 60-word title that wraps over several lines, and
        // AF01 is the row number, so the sum row must show 1 + 2 + … + 150 = 150·151/2 = 11325.
        for (int i = 1; i <= 150; ++i)
            db.insert(QStringLiteral("行%1").arg(i, 3, 10, QLatin1Char('0')),
                      i == 70 ? longTitle(60) : QStringLiteral("题名%1").arg(i), 1, QDate(2021, 1, 1), 0, i);
        DbGrid *grid = db.show({QStringLiteral("AS01"), QStringLiteral("AS02"), QStringLiteral("AF01")});
        GridAppearance a = grid->appearance();
        // The sum row is turned on so that the last page must end with the totals.
        a.sumRow = true;
        grid->setAppearance(a);

        GridPrintSource source(grid, titled(QStringLiteral("文件借阅记录")));
        const QStringList pages = pdfPages(writePdf(source, db.dir));
        // At least three pages, so at least two page breaks are tested.
        QVERIFY(pages.size() >= 3);
        // The page count the source reports must equal the pages in the PDF.
        QCOMPARE(pages.size(), source.pageCount());
        QSet<QString> rows;
        // listed counts every match, repeats included, while rows keeps the distinct keys. Both
        // must be 150, so no row is repeated or lost.
        int listed = 0;
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].trimmed().startsWith(QStringLiteral("文件借阅记录")), qPrintable(pages[i]));
            QVERIFY(pages[i].contains(QStringLiteral("档号")) && pages[i].contains(QStringLiteral("金额")));
            QVERIFY(squeezed(pages[i]).contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(pages.size())));
            // Each page must repeat the title, the header and its own "page i of n" footer.
            const QRegularExpression re(QStringLiteral("行\\d{3}"));
            for (auto it = re.globalMatch(pages[i]); it.hasNext(); ++listed)
                rows.insert(it.next().captured());
        }
        // every row once, none lost at a page break; the sums close the table
        QCOMPARE(listed, 150);
        QCOMPARE(rows.size(), 150);
        // 11325 is the AF01 sum worked out above.
        QVERIFY2(pages.last().contains(QStringLiteral("11325")), qPrintable(pages.last().right(600)));
        // The last word of row 70's long title must appear somewhere, so the wrapped cell is not
        // cut at a page break.
        QVERIFY(pages.join(QString()).contains(QStringLiteral("第60段")));
    }

    void previewShowsFirstPageFirst()
    {
        PrintDb db;
        // The recursive query inserts 3000 rows in one statement, enough that preparing every page
        // takes a while.
        db.conn->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                     "insert into V_A(AS01,AS02,AC01) select 'R-'||i, '题名'||i, 1 from n"));
        DbGrid *grid = db.show({QStringLiteral("AS01"), QStringLiteral("AS02"), QStringLiteral("AC01")});
        GridPrintSource source(grid, titled(QStringLiteral("大表")));
        // Building the preview prepares the first pages at once and leaves the rest for later.
        PagePreview preview(&source);
        // the first pages are there before the window even shows; the rest follows
        QVERIFY(source.pageCount() >= 1);
        QVERIFY(!source.finished());
        QVERIFY(preview.lblPage->text().contains(QStringLiteral("已准备")));
        preview.show();
        // QTRY_VERIFY keeps the event loop running, letting the remaining pages be prepared, for
        // up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(source.finished(), 60000);
        const int n = source.pageCount();
        QVERIFY(n > 40);
        QCOMPARE(preview.lblPage->text(), QStringLiteral("第 1 页，共 %1 页").arg(n));
        // currentPage counts from 0, so the last page is n − 1, while the label counts from 1.
        preview.actLastPage->trigger();
        QCOMPARE(preview.view()->currentPage(), n - 1);
        QVERIFY(!preview.actNextPage->isEnabled());
        // One step back from page n is labelled page n − 1.
        preview.actPriorPage->trigger();
        QCOMPARE(preview.lblPage->text(), QStringLiteral("第 %1 页，共 %2 页").arg(n - 1).arg(n));

        // zoom: the fitting entries and the steps
        preview.cbZoom->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, since QComboBox emits it only on a user's
        // choice, so the test emits it by hand.
        emit preview.cbZoom->activated(0);
        QCOMPARE(preview.view()->fit(), PageView::Fit::Page);
        // A zoom step leaves the fit mode, and the box then shows a percentage.
        preview.actZoomIn->trigger();
        QCOMPARE(preview.view()->fit(), PageView::Fit::None);
        QVERIFY(preview.cbZoom->currentText().endsWith(QLatin1Char('%')));

        // printing through the printer dialog, pages 2 to 3 only
        const QString printed = db.dir.path() + QStringLiteral("/printed.pdf");
        // The hook stands in for the printer dialog. It sends the output to a PDF, picks pages 2
        // to 3, and returns true as if the user pressed OK.
        PagePreview::printDialog = [&](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        // The path is given without an extension, so the export must add ".pdf" itself.
        const QString exported = db.dir.path() + QStringLiteral("/大表");
        PagePreview::saveFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) {
            return exported;
        };
        preview.actPrintPages->trigger();
        preview.actExportPdf->trigger();
        // The hooks are static, so they are cleared at once to keep them from reaching other
        // tests.
        PagePreview::printDialog = nullptr;
        PagePreview::saveFileDialog = nullptr;
        const QStringList printedPages = pdfPages(printed);
        QCOMPARE(printedPages.size(), 2);
        // The first printed page is page 2 of all n, not a page 1 of its own.
        QVERIFY(squeezed(printedPages[0]).contains(QStringLiteral("第2页共%1页").arg(n)));
        // the export gets its extension and every page
        QCOMPARE(pdfPageCount(exported + QStringLiteral(".pdf")), n);
    }

    void exportsPngPagesAndReportsFailures()
    {
        PrintDb db;
        // Sixty rows make two pages.
        for (int i = 0; i < 60; ++i)
            db.insert(QStringLiteral("P-%1").arg(i), QStringLiteral("题名"));
        DbGrid *grid = db.show({QStringLiteral("AS01"), QStringLiteral("AS02")});
        GridPrintSource source(grid, titled(QStringLiteral("图片")));
        // The recorder collects messages in place of message boxes.
        RecordingMessages msgs;
        setMessages(&msgs);
        PagePreview preview(&source);
        QString chosen = db.dir.path() + QStringLiteral("/pages.png");
        PagePreview::saveFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) {
            return chosen;
        };
        // From "pages.png" the export writes pages-1.png, pages-2.png and so on, one file for each
        // page.
        preview.actExportPng->trigger();
        // prepareAll lays out every page before returning, so the count below is final.
        source.prepareAll();
        QCOMPARE(source.pageCount(), 2);
        for (int i = 1; i <= 2; ++i) {
            QImage img(db.dir.path() + QStringLiteral("/pages-%1.png").arg(i));
            // 210 mm is 210 / 25.4 · 200 ≈ 1653.5, giving 1654 pixels, and 297 mm gives about
            // 2338.6, so 2339.
            QCOMPARE(img.size(), QSize(1654, 2339));   // A4 at 200 dpi
        }
        QVERIFY(msgs.texts(Messages::Kind::Info).value(0).startsWith(QStringLiteral("文件导出成功!")));

        // a folder that cannot be written: a clear message, no success
        chosen = QStringLiteral("/proc/nowhere/pages.pdf");
        // The hook now returns a path in a folder that cannot be created, so the PDF export must
        // fail.
        preview.actExportPdf->trigger();
        PagePreview::saveFileDialog = nullptr;
        // Exactly one error is reported, and no further success message follows it.
        QCOMPARE(msgs.texts(Messages::Kind::Error).size(), 1);
        QVERIFY(msgs.texts(Messages::Kind::Error).first().startsWith(QStringLiteral("文件无法写入")));
        setMessages(nullptr);
    }

    void landscapeLaysPagesOutAgain()
    {
        PrintDb db;
        for (int i = 0; i < 80; ++i)
            db.insert(QStringLiteral("L-%1").arg(i), QStringLiteral("题名"));
        DbGrid *grid = db.show({QStringLiteral("AS01"), QStringLiteral("AS02")});
        GridPrintSource source(grid, titled(QStringLiteral("横向")));
        PagePreview preview(&source);
        source.prepareAll();
        const int portraitPages = source.pageCount();
        // Checking the landscape action lays the pages out again, and QTRY_VERIFY waits until that
        // layout is done.
        preview.actLandscape->setChecked(true);
        QTRY_VERIFY(source.finished());
        QCOMPARE(source.pageSizeMm(), QSizeF(297, 210));
        // A landscape page is 210 mm tall against 297 mm, so the same rows need more pages.
        QVERIFY(source.pageCount() > portraitPages);
        // 297 − 10 − 10 = 277 mm is the width between the margins.
        QVERIFY(qAbs(sum(source.columnWidthsMm()) - 277) < 0.01);
    }

    void browseScreenPrintsItsGrid()
    {
        Fixture f(QStringLiteral("0"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(f.startDataModule());
        Tfrm_base_dbsingle screen;
        screen.setObjectName(QStringLiteral("frmPrintScreen"));
        // The arg puts the quoted pattern 'V_%' into the SQL, so only the settings rows starting
        // with V_ are listed.
        screen.Qry1->setSql(QStringLiteral("select SNAME, SVALUE from S_SET where SNAME like %1 order by SNAME")
                                .arg(QStringLiteral("'V_%'")));
        // These options reach the preview, which must show this title.
        screen.gridPrint.title = QStringLiteral("分类汇总统计");
        screen.gridPrint.leftMarginMm = 4.0;
        screen.show();
        // The query is opened only after the title and margin are set.
        screen.Qry1->open();
        QVERIFY(!screen.Qry1->isEmpty());

        // "打印表格数据", and "打印" with nothing in the print menu, show the grid's preview
        for (QAction *action : {screen.actPrintTable, screen.actPrint}) {
            bool ran = false;
            QString title;
            int pages = 0;
            // whenModal runs the callback on the next modal window and sets ran once it has run.
            whenModal(
                [&](QWidget *w) {
                    auto *preview = qobject_cast<PagePreview *>(w);
                    QVERIFY(preview);
                    title = preview->source()->title();
                    pages = preview->source()->pageCount();
                },
                &ran);
            action->trigger();
            QVERIFY2(ran, qPrintable(action->objectName()));
            QCOMPARE(title, QStringLiteral("分类汇总统计"));
            // The listed settings rows fit on one page.
            QCOMPARE(pages, 1);
        }

        // a screen whose print menu has entries drops the menu down instead
        QAction *entry = screen.pmPrint->addAction(QStringLiteral("模板"));
        // Once the menu has an entry, actPrint drops it down, and the timer closes it after 100 ms
        // so the trigger returns.
        QTimer::singleShot(100, screen.pmPrint, &QMenu::close);
        screen.actPrint->trigger();
        // Removing the entry gives the menu back its empty state for the steps below.
        screen.pmPrint->removeAction(entry);

        // an empty list prints nothing
        screen.Qry1->setSql(QStringLiteral("select SNAME, SVALUE from S_SET where 1=0"));
        // The query is reopened with no rows.
        screen.Qry1->open();
        bool ran = false;
        whenModal([](QWidget *) {}, &ran);
        screen.actPrintTable->trigger();
        // The wait gives a preview 3.2 seconds to open, so that ran being false shows that none
        // opened.
        QTest::qWait(3200);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(TestGridPrint)
#include "test_grid_print.moc"
