// Rules of record maintenance without a window: presets, the archive number, the
// batch-edit statements, field moves; and their statements run on both engines.

#include <QtTest>
#include <QLineEdit>

#include "common/base_var.h"
#include "common/base_func.h"
#include "common/dates.h"
#include "records/archive_number.h"
#include "records/batch_edit_sql.h"
#include "records/field_order.h"
#include "forms/nullable_date_edit.h"
#include "records/presets.h"
#include "test_support.h"

using testing_support::Fixture;

// Checks the record-maintenance helpers without a window, then runs their statements against each
// database engine. Pure cases are data-driven: each `_data` slot declares columns and rows, and
// the slot of the same name fetches one row per run and compares the helper's output exactly,
// including spaces. Database slots take their rows from `addEngineRows`, build a fresh fixture per
// engine with `RUVO_ENGINE_FIXTURE`, change tables through `f->sql` or the helpers, and read
// results back with the `inos` and `column` helpers. They end by checking that the fixture
// collected no messages.
class TestRecords : public QObject
{
    Q_OBJECT

private:
    // Field code -> INO of a category's catalogue.
    static QMap<QString, int> inos(Fixture &f, const QString &table)
    {
        // Opens its own `Query` rather than the fixture's. A failed open returns an empty map, so
        // a later `value()` gives 0 and the comparison fails.
        Query q;
        QMap<QString, int> m;
        // Column 0 is the field code and column 1 the INO, which `number()` yields as a double
        // that is truncated to int.
        if (!OpenQuery(q, QStringLiteral("select sfield, ino from S_FIELD where stable='%1'").arg(table)))
            return m;
        for (int r = 0; r < q.recordCount(); ++r)
            m.insert(q.text(r, 0), int(q.number(r, 1)));
        // The fixture argument is never read; `Q_UNUSED` only silences the unused-parameter
        // warning.
        Q_UNUSED(f);
        return m;
    }
    // Collects column 0 of every row as text, in the statement's own order; an unopenable
    // statement yields an empty list.
    static QStringList column(const QString &sql)
    {
        Query q;
        QStringList l;
        if (OpenQuery(q, sql))
            for (int r = 0; r < q.recordCount(); ++r)
                l << q.text(r, 0);
        return l;
    }

private slots:
    // ------------------------------------------------------------ presets

