/*
 * Writes a GridExportTable as RTF, HTML, tab-separated or CSV text through an ExportOutput that is
 * opened first and committed last. The titles give the column count and rowCount gives the rows.
 * Cells come from the table's callback, so a table without one yields empty cells, and columns
 * beyond the kinds list count as 'S'. The txt and csv writers share writeLines and differ only in
 * preamble, separator, line end and escaping. RTF reads every cell twice, once to measure column
 * widths and once to write.
 */
#include "export/text_writers.h"

#include <QFileInfo>
#include <QStringList>
#include <QVector>
#include <algorithm>

#include "export/export_file.h"

namespace {

char kindOf(const GridExportTable &t, int column)
{
    return column < t.kinds.size() ? t.kinds.at(column) : 'S';
}

QString cellOf(const GridExportTable &t, int row, int column)
{
    return t.cell ? t.cell(row, column) : QString();
}

// Writes the title line and one line a row, each cell through escape, joined by sep.
bool writeLines(const GridExportTable &t, const QString &path, QString *error,
                const QByteArray &preamble, QChar sep, const QString &lineEnd,
                QString (*escape)(const QString &))
{
    // Nothing is written unless the output opens; the title line is written even for a table with
    // no rows.
    ExportOutput out(path);
    if (!out.open(error))
        return false;
    out.write(preamble);
    const int columns = int(t.titles.size());
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells.append(escape(t.titles.at(c)));
    out.write((cells.join(sep) + lineEnd).toUtf8());
    for (int r = 0; r < t.rowCount; ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(escape(cellOf(t, r, c)));
        out.write((cells.join(sep) + lineEnd).toUtf8());
    }
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .rtf

QByteArray rtfEscape(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (int i = 0; i < s.size(); ++i) {
        const ushort u = s.at(i).unicode();
        switch (u) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\t': out += "\\tab "; break;
        case '\r':
            // A CR followed by LF is skipped, so the pair yields a single \line.
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                break;
            out += "\\line ";
            break;
        case '\n': out += "\\line "; break;
        default:
            if (u < 0x20)
                break;
            if (u < 0x80) {
                out += char(u);
            } else {
                out += "\\u";
                out += QByteArray::number(qint16(u));
                out += '?';
            }
        }
    }
    return out;
}

// Page and table measures in twips, the text in 10.5 pt (\fs21).
constexpr int kTwipsPerCharCell = 115;   // a half-width character; a CJK one takes two
constexpr int kCellGap = 160;            // \trgaph80 on both sides of the text
constexpr int kMargin = 1134;            // 2 cm
constexpr int kA4Short = 11906, kA4Long = 16838;
constexpr int kMaxPaperWidth = 31680;    // 22 inches, the widest page Word takes
constexpr int kWrapCells = 40;           // longer texts wrap in their column
constexpr int kNoWrapCells = 10;         // texts this short never wrap (a date is 10)

struct RtfLayout
{
    QVector<int> widths;   // twips
    int paperWidth = kA4Short;
    int paperHeight = kA4Long;
    bool landscape = false;
};

// A column of 10 cells, a date, is 10 * 115 + 160 = 1310 twips.
int twipsFor(int cells)
{
    return cells * kTwipsPerCharCell + kCellGap;
}

// Every column as wide as the widest of its title and values, up to kWrapCells. A table
// wider than a portrait page turns the page; wider than a landscape page, the long
// columns give way first, down to kNoWrapCells, so that short values (years, codes,
// dates) never break; what is still too wide gets a wider page.
RtfLayout rtfLayout(const QVector<int> &widestCells)
{
    const int columns = int(widestCells.size());
    QVector<int> need(columns);
    for (int c = 0; c < columns; ++c)
        need[c] = std::clamp(widestCells.at(c), 2, kWrapCells);
    // At a given level, a column's width is its need capped at that level but never below
    // min(need, 10). At level 20 a 40-cell column takes 20 cells and a 6-cell column keeps 6.
    auto total = [&](int level) {
        qint64 sum = 0;
        for (int c = 0; c < columns; ++c)
            sum += twipsFor(std::max(std::min(need.at(c), level), std::min(need.at(c), kNoWrapCells)));
        return sum;
    };
    RtfLayout l;
    // Usable widths with 2 cm margins are 11906 - 2268 = 9638 twips portrait and 16838 - 2268 =
    // 14570 landscape.
    const int portrait = kA4Short - 2 * kMargin;
    const int landscape = kA4Long - 2 * kMargin;
    int level = kWrapCells;
    if (total(level) > portrait) {
        l.landscape = true;
        l.paperWidth = kA4Long;
        l.paperHeight = kA4Short;
        // Lowers every long column together, one cell per step. Four 40-cell columns take 4 * 4760
        // = 19040 twips, so they settle at level 30, where 4 * 3610 = 14440.
        while (level > kNoWrapCells && total(level) > landscape)
            --level;
        const qint64 width = total(level);
        // This happens only when even level 10 is too wide. Twenty 10-cell columns take 26200
        // twips, so the page becomes 26200 + 2268 = 28468 twips wide; it is never wider than
        // 31680.
        if (width > landscape)
            l.paperWidth = int(std::min<qint64>(width + 2 * kMargin, kMaxPaperWidth));
    }
    l.widths.resize(columns);
    for (int c = 0; c < columns; ++c)
        l.widths[c] = twipsFor(std::max(std::min(need.at(c), level), std::min(need.at(c), kNoWrapCells)));
    return l;
}

} // namespace

