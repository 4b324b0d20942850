// Grid export: the file-name rule, and every format read back by a real reader:
// .xls through FreeXL and LibreOffice, .xlsx through its XML, .rtf through LibreOffice
// Writer, the text formats by parsing them.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <freexl.h>
#include <pugixml.hpp>
#include <zip.h>

#include "export/grid_export.h"
#include "export/sheet.h"
#include "export/xls_writer.h"
#include "export/xlsx_writer.h"

namespace {

// A grid's rows held in memory, exported as the grid hands them over.
struct MemTable
{
    // Column titles, one per column; the writer puts them in the title row above the data.
    QStringList titles;
    // One kind letter per column, in title order. The sample table uses 'S', 'N' and 'D'. The
    // letters are handed to the writer unchanged.
    QList<char> kinds;
    // Each row is a list of cell texts. A row shorter than the titles reads as empty in its
    // missing columns, because cells are fetched with value().
    QList<QStringList> rows;

    // The callbacks capture this and read rows lazily while the writer runs, so the MemTable must
    // stay alive for as long as the returned table is used. Every call here passes table()
    // straight into WriteExport, which keeps that true.
    GridExportTable table() const
    {
        GridExportTable t;
        t.titles = titles;
        t.kinds = kinds;
        t.rowCount = int(rows.size());
        // value(c) gives an empty string for a column the row lacks, instead of reading out of
        // range.
        t.cell = [this](int r, int c) { return rows.at(r).value(c); };
        t.number = [this](int r, int c, bool *isNull) {
            const QString s = rows.at(r).value(c);
            *isNull = s.isEmpty();
            return s.toDouble();
        };
        return t;
    }
};

// Titles, numbers, dates and the awkward texts every format must carry.
MemTable sampleTable()
{
    MemTable m;
    m.titles = {QStringLiteral("档号"), QStringLiteral("题名"), QStringLiteral("页数"),
                QStringLiteral("金额"), QStringLiteral("形成日期"), QStringLiteral("备注")};
    m.kinds = {'S', 'S', 'N', 'N', 'D', 'S'};
    // Row one holds quotes and a comma. Row two holds a code with a leading zero, markup and RTF
    // characters, a zero and a negative number, an empty date, and a newline and tab. Row three
    // repeats row one's first two texts, leaves both number columns empty, and holds the date
    // 1899-12-31 and characters outside the basic plane.
    m.rows = {
        {QStringLiteral("A-001"), QStringLiteral("关于档案管理的通知"), QStringLiteral("12"),
         QStringLiteral("1234.56"), QStringLiteral("2024-03-15"),
         QStringLiteral("含\"引号\",逗号")},
        {QStringLiteral("001"), QStringLiteral("O'Brien <b> & {x} \\y"), QStringLiteral("0"),
         QStringLiteral("-7.5"), QString(), QStringLiteral("第一行\n第二行\t制表")},
        {QStringLiteral("A-001"), QStringLiteral("关于档案管理的通知"), QString(), QString(),
         QStringLiteral("1899-12-31"), QStringLiteral("扩展𠀀字与😀")},
    };
    return m;
}

// Returns empty data when the file cannot be opened, so a missing output shows up as a failed
// comparison later rather than an error here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------- FreeXL

struct XlsCell
{
    // Starts as FREEXL_CELL_NULL; XlsBook::cell() sets -1 when FreeXL cannot read the cell at all,
    // so a read failure stays distinct from every FreeXL cell type.
    int type = FREEXL_CELL_NULL;
    QString text;
    double number = 0;
};

// Owns one FreeXL handle for the lifetime of the object. Check ok() before anything else, because
// the other members use the handle. Call select() before cell() or text(), since FreeXL reads
// cells from the active worksheet only.
class XlsBook
{
public:
    explicit XlsBook(const QString &path)
    {
        // The C API takes a local 8-bit file name. The return code is kept so tests can print it
        // when opening fails.
        m_rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~XlsBook()
    {
        // Closes only when open produced a handle; the handle starts null.
        if (m_handle)
            freexl_close(m_handle);
    }
    bool ok() const { return m_rc == FREEXL_OK; }
    int rc() const { return m_rc; }
    // n starts at 0, so a failed info call reads as no sheets.
    unsigned sheetCount() const
    {
        unsigned n = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &n);
        return n;
    }
    QString sheetName(int i) const
    {
        const char *name = nullptr;
        freexl_get_worksheet_name(m_handle, quint16(i), &name);
        return QString::fromUtf8(name);
    }
    // True only if both the sheet switch and the dimension query succeed. rows and cols then hold
    // the row and column counts of that sheet.
    bool select(int i, unsigned *rows, unsigned short *cols)
    {
        return freexl_select_active_worksheet(m_handle, quint16(i)) == FREEXL_OK
            && freexl_worksheet_dimensions(m_handle, rows, cols) == FREEXL_OK;
    }
    // Integer and double records are both folded into number, so tests compare values without
    // caring which record the writer chose. Text, date, datetime and time cells all come back as
    // FreeXL's text, which is how a date cell is compared as "2024-03-15".
    XlsCell cell(unsigned row, unsigned short col) const
    {
        FreeXL_CellValue v;
        XlsCell c;
        if (freexl_get_cell_value(m_handle, row, col, &v) != FREEXL_OK) {
            c.type = -1;
            return c;
        }
        c.type = v.type;
        switch (v.type) {
        case FREEXL_CELL_INT: c.number = v.value.int_value; break;
        case FREEXL_CELL_DOUBLE: c.number = v.value.double_value; break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            c.text = QString::fromUtf8(v.value.text_value);
            break;
        default: break;
        }
        return c;
    }
    // Returns a "<type N>" marker for any non-text cell, so a failed QCOMPARE shows which type
    // came back instead of an empty string.
    QString text(unsigned row, unsigned short col) const
    {
        const XlsCell c = cell(row, col);
        return c.type == FREEXL_CELL_TEXT || c.type == FREEXL_CELL_SST_TEXT
            ? c.text : QStringLiteral("<type %1>").arg(c.type);
    }

private:
    const void *m_handle = nullptr;
    int m_rc = -1;
};

// Either numeric cell type counts, since the writer may store a whole number as either one.
bool isNumber(const XlsCell &c)
{
    return c.type == FREEXL_CELL_INT || c.type == FREEXL_CELL_DOUBLE;
}

// ---------------------------------------------------------------- .xlsx

struct XlsxCell
{
    QString type;      // t attribute
    QString text;      // inline or shared string
    double number = 0;
    int style = 0;
};

// Stats the entry first to get its uncompressed size, allocates exactly that much, then reads it.
// A missing entry, an open failure or a short read all give empty data, which then fails to parse
// in XlsxSheet.
QByteArray zipEntry(zip_t *z, const char *name)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return QByteArray();
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return QByteArray();
    QByteArray data(qsizetype(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size) ? data : QByteArray();
}

// Reads one worksheet of an .xlsx: cells by (row, column), and the number format code
// of every cell style.
struct XlsxSheet
{
    // Set only at the very end, after the styles and the worksheet have both parsed.
    bool ok = false;
    // Keyed by zero-based (row, column). A cell absent from the XML is simply not stored, so a
    // test can check that an empty number was not written by using contains().
    QHash<QPair<int, int>, XlsxCell> cells;
    QStringList styleFormats;   // by style index
    QList<bool> styleBold;      // by style index
    QStringList styleColours;   // font colour by style index ("" automatic)
    QHash<int, double> columnWidths;   // set widths by column
    // Stays -1 when the sheet has no cells.
    int maxRow = -1;

