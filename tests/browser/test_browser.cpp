// The statements of the catalogue browser without a window: tree levels, search
// conditions, record listings and the query panel layout, as text and run on both engines.

#include <QtTest>

#include "browser/condition_builder.h"
#include "browser/query_layout.h"
#include "browser/tree_levels.h"
#include "common/base_func.h"
#include "test_support.h"

using testing_support::addEngineRows;

namespace {

// Resolves a category code such as "01" to the Category that the builders take. The pointer is
// dereferenced as is, so these tests pass only codes that the catalogue defines.
const Category &cat(const QString &code) { return *CategoryByCode(code); }

// "AS03:S,AC02:C" -> tree levels 1, 2.
TreeLevels levelsOf(const QString &layout)
{
    TreeLevels l;
    int i = 1;
    // Each comma part is "field:type" and becomes the next level, numbered from 1 as text.
    // "AS03:S,AC02:C" gives setFromRow("1", "AS03", "S") and then setFromRow("2", "AC02", "C").
    // Empty parts are skipped, so a trailing comma adds no level. A part without ':' gets an empty
    // type from value(1).
    for (const QString &part : layout.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList fv = part.split(QLatin1Char(':'));
        l.setFromRow(QString::number(i++), fv.value(0), fv.value(1));
    }
    return l;
}

// Builds the tree node whose c1..c3 hold the values of the levels above it. A node at level k
// passes k-1 values, and the remaining fields stay null strings.
TGRec path(const QString &p1, const QString &p2 = QString(), const QString &p3 = QString())
{
    TGRec r;
    r.c1 = p1;
    r.c2 = p2;
    r.c3 = p3;
    return r;
}

// Turns the rows loaded so far into "cell|cell|..." strings, one per record, reading only the
// first columns cells. It takes recordCount() as it stands and, unlike countOf, does not call
// fetchAll(), so it sees only rows the query has already read.
QStringList rowsOf(Query &q, int columns)
{
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << q.text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns -1 when the statement does not open, so a broken statement cannot pass as an empty
// result. fetchAll() runs first because a query can read its rows in blocks, and recordCount()
// would otherwise count only the rows read so far.
int countOf(const QString &sql)
{
    Query q;
    if (!OpenQuery(q, sql))
        return -1;
    q.fetchAll();
    return q.recordCount();
}

} // namespace

// Checks the statements the browser builds, first as exact text for mode "0" and mode "1", then in
// the *OnEngine slots by running them on every engine row that addEngineRows() supplies.
class TestBrowser : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- tree levels (text)
    void levelStatement_data()
    {
        // The category code picks the tables (01 V_A, 02 U_A, 03 T_A, 04 R_A in the rows below). k
        // is the level being listed, path holds the values of the levels above, and an empty
        // expected string means no statement is built.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");

        // A text level returns six columns: the shown value, four path slots and the category
        // code. The level's own value fills slot k (here slot 1, as "a1"), unused slots carry the
        // text 'null', and nulls in the field are left out.
        QTest::newRow("text level 1")
            << "01" << "AS03:S,AC02:C" << 1 << QStringList() << "0"
            << "select distinct a.AS03,a.AS03 as a1,'null','null','null','01' from V_A a where a.AS03 is not null order by AS03";
        // A code level joins its code table b, shows b.AC02NAME, puts the key a.AC02 in its slot
        // and sorts by b.AC02ORDER, which becomes a seventh column. The parent text value 2023 is
        // compared quoted and also repeated in slot 1.
        QTest::newRow("code level 2 under a text value")
            << "01" << "AS03:S,AC02:C" << 2 << QStringList{"2023"} << "0"
            << "select distinct b.AC02NAME,'2023',a.AC02,'null','null','01',b.AC02ORDER  from V_A a, V_AC02 b  where "
               "a.AC02=b.AC02 and a.AS03='2023' order by b.AC02ORDER";
        // Integer parent values are compared without quotes (a.AI01=5) but still repeated as
        // quoted text in the select list.
        QTest::newRow("integer under integer stays bare")
            << "01" << "AI01:I,AI02:I" << 2 << QStringList{"5"} << "0"
            << "select distinct a.AI02,'5',a.AI02 as a1,'null','null','01' from V_A a where a.AI01=5 and a.AI02 is not null "
               "order by AI02";
        // Pins the exact spacing of the code join for category 02, including the " , " between the
        // tables, because the comparison is on the whole string.
        QTest::newRow("code level 1")
            << "02" << "AC01:C" << 1 << QStringList() << "0"
            << "select distinct b.AC01NAME,a.AC01,'null','null','null','02',b.AC01ORDER  from U_A a , U_AC01 b  where "
               "a.AC01=b.AC01 order by b.AC01ORDER";
        // At level 3 the two parent values fill slots 1 and 2 and the level's own value goes in
        // slot 3. The decimal 2.5 is compared bare and the text value quoted.
        QTest::newRow("text level 3")
            << "03" << "AS01:S,AF01:F,AS02:S" << 3 << QStringList{"甲", "2.5"} << "0"
            << "select distinct a.AS02,'甲','2.5',a.AS02 as a1,'null','03' from T_A a where a.AS01='甲' and a.AF01=2.5 "
               "and a.AS02 is not null order by AS02";
        // At level 4 all four slots are used, so no 'null' remains between the path values and the
        // category code.
        QTest::newRow("text level 4")
            << "04" << "AS01:S,AS02:S,AS03:S,AS04:S" << 4 << QStringList{"a", "b", "c"} << "0"
            << "select distinct a.AS04,'a','b','c',a.AS04 as a1,'04' from R_A a where a.AS01='a' and a.AS02='b' and "
               "a.AS03='c' and a.AS04 is not null order by AS04";
        QTest::newRow("code level 3")
            << "01" << "AS01:S,AI01:I,AC03:C" << 3 << QStringList{"x", "7"} << "0"
            << "select distinct b.AC03NAME,'x','7',a.AC03,'null','01',b.AC03ORDER  from V_A a, V_AC03 b  where "
               "a.AC03=b.AC03 and a.AS01='x' and a.AI01=7 order by b.AC03ORDER";
        // At depth 4 the code level writes its key as "a.AC04 ," with a space and no alias, and
        // the expected text keeps that spacing.
        QTest::newRow("code level 4")
            << "01" << "AS01:S,AS02:S,AS03:S,AC04:C" << 4 << QStringList{"a", "b", "c"} << "0"
            << "select distinct b.AC04NAME,'a','b','c',a.AC04 ,'01',b.AC04ORDER  from V_A a, V_AC04 b  where "
               "a.AC04=b.AC04 and a.AS01='a' and a.AS02='b' and a.AS03='c' order by b.AC04ORDER";
        // A date level selects the stored column unchanged; the statement does not turn it into
        // shown text.
        QTest::newRow("date level 1 lists dates")
            << "01" << "AD01:D,AS01:S" << 1 << QStringList() << "0"
            << "select distinct a.AD01,a.AD01 as a1,'null','null','null','01' from V_A a where a.AD01 is not null order by AD01";
        // The parent date stays as its text in the select list, but the where clause compares the
        // stored number: 2024-01-01 becomes 45292 in mode "0".
        QTest::newRow("date value below is its day number")
            << "01" << "AD01:D,AS01:S" << 2 << QStringList{"2024-01-01"} << "0"
            << "select distinct a.AS01,'2024-01-01',a.AS01 as a1,'null','null','01' from V_A a where a.AD01=45292 and "
               "a.AS01 is not null order by AS01";
        // The same day in mode "1" gives 45290, two less than in mode "0". The mode must therefore
        // reach the builder, or the where clause would miss the stored rows.
        QTest::newRow("date value on the server counts from 1900")
            << "01" << "AD01:D,AS01:S" << 2 << QStringList{"2024-01-01"} << "1"
            << "select distinct a.AS01,'2024-01-01',a.AS01 as a1,'null','null','01' from V_A a where a.AD01=45290 and "
               "a.AS01 is not null order by AS01";
        // A quote in a parent value is doubled both where the value is repeated in the select list
        // and where it is compared, so O'Brien becomes 'O''Brien'.
        QTest::newRow("quote in a value is doubled")
            << "01" << "AS03:S,AS04:S" << 2 << QStringList{"O'Brien"} << "0"
            << "select distinct a.AS04,'O''Brien',a.AS04 as a1,'null','null','01' from V_A a where a.AS03='O''Brien' and "
               "a.AS04 is not null order by AS04";
        // Each of these gives an empty string: asking for level 2 when only one level is
        // configured, using a type letter the builder does not know, or asking for a level past
        // the fourth slot.
        QTest::newRow("no field for the level") << "01" << "AS03:S" << 2 << QStringList{"x"} << "0" << "";
        QTest::newRow("unknown type letter") << "01" << "AS03:X" << 1 << QStringList() << "0" << "";
        QTest::newRow("beyond the fourth level") << "01" << "AS01:S,AS02:S,AS03:S,AS04:S" << 5 << QStringList() << "0"
                                                 << "";
    }
    // The node is built with ::path because the fetched local variable path hides the helper.
    // value() pads missing entries with null strings, so level-1 rows with an empty list pass an
    // empty node.
    void levelStatement()
    {
        QFETCH(QString, category);
        QFETCH(QString, levels);
        QFETCH(int, k);
        QFETCH(QStringList, path);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        const TGRec node = ::path(path.value(0), path.value(1), path.value(2));
        QCOMPARE(tree_levels::LevelStatement(cat(category), levelsOf(levels), k, node, mode), expected);
    }

