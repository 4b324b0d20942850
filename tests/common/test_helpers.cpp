// Helpers that need no database: numbers, dates, scrambling, catalogue names.

#include <QtTest>

#include "common/base_func.h"
#include "common/dates.h"
#include "common/field_catalogue.h"
#include "common/schema.h"

// Qt Test runs every private slot in turn, and each slot ending in _data feeds rows to the slot of
// the same name, which reads them back with QFETCH.
class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    // A number already wider than width comes back whole, not cut: 12345 at width 4 stays "12345".
    void padNumber_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << qint64(7) << 4 << "0007";
        QTest::newRow("exact") << qint64(1234) << 4 << "1234";
        QTest::newRow("longer unchanged") << qint64(12345) << 4 << "12345";
        QTest::newRow("zero") << qint64(0) << 3 << "000";
    }
    void padNumber()
    {
        QFETCH(qint64, n);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(PadNumber(n, width), expected);
    }

    // An invalid expected date marks a row that must throw DateConvertError, and silent is the
    // flag that error must carry.
    void parseDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");   // invalid = conversion error
        QTest::addColumn<bool>("silent");
        QTest::newRow("leap day") << "20240229" << QDate(2024, 2, 29) << false;
        // 2023 is not a leap year, so February 29 fails to convert.
        QTest::newRow("no leap day") << "20230229" << QDate() << false;
        QTest::newRow("non-digit group is 0 month") << "2024xx01" << QDate() << false;
        QTest::newRow("dashed") << "2023-12-31" << QDate(2023, 12, 31) << false;
        QTest::newRow("short dashed") << "2023-1-15" << QDate(2023, 1, 15) << false;
        // Any eight-character text is read as yyyymmdd even with dashes, so "2023-1-5" fails
        // instead of being read as a dashed date.
        QTest::newRow("eight characters are yyyymmdd") << "2023-1-5" << QDate() << false;
        QTest::newRow("with time") << "2023-01-05 08:30" << QDate(2023, 1, 5) << false;
        // Only this text, which looks nothing like a date, throws with silent set; the other
        // failures throw with silent unset.
        QTest::newRow("garbage aborts silently") << "next week" << QDate() << true;
    }
    void parseDateText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QFETCH(bool, silent);
        // Only the date part is compared, so the time in "with time" is ignored here.
        if (expected.isValid()) {
            QCOMPARE(ParseDateText(text).date(), expected);
            return;
        }
        try {
            ParseDateText(text);
            // Reached only when no exception was thrown.
            QFAIL("expected a conversion error");
        } catch (const DateConvertError &e) {
            QCOMPARE(e.silent, silent);
        }
    }

    void dateToSqlNumber()
    {
        // Midnight on 2023-12-31 is day 45291 when counting from 1899-12-30, which gives "0"
        // below; 18:00 adds 0.75 of a day.
        const QDateTime d(QDate(2023, 12, 31), QTime(0, 0));
        QCOMPARE(DateToSqlNumber(QStringLiteral("0"), d), QStringLiteral("45291"));
        // The same moment with "1" as the first argument gives 45289, two days fewer.
        QCOMPARE(DateToSqlNumber(QStringLiteral("1"), d), QStringLiteral("45289"));
        const QDateTime evening(QDate(2023, 12, 31), QTime(18, 0));
        QCOMPARE(DateToSqlNumber(QStringLiteral("0"), evening), QStringLiteral("45291.75"));
        QCOMPARE(DateToSqlNumber(QStringLiteral("0"), QDate(1899, 12, 30)), QStringLiteral("0"));
        // Day numbers and dates convert both ways, times included.
        QCOMPARE(DaysToDateTime(45291.75), evening);
        // 12345.5 survives the trip to a date-time and back exactly, so the half day is not
        // rounded off.
        QCOMPARE(DateTimeToDays(DaysToDateTime(12345.5)), 12345.5);
    }

    void scramble_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "secret";
        QTest::newRow("inner blank") << "pass word!";
        QTest::newRow("85 chars") << QString(85, QLatin1Char('x'));
        QTest::newRow("symbols") << "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./";
    }
    void scramble()
    {
        QFETCH(QString, plain);
        const QString s = ScrambleText(plain);
        // Each character becomes three digits, so "secret" scrambles to 18 digits, and
        // unscrambling must give the input back exactly.
        QCOMPARE(s.size(), plain.size() * 3);
        for (QChar c : s)
            QVERIFY(c.isDigit());
        if (!plain.isEmpty())
            QVERIFY(s != plain);
        QCOMPARE(UnscrambleText(s), plain);
    }
    void scrambleLosesOuterBlanks()
    {
        // Blanks at either end are lost in the round trip, while inner blanks survive as in "inner
        // blank"; sizeof counts the closing null, hence the minus one.
        QCOMPARE(UnscrambleText(ScrambleText(QStringLiteral("  ab  "))), QStringLiteral("ab"));
        QCOMPARE(int(sizeof(kScrambleKey)) - 1, 87);
    }

    void catalogueNames()
    {
        // The catalogue holds 38 codes, with AS01 first, AS50 at index 15 and AD04 last.
        QCOMPARE(FieldCodes().size(), 38);
        QCOMPARE(FieldCodes().first(), QStringLiteral("AS01"));
        QCOMPARE(FieldCodes().at(15), QStringLiteral("AS50"));
        QCOMPARE(FieldCodes().last(), QStringLiteral("AD04"));
        // Lookup ignores case, and an unknown code such as AS16 gives an empty type letter.
        QCOMPARE(TypeLetterOf(QStringLiteral("as50")), QStringLiteral("S"));
        QCOMPARE(TypeLetterOf(QStringLiteral("AC10")), QStringLiteral("C"));
        QCOMPARE(TypeLetterOf(QStringLiteral("AS16")), QString());
        QCOMPARE(FamilyOf(QStringLiteral("AS50")), FieldFamily::LongText);
        QCOMPARE(FamilyOf(QStringLiteral("AF04")), FieldFamily::Decimal);
        QCOMPARE(ControlName(QStringLiteral("dbed"), QStringLiteral("AS01"), QStringLiteral("_01")), QStringLiteral("dbedAS01_01"));
        QCOMPARE(RequiredMarkName(QStringLiteral("AS01")), QStringLiteral("lblAS01X"));

        TreeLevels levels;
        QVERIFY(levels.setFromRow(QStringLiteral("1"), QStringLiteral("AI01"), QStringLiteral("I")));
        // Levels 6 and 0 are refused; level "3" is stored at index 2, and depth stops at the first
        // empty level, so it stays 1.
        QVERIFY(!levels.setFromRow(QStringLiteral("6"), QStringLiteral("AS01"), QStringLiteral("S")));
        QVERIFY(!levels.setFromRow(QStringLiteral("0"), QStringLiteral("AS01"), QStringLiteral("S")));
        QVERIFY(levels.setFromRow(QStringLiteral("3"), QStringLiteral("AC02"), QStringLiteral("C")));
        QCOMPARE(levels.depth(), 1);   // level 2 is empty
        QCOMPARE(levels.level[2].field, QStringLiteral("AC02"));

        // Table names give key columns in upper case; S_FIELD yields two keys.
        QCOMPARE(KeyColumnsOf(QStringLiteral("v_ac03")), QStringList{QStringLiteral("AC03")});
        QCOMPARE(KeyColumnsOf(QStringLiteral("S_FIELD")), (QStringList{QStringLiteral("STABLE"), QStringLiteral("SFIELD")}));
        QCOMPARE(IdentityColumnOf(QStringLiteral("R_A")), QStringLiteral("AIID"));
        QVERIFY(IsDateColumnName(QStringLiteral("dsjedate")));
        QVERIFY(!IsDateColumnName(QStringLiteral("AD05")));
    }

    void quoting()
    {
        QCOMPARE(SqlQuote(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
        QCOMPARE(ReverseText(QStringLiteral("abc")), QStringLiteral("cba"));
        // Reversed text is capped at 255 characters.
        QCOMPARE(ReverseText(QString(300, QLatin1Char('a'))).size(), 255);
        QCOMPARE(ChooseText(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
        // The trailing slash lets a file name be appended directly.
        QVERIFY(TempFolderPath().endsWith(QLatin1Char('/')));
    }
};

// The moc include supplies the meta-object code that a Q_OBJECT class defined in a .cpp file
// needs.
QTEST_GUILESS_MAIN(TestHelpers)
#include "test_helpers.moc"