    // sheet is the number in the part name xl/worksheets/sheetN.xml, starting at 1. All three
    // parts are read into byte arrays before the archive is closed, so the parsing below does not
    // need the archive.
    XlsxSheet(const QString &path, int sheet)
    {
        int err = 0;
        zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!z)
            return;
        const QByteArray sheetXml =
            zipEntry(z, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet).toLatin1().constData());
        const QByteArray stylesXml = zipEntry(z, "xl/styles.xml");
        const QByteArray sharedXml = zipEntry(z, "xl/sharedStrings.xml");
        zip_close(z);

        QStringList shared;
        pugi::xml_document sd;
        // Shared strings are optional, since a writer using inline strings has none. Only a direct
        // t child of each si is read, so a string stored as rich-text runs reads as empty.
        if (!sharedXml.isEmpty() && sd.load_buffer(sharedXml.constData(), size_t(sharedXml.size())))
            for (pugi::xml_node si : sd.child("sst").children("si"))
                shared.append(QString::fromUtf8(si.child("t").text().get()));

        pugi::xml_document st;
        // A styles part that fails to parse leaves ok false; style lookups are needed for the date
        // and font checks.
        if (!st.load_buffer(stylesXml.constData(), size_t(stylesXml.size())))
            return;
        // Only custom formats are collected. A built-in numFmtId, such as 0, maps to an empty
        // string through value().
        QHash<int, QString> codes;
        for (pugi::xml_node f : st.child("styleSheet").child("numFmts").children("numFmt"))
            codes.insert(f.attribute("numFmtId").as_int(), QString::fromUtf8(f.attribute("formatCode").value()));
        // Collects fonts in order so that an xf's fontId indexes them. An out-of-range id yields
        // an empty node, which reads as not bold and with no colour.
        QList<pugi::xml_node> fonts;
        for (pugi::xml_node f : st.child("styleSheet").child("fonts").children("font"))
            fonts.append(f);
        // The position of an xf within cellXfs is the style index that a cell's s attribute refers
        // to, so the three style lists stay aligned by index.
        for (pugi::xml_node xf : st.child("styleSheet").child("cellXfs").children("xf")) {
            styleFormats.append(codes.value(xf.attribute("numFmtId").as_int()));
            const pugi::xml_node font = fonts.value(xf.attribute("fontId").as_int());
            styleBold.append(bool(font.child("b")));
            // Only an rgb colour is read. A theme or indexed colour, or none, gives "".
            styleColours.append(QString::fromLatin1(font.child("color").attribute("rgb").value()));
        }

        pugi::xml_document doc;
        if (!doc.load_buffer(sheetXml.constData(), size_t(sheetXml.size())))
            return;
        // min and max are one-based and inclusive, and are stored zero-based. For example, min=2
        // max=3 width=30 sets columns 1 and 2 to 30.
        for (pugi::xml_node col : doc.child("worksheet").child("cols").children("col"))
            for (int c = col.attribute("min").as_int(); c <= col.attribute("max").as_int(); ++c)
                columnWidths.insert(c - 1, col.attribute("width").as_double());
        for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
            for (pugi::xml_node c : row.children("c")) {
                // Splits the reference into letters and digits, reading the letters as base 26
                // with A as 1. For "AB12": A gives 1, then B gives 1*26+2 = 28, so the column
                // index is 27 and the row is 11. Only upper-case letters give correct columns.
                const QString ref = QString::fromLatin1(c.attribute("r").value());
                int col = 0, i = 0;
                while (i < ref.size() && ref.at(i).isLetter())
                    col = col * 26 + (ref.at(i++).unicode() - 'A' + 1);
                const int r = ref.mid(i).toInt() - 1;
                XlsxCell x;
                x.type = QString::fromLatin1(c.attribute("t").value());
                x.style = c.attribute("s").as_int();
                // Inline strings and shared-string indices give text. Any other type, including
                // none or "n", is read as a number from v.
                if (x.type == QLatin1String("inlineStr"))
                    x.text = QString::fromUtf8(c.child("is").child("t").text().get());
                else if (x.type == QLatin1String("s"))
                    x.text = shared.value(c.child("v").text().as_int());
                else
                    x.number = c.child("v").text().as_double();
                cells.insert({r, col - 1}, x);
                maxRow = std::max(maxRow, r);
            }
        }
        ok = true;
    }
};

// ---------------------------------------------------------------- CSV

// RFC 4180 reader: records of fields; quoted fields may hold commas, quotes, line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    // Records end only at CRLF outside quotes. A bare LF or CR stays inside the field, so the
    // record count also checks that the writer ends records with CRLF. Inside quotes every
    // character is kept and a doubled quote gives one quote; "a,\"b\"\"c\"\r\n" yields one record
    // {a, b"c}. A quote met mid-field switches to quoted mode.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    // any records whether the current record has started, so a trailing CRLF does not add an empty
    // record. An empty line between CRLFs still gives a record holding one empty field.
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            fields.append(field);
            records.append(fields);
            fields.clear();
            field.clear();
            any = false;
            ++i;
        } else {
            field += c;
            any = true;
        }
    }
    // Flushes a last record that has no CRLF after it. Empty input gives no records.
    if (any) {
        fields.append(field);
        records.append(fields);
    }
    return records;
}

// ---------------------------------------------------------------- LibreOffice