    void presetValue_data()
    {
        // The rows show the rule numbers: 1 repeats the remembered text, 2 increments, 3 clears,
        // and 0 falls back to repeating. The type letter and the date-editor flag decide which
        // rules apply.
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("dateEditor");
        QTest::addColumn<QVariant>("expected");   // null: the field stays empty
        const QVariant none;
        // Increment reads the text as a number, so leading zeros are lost: "0012" is 12, plus 1
        // gives "13". Text that is no number, such as "A-01", yields a null value instead.
        QTest::newRow("text increments 0012 to 13") << "0012" << 2 << "S" << false << QVariant("13");
        QTest::newRow("text A-01 under increment starts empty") << "A-01" << 2 << "S" << false << none;
        QTest::newRow("negative text increments") << "-1" << 2 << "S" << false << QVariant("0");
        QTest::newRow("text repeats") << "办公室" << 1 << "S" << false << QVariant("办公室");
        QTest::newRow("empty rule clears") << "办公室" << 3 << "S" << false << none;
        QTest::newRow("unknown rule repeats") << "x" << 0 << "S" << false << QVariant("x");
        QTest::newRow("nothing remembered") << "" << 1 << "S" << false << none;
        QTest::newRow("nothing remembered, increment") << "" << 2 << "I" << false << none;
        QTest::newRow("integer increments") << "7" << 2 << "I" << false << QVariant("8");
        QTest::newRow("integer repeats") << "7" << 1 << "I" << false << QVariant("7");
        QTest::newRow("decimal repeats under increment") << "1.5" << 2 << "F" << false << QVariant("1.5");
        QTest::newRow("code repeats under increment") << "3" << 2 << "C" << false << QVariant("3");
        // For a date editor, the remembered text is a day number: 45000 becomes 2023-03-15 at
        // midnight as a `QDateTime`. Rule 2 does not add a day.
        QTest::newRow("date repeats under increment") << "45000" << 2 << "D" << true
                                                      << QVariant(QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
        QTest::newRow("date repeats") << "45000" << 1 << "D" << true << QVariant(QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
        QTest::newRow("date that is no number") << "abc" << 1 << "D" << true << none;
        QTest::newRow("date cleared") << "45000" << 3 << "D" << true << none;
    }
    void presetValue()
    {
        QFETCH(QString, remembered);
        QFETCH(int, rule);
        QFETCH(QString, type);
        QFETCH(bool, dateEditor);
        QFETCH(QVariant, expected);
        const QVariant v = PresetValue(remembered, rule, type, dateEditor);
        // Nullness is compared first, so a row expecting an empty field accepts any null result
        // whatever its stored type. Only non-null results are compared exactly.
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v, expected);
    }

    void presetStatements()
    {
        // `RememberedDateText` is the reverse of the date preset: 2023-03-15 gives "45000", and an
        // invalid date gives an empty string.
        QCOMPARE(RememberedDateText(QDate(2023, 3, 15)), QStringLiteral("45000"));
        QCOMPARE(RememberedDateText(QDate()), QString());
        // The preset query joins `S_FIELD` and `S_NEWVALUE` on table and field, then filters by
        // field, table and user id.
        QCOMPARE(PresetSql("V_A", "AS01", "0000"),
                 QStringLiteral("select a.inewtype, b.snewvalue, a.sfieldtype from S_FIELD a ,S_NEWVALUE b where "
                                "a.STABLE=b.STABLE and a.SFIELD=B.SFIELD and a.SFIELD='AS01' and a.STABLE='V_A' and "
                                "b.SUSERID='0000'"));
        // A single quote in the remembered value is doubled, so O'Brien is written as 'O''Brien'.
        QCOMPARE(RememberValueSql("U_A", "AS02", "0000", "O'Brien"),
                 QStringLiteral("update S_NEWVALUE set snewvalue='O''Brien' where sfield='AS02' and SUSERID='0000' and "
                                "STABLE='U_A'"));
    }

    // ------------------------------------------------------------ archive number

    void archiveNumber_data()
    {
        // An invalid `QVariant` leaves that part unset in `ArchiveNumberParts`, which differs from
        // an empty string: see the rows below.
        QTest::addColumn<QString>("fonds");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QVariant>("retention");    // invalid: no code chosen
        QTest::addColumn<QVariant>("department");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        // The item number 7 is zero-padded to four digits. The fonds is followed by a dash, and
        // then comes the fixed WS· before the year.
        QTest::newRow("all parts") << "Z01" << "2015" << QVariant("Y") << QVariant("BGS") << "7" << "Z01-WS·2015-Y-BGS-0007";
        // An empty fonds drops both the fonds and its dash.
        QTest::newRow("no fonds") << "" << "2015" << QVariant("Y") << QVariant("BGS") << "7" << "WS·2015-Y-BGS-0007";
        // An item longer than four digits is kept whole, not cut.
        QTest::newRow("long item number") << "Z01" << "2015" << QVariant("Y") << QVariant("BGS") << "12345"
                                          << "Z01-WS·2015-Y-BGS-12345";
        // Unset codes drop their segment and its dash. By contrast, the next row's chosen but
        // empty code still leaves "--".
        QTest::newRow("no codes chosen") << "Z01" << "2015" << none << none << "0012" << "Z01-WS·2015-0012";
        QTest::newRow("code without short code") << "Z01" << "2015" << QVariant("") << QVariant("BGS") << "7"
                                                 << "Z01-WS·2015--BGS-0007";
        // The year is empty and the department unset, so the trailing dash after Y introduces the
        // empty item, which gets no padding.
        QTest::newRow("no item number") << "Z01" << "" << QVariant("Y") << none << "" << "Z01-WS·-Y-";
    }
    void archiveNumber()
    {
        QFETCH(QString, fonds);
        QFETCH(QString, year);
        QFETCH(QVariant, retention);
        QFETCH(QVariant, department);
        QFETCH(QString, item);
        QFETCH(QString, expected);
        ArchiveNumberParts p;
        p.fonds = fonds;
        p.year = year;
        // Only valid variants are assigned, so the unset case actually reaches
        // `ComposeArchiveNumber`.
        if (retention.isValid())
            p.retention = retention.toString();
        if (department.isValid())
            p.department = department.toString();
        p.itemNumber = item;
        QCOMPARE(ComposeArchiveNumber(p), expected);
    }

    void archiveCodeSql()
    {
        // The field is upper-cased ("ac02" gives `AC02CODE` and `U_AC02`), and the value is
        // written unquoted.
        QCOMPARE(ArchiveCodeSql("V", "AC03", "2"), QStringLiteral("select AC03CODE from V_AC03 where AC03=2"));
        QCOMPARE(ArchiveCodeSql("U", "ac02", "11"), QStringLiteral("select AC02CODE from U_AC02 where AC02=11"));
    }

    // ------------------------------------------------------------ batch edit statements

    void batchStatement_data()
    {
        // The kind and the problem are stored as int so the columns need only built-in types; both
        // are cast back in the test slot.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("problem");
        using K = BatchEditValue::Kind;
        using P = BatchEditProblem;
        // The condition is appended after "where 1=1 ", so every expected statement has two spaces
        // before "and".
        const QString c = QStringLiteral(" and AI01=2015");
        auto row = [&](const char *name, const char *field, K kind, const QString &text, const QDate &date,
                       const char *mode, const QString &expected, P problem) {
            QTest::newRow(name) << field << int(kind) << text << date << mode << expected << int(problem);
        };
        row("text", "AS03", K::Text, "2023年", QDate(), "0", "update V_A set AS03='2023年' where 1=1 " + c, P::None);
        row("text quote doubled", "AS03", K::Text, "O'Brien", QDate(), "0", "update V_A set AS03='O''Brien' where 1=1 " + c, P::None);
        // Emptied text writes null followed by two spaces, giving a double space before "where".
        row("text emptied", "AS03", K::Text, "", QDate(), "0", "update V_A set AS03=null  where 1=1 " + c, P::None);
        row("integer", "AI01", K::Text, "12", QDate(), "0", "update V_A set AI01=12 where 1=1 " + c, P::None);
        // Integer text is trimmed before use, so " 7 " becomes 7.
        row("integer with blanks", "AI02", K::Text, " 7 ", QDate(), "0", "update V_A set AI02=7 where 1=1 " + c, P::None);
        row("integer emptied", "AI01", K::Text, "", QDate(), "0", "update V_A set AI01=null  where 1=1 " + c, P::None);
        // Fractions, words and the eleven-digit value all give an empty statement with
        // `NotInteger`.
        row("integer with a fraction", "AI01", K::Text, "1.5", QDate(), "0", "", P::NotInteger);
        row("integer that is a word", "AI01", K::Text, "abc", QDate(), "0", "", P::NotInteger);
        row("integer too large", "AI01", K::Text, "99999999999", QDate(), "0", "", P::NotInteger);
        row("decimal", "AF01", K::Text, "1.25", QDate(), "0", "update V_A set AF01=1.25 where 1=1 " + c, P::None);
        row("decimal emptied", "AF01", K::Text, "", QDate(), "0", "update V_A set AF01=null  where 1=1 " + c, P::None);
        // A decimal must be one plain number: "1.2.3" and text carrying a further statement both
        // give an empty statement with `NotNumber`.
        row("decimal two points", "AF01", K::Text, "1.2.3", QDate(), "0", "", P::NotNumber);
        row("decimal with a statement", "AF01", K::Text, "1;delete from V_A", QDate(), "0", "", P::NotNumber);
        // A Code value is written unquoted, Blank writes null, and Nothing gives an empty
        // statement with `NoCode`.
        row("code", "AC03", K::Code, "2", QDate(), "0", "update V_A set AC03=2 where 1=1 " + c, P::None);
        row("code blank", "AC03", K::Blank, "", QDate(), "0", "update V_A set AC03=null  where 1=1 " + c, P::None);
        row("code not chosen", "AC03", K::Nothing, "", QDate(), "0", "", P::NoCode);
        // The same date gives 45000 in mode "0" and 44998 in mode "1", two less.
        row("date local", "AD01", K::Date, "", QDate(2023, 3, 15), "0", "update V_A set AD01=45000 where 1=1 " + c, P::None);
        row("date server", "AD01", K::Date, "", QDate(2023, 3, 15), "1", "update V_A set AD01=44998 where 1=1 " + c, P::None);
        row("date emptied", "AD01", K::Date, "", QDate(), "0", "update V_A set AD01=null  where 1=1 " + c, P::None);
        // An empty field name yields `NoField` and no statement, whatever the value.
        row("no field", "", K::Text, "x", QDate(), "0", "", P::NoField);
    }
    void batchStatement()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QFETCH(int, problem);
        BatchEditValue v{BatchEditValue::Kind(kind), text, date};
        // `p` starts at `None`, so a row expecting `None` also checks that the call sets no other
        // problem.
        BatchEditProblem p = BatchEditProblem::None;
        QCOMPARE(BatchEditStatement("V_A", field, v, QStringLiteral(" and AI01=2015"), mode, &p), expected);
        QCOMPARE(int(p), problem);
    }

