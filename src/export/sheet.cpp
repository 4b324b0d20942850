/*
 * Builds the cells and sheets that the spreadsheet writers read. Each factory fills only the
 * fields its type uses, and dates become Excel serial days, or text when ExcelSerialDay rejects
 * them.
 */
#include "export/sheet.h"

#include <algorithm>

#include "common/dates.h"

SheetCell SheetCell::fromText(const QString &s, int look)
{
    SheetCell c;
    c.type = s.isEmpty() ? Empty : Text;
    c.text = s;
    c.look = look;
    return c;
}

SheetCell SheetCell::fromNumber(double v, int look)
{
    SheetCell c;
    c.type = Number;
    c.number = v;
    c.look = look;
    return c;
}

SheetCell SheetCell::fromDate(const QDate &d, const QTime &time, int look)
{
    // A missing time counts as midnight, so the cell is a Date rather than a DateTime; an invalid
    // date becomes empty text and so an Empty cell.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    const double serial = ExcelSerialDay(d, t);
    if (serial < 0) {
        const QString text = !d.isValid() ? QString()
            : t.msecsSinceStartOfDay() != 0
                ? d.toString(QStringLiteral("yyyy-MM-dd")) + t.toString(QStringLiteral(" hh:mm:ss"))
                : d.toString(QStringLiteral("yyyy-MM-dd"));
        return fromText(text, look);
    }
    SheetCell c;
    c.type = t.msecsSinceStartOfDay() != 0 ? DateTime : Date;
    c.number = serial;
    c.look = look;
    return c;
}

SheetCell SheetCell::title(const QString &s, int extraLook)
{
    return fromText(s, TitleLook | extraLook);
}

Sheet SheetOfRows(const QString &name, const QList<QList<SheetCell>> &rows)
{
    Sheet s;
    s.name = name;
    s.rows = int(rows.size());
    for (const QList<SheetCell> &r : rows)
        s.columns = std::max(s.columns, int(r.size()));
    // The lambda holds its own copy of the list, and value gives an Empty cell past the end of a
    // short row.
    s.cell = [rows](int r, int c) { return rows.at(r).value(c); };
    return s;
}

double ExcelSerialDay(const QDate &d, const QTime &time)
{
    static const QDate first(1900, 3, 1);
    static const QDate last(9999, 12, 31);
    if (!d.isValid() || d < first || d > last)
        return -1;
    const int ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    // The time adds the fraction of a day: 18:00 adds 0.75.
    return DateToDays(d) + ms / 86400000.0;
}