QString sofficePath()
{
    // Empty when soffice is not on PATH; libreOfficeOpensExports skips or fails on that.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Under CI a missing LibreOffice fails the test instead of skipping it, so the check cannot
// silently drop out.
bool ciRun()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Converts files with LibreOffice in a private profile; returns its output on failure.
bool convertWithLibreOffice(const QString &profile, const QString &target, const QStringList &files,
                            const QString &outDir, QString *log)
{
    // The profile is passed as a file URL in -env:UserInstallation, so the conversion uses its own
    // profile and does not share the user's. Output and errors are merged so the log holds both.
    QProcess p;
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outDir};
    args += files;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(sofficePath(), args);
    // Allows four minutes. On a timeout the process is killed and waited for, and false is
    // returned. The log is filled in every case, so callers can print it.
    const bool finished = p.waitForFinished(240000);
    *log = QString::fromLocal8Bit(p.readAll());
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A zero exit does not prove the output exists, which is why callers also check the converted
    // files.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A template-like book: a header row with required columns in red, a second sheet
// with a given column width, a number and dates.
QList<Sheet> templateBook()
{
    // Header row: three bold titles, the first two red. Notes sheet: a text row; a number and a
    // date; a date with a time and 1899-12-31, which both writers are expected to keep as text.
    // widths sets only the first column, to 30.
    QList<SheetCell> header;
    header << SheetCell::title(QStringLiteral("题名"), SheetCell::Red)
           << SheetCell::title(QStringLiteral("年度"), SheetCell::Red)
           << SheetCell::title(QStringLiteral("备注"));
    Sheet notes = SheetOfRows(QStringLiteral("说明"),
                              {{SheetCell::fromText(QStringLiteral("红色字段列为必填项"))},
                               {SheetCell::fromNumber(12.5), SheetCell::fromDate(QDate(2024, 3, 15))},
                               {SheetCell::fromDate(QDate(2024, 3, 15), QTime(8, 30)),
                                SheetCell::fromDate(QDate(1899, 12, 31))}});
    notes.widths = {30};
    return {SheetOfRows(QStringLiteral("导入模板"), {header}), notes};
}


// Character cells of a text: CJK characters take two.
int cellsOf(const QString &s)
{
    // Counts UTF-16 units, each at or above 0x2E80 as two. "2016-01-01" gives 10 and "题名" gives 4.
    // A character outside the basic plane is two surrogate units, so it gives 4.
    int n = 0;
    for (QChar c : s)
        n += c.unicode() >= 0x2E80 ? 2 : 1;
    return n;
}

// The page and the right edges of the cells (\cellx, twips) of an RTF table.
struct RtfTable
{
    // landscape means \landscape appears anywhere. paperWidth is the first \paperwN, or 0 if there
    // is none. Widths come from the \cellx edges between the first \trowd and the first
    // \pard\intbl, so the first row's cell definitions must come before its first cell paragraph.
    // Each width is the difference from the previous edge, the first measured from 0:
    // \cellx1000\cellx2500 gives 1000 and 1500.
    bool landscape = false;
    int paperWidth = 0;
    QList<int> widths;
    explicit RtfTable(const QByteArray &rtf)
    {
        landscape = rtf.contains("\\landscape");
        const QRegularExpression paper(QStringLiteral("\\\\paperw(\\d+)"));
        paperWidth = paper.match(QString::fromLatin1(rtf)).captured(1).toInt();
        const QByteArray firstRow = rtf.mid(rtf.indexOf("\\trowd"), rtf.indexOf("\\pard\\intbl") - rtf.indexOf("\\trowd"));
        int left = 0;
        auto it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(QString::fromLatin1(firstRow));
        while (it.hasNext()) {
            const int right = it.next().captured(1).toInt();
            widths.append(right - left);
            left = right;
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows that the slot
// of the same name fetches with QFETCH.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void fileNameRule_data();
    void fileNameRule();
    void filters();
    void xlsRoundTrip();
    void xlsNumberColumnsAsShown();
    void xlsSharedStringsAcrossRecords();
    void xlsMoreRowsThanASheet();
    void xlsxRoundTrip();
    void textFormats();
    void csvRoundTrip();
    void unwritablePathFails_data();
    void unwritablePathFails();
    void rtfColumnsFitTheirValues_data();
    void rtfColumnsFitTheirValues();
    void xlsxColumnsFitTheWidestValue();
    void workbookSheetsAndLooks_data();
    void workbookSheetsAndLooks();
    void badSheetsRefused_data();
    void badSheetsRefused();
    void libreOfficeOpensExports();
};

// The format's extension is appended unless the chosen name already ends with exactly that
// extension, in any case. So .xls and .xlsx never stand for each other, .html does not count as
// .htm, and another format's extension stays in the name.
void TestExport::fileNameRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    const int xls = int(ExportFormat::Xls), htm = int(ExportFormat::Htm),
              txt = int(ExportFormat::Txt), xlsx = int(ExportFormat::Xlsx),
              csv = int(ExportFormat::Csv), rtf = int(ExportFormat::Rtf);
    QTest::newRow("no extension") << "/tmp/out/list" << txt << "/tmp/out/list.txt";
    QTest::newRow("has the extension") << "/tmp/out/list.txt" << txt << "/tmp/out/list.txt";
    QTest::newRow("extension in capitals") << "/tmp/out/LIST.TXT" << txt << "/tmp/out/LIST.TXT";
    QTest::newRow("web page named .html") << "/tmp/out/a.html" << htm << "/tmp/out/a.html.htm";
    QTest::newRow("other format's extension") << "/tmp/out/a.rtf" << xls << "/tmp/out/a.rtf.xls";
    QTest::newRow("proposed name") << "/tmp/out/file1" << rtf << "/tmp/out/file1.rtf";
    QTest::newRow("xlsx kept") << "/tmp/out/b.XLSX" << xlsx << "/tmp/out/b.XLSX";
    QTest::newRow("xls is not xlsx") << "/tmp/out/b.xls" << xlsx << "/tmp/out/b.xls.xlsx";
    QTest::newRow("xlsx is not xls") << "/tmp/out/b.xlsx" << xls << "/tmp/out/b.xlsx.xls";
    QTest::newRow("csv") << "/tmp/out/表格" << csv << "/tmp/out/表格.csv";
}

void TestExport::fileNameRule()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, written);
    // Formats travel through the data table as ints and are cast back here.
    QCOMPARE(ExportFileName(chosen, ExportFormat(format)), written);
}

void TestExport::filters()
{
    // The pipe-separated list names only the first four formats. The Qt filter string appends the
    // xlsx and csv entries.
    QCOMPARE(kExportFilterPipe,
             QStringLiteral("Excel文件|*.XLS|Word文件|*.RTF|网页文件|*.HTM|文本文件|*.TXT"));
    QCOMPARE(ExportFilter(),
             QStringLiteral("Excel文件 (*.XLS);;Word文件 (*.RTF);;网页文件 (*.HTM);;文本文件 (*.TXT);;"
                            "Excel 2007文件 (*.XLSX);;CSV文件 (*.CSV)"));
    // Each filter gives its own format, numbered from 1 in filter order.
    const QStringList list = ExportFilterList();
    QCOMPARE(list.size(), 6);
    const QStringList extensions{"xls", "rtf", "htm", "txt", "xlsx", "csv"};
    // For each filter, the format it selects must have the number i + 1 and the matching
    // extension, and that number must map back to the same format.
    for (int i = 0; i < list.size(); ++i) {
        const ExportFormat f = ExportFormatFromFilter(list.at(i));
        QCOMPARE(ExportFormatNumber(f), i + 1);
        QCOMPARE(ExportExtension(f), extensions.at(i));
        QCOMPARE(ExportFormatFromNumber(i + 1), f);
    }
}