    void batchStatementWithoutConditions()
    {
        // With no problem pointer and no conditions, the statement ends at "where 1=1 " with its
        // trailing space.
        QCOMPARE(BatchEditStatement("T_A", "AS01", BatchEditValue::ofText("x"), QString(), "0"),
                 QStringLiteral("update T_A set AS01='x' where 1=1 "));
    }

    // ------------------------------------------------------------ field moves

    void moveChanges_data()
    {
        // The columns are the field count, the INO being moved and the direction. The expected
        // text lists each change as "position:ino".
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("ino");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");   // "position:ino ..."
        // Moving 5 up swaps it with 4: position 4 gets ino 5 and position 5 gets ino 4.
        QTest::newRow("field 5 up") << 38 << 5 << true << "4:5 5:4";
        QTest::newRow("field 5 down") << 38 << 5 << false << "5:6 6:5";
        // Moving the first field up, the last field (38 of 38) down, an INO beyond the count, or
        // INO 0 all yield no changes.
        QTest::newRow("first up") << 38 << 1 << true << "";
        QTest::newRow("38th down") << 38 << 38 << false << "";
        QTest::newRow("last of a short list down") << 10 << 10 << false << "";
        QTest::newRow("number beyond the rows") << 10 << 11 << true << "";
        QTest::newRow("number 0") << 38 << 0 << true << "";
    }
    void moveChanges()
    {
        QFETCH(int, count);
        QFETCH(int, ino);
        QFETCH(bool, up);
        QFETCH(QString, expected);
        QStringList parts;
        // Each change is a pair whose first member is the position and whose second is the INO
        // placed there.
        for (const auto &c : FieldMoveChanges(count, ino, up))
            parts << QStringLiteral("%1:%2").arg(c.first).arg(c.second);
        QCOMPARE(parts.join(QLatin1Char(' ')), expected);
    }