    // ---------------------------------------------------------------- conditions (text)
    void conditions_data()
    {
        // Each map goes from field code to what the panel holds: typed text, a code key, or a
        // QDate for the from and to boxes. bin is the typed attachment file name.
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QVariantMap>("codes");
        QTest::addColumn<QVariantMap>("from");
        QTest::addColumn<QVariantMap>("to");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");

        const QVariantMap none;
        const QVariantMap example = {{"AS02", "合同"}, {"AI01", "5"}};
        const QVariantMap exampleCode = {{"AC02", "3"}};
        const QVariantMap y2024from = {{"AD01", QDate(2024, 1, 1)}};
        const QVariantMap y2024to = {{"AD01", QDate(2024, 12, 31)}};
        // Mode "0" turns 2024-01-01 and 2024-12-31 into 45292 and 45657, and a range with both
        // ends becomes "between"; mode "1" gives 45290 and 45655. Text matches by containment with
        // like '%...%', while integers and codes match by equality.
        QTest::newRow("example, local")
            << example << exampleCode << y2024from << y2024to << "" << "0"
            << " and AS02 like '%合同%' and AI01=5 and AC02=3 and AD01 between 45292 and 45657";
        QTest::newRow("example, server")
            << example << exampleCode << y2024from << y2024to << "" << "1"
            << " and AS02 like '%合同%' and AI01=5 and AC02=3 and AD01 between 45290 and 45655";
        // Typed text is trimmed before it is quoted. Text made only of blanks adds nothing, just
        // like a panel with nothing set.
        QTest::newRow("blanks trimmed") << QVariantMap{{"AS01", "  abc "}} << none << none << none << "" << "0"
                                        << " and AS01 like '%abc%'";
        QTest::newRow("blanks alone") << QVariantMap{{"AS01", "   "}} << none << none << none << "" << "0" << "";
        QTest::newRow("empty panel") << none << none << none << none << "" << "0" << "";
        // A date range with only one end set becomes a single comparison: "<=" for a to-date alone
        // and ">=" for a from-date alone.
        QTest::newRow("to-date only")
            << none << none << none << QVariantMap{{"AD02", QDate(2024, 1, 1)}} << "" << "0" << " and AD02 <= 45292";
        QTest::newRow("from-date only")
            << none << none << QVariantMap{{"AD02", QDate(2024, 1, 1)}} << none << "" << "0" << " and AD02 >= 45292";
        QTest::newRow("quote doubled") << QVariantMap{{"AS05", "O'Brien"}} << none << none << none << "" << "0"
                                       << " and AS05 like '%O''Brien%'";
        // Clauses come out by family: texts first, then integers, decimals, codes and dates. This
        // is not the maps' key order, where AF02 would come first. A code with an empty key adds
        // no clause, and 1899-12-31 gives 1 in mode "0".
        QTest::newRow("families in their order")
            << QVariantMap{{"AF02", "12.5"}, {"AS50", "长"}, {"AI04", "9"}, {"AS15", "x"}, {"AS01", "y"}}
            << QVariantMap{{"AC10", "2"}, {"AC01", ""}} << QVariantMap{{"AD04", QDate(1899, 12, 31)}} << none << "" << "0"
            << " and AS01 like '%y%' and AS15 like '%x%' and AS50 like '%长%' and AI04=9 and AF02=12.5 and AC10=2 and "
               "AD04 >= 1";
        // The attachment name is trimmed and its quote doubled. It becomes a subselect on V_BIN
        // that matches IFID to the record key AIID, placed after all field clauses.
        QTest::newRow("attachment name")
            << QVariantMap{{"AS01", "a"}} << none << none << none << " 扫描'件 " << "0"
            << " and AS01 like '%a%' and AIID in (select IFID from V_BIN where SFILENAME like '%扫描''件%')";
    }
    void conditions()
    {
        QFETCH(QVariantMap, texts);
        QFETCH(QVariantMap, codes);
        QFETCH(QVariantMap, from);
        QFETCH(QVariantMap, to);
        QFETCH(QString, bin);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        // Copies the row's maps into the panel values, converting each variant to the type that
        // member holds: text for texts and codes, QDate for the two date maps.
        QueryPanelValues v;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            v.texts.insert(it.key(), it.value().toString());
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            v.codes.insert(it.key(), it.value().toString());
        for (auto it = from.cbegin(); it != from.cend(); ++it)
            v.dateFrom.insert(it.key(), it.value().toDate());
        for (auto it = to.cbegin(); it != to.cend(); ++it)
            v.dateTo.insert(it.key(), it.value().toDate());
        v.binName = bin;
        // Starting from a marker proves that BuildConditions overwrites its output. Rows that
        // expect "" would fail if the marker were left in place.
        QString c = QStringLiteral("untouched");
        // Every row of this table is accepted; refusal is covered by numbersMustBeNumbers.
        QVERIFY(record_list::BuildConditions(v, cat("01"), mode, &c));
        QCOMPARE(c, expected);
    }