void TestExport::xlsRoundTrip()
{
    // The file name is Chinese, so the local-8-bit path handling of FreeXL is exercised too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("档案.xls"));
    const MemTable m = sampleTable();
    QString error;
    QVERIFY2(WriteExport(m.table(), ExportFormat::Xls, path, &error), qPrintable(error));

    XlsBook book(path);
    QVERIFY2(book.ok(), qPrintable(QStringLiteral("freexl_open: %1").arg(book.rc())));
    QCOMPARE(book.sheetCount(), 1u);
    unsigned rows = 0;
    unsigned short cols = 0;
    QVERIFY(book.select(0, &rows, &cols));
    // Four rows: the title row plus three data rows. Data row r is read at sheet row r + 1.
    QCOMPARE(rows, 4u);
    QCOMPARE(cols, quint16(6));

    for (int c = 0; c < m.titles.size(); ++c)
        QCOMPARE(book.text(0, quint16(c)), m.titles.at(c));

    QCOMPARE(book.text(1, 0), QStringLiteral("A-001"));
    QCOMPARE(book.text(1, 1), QStringLiteral("关于档案管理的通知"));
    XlsCell pages = book.cell(1, 2);
    QVERIFY2(isNumber(pages), qPrintable(QString::number(pages.type)));
    QCOMPARE(pages.number, 12.0);
    XlsCell amount = book.cell(1, 3);
    QVERIFY(isNumber(amount));
    QCOMPARE(amount.number, 1234.56);
    XlsCell date = book.cell(1, 4);
    // The 'D' column is written as a real date, so FreeXL reports a date type and formats it as
    // text.
    QCOMPARE(date.type, FREEXL_CELL_DATE);
    QCOMPARE(date.text, QStringLiteral("2024-03-15"));
    QCOMPARE(book.text(1, 5), QStringLiteral("含\"引号\",逗号"));

    // A code that looks like a number stays text; zero and negatives are numbers.
    QCOMPARE(book.text(2, 0), QStringLiteral("001"));
    QCOMPARE(book.text(2, 1), QStringLiteral("O'Brien <b> & {x} \\y"));
    QCOMPARE(book.cell(2, 2).number, 0.0);
    QVERIFY(isNumber(book.cell(2, 2)));
    QCOMPARE(book.cell(2, 3).number, -7.5);
    // An empty date is left as an empty cell, not written as empty text.
    QCOMPARE(book.cell(2, 4).type, FREEXL_CELL_NULL);
    QCOMPARE(book.text(2, 5), QStringLiteral("第一行\n第二行\t制表"));

    // Empty numbers stay empty; a date Excel cannot hold keeps its text;
    // characters beyond the basic plane survive.
    QCOMPARE(book.cell(3, 2).type, FREEXL_CELL_NULL);
    QCOMPARE(book.cell(3, 3).type, FREEXL_CELL_NULL);
    QCOMPARE(book.text(3, 4), QStringLiteral("1899-12-31"));
    QCOMPARE(book.text(3, 5), QStringLiteral("扩展𠀀字与😀"));

    // An empty grid still gives a workbook with its title row.
    const QString emptyPath = dir.filePath(QStringLiteral("empty.xls"));
    // A copy with the same titles and kinds but no rows.
    MemTable empty = m;
    empty.rows.clear();
    QVERIFY2(WriteExport(empty.table(), ExportFormat::Xls, emptyPath, &error), qPrintable(error));
    XlsBook emptyBook(emptyPath);
    QVERIFY(emptyBook.ok());
    QVERIFY(emptyBook.select(0, &rows, &cols));
    // Only the title row is present.
    QCOMPARE(rows, 1u);
    QCOMPARE(emptyBook.text(0, 5), QStringLiteral("备注"));
}

