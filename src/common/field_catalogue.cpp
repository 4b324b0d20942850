/*
 * Builds the fixed list of generic field codes once and derives each code's family and type letter
 * from its second character, matching codes in any letter case by upper-casing them first. Caption
 * lists accept only codes from that list, and tree levels are filled from catalogue rows numbered
 * 1 to 5.
 */
#include "common/field_catalogue.h"

const QStringList &FieldCodes()
{
    // Built on first call only; the numbers are zero-padded to two digits, so 1 gives "AS01".
    static const QStringList codes = [] {
        QStringList l;
        for (int i = 1; i <= 15; ++i)
            l << QStringLiteral("AS%1").arg(i, 2, 10, QLatin1Char('0'));
        l << QStringLiteral("AS50");
        for (int i = 1; i <= 4; ++i)
            l << QStringLiteral("AI%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 4; ++i)
            l << QStringLiteral("AF%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 10; ++i)
            l << QStringLiteral("AC%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 4; ++i)
            l << QStringLiteral("AD%1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return codes;
}

bool IsFieldCode(const QString &code)
{
    return FieldCodes().contains(code.toUpper());
}

FieldFamily FamilyOf(const QString &code)
{
    const QString c = code.toUpper();
    // Membership is checked first, so "AS16" or "XS01" yield Unknown even though their second
    // letter would match a case below.
    if (!IsFieldCode(c))
        return FieldFamily::Unknown;
    // AS50 shares the letter S with the short text codes, so it must be picked out before the
    // switch.
    if (c == QLatin1String("AS50"))
        return FieldFamily::LongText;
    switch (c.at(1).toLatin1()) {
    case 'S': return FieldFamily::Text;
    case 'I': return FieldFamily::Integer;
    case 'F': return FieldFamily::Decimal;
    case 'C': return FieldFamily::Code;
    case 'D': return FieldFamily::Date;
    }
    return FieldFamily::Unknown;
}

QString TypeLetterOf(const QString &code)
{
    // Takes the second character and upper-cases it, so "ad03" gives "D".
    return IsFieldCode(code) ? code.mid(1, 1).toUpper() : QString();
}

FieldFamily FamilyOfTypeLetter(const QString &letter, const QString &code)
{
    // The code is consulted only for the letter S, to tell AS50 apart; it is not checked against
    // the catalogue, so letter "S" with any other code gives Text.
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("S"))
        return code.toUpper() == QLatin1String("AS50") ? FieldFamily::LongText : FieldFamily::Text;
    if (l == QLatin1String("I")) return FieldFamily::Integer;
    if (l == QLatin1String("F")) return FieldFamily::Decimal;
    if (l == QLatin1String("C")) return FieldFamily::Code;
    if (l == QLatin1String("D")) return FieldFamily::Date;
    return FieldFamily::Unknown;
}

QString ControlName(const QString &prefix, const QString &code, const QString &suffix)
{
    return prefix + code + suffix;
}

QString RequiredMarkName(const QString &code)
{
    return QStringLiteral("lbl") + code + QStringLiteral("X");
}

void CaptionList::set(const QString &code, const QString &caption)
{
    // Codes outside the catalogue are dropped silently; the upper-cased key lets caption() and
    // has() find it in any letter case.
    if (IsFieldCode(code))
        m_captions.insert(code.toUpper(), caption);
}

bool TreeLevels::setFromRow(const QString &ino, const QString &field, const QString &type)
{
    static const QStringList valid = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5")};
    // Only exactly "1" to "5" after trimming are accepted, mapped to slots 0 to 4: " 3 " fills
    // slot 2, while "03" or "6" are rejected.
    const int i = valid.indexOf(ino.trimmed());
    if (i < 0)
        return false;
    level[i] = TreeLevel{field.trimmed(), type.trimmed()};
    return true;
}

int TreeLevels::depth() const
{
    int n = 0;
    // Stops at the first gap: with levels 1, 2 and 4 set, depth is 2.
    while (n < 5 && !level[n].isEmpty())
        ++n;
    return n;
}