    void numbersMustBeNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // null: refused with a warning
        // Integers take an optional minus sign, and surrounding blanks are trimmed (" 7 " gives
        // AI02=7). Anything else, such as words, a decimal point, or blanks and operators between
        // digits, makes the whole call return false.
        QTest::newRow("integer") << "AI01" << "42" << " and AI01=42";
        QTest::newRow("negative integer") << "AI01" << "-3" << " and AI01=-3";
        QTest::newRow("blanks around") << "AI02" << " 7 " << " and AI02=7";
        QTest::newRow("pasted words") << "AI01" << "十二" << QString();
        QTest::newRow("decimal point in integer") << "AI02" << "1.5" << QString();
        QTest::newRow("injection") << "AI03" << "1 or 1=1" << QString();
        // Decimals take a leading point (".5"), but a point alone or two points are refused.
        // Blanks only are accepted with no clause, which is why that row expects "" rather than a
        // null string.
        QTest::newRow("decimal") << "AF01" << "12.5" << " and AF01=12.5";
        QTest::newRow("leading point") << "AF01" << ".5" << " and AF01=.5";
        QTest::newRow("point alone") << "AF01" << "." << QString();
        QTest::newRow("two points") << "AF02" << "1.2.3" << QString();
        QTest::newRow("blanks only") << "AF03" << "  " << "";
    }
    void numbersMustBeNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A caption is set for the field so the test can check that the refusal message names the
        // field by its caption and quotes the typed text.
        QueryPanelValues v;
        v.texts.insert(field, text);
        CaptionList captions;
        captions.set(field, QStringLiteral("页数"));
        QString c;
        ConditionError e;
        // The call is expected to return true exactly when the row's expected text is not null. On
        // refusal the error must name the field, and its message must carry both the caption and
        // the text.
        QCOMPARE(record_list::BuildConditions(v, cat("01"), QStringLiteral("0"), &c, &e, &captions), !expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(c, expected);
        } else {
            QCOMPARE(e.field, field);
            QVERIFY2(e.message.contains(QStringLiteral("页数")) && e.message.contains(text), qPrintable(e.message));
        }
    }

    void recordStatements()
    {
        // Every statement starts from "select *\nfrom <table> a where 1=1", so each condition can
        // be appended as " and ...". The order clause follows the conditions verbatim.
        QCOMPARE(record_list::BaseStatement(cat("01")), QStringLiteral("select *\nfrom V_A a where 1=1"));
        QCOMPARE(record_list::RecordStatement(cat("01"), QStringLiteral(" and AS03 like '%2023%'"),
                                              QStringLiteral(" order by AS01 ,AD01 DESC")),
                 QStringLiteral("select *\nfrom V_A a where 1=1 and AS03 like '%2023%' order by AS01 ,AD01 DESC"));
        // Added records are listed newest first by AIID desc. An empty key lists them all, and a
        // key such as 17 adds " and AIID>17".
        QCOMPARE(record_list::AddedRecordsStatement(cat("03"), QString()),
                 QStringLiteral("select *\nfrom T_A a where 1=1 order by AIID desc"));
        QCOMPARE(record_list::AddedRecordsStatement(cat("04"), QStringLiteral("17")),
                 QStringLiteral("select *\nfrom R_A a where 1=1 and AIID>17 order by AIID desc"));
    }

    // ---------------------------------------------------------------- query panel layout
    void queryLayout_data()
    {
        // Positions are 1-based panel cells, and binPositions place the attachment name field.
        // cells lists "row,col" for each placement, fields first and then attachment names.
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("binPositions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("cells");      // "row,col" of each placement
        QTest::addColumn<QString>("doQuery");
        QTest::addColumn<QString>("clear");

        // Cells run three to a row, so position p lands on row (p-1)/3 and column (p-1)%3: 5 gives
        // 1,1 and 9 gives 2,2. With one row the buttons get the short captions and stand side by
        // side; with more rows they get the longer captions.
        QTest::newRow("first row only") << QList<int>{1, 2, 3} << QList<int>{} << 1 << "0,0 0,1 0,2" << "查询" << "清除";
        QTest::newRow("single field at 5") << QList<int>{5} << QList<int>{} << 2 << "1,1" << "执行查询" << "清除条件";
        QTest::newRow("third row") << QList<int>{1, 9} << QList<int>{} << 3 << "0,0 2,2" << "执行查询" << "清除条件";
        // Two fields at the same position both get that cell; the second one is not moved on.
        QTest::newRow("same position shares the cell") << QList<int>{4, 4} << QList<int>{} << 2 << "1,0 1,0"
                                                       << "执行查询" << "清除条件";
        // Position 12 lies past the ninth cell, so it takes the cell of the field before it (0,1),
        // yet the panel still reports three rows.
        QTest::newRow("out of range follows the row before") << QList<int>{2, 12} << QList<int>{} << 3 << "0,1 0,1"
                                                             << "执行查询" << "清除条件";
        // Position 0 is out of range and has no field before it, so it takes the first cell.
        QTest::newRow("out of range first takes the first cell") << QList<int>{0, 3} << QList<int>{} << 1
                                                                 << "0,0 0,2" << "查询" << "清除";
        QTest::newRow("attachment name in its cell") << QList<int>{1} << QList<int>{3} << 1 << "0,0 0,2" << "查询"
                                                     << "清除";
        // An attachment name at position 8 lands on 2,1 and counts toward the rows, so the panel
        // grows to three rows and the field stays in view.
        QTest::newRow("attachment name below the fields stays visible")
            << QList<int>{1} << QList<int>{8} << 3 << "0,0 2,1" << "执行查询" << "清除条件";
        // With nothing configured the panel still has one row and the short captions.
        QTest::newRow("nothing configured") << QList<int>{} << QList<int>{} << 1 << "" << "查询" << "清除";
    }
    void queryLayout()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, binPositions);
        QFETCH(int, rows);
        QFETCH(QString, cells);
        QFETCH(QString, doQuery);
        QFETCH(QString, clear);
        QList<query_layout::Row> fields, bins;
        int n = 1;
        // Field codes are made as AS01, AS02 and so on, two digits zero-padded, one per position
        // in order.
        for (int p : positions)
            fields << query_layout::Row{p, QStringLiteral("AS%1").arg(n++, 2, 10, QLatin1Char('0')), QStringLiteral("S")};
        for (int p : binPositions)
            bins << query_layout::Row{p, QStringLiteral("binname"), QStringLiteral("S")};
        const query_layout::Layout l = query_layout::Compute(fields, bins);
        QStringList got;
        for (const query_layout::Placement &p : l.placements)
            got << QStringLiteral("%1,%2").arg(p.row).arg(p.column);
        QCOMPARE(got.join(QLatin1Char(' ')), cells);
        QCOMPARE(l.rows, rows);
        QCOMPARE(l.doQueryCaption, doQuery);
        QCOMPARE(l.clearCaption, clear);
        // The buttons stand side by side exactly when the panel has one row.
        QCOMPARE(l.buttonsSideBySide, rows == 1);
    }

    // ---------------------------------------------------------------- on both engines
    void levelsRunOnEngine_data() { addEngineRows(); }
    // Each engine row opens its own fixture. day() converts dates with the fixture's mode, so the
    // stored numbers match what LevelStatement puts in its where clauses.
    void levelsRunOnEngine()
    {
        RUVO_ENGINE_FIXTURE(f);
        const QString m = f->mode();
        auto day = [&m](int y, int mo, int d) { return DateToSqlNumber(m, QDate(y, mo, d)); };
        // The code table is emptied and filled against its order column. Reading the keys back by
        // AC02ORDER gives kA for 甲类 (order 1) and kB for 乙类 (order 2), and the listings below show
        // that sorting follows that column.
        f->sql(QStringLiteral("delete from V_AC02"));
        f->sql(QStringLiteral("insert into V_AC02(AC02NAME,AC02ORDER) values('乙类',2)"));
        f->sql(QStringLiteral("insert into V_AC02(AC02NAME,AC02ORDER) values('甲类',1)"));
        Query keys;
        QVERIFY(OpenQuery(keys, QStringLiteral("select AC02 from V_AC02 order by AC02ORDER")));
        const QString kA = keys.text(0, 0), kB = keys.text(1, 0);
        // The values are SQL literals ready to insert: text already quoted, keys and numbers bare.
        // The fourth row leaves AI01, AF01, AD01 and AS04 null, so levels on those fields skip it.
        const QString rows[][6] = {
            // AS03, AC02, AI01, AF01, AD01, AS04
            {"'2023'", kA, "5", "1.5", day(2024, 1, 1), "'O''Brien'"},
            {"'2023'", kB, "5", "2.5", day(2024, 1, 1), "'B'"},
            {"'2023'", kB, "6", "2.5", day(2024, 3, 9), "'C'"},
            {"'2024'", kA, "null", "null", "null", "null"},
        };
        // The six-argument arg() fills %1 to %6 in one pass, so a value that contains a percent
        // sign is not substituted again.
        for (const auto &r : rows)
            f->sql(QStringLiteral("insert into V_A(AS03,AC02,AI01,AF01,AD01,AS04) values(%1,%2,%3,%4,%5,%6)")
                       .arg(r[0], r[1], r[2], r[3], r[4], r[5]));
        Query q;
        // Runs the level statement on the engine. If the open fails, the statement itself is
        // returned in a one-item list so the failed comparison prints it. Only the first cols
        // cells are compared, which drops the code order column.
        auto level = [&](const QString &layout, int k, const TGRec &node, int cols = 6) {
            const QString sql = tree_levels::LevelStatement(cat("01"), levelsOf(layout), k, node, m);
            if (!OpenQuery(q, sql))
                return QStringList{QStringLiteral("failed: ") + sql};
            return rowsOf(q, cols);
        };
        // Each year appears once; 2024 comes only from the row whose other fields are null.
        QCOMPARE(level("AS03:S,AC02:C", 1, TGRec()),
                 (QStringList{"2023|2023|null|null|null|01", "2024|2024|null|null|null|01"}));
        // 甲类 comes first even though it was inserted second, because its AC02ORDER is 1.
        QCOMPARE(level("AS03:S,AC02:C", 2, path("2023")),
                 (QStringList{"甲类|2023|" + kA + "|null|null|01", "乙类|2023|" + kB + "|null|null|01"}));
        QCOMPARE(level("AC02:C", 1, TGRec()),
                 (QStringList{"甲类|" + kA + "|null|null|null|01", "乙类|" + kB + "|null|null|null|01"}));
        // Under integer 5 only the first two rows qualify; the third row has AI01=6. That gives
        // the decimals 1.5 and 2.5.
        QCOMPARE(level("AI01:I,AF01:F", 2, path("5")), (QStringList{"1.5|5|1.5|null|null|01", "2.5|5|2.5|null|null|01"}));
        // Rows two and three share the decimal 2.5, giving their AS04 values B and C.
        QCOMPARE(level("AF01:F,AS04:S", 2, path("2.5")), (QStringList{"B|2.5|B|null|null|01", "C|2.5|C|null|null|01"}));
        // A date level lists the days; below it the node's day selects its records.
        const QStringList dates = level("AD01:D,AS04:S", 1, TGRec(), 1);
        // The stored days are 2024-01-01 twice and 2024-03-09 once. They come back as two distinct
        // rows, read as date text.
        QCOMPARE(dates, (QStringList{"2024-01-01", "2024-03-09"}));
        // Both records of 2024-01-01 are listed in AS04 order, so B comes before O'Brien.
        QCOMPARE(level("AD01:D,AS04:S", 2, path("2024-01-01")),
                 (QStringList{"B|2024-01-01|B|null|null|01", "O'Brien|2024-01-01|O'Brien|null|null|01"}));
        // A stored value with a quote still gives a working deeper level.
        QCOMPARE(level("AS04:S,AS03:S", 2, path("O'Brien")), (QStringList{"2023|O'Brien|2023|null|null|01"}));
        // Any error message the fixture recorded fails the test, and the last message is printed.
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }

    void conditionsRunOnEngine_data() { addEngineRows(); }
    // Five V_A rows differ in AS01 ('12', '112', '12A', '1 2', "O'Brien"), and only the first
    // three carry dates: 2024-01-01, 2024-12-31 and 2025-01-01. The single U_A row belongs to
    // category 02 and must stay out of every count.
    void conditionsRunOnEngine()
    {
        RUVO_ENGINE_FIXTURE(f);
        const QString m = f->mode();
        const QString d1 = DateToSqlNumber(m, QDate(2024, 1, 1)), d2 = DateToSqlNumber(m, QDate(2024, 12, 31));
        f->sql(QStringLiteral("insert into V_A(AS01,AI01,AF01,AD01) values('12',5,12.5,%1)").arg(d1));
        f->sql(QStringLiteral("insert into V_A(AS01,AI01,AD01) values('112',5,%1)").arg(d2));
        f->sql(QStringLiteral("insert into V_A(AS01,AI01,AD01) values('12A',6,%1)")
                   .arg(DateToSqlNumber(m, QDate(2025, 1, 1))));
        f->sql(QStringLiteral("insert into V_A(AS01) values('1 2')"));
        f->sql(QStringLiteral("insert into V_A(AS01) values('O''Brien')"));
        f->sql(QStringLiteral("insert into U_A(AS01) values('12')"));
        Query key;
        // The attachment '第一页扫描' is tied to the '112' record through that record's AIID.
        QVERIFY(OpenQuery(key, QStringLiteral("select AIID from V_A where AS01='112'")));
        f->sql(QStringLiteral("insert into V_BIN(IFID,SFILENAME,SFILEEXT) values(%1,'第一页扫描','.jpg')")
                   .arg(key.text(0, 0)));
        key.close();

        // AD01 from and to are set even when both dates are invalid, so the calls without dates
        // also check that an invalid QDate adds no clause. A refused panel returns -2, distinct
        // from countOf's -1.
        auto count = [&](const QVariantMap &texts, const QDate &from = QDate(), const QDate &to = QDate(),
                         const QString &bin = QString()) {
            QueryPanelValues v;
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                v.texts.insert(it.key(), it.value().toString());
            v.dateFrom.insert(QStringLiteral("AD01"), from);
            v.dateTo.insert(QStringLiteral("AD01"), to);
            v.binName = bin;
            QString c;
            if (!record_list::BuildConditions(v, cat("01"), m, &c))
                return -2;
            return countOf(record_list::RecordStatement(cat("01"), c, QStringLiteral(" order by AS01 ,AD01 DESC")));
        };
        // Five, not six, because the U_A row belongs to another category.
        QCOMPARE(count({}), 5);
        QCOMPARE(count({{"AS01", "12"}}), 3);            // containment: 12, 112, 12A
        QCOMPARE(count({{"AS01", "O'Brien"}}), 1);
        // AI01=5 matches the first two rows; the third row has 6 and the last two have none.
        QCOMPARE(count({{"AI01", "5"}}), 2);
        QCOMPARE(count({{"AF01", "12.5"}}), 1);
        // Both ends of the range are inclusive, so the rows on 2024-01-01 and 2024-12-31 match.
        QCOMPARE(count({}, QDate(2024, 1, 1), QDate(2024, 12, 31)), 2);
        // A from-date of 2024-12-31 matches the second row and the third row (2025-01-01).
        QCOMPARE(count({}, QDate(2024, 12, 31)), 2);
        // A to-date of 2024-01-01 matches only the first row.
        QCOMPARE(count({}, QDate(), QDate(2024, 1, 1)), 1);
        // The attachment name matches by containment within '第一页扫描', which belongs to '112'.
        QCOMPARE(count({}, QDate(), QDate(), QStringLiteral("扫描")), 1);
        // Conditions are joined with and: none of the three rows containing "12" has an attachment
        // matching '第二'.
        QCOMPARE(count({{"AS01", "12"}}, QDate(), QDate(), QStringLiteral("第二")), 0);
        // The chain also serves a statement on the bare table, as batch changes use it.
        QueryPanelValues v;
        v.binName = QStringLiteral("扫描");
        QString c;
        QVERIFY(record_list::BuildConditions(v, cat("01"), m, &c));
        // The conditions name fields without the alias a, so the same text can follow "where 1=1"
        // on V_A itself. Only the record with the matching attachment gets marked.
        f->sql(QStringLiteral("update V_A set AS02='marked' where 1=1 ") + c);
        QCOMPARE(countOf(QStringLiteral("select * from V_A where AS02='marked'")), 1);
        // Records added after a key, newest first.
        Query q;
        // With an empty key all five records come back. The first one is O'Brien, the last row
        // inserted, because the order is AIID desc.
        QVERIFY(OpenQuery(q, record_list::AddedRecordsStatement(cat("01"), QString())));
        QCOMPARE(q.recordCount(), 5);
        QCOMPARE(q.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("O'Brien"));
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }

    // The record list reads its rows in the background; statements of other datasets in
    // the meantime must leave it every row.
    void listKeepsItsRowsOnEngine_data() { addEngineRows(); }
    // 120 rows with a fetch block of 10 leave the list holding 10 rows after opening. A second
    // query opened meanwhile must get all 120 of its own rows without cutting the list short.
    // QTRY_VERIFY then waits until the list has read the rest.
    void listKeepsItsRowsOnEngine()
    {
        RUVO_ENGINE_FIXTURE(f);
        for (int n = 0; n < 120; ++n)
            f->sql(QStringLiteral("insert into V_A(AS01) values('r%1')").arg(n));
        Query list;
        list.setFetchBlock(10);
        QVERIFY(OpenQuery(list, record_list::RecordStatement(cat("01"), QString(), QString())));
        QCOMPARE(list.recordCount(), 10);
        Query other;
        QVERIFY(OpenQuery(other, tree_levels::LevelStatement(cat("01"), levelsOf("AS01:S"), 1, TGRec(), f->mode())));
        QCOMPARE(other.recordCount(), 120);
        QTRY_VERIFY(list.fetchedAll());
        QCOMPARE(list.recordCount(), 120);
        QVERIFY2(f->msgs().texts(Messages::Kind::Error).isEmpty(), qPrintable(f->msgs().last()));
    }
};

QTEST_MAIN(TestBrowser)
#include "test_browser.moc"