void TestExport::xlsNumberColumnsAsShown()
{
    // A number column writes the number behind the cell, unless the grid shows no
    // number there: a name in place of a code stays that name, a blank stays blank.
    struct Row { QString shown; double number; bool isNull; };
    // Expected at sheet rows 1 to 4 in order. A name shown over the number 2 stays the text "机密".
    // The formatted "1,234.50" becomes the number 1234.5. A blank shown value gives an empty cell
    // even though it is not null. A null number shown as "12" is written as the text "12".
    const QList<Row> rows = {
        {QStringLiteral("机密"), 2, false},
        {QStringLiteral("1,234.50"), 1234.5, false},
        {QString(), 0, false},
        {QStringLiteral("12"), 0, true},
    };
    GridExportTable t;
    t.titles = {QStringLiteral("密级")};
    t.kinds = {'N'};
    t.rowCount = int(rows.size());
    // Both callbacks capture rows by reference, which stays valid because WriteExport runs inside
    // this scope. The column argument is ignored because there is only one column.
    t.cell = [&rows](int r, int) { return rows.at(r).shown; };
    t.number = [&rows](int r, int, bool *isNull) {
        *isNull = rows.at(r).isNull;
        return rows.at(r).number;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.xls"));
    QString error;
    QVERIFY2(WriteExport(t, ExportFormat::Xls, path, &error), qPrintable(error));
    XlsBook book(path);
    QVERIFY(book.ok());
    unsigned count = 0;
    unsigned short cols = 0;
    QVERIFY(book.select(0, &count, &cols));
    QCOMPARE(book.text(1, 0), QStringLiteral("机密"));
    QVERIFY(isNumber(book.cell(2, 0)));
    QCOMPARE(book.cell(2, 0).number, 1234.5);
    QCOMPARE(book.cell(3, 0).type, FREEXL_CELL_NULL);
    QCOMPARE(book.text(4, 0), QStringLiteral("12"));
}

void TestExport::xlsSharedStringsAcrossRecords()
{
    // Enough distinct strings that the string table runs over many continuation
    // records, with one-byte and two-byte strings breaking across record ends, and
    // strings as long as a reader that follows a string into one continuation record
    // only (FreeXL) can take: 16442 one-byte or 8220 two-byte characters.
    MemTable m;
    m.titles = {QStringLiteral("编号"), QStringLiteral("内容")};
    m.kinds = {'S', 'S'};
    // Pads with fill so the string is exactly size units long and ends in its row number:
    // sized('x', 5000, 7) is 4999 x's followed by "7". The number keeps every string distinct, so
    // none are merged in the string table.
    auto sized = [](QChar fill, int size, int i) {
        const QString n = QString::number(i);
        return QString(size - n.size(), fill) + n;
    };
    for (int i = 0; i < 3000; ++i) {
        QString content;
        // i % 500 puts each long case at rows 7 to 11 of every 500 rows, six times in the 3000
        // rows. Case 9 repeats a surrogate pair, giving 6000 UTF-16 units before the digits. The
        // default texts are distinct through their row number and vary in length with i % 7.
        switch (i % 500) {
        case 7: content = sized(QLatin1Char('x'), 5000, i); break;
        case 8: content = sized(QChar(0x6863), 5000, i); break;
        case 9: content = QStringLiteral("😀").repeated(3000) + QString::number(i); break;
        case 10: content = sized(QLatin1Char('w'), 16442, i); break;
        case 11: content = sized(QChar(0x6848), 8220, i); break;
        default:
            content = (i % 2 ? QStringLiteral("档案第%1号 file ") : QStringLiteral("record %1 "))
                          .arg(i).repeated(1 + i % 7);
        }
        m.rows.append({QString::number(i), content});
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strings.xls"));
    QString error;
    QVERIFY2(WriteExport(m.table(), ExportFormat::Xls, path, &error), qPrintable(error));
    // The size check makes sure the string table really spans many records.
    QVERIFY(QFileInfo(path).size() > 300000);

    XlsBook book(path);
    QVERIFY2(book.ok(), qPrintable(QStringLiteral("freexl_open: %1").arg(book.rc())));
    unsigned rows = 0;
    unsigned short cols = 0;
    QVERIFY(book.select(0, &rows, &cols));
    QCOMPARE(rows, unsigned(m.rows.size() + 1));
    for (int r = 0; r < m.rows.size(); ++r) {
        const QString got = book.text(unsigned(r + 1), 1);
        // Prints lengths rather than whole strings, which can run to thousands of characters.
        if (got != m.rows.at(r).at(1))
            QFAIL(qPrintable(QStringLiteral("row %1: %2 characters read, %3 written")
                                 .arg(r).arg(got.size()).arg(m.rows.at(r).at(1).size())));
    }
}

void TestExport::xlsMoreRowsThanASheet()
{
    // Rows beyond a sheet go on to the next sheet under a repeated title row. Ten
    // number columns make the file large enough to need FAT sectors beyond the 109
    // the compound-file header lists.
    const int total = kXlsMaxRows + 99;   // 65535 on the first sheet, 100 on the second
    const int columns = 10;
    GridExportTable t;
    for (int c = 0; c < columns; ++c) {
        t.titles.append(QStringLiteral("数值%1").arg(c));
        t.kinds.append('N');
    }
    t.rowCount = total;
    // The shown text equals the number, so every cell is written as a number.
    t.cell = [](int r, int c) { return QString::number(r * 10 + c); };
    t.number = [](int r, int c, bool *isNull) {
        *isNull = false;
        return double(r) * 10 + c;
    };

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    QString error;
    QVERIFY2(WriteExport(t, ExportFormat::Xls, path, &error), qPrintable(error));
    // Ensures the file really is past the size the header's 109 FAT sectors can cover.
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);

    XlsBook book(path);
    QVERIFY2(book.ok(), qPrintable(QStringLiteral("freexl_open: %1").arg(book.rc())));
    QCOMPARE(book.sheetCount(), 2u);
    QCOMPARE(book.sheetName(0), QStringLiteral("Sheet1"));
    QCOMPARE(book.sheetName(1), QStringLiteral("Sheet2"));

    unsigned rows = 0;
    unsigned short cols = 0;
    QVERIFY(book.select(0, &rows, &cols));
    // A full first sheet: kXlsMaxRows rows including its title row.
    QCOMPARE(rows, unsigned(kXlsMaxRows));
    QCOMPARE(cols, quint16(columns));
    QCOMPARE(book.text(0, 9), QStringLiteral("数值9"));
    QCOMPARE(book.cell(1, 0).number, 0.0);
    // Grid row r sits at sheet row r + 1, so sheet row 65535 holds grid row 65534, giving 65534*10
    // + 9 in column 9.
    QCOMPARE(book.cell(65535, 9).number, 65534.0 * 10 + 9);

    QVERIFY(book.select(1, &rows, &cols));
    QCOMPARE(rows, 101u);
    QCOMPARE(book.text(0, 0), QStringLiteral("数值0"));
    // The second sheet continues the grid: its row 1 is grid row 65535, and its row 100 is the
    // last grid row, total - 1.
    QCOMPARE(book.cell(1, 0).number, 65535.0 * 10);
    QCOMPARE(book.cell(100, 3).number, double(total - 1) * 10 + 3);
}

void TestExport::xlsxRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("档案.xlsx"));
    const MemTable m = sampleTable();
    QString error;
    QVERIFY2(WriteExport(m.table(), ExportFormat::Xlsx, path, &error), qPrintable(error));

    // Reads xl/worksheets/sheet1.xml. maxRow 3 means the title row plus three data rows.
    XlsxSheet sheet(path, 1);
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.maxRow, 3);
    // An absent cell gives a default XlsxCell, so its text is empty.
    auto text = [&sheet](int r, int c) { return sheet.cells.value({r, c}).text; };
    for (int c = 0; c < m.titles.size(); ++c)
        QCOMPARE(text(0, c), m.titles.at(c));
    QCOMPARE(text(1, 1), QStringLiteral("关于档案管理的通知"));
    QCOMPARE(text(2, 0), QStringLiteral("001"));
    QCOMPARE(text(2, 5), QStringLiteral("第一行\n第二行\t制表"));
    QCOMPARE(text(3, 5), QStringLiteral("扩展𠀀字与😀"));

    const XlsxCell amount = sheet.cells.value({1, 3});
    // An absent t attribute and t="n" both mean a number.
    QVERIFY(amount.type.isEmpty() || amount.type == QLatin1String("n"));
    QCOMPARE(amount.number, 1234.56);
    QCOMPARE(sheet.cells.value({2, 3}).number, -7.5);
    QVERIFY(!sheet.cells.contains({3, 2}));   // empty number

    // The date is the serial day number under a yyyy-mm-dd format.
    const XlsxCell date = sheet.cells.value({1, 4});
    QVERIFY(date.type.isEmpty() || date.type == QLatin1String("n"));
    QCOMPARE(date.number, 45366.0);   // 2024-03-15
    QCOMPARE(sheet.styleFormats.value(date.style), QStringLiteral("yyyy-mm-dd"));
    // As in the .xls test, 1899-12-31 stays text because it is not written as a serial day number.
    QCOMPARE(text(3, 4), QStringLiteral("1899-12-31"));
}

