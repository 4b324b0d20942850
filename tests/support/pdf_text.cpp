/*
 * Runs external command-line tools and turns their output into what tests compare: a PDF's pages
 * as text, its page count and the barcodes on a picture. Every public function goes through run,
 * which returns empty text when the tool cannot start, runs past a minute or ends abnormally, so
 * callers see an empty result rather than an error. Text from pdftotext passes through fold before
 * it is returned, so tests can search for ordinary ideographs.
 */
#include "pdf_text.h"

#include <QProcess>
#include <QRegularExpression>

namespace testing_support {

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A tool that hangs is given up after 60 seconds; a crash is treated like a timeout, and any
    // partial output is discarded.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Qt's PDF writer maps a CJK glyph back to the first code point that shows it: a
// radical for some ideographs (⾏ for 行, ⻚ for 页). Compatibility folding undoes the
// Kangxi radicals; the supplement's simplified forms have no folding and are listed.
QString fold(QString text)
{
    static const std::pair<char16_t, char16_t> supplement[] = {
        {0x2EA0, 0x6C11}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D},
        {0x2ECB, 0x8F66}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED7, 0x96E8}, {0x2ED8, 0x9752}, {0x2EDA, 0x9875},
        {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8},
        {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4},
        {0x2EEC, 0x9F50}, {0x2EEE, 0x9F7F}, {0x2EF0, 0x9F99}, {0x2EF3, 0x9F9F}, {0x2E9F, 0x6BCD}, {0x2EA9, 0x738B},
    };
    text = text.normalized(QString::NormalizationForm_KC);
    // The range check keeps the table scan to characters in the U+2E80–U+2EFF block; all others
    // pass untouched.
    for (QChar &c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2EFF)
            for (const auto &[radical, ideograph] : supplement)
                if (c.unicode() == radical)
                    c = QChar(ideograph);
    return text;
}

} // namespace

QStringList pdfPages(const QString &pdfFile)
{
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the final one is dropped; otherwise splitting
    // would add an empty last page.
    if (text.endsWith(QLatin1Char('\f')))
        text.chop(1);
    text = fold(text);
    // Splitting an empty string yields one empty element, so empty output (tool missing,
    // unreadable file) is turned into no pages instead.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\f'));
}

QString pdfRawText(const QString &pdfFile)
{
    return fold(run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdfFile, QStringLiteral("-")}));
}

int pdfPageCount(const QString &pdfFile)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 tells an unreadable file apart from a real page count; pdfinfo prints "Pages: N" among
    // its other lines.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList readBarcodes(const QString &imageFile)
{
    const QString out = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), imageFile});
    // With --quiet each decoded code is one output line; SkipEmptyParts drops the empty piece
    // after the final newline.
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace testing_support