    // ------------------------------------------------------------ date picker

    void dateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        // Empty text parses successfully to a null date, which differs from a parse failure.
        QTest::newRow("empty is no date") << "" << true << QDate();
        QTest::newRow("full") << "2024-03-05" << true << QDate(2024, 3, 5);
        QTest::newRow("short parts") << "2024-3-5" << true << QDate(2024, 3, 5);
        // Two-digit years 49 and below go to 20xx, and 50 and above go to 19xx.
        QTest::newRow("two-digit year 49") << "49-1-1" << true << QDate(2049, 1, 1);
        QTest::newRow("two-digit year 50") << "50-1-1" << true << QDate(1950, 1, 1);
        // Eight digits are read as year, month and day. 2024-02-29 is a leap day, while 2023-02-29
        // fails with a null date.
        QTest::newRow("eight digits") << "20240229" << true << QDate(2024, 2, 29);
        QTest::newRow("impossible day") << "20230229" << false << QDate();
        QTest::newRow("word") << "abc" << false << QDate();
    }
    void dateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        // `parsed` starts false, so a call that never sets it fails the valid rows.
        bool parsed = false;
        QCOMPARE(NullableDateEdit::parseText(text, &parsed), date);
        QCOMPARE(parsed, ok);
    }

    void datePickerTyping()
    {
        // The steps build on one another: the signal count accumulates, and each commit works on
        // the date left by the step before.
        NullableDateEdit e;
        QSignalSpy changed(&e, &NullableDateEdit::dateChanged);
        e.setDate(QDate(2024, 1, 2));
        QCOMPARE(e.text(), QStringLiteral("2024-01-02"));
        QCOMPARE(changed.count(), 0);   // only the user's changes are signalled
        e.lineEdit()->setText(QStringLiteral("nonsense"));
        // `commitText` applies the line edit's text. Unparsable text restores the last date's text
        // and emits nothing.
        e.commitText();
        QCOMPARE(e.text(), QStringLiteral("2024-01-02"));
        QCOMPARE(changed.count(), 0);
        e.lineEdit()->setText(QStringLiteral("99-12-31"));
        e.commitText();
        // "99-12-31" follows the two-digit rule, 99 is at least 50, so the year is 1999, and this
        // user change emits the first signal.
        QCOMPARE(e.date(), QDate(1999, 12, 31));
        QCOMPARE(changed.count(), 1);
        e.lineEdit()->clear();
        // Committing empty text makes the date null, which counts as a change and emits a second
        // signal.
        e.commitText();
        QVERIFY(e.isNull());
        QCOMPARE(changed.count(), 2);
    }

    // ------------------------------------------------------------ on the database

    void moveFieldOnDatabase_data() { testing_support::addEngineRows(); }
    void moveFieldOnDatabase()
    {
        RUVO_ENGINE_FIXTURE(f);
        // Default catalogue of V_A: AC02 is number 4, AI02 number 5.
        QCOMPARE(MoveField(*f->dm()->Qry, "V_A", 5, true), 4);
        // Reading the whole map after the move shows that only the two swapped entries changed;
        // AC03 keeps 3.
        auto m = inos(*f, "V_A");
        QCOMPARE(m.value("AI02"), 4);
        QCOMPARE(m.value("AC02"), 5);
        QCOMPARE(m.value("AC03"), 3);
        // `MoveField` returns the field's new number. Moving number 4 down gives 5 and swaps the
        // pair back to the default order.
        QCOMPARE(MoveField(*f->dm()->Qry, "V_A", 4, false), 5);
        m = inos(*f, "V_A");
        QCOMPARE(m.value("AI02"), 5);
        QCOMPARE(m.value("AC02"), 4);
        // The ends do not move; other categories are untouched.
        QCOMPARE(MoveField(*f->dm()->Qry, "V_A", 1, true), 1);
        QCOMPARE(MoveField(*f->dm()->Qry, "V_A", 38, false), 38);
        // `m` holds the state after the second move, so equality shows that the moves at both ends
        // changed nothing.
        QCOMPARE(inos(*f, "V_A"), m);
        QCOMPARE(inos(*f, "U_A").value("AI02"), 5);
        // An empty message list means no helper reported an error during the moves.
        QVERIFY(f->msgs().entries.isEmpty());
    }

    void renumberOnDatabase_data() { testing_support::addEngineRows(); }
    void renumberOnDatabase()
    {
        RUVO_ENGINE_FIXTURE(f);
        // AS07 (number 1) is no longer used; AS06 (17, unused) is now used; a gap at AS01.
        f->sql("update S_FIELD set IDISPLAY=0 where STABLE='V_A' and SFIELD='AS07'");
        f->sql("update S_FIELD set IDISPLAY=1 where STABLE='V_A' and SFIELD='AS06'");
        // INO 70 places AS01 after every other used field, so it must end as the last of the
        // in-use block.
        f->sql("update S_FIELD set INO=70 where STABLE='V_A' and SFIELD='AS01'");
        // Both lists are captured before renumbering, each in the old INO order, because
        // renumbering must keep that order within each group.
        const QStringList inUseBefore = column("select sfield from S_FIELD where STABLE='V_A' and IDISPLAY=1 order by ino");
        const QStringList unusedBefore = column("select sfield from S_FIELD where STABLE='V_A' and IDISPLAY=0 order by ino");
        // Fields in use come first, unused fields after them, and all are numbered 1 to 38 with no
        // gap.
        QVERIFY(RenumberFields(*f->dm()->Qry, "V_A"));
        const QStringList after = column("select sfield from S_FIELD where STABLE='V_A' order by ino");
        QCOMPARE(after, inUseBefore + unusedBefore);
        QCOMPARE(after.size(), 38);
        // `column` returns text, so each number is converted before being checked against its
        // position plus one.
        const QStringList numbers = column("select ino from S_FIELD where STABLE='V_A' order by ino");
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i].toInt(), i + 1);
        QCOMPARE(after.indexOf("AS06"), inUseBefore.indexOf("AS06"));
        QCOMPARE(after.last(), QStringLiteral("AD04"));
        // AS07, formerly number 1, is now unused and therefore heads the unused block.
        QCOMPARE(after.indexOf("AS07"), inUseBefore.size());   // first of the unused
        QCOMPARE(after.indexOf("AS01"), inUseBefore.size() - 1);
        // Another category keeps its numbers.
        QCOMPARE(inos(*f, "U_A").value("AS07"), 1);
    }

    void batchEditOnDatabase_data() { testing_support::addEngineRows(); }
    void batchEditOnDatabase()
    {
        RUVO_ENGINE_FIXTURE(f);
        // Two records of the node 2015, one of 2016.
        const QString day = DateToSqlNumber(App().dbMode, QDate(2023, 3, 15));
        f->sql("insert into V_A(AS01,AI01,AC03,AF01,AD01) values('a',2015,1,2.5," + day + ")");
        f->sql("insert into V_A(AS01,AI01,AC03,AF01,AD01) values('b',2015,2,3.5," + day + ")");
        f->sql("insert into V_A(AS01,AI01,AC03,AF01,AD01) values('c',2016,1,4.5," + day + ")");
        const QString node = QStringLiteral(" and AI01=2015");
        const QString mode = App().dbMode;
        Query q;
        // On failure, `QVERIFY` inside the lambda returns only from the lambda. The failure is
        // still recorded, but later checks in the test still run.
        auto run = [&](const QString &field, const BatchEditValue &v) {
            const QString sql = BatchEditStatement("V_A", field, v, node, mode);
            QVERIFY(!sql.isEmpty());
            ExecSql(q, sql);
        };
        run("AS03", BatchEditValue::ofText("O'Brien's"));
        // A blank code and emptied decimal text both write null, which the read-back below checks.
        run("AC03", BatchEditValue::blank());
        run("AF01", BatchEditValue::ofText(""));
        run("AD01", BatchEditValue::ofDate(QDate(2024, 2, 29)));
        // Ordering by AS01 puts a and b, the 2015 node, first and c last, as the loops below rely
        // on.
        QVERIFY(OpenQuery(q, "select AS01, AS03, AC03, AF01, AD01 from V_A order by AS01"));
        QCOMPARE(q.recordCount(), 3);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(q.text(r, 1), QStringLiteral("O'Brien's"));
            QVERIFY(q.isNull(r, 2));
            QVERIFY(q.isNull(r, 3));
            // The new date reads back as a `QDateTime` at midnight on both engines.
            QCOMPARE(q.value(r, 4).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        }
        // The record of the other node is untouched.
        QVERIFY(q.isNull(2, 1));
        // c keeps its code 1, its decimal 4.5 and its date, which shows the node condition limited
        // every update.
        QCOMPARE(q.text(2, 2), QStringLiteral("1"));
        QCOMPARE(q.number(2, 3), 4.5);
        QCOMPARE(q.value(2, 4).toDateTime().date(), QDate(2023, 3, 15));
        QVERIFY(f->msgs().entries.isEmpty());
    }
};

// `QTEST_MAIN` provides `main`, creating the application object and running every private slot in
// order.
QTEST_MAIN(TestRecords)
#include "test_records.moc"