void TestExport::textFormats()
{
    QTemporaryDir dir;
    const MemTable m = sampleTable();
    QString error;

    // Tab-separated text: a title line, one line a row, no byte-order mark.
    const QString txtPath = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Txt, txtPath, &error), qPrintable(error));
    const QByteArray txt = readAll(txtPath);
    QVERIFY(!txt.startsWith("\xEF\xBB\xBF"));
    // The file ends with a newline, so the split leaves one empty last element, which is removed
    // and checked.
    QStringList lines = QString::fromUtf8(txt).split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), m.titles.join(QLatin1Char('\t')));
    QCOMPARE(lines.at(1), QStringLiteral("A-001\t关于档案管理的通知\t12\t1234.56\t2024-03-15\t含\"引号\",逗号"));
    // In plain text a newline or tab inside a cell becomes a space, so each row stays one line and
    // its columns stay tab-separated.
    QCOMPARE(lines.at(2).split(QLatin1Char('\t')),
             QStringList({"001", "O'Brien <b> & {x} \\y", "0", "-7.5", "", "第一行 第二行 制表"}));

    // Web page: UTF-8, titles in th, cells escaped, line breaks kept.
    const QString htmPath = dir.filePath(QStringLiteral("page.htm"));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Htm, htmPath, &error), qPrintable(error));
    const QString htm = QString::fromUtf8(readAll(htmPath));
    QVERIFY(htm.contains(QLatin1String("<meta charset=\"utf-8\">")));
    QVERIFY(htm.contains(QStringLiteral("<th>档号</th><th>题名</th><th>页数</th>")));
    QVERIFY(htm.contains(QStringLiteral(">O'Brien &lt;b&gt; &amp; {x} \\y</td>")));
    QVERIFY(htm.contains(QStringLiteral(">第一行<br>第二行\t制表</td>")));
    QVERIFY(htm.contains(QStringLiteral(">扩展𠀀字与😀</td>")));
    // Four rows, the title row included. Only the 18 data cells (3 rows of 6) use td, since titles
    // use th.
    QCOMPARE(htm.count(QLatin1String("<tr>")), 4);
    QCOMPARE(htm.count(QLatin1String("<td")), 18);
    // A number-kind cell carries class "n".
    QVERIFY(htm.contains(QLatin1String("<td class=\"n\">1234.56</td>")));

    // Rich text: a table of title row plus one row a record, Chinese as Unicode
    // escapes, RTF's own characters escaped, a plain 7-bit file.
    const QString rtfPath = dir.filePath(QStringLiteral("grid.rtf"));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Rtf, rtfPath, &error), qPrintable(error));
    const QByteArray rtf = readAll(rtfPath);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    // Escaped braces are literal text, so they are subtracted before opening and closing braces
    // are compared.
    QCOMPARE(rtf.count("{") - rtf.count("\\{"), rtf.count("}") - rtf.count("\\}"));
    for (char ch : rtf)
        QVERIFY(uchar(ch) < 0x80);
    QCOMPARE(rtf.count("\\row"), 4);
    // 24 cells is 4 rows of 6, title row included. \trhdr marks only the title row, as the
    // repeating header.
    QCOMPARE(rtf.count("\\cell\n"), 24);
    QCOMPARE(rtf.count("\\trhdr"), 1);
    QVERIFY(rtf.contains("{\\b \\u26723?\\u21495?}\\cell"));   // 档号, bold
    QVERIFY(rtf.contains("O'Brien <b> & \\{x\\} \\\\y\\cell"));
    QVERIFY(rtf.contains("\\u31532?\\u19968?\\u-30644?\\line \\u31532?"));   // 第一行, a line break, 第
    // U+20000 is the pair D840 DC00: 55360 - 65536 = -10176 and 56320 - 65536 = -9216.
    QVERIFY(rtf.contains("\\u-10176?\\u-9216?"));   // U+20000 as its surrogate pair
}

void TestExport::csvRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    MemTable m = sampleTable();
    // The extra row checks that leading and trailing spaces are kept, that empty fields stay
    // empty, and that a cell made only of two quote characters survives quoting.
    m.rows.append({QStringLiteral(" 前后空格 "), QString(), QString(), QString(), QString(),
                   QStringLiteral("\"\"")});
    QString error;
    QVERIFY2(WriteExport(m.table(), ExportFormat::Csv, path, &error), qPrintable(error));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) skips the three-byte UTF-8 byte-order mark that the previous line requires.
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(records.size(), m.rows.size() + 1);
    QCOMPARE(records.at(0), m.titles);
    // Whole records are compared, so every field must come back exactly, including the embedded
    // newline and the quotes.
    for (int r = 0; r < m.rows.size(); ++r)
        QCOMPARE(records.at(r + 1), m.rows.at(r));
}

void TestExport::unwritablePathFails_data()
{
    QTest::addColumn<int>("format");
    // Format numbers run from 1 to 6, as the filters test shows; each row is named after its
    // extension.
    for (int f = 1; f <= 6; ++f)
        QTest::newRow(qPrintable(ExportExtension(ExportFormat(f)))) << f;
}

void TestExport::unwritablePathFails()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    // The folder does not exist inside the temporary directory, so no format can create the file.
    const QString path = dir.filePath(QStringLiteral("no such folder/out.") + ExportExtension(ExportFormat(format)));
    QString error;
    QVERIFY(!WriteExport(sampleTable().table(), ExportFormat(format), path, &error));
    // The error must name the path in native form, and no partial file may be left behind.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void TestExport::rtfColumnsFitTheirValues_data()
{
    QTest::addColumn<QStringList>("titles");
    // rows is how many data rows to write. landscape and widerPage are the expected page
    // orientation, and whether the paper width exceeds 16838 twips.
    QTest::addColumn<QStringList>("values");   // of the last row; the others hold "1"
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("widerPage");
    const QString longTitle = QStringLiteral("关于进一步加强档案管理工作的通知及其附件材料汇编");
    QStringList titles{QStringLiteral("年度"), QStringLiteral("全宗号"), QStringLiteral("题名"),
                       QStringLiteral("件号"), QStringLiteral("形成日期")};
    QStringList values{"2016", "Z01", longTitle, "1", "2016-01-01"};
    QTest::newRow("few columns") << titles << values << 1 << false << false;
    // Same values as the first row, but placed on row 1500, so the writer must measure every row
    // rather than an early sample.
    QTest::newRow("widest value far down the list") << titles << values << 1500 << false << false;
    // The record list with every field shown: short values beside long titles.
    QStringList allTitles, allValues;
    // 38 columns. Every third title gets a suffix. Values cycle through the long title, a date and
    // a short code, five columns to a cycle.
    for (int i = 0; i < 38; ++i) {
        allTitles << QStringLiteral("字段%1").arg(i) + (i % 3 ? QString() : QStringLiteral("名称"));
        allValues << (i % 5 == 2 ? longTitle : i % 5 == 4 ? QStringLiteral("2016-01-01") : QStringLiteral("Z01"));
    }
    QTest::newRow("every field: a wider page") << allTitles << allValues << 3 << true << true;
    // Too wide for a portrait page: the long texts wrap so that a landscape page holds it.
    QStringList someTitles, someValues;
    // Twelve columns: two long titles and ten short codes.
    for (int i = 0; i < 12; ++i) {
        someTitles << (i < 2 ? QStringLiteral("题名") : QStringLiteral("全宗号"));
        someValues << (i < 2 ? longTitle : QStringLiteral("Z01"));
    }
    QTest::newRow("long texts give way") << someTitles << someValues << 2 << true << false;
}