bool WriteRtfTable(const GridExportTable &t, const QString &path, QString *error)
{
    ExportOutput out(path);
    if (!out.open(error))
        return false;

    // Widths come from a full pass over the cells before anything but the header is written, so
    // the callback must give the same text on the second pass.
    const int columns = int(t.titles.size());
    QVector<int> widest(columns);
    for (int c = 0; c < columns; ++c)
        widest[c] = DisplayWidth(t.titles.at(c));
    for (int r = 0; r < t.rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            widest[c] = std::max(widest[c], DisplayWidth(cellOf(t, r, c)));
    const RtfLayout layout = rtfLayout(widest);

    QByteArray head =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5{\\*\\falt SimSun};}}\n";
    if (layout.landscape)
        head += "\\landscape";
    head += "\\paperw" + QByteArray::number(layout.paperWidth) + "\\paperh"
        + QByteArray::number(layout.paperHeight);
    head += "\\margl1134\\margr1134\\margt1134\\margb1134\\viewkind1\n\\plain\\f0\\fs21\n";
    out.write(head);

    QByteArray rowDef;
    int right = 0;
    // Each \cellx is a right edge, so the widths accumulate: widths of 1310 and 4760 give
    // \cellx1310 and \cellx6070.
    for (int c = 0; c < columns; ++c) {
        right += layout.widths.at(c);
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
        rowDef += QByteArray::number(right);
    }

    // The row definition is repeated before every row; the title row also carries \trhdr, which
    // makes it repeat on each page.
    auto writeRow = [&](bool title, int row) {
        QByteArray r = "\\trowd\\trgaph80\\trleft0";
        if (title)
            r += "\\trhdr";
        r += rowDef;
        r += '\n';
        for (int c = 0; c < columns; ++c) {
            r += "\\pard\\intbl";
            if (title) {
                r += "\\qc {\\b " + rtfEscape(t.titles.at(c)) + '}';
            } else {
                // 'N' columns align right; every other kind, including the 'S' default, aligns
                // left.
                r += kindOf(t, c) == 'N' ? "\\qr " : "\\ql ";
                r += rtfEscape(cellOf(t, row, c));
            }
            r += "\\cell\n";
        }
        r += "\\row\n";
        out.write(r);
    };
    // A table without titles writes no rows, only the closing paragraph.
    if (columns > 0) {
        writeRow(true, -1);
        for (int r = 0; r < t.rowCount; ++r)
            writeRow(false, r);
    }
    out.write("\\pard\\plain\\f0\\fs21\\par\n}\n");
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .htm

namespace {

QString htmlEscape(const QString &s)
{
    // Escaping first keeps the inserted <br> tags intact. CRLF is folded to LF before LF becomes
    // <br>, so a pair gives one break.
    QString e = s.toHtmlEscaped();
    e.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    e.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return e;
}

} // namespace

bool WriteHtmTable(const GridExportTable &t, const QString &path, QString *error)
{
    ExportOutput out(path);
    if (!out.open(error))
        return false;
    const int columns = int(t.titles.size());
    // The page title is the file name without its last suffix. td.s carries the mso-number-format
    // style "\@", which Excel reads as the text format.
    QString head = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
        "<style>\n"
        "table{border-collapse:collapse}\n"
        "th,td{border:1px solid #808080;padding:2px 6px;vertical-align:top}\n"
        "th{background:#e8e8e8}\n"
        "td.n{text-align:right}\n"
        "td.s{mso-number-format:\"\\@\"}\n"
        "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>")
                       .arg(htmlEscape(QFileInfo(path).completeBaseName()));
    for (int c = 0; c < columns; ++c)
        head += QStringLiteral("<th>%1</th>").arg(htmlEscape(t.titles.at(c)));
    head += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    out.write(head.toUtf8());

    QString line;
    for (int r = 0; r < t.rowCount; ++r) {
        line = QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            const char k = kindOf(t, c);
            // Each cell gets a class by its column's kind: 'N' is right-aligned, 'S' (also the
            // default for columns past kinds) is text, and other kinds are plain.
            line += k == 'N' ? QStringLiteral("<td class=\"n\">")
                  : k == 'S' ? QStringLiteral("<td class=\"s\">")
                             : QStringLiteral("<td>");
            line += htmlEscape(cellOf(t, r, c));
            line += QStringLiteral("</td>");
        }
        line += QStringLiteral("</tr>\n");
        out.write(line.toUtf8());
    }
    out.write("</tbody>\n</table>\n</body>\n</html>\n");
    return out.commit(error);
}

// ---------------------------------------------------------------------------
// .txt and .csv

namespace {

QString txtCell(const QString &text)
{
    // CRLF becomes one space before each remaining tab, CR or LF does, so "a\r\nb\tc" becomes "a b
    // c".
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

QString csvField(const QString &s)
{
    // Quotes a field that begins or ends with whitespace, or that holds a comma, quote, CR or LF;
    // an empty field stays bare.
    bool quote = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    for (QChar c : s) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return s;
    QString q = s;
    // Inner quotes are doubled: 5" tall becomes "5"" tall".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

bool WriteTxtTable(const GridExportTable &t, const QString &path, QString *error)
{
    return writeLines(t, path, error, QByteArray(), QLatin1Char('\t'), QStringLiteral("\n"), txtCell);
}

bool WriteCsvTable(const GridExportTable &t, const QString &path, QString *error)
{
    return writeLines(t, path, error, QByteArrayLiteral("\xEF\xBB\xBF"), QLatin1Char(','),
                      QStringLiteral("\r\n"), csvField);
}
