#pragma once
// What a printed PDF says: its pages as text (pdftotext from poppler-utils) and the
// barcodes on a picture (zbarimg from zbar-tools).

#include <QString>
#include <QStringList>

namespace testing_support {

// The text of every page, in layout order, compatibility-folded (NFKC); empty when the
// file is no readable PDF.
QStringList pdfPages(const QString &pdfFile);
// The text of the whole file in the order it was drawn (pdftotext -raw): the lines of a
// wrapped table cell follow each other. Folded like pdfPages.
QString pdfRawText(const QString &pdfFile);
// The page count pdfinfo reports, -1 when it cannot read the file.
int pdfPageCount(const QString &pdfFile);
// The barcodes zbarimg reads on a picture, as "TYPE:data" lines.
QStringList readBarcodes(const QString &imageFile);

} // namespace testing_support