void TestExport::rtfColumnsFitTheirValues()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, values);
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    QFETCH(bool, widerPage);
    GridExportTable t;
    t.titles = titles;
    t.kinds = QList<char>(titles.size(), 'S');
    t.rowCount = rows;
    // Only the last row holds the given values; every other cell is "1". values is captured by
    // reference and outlives WriteExport.
    t.cell = [&values, rows](int r, int c) { return r == rows - 1 ? values.at(c) : QStringLiteral("1"); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.rtf"));
    QString error;
    QVERIFY2(WriteExport(t, ExportFormat::Rtf, path, &error), qPrintable(error));
    const RtfTable table(readAll(path));
    // One \cellx edge per column in the first row.
    QCOMPARE(table.widths.size(), titles.size());
    QCOMPARE(table.landscape, landscape);
    const int margins = 2 * 1134;
    QCOMPARE(table.paperWidth > 16838, widerPage);

    // A half-width character of 10.5 pt is 105 twips wide, a CJK one 210; each cell
    // keeps 80 twips on both sides. Titles and values of up to ten character cells
    // (a date) stay on one line; longer ones may wrap but keep at least that width.
    int total = 0;
    for (int c = 0; c < titles.size(); ++c) {
        // Text width is the cell width less 80 twips of padding on each side. A date needs 10
        // cells, so at least 1050 twips. The 24-character long title counts 48 cells but is capped
        // at 10, so it also needs only 1050.
        const int text = table.widths.at(c) - 160;
        for (const QString &s : {titles.at(c), values.at(c)})
            QVERIFY2(text >= std::min(cellsOf(s), 10) * 105,
                     qPrintable(QStringLiteral("column %1: %2 twips for “%3”").arg(c).arg(text).arg(s)));
        total += table.widths.at(c);
    }
    // The table stays within the page when the short columns allow it.
    if (table.paperWidth < 31680)
        QVERIFY2(total <= table.paperWidth - margins,
                 qPrintable(QStringLiteral("%1 twips on a %2 page").arg(total).arg(table.paperWidth)));
}

void TestExport::xlsxColumnsFitTheWidestValue()
{
    // The one long value is on the last of 1500 rows.
    GridExportTable t;
    t.titles = {QStringLiteral("件号"), QStringLiteral("备注")};
    t.kinds = {'S', 'S'};
    t.rowCount = 1500;
    t.cell = [](int r, int c) {
        return r == 1499 && c == 1 ? QStringLiteral("档案局（馆）2016年度移交清册") : QStringLiteral("1");
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    QString error;
    QVERIFY2(WriteExport(t, ExportFormat::Xlsx, path, &error), qPrintable(error));
    XlsxSheet sheet(path, 1);
    QVERIFY(sheet.ok);
    // The widest text counts 28 character cells, since its full-width brackets are at or above
    // 0x2E80 and count two each. So column 1 must be at least 28 wide, and column 0, holding only
    // "1", narrower.
    QVERIFY2(sheet.columnWidths.value(1) >= cellsOf(t.cell(1499, 1)),
             qPrintable(QString::number(sheet.columnWidths.value(1))));
    QVERIFY(sheet.columnWidths.value(0) < sheet.columnWidths.value(1));
}

void TestExport::workbookSheetsAndLooks_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xls") << false;
    QTest::newRow("xlsx") << true;
}

void TestExport::workbookSheetsAndLooks()
{
    QFETCH(bool, xlsx);
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsx ? QStringLiteral("模板.xlsx") : QStringLiteral("模板.xls"));
    QString error;
    // The same templateBook feeds both writers, so the two branches check one book.
    const bool written = xlsx ? WriteXlsxWorkbook(templateBook(), path, &error)
                              : WriteXlsWorkbook(templateBook(), path, &error);
    QVERIFY2(written, qPrintable(error));

    if (!xlsx) {
        // Looks are checked through LibreOffice in libreOfficeOpensExports.
        XlsBook book(path);
        QVERIFY2(book.ok(), qPrintable(QStringLiteral("freexl_open: %1").arg(book.rc())));
        QCOMPARE(book.sheetCount(), 2u);
        QCOMPARE(book.sheetName(0), QStringLiteral("导入模板"));
        QCOMPARE(book.sheetName(1), QStringLiteral("说明"));
        unsigned rows = 0;
        unsigned short cols = 0;
        QVERIFY(book.select(0, &rows, &cols));
        QCOMPARE(rows, 1u);
        QCOMPARE(cols, quint16(3));
        QCOMPARE(book.text(0, 0), QStringLiteral("题名"));
        QCOMPARE(book.text(0, 2), QStringLiteral("备注"));
        QVERIFY(book.select(1, &rows, &cols));
        QCOMPARE(rows, 3u);
        QCOMPARE(book.text(0, 0), QStringLiteral("红色字段列为必填项"));
        QCOMPARE(book.cell(1, 0).number, 12.5);
        // A date without a time comes back as a date cell; the date with a time, in the next row,
        // comes back as a datetime.
        QCOMPARE(book.cell(1, 1).type, FREEXL_CELL_DATE);
        QCOMPARE(book.cell(1, 1).text, QStringLiteral("2024-03-15"));
        QCOMPARE(book.cell(2, 0).type, FREEXL_CELL_DATETIME);
        QCOMPARE(book.text(2, 1), QStringLiteral("1899-12-31"));
        return;
    }

    XlsxSheet head(path, 1);
    QVERIFY(head.ok);
    // The template sheet has only its title row.
    QCOMPARE(head.maxRow, 0);
    // Describes a title cell's style as bold or regular, followed by its rgb font colour, which is
    // empty for an automatic colour.
    auto look = [&head](int c) {
        const int s = head.cells.value({0, c}).style;
        return QStringLiteral("%1 %2").arg(head.styleBold.value(s) ? "bold" : "regular",
                                           head.styleColours.value(s));
    };
    QCOMPARE(head.cells.value({0, 0}).text, QStringLiteral("题名"));
    QCOMPARE(look(0), QStringLiteral("bold FFFF0000"));
    QCOMPARE(look(1), QStringLiteral("bold FFFF0000"));
    // The plain title has no rgb colour, so only "bold" remains after trimming.
    QCOMPARE(look(2).trimmed(), QStringLiteral("bold"));
    XlsxSheet notes(path, 2);
    QVERIFY(notes.ok);
    QCOMPARE(notes.cells.value({0, 0}).text, QStringLiteral("红色字段列为必填项"));
    QCOMPARE(notes.cells.value({1, 0}).number, 12.5);
    QCOMPARE(notes.cells.value({1, 1}).number, 45366.0);
    QCOMPARE(notes.styleFormats.value(notes.cells.value({1, 1}).style), QStringLiteral("yyyy-mm-dd"));
    // 08:30 is 8.5/24 of a day added to the serial day number.
    QCOMPARE(notes.cells.value({2, 0}).number, 45366.0 + 8.5 / 24);
    QCOMPARE(notes.cells.value({2, 1}).text, QStringLiteral("1899-12-31"));
    // Allows a difference of under one unit from the width set in templateBook.
    QVERIFY(qAbs(notes.columnWidths.value(0) - 30) < 1);
}

void TestExport::badSheetsRefused_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("reason");
    // Six cases for each format. reason is a substring the writer's error message must contain.
    for (bool xlsx : {false, true}) {
        const char *f = xlsx ? "xlsx" : "xls";
        const int tooMany = (xlsx ? kXlsxMaxRows : kXlsMaxRows) + 1;
        QTest::addRow("%s: no sheet", f) << xlsx << QStringList() << 1 << QStringLiteral("没有工作表");
        QTest::addRow("%s: empty name", f) << xlsx << QStringList{QString()} << 1 << QStringLiteral("无效");
        // A name of 32 characters is expected to be refused.
        QTest::addRow("%s: name too long", f) << xlsx << QStringList{QString(32, QLatin1Char('x'))} << 1
                                              << QStringLiteral("无效");
        QTest::addRow("%s: slash in name", f) << xlsx << QStringList{QStringLiteral("2024/1")} << 1
                                              << QStringLiteral("无效");
        // Names that differ only in case count as the same.
        QTest::addRow("%s: same name twice", f) << xlsx << QStringList{"Sheet1", "SHEET1"} << 1
                                                << QStringLiteral("重复");
        QTest::addRow("%s: too many rows", f) << xlsx << QStringList{"Sheet1"} << tooMany
                                              << QStringLiteral("超出容量");
    }
}

void TestExport::badSheetsRefused()
{
    QFETCH(bool, xlsx);
    QFETCH(QStringList, names);
    QFETCH(int, rows);
    QFETCH(QString, reason);
    QList<Sheet> sheets;
    // Each name becomes a one-column sheet of rows rows, every cell the number 1.
    for (const QString &name : names) {
        Sheet s;
        s.name = name;
        s.rows = rows;
        s.columns = 1;
        s.cell = [](int, int) { return SheetCell::fromNumber(1); };
        sheets.append(s);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsx ? QStringLiteral("bad.xlsx") : QStringLiteral("bad.xls"));
    QString error;
    // Refusal must come with an error holding the reason and must leave no file.
    QVERIFY(!(xlsx ? WriteXlsxWorkbook(sheets, path, &error) : WriteXlsWorkbook(sheets, path, &error)));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!QFileInfo::exists(path));
}

void TestExport::libreOfficeOpensExports()
{
    if (sofficePath().isEmpty()) {
        if (ciRun())
            QFAIL("soffice is not installed");
        QSKIP("soffice is not installed");
    }
    QTemporaryDir dir;
    const MemTable m = sampleTable();
    QString error;
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("bookx.xlsx"));
    const QString rtf = dir.filePath(QStringLiteral("grid.rtf"));
    const QString longXls = dir.filePath(QStringLiteral("long.xls"));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Xls, xls, &error), qPrintable(error));
    // Cells up to what Excel holds, longer than a shared string spans in two records;
    // a longer text is cut to the cell limit.
    MemTable longTexts;
    longTexts.titles = {QStringLiteral("长文本")};
    longTexts.kinds = {'S'};
    // Forty thousand one-byte characters are over the cell limit and must come back cut to
    // kExcelMaxCellText. Twenty thousand two-byte characters must come back whole.
    longTexts.rows = {{QString(40000, QLatin1Char('z'))}, {QString(20000, QChar(0x6863))}};
    QVERIFY2(WriteExport(longTexts.table(), ExportFormat::Xls, longXls, &error), qPrintable(error));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Xlsx, xlsx, &error), qPrintable(error));
    QVERIFY2(WriteExport(m.table(), ExportFormat::Rtf, rtf, &error), qPrintable(error));

    // One profile directory is reused for every conversion in this test.
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QString log;
    // Spreadsheets to CSV: comma, double quotes, UTF-8.
    QVERIFY2(convertWithLibreOffice(profile, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                    {xls, xlsx, longXls}, out, &log), qPrintable(log));
    // The cells as Calc shows them: numbers in General format, the date in its format.
    const QStringList expected = {
        QStringLiteral("档号,题名,页数,金额,形成日期,备注"),
        QStringLiteral("A-001,关于档案管理的通知,12,1234.56,2024-03-15,\"含\"\"引号\"\",逗号\""),
    };
    // LibreOffice names each output after its input, so book.xls gives book.csv and bookx.xlsx
    // gives bookx.csv.
    for (const QString &name : {QStringLiteral("book.csv"), QStringLiteral("bookx.csv")}) {
        const QString csv = QString::fromUtf8(readAll(QDir(out).filePath(name)));
        QVERIFY2(!csv.isEmpty(), qPrintable(name + QLatin1Char(' ') + log));
        // Lines may end in CRLF, so a trailing CR is chopped before comparing.
        QStringList got = csv.split(QLatin1Char('\n'));
        for (QString &line : got)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        QCOMPARE(got.value(0), expected.at(0));
        QCOMPARE(got.value(1), expected.at(1));
        // Row two contains a quoted newline and so spans two lines; it is searched in the whole
        // text instead.
        QVERIFY2(csv.contains(QStringLiteral("001,O'Brien <b> & {x} \\y,0,-7.5,,\"第一行\n第二行\t制表\"")),
                 qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("1899-12-31,扩展𠀀字与😀")), qPrintable(csv));
    }

    const QStringList longLines = QString::fromUtf8(readAll(QDir(out).filePath(QStringLiteral("long.csv"))))
                                      .split(QLatin1Char('\n'));
    QCOMPARE(longLines.value(0).trimmed(), QStringLiteral("长文本"));
    QCOMPARE(longLines.value(1).trimmed(), QString(kExcelMaxCellText, QLatin1Char('z')));
    QCOMPARE(longLines.value(2).trimmed(), QString(20000, QChar(0x6863)));

    // The red and plain titles of a template as Calc reads them.
    const QString templateXls = dir.filePath(QStringLiteral("template.xls"));
    QVERIFY2(WriteXlsWorkbook(templateBook(), templateXls, &error), qPrintable(error));
    QVERIFY2(convertWithLibreOffice(profile, QStringLiteral("xlsx"), {templateXls}, out, &log),
             qPrintable(log));
    // Calc's own .xlsx output is read back with the same reader used for this writer's files.
    XlsxSheet head(QDir(out).filePath(QStringLiteral("template.xlsx")), 1);
    QVERIFY(head.ok);
    QStringList looks;
    for (int c = 0; c < 3; ++c) {
        const XlsxCell cell = head.cells.value({0, c});
        // Only the colour's ending is compared, so any alpha prefix Calc writes before FF0000
        // still counts as red.
        looks << QStringLiteral("%1 %2 %3").arg(cell.text, head.styleBold.value(cell.style) ? "bold" : "regular",
                                                head.styleColours.value(cell.style).endsWith(QLatin1String("FF0000"))
                                                    ? "red" : "plain");
    }
    QCOMPARE(looks, QStringList({"题名 bold red", "年度 bold red", "备注 bold plain"}));

    // Rich text to plain text: Writer read the table and its Chinese text.
    QVERIFY2(convertWithLibreOffice(profile, QStringLiteral("txt:Text (encoded):UTF8"), {rtf}, out, &log),
             qPrintable(log));
    // Writer's text output from the RTF. Each expected text must appear somewhere, in whatever
    // layout Writer gives the table.
    const QString txt = QString::fromUtf8(readAll(QDir(out).filePath(QStringLiteral("grid.txt"))));
    for (const QString &s : {QStringLiteral("档号"), QStringLiteral("形成日期"),
                             QStringLiteral("关于档案管理的通知"), QStringLiteral("1234.56"),
                             QStringLiteral("O'Brien <b> & {x} \\y"), QStringLiteral("第二行"),
                             QStringLiteral("扩展𠀀字与😀")})
        QVERIFY2(txt.contains(s), qPrintable(s + QStringLiteral(" missing from:\n") + txt));
}

// Creates the application object and runs every test slot. The moc include below is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestExport)
#include "test_export.moc"
