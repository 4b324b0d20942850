// The supplied database, made by ruvo-admin, on both engines: what the program relies on
// finding in it and what it asks of the engine.

#include "admin_db.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One prefix per record category. allTables and the data rows derive the table names from it, for
// example "V" gives V_A and V_AC01.
const QStringList kPrefixes = {QStringLiteral("V"), QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("R")};

// Builds the 38 field codes in catalogue families: AS01..AS15, AS50, AI01..AI04, AF01..AF04,
// AC01..AC10 and AD01..AD04, which is 15+1+4+4+10+4. The two-digit padding turns 7 into "07".
QStringList fieldCodes()
{
    QStringList codes;
    for (int i = 1; i <= 15; ++i)
        codes << QStringLiteral("AS%1").arg(i, 2, 10, QLatin1Char('0'));
    codes << QStringLiteral("AS50");
    for (const char *family : {"AI", "AF"})
        for (int i = 1; i <= 4; ++i)
            codes << QStringLiteral("%1%2").arg(QLatin1String(family)).arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 10; ++i)
        codes << QStringLiteral("AC%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 4; ++i)
        codes << QStringLiteral("AD%1").arg(i, 2, 10, QLatin1Char('0'));
    return codes;
}

// Each prefix gives 4 fixed tables plus 10 drop-down tables, so 4 × 14 = 56. With the 8 shared S_
// tables that makes 64, the count loginRole expects in the public schema.
QStringList allTables()
{
    QStringList tables;
    for (const QString &p : kPrefixes) {
        tables << p + QStringLiteral("_A") << p + QStringLiteral("_BIN") << p + QStringLiteral("_BINTEXT")
               << p + QStringLiteral("_ABORROW");
        for (int i = 1; i <= 10; ++i)
            tables << QStringLiteral("%1_AC%2").arg(p).arg(i, 2, 10, QLatin1Char('0'));
    }
    tables << QStringLiteral("S_SET") << QStringLiteral("S_FIELD") << QStringLiteral("S_TREE")
           << QStringLiteral("S_QUERY") << QStringLiteral("S_ORDER") << QStringLiteral("S_EASY")
           << QStringLiteral("S_NEWVALUE") << QStringLiteral("S_USER");
    return tables;
}

// Only the exact value "true" counts. In that case a missing PostgreSQL server fails the run
// instead of skipping it.
bool ciRun()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Reads the remaining rows of an executed query and returns the first column as text. Numbers
// therefore compare as strings such as "1" or "152".
QStringList firstColumn(QSqlQuery &q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Returns an empty array when the file cannot be opened, so callers check that it is non-empty
// before comparing hashes.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The number the program splices into SQL for a moment: days since 1899-12-30 with the time
// as fraction, two fewer for PostgreSQL, which counts from 1900-01-01.
QString dayNumber(const QString &engine, const QDateTime &moment)
{
    const QDate zero(1899, 12, 30);
    // Worked example: 2024-01-01 18:00 is 45292 days after 1899-12-30, plus 64800000 / 86400000 =
    // 0.75, which gives 45292.75.
    double n = zero.daysTo(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    // The same moment becomes 45290.75 for PostgreSQL.
    if (engine == QLatin1String("postgres"))
        n -= 2;
    // Twelve significant digits with 'g' print whole days without a decimal point ("45292") and
    // keep fractions such as "45292.75".
    return QString::number(n, 'g', 12);
}

} // namespace

// Runs a statement on a new query named `q`, failing the test with the engine's message.
#define EXEC(q, db, sql)                                                                        \
    QSqlQuery q(db);                                                                            \
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral("\n") + (sql)))

// Skips the PostgreSQL rows when no server is configured, except in CI.
#define NEED_ENGINE(engine)                                                                     \
    do {                                                                                        \
        const QString why_ = unavailable(engine);                                               \
        if (why_.startsWith(QLatin1String("skip: ")))                                           \
            QSKIP(qPrintable(why_.mid(6)));                                                     \
        if (!why_.isEmpty())                                                                    \
            QFAIL(qPrintable(why_));                                                            \
    } while (0)

class TestAdmin : public QObject
{
    Q_OBJECT

private:
    // Holds the SQLite database file and the file made by the command-line test; both go away with
    // the object.
    QTemporaryDir m_dir;
    QString m_sqlitePath;
    // Empty when no server is configured in the environment. unavailable() relies on this to skip
    // or fail the PostgreSQL rows.
    std::optional<admin::PgServer> m_pg;
    QString m_pgDb;
    // Set only when the test database could not be created. If it is non-empty, every PostgreSQL
    // row fails through NEED_ENGINE, and cleanupTestCase drops nothing.
    QString m_pgError;
    // Names of the connections opened during the current test function. cleanup() closes and
    // removes them.
    QStringList m_connections;
    int m_pgNames = 0;

    // The process id plus a running counter keeps names distinct between parallel runs and between
    // calls in one run, for example ruvo_test_4242_1, then ruvo_test_4242_2.
    QString newPgName() { return QStringLiteral("ruvo_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_pgNames); }

    // Returns an empty string when the engine can be used, "skip: " plus a reason for NEED_ENGINE
    // to skip, and any other text to fail with. SQLite always gives an empty string.
    QString unavailable(const QString &engine) const
    {
        if (engine != QLatin1String("postgres"))
            return {};
        if (!m_pg) {
            if (ciRun())
                return QStringLiteral("RUVO_PG_HOST is not set; CI needs the PostgreSQL server");
            return QStringLiteral("skip: RUVO_PG_HOST is not set");
        }
        return m_pgError;
    }

    // The program's own connection: the database file, or the login role on the server.
    QSqlDatabase open(const QString &engine, const QString &password = QLatin1String(admin::kLoginPassword),
                      const QString &dbName = QString())
    {
        // The name is the list index. It is unique within a test function, and because cleanup()
        // empties the list, names are reused only after the old connection has been removed.
        const QString name = QStringLiteral("test-%1").arg(m_connections.size());
        m_connections << name;
        if (engine == QLatin1String("sqlite")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbName.isEmpty() ? m_sqlitePath : dbName);
            // The result of open() is not checked here. Callers test isOpen(), and loginRole
            // expects it to be false for a wrong password.
            db.open();
            return db;
        }
        // This path dereferences m_pg, so it may only be reached after NEED_ENGINE has let a
        // PostgreSQL row through.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_pg->host);
        db.setPort(m_pg->port);
        db.setUserName(QLatin1String(admin::kLoginRole));
        db.setPassword(password);
        db.setDatabaseName(dbName.isEmpty() ? m_pgDb : dbName);
        db.open();
        return db;
    }

    static void engineRows()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

private slots:
    // The SQLite database is created once for the whole run, and every test function shares it and
    // the PostgreSQL database. Rows written by one test, unless rolled back, are seen by the later
    // ones.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sqlitePath = m_dir.filePath(QStringLiteral("data100.dbf"));
        QString error;
        QVERIFY2(admin::createSqliteDatabase(m_sqlitePath, &error), qPrintable(error));

        m_pg = admin::pgServerFromEnvironment();
        if (m_pg) {
            m_pgDb = newPgName();
            // The result is ignored: a database that does not exist simply leaves nothing to drop.
            admin::dropPostgresDatabase(*m_pg, m_pgDb, &error); // left over from a crashed run
            if (!admin::createPostgresDatabase(*m_pg, m_pgDb, &error))
                m_pgError = QStringLiteral("cannot create the PostgreSQL test database: ") + error;
        }
    }

    // Qt calls this after every test function. Each connection is closed before it is removed;
    // passing false to database() fetches it without opening it again.
    void cleanup()
    {
        for (const QString &name : std::as_const(m_connections)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        m_connections.clear();
    }

    void cleanupTestCase()
    {
        // The database is dropped only when it was created successfully, which an empty m_pgError
        // shows.
        if (m_pg && m_pgError.isEmpty()) {
            QString error;
            QVERIFY2(admin::dropPostgresDatabase(*m_pg, m_pgDb, &error), qPrintable(error));
        }
    }

    // Splitting happens only at semicolons at the top level. Those inside quoted text, quoted
    // names, comments or dollar-quoted bodies stay in place, comments are dropped, blank
    // statements vanish, and $1-style parameters do not open a body.
    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "select 1; select 2;\n" << QStringList{"select 1", "select 2"};
        QTest::newRow("no final semicolon") << "select 1;select 2" << QStringList{"select 1", "select 2"};
        QTest::newRow("empty statements") << " ;;\n ; " << QStringList{};
        QTest::newRow("semicolon in text")
            << "insert into t values('a;b','it''s;');x" << QStringList{"insert into t values('a;b','it''s;')", "x"};
        QTest::newRow("semicolon in quoted name") << "select \"a;b\" from t" << QStringList{"select \"a;b\" from t"};
        QTest::newRow("line comment") << "-- a; b\nselect 1; -- c;\n" << QStringList{"select 1"};
        QTest::newRow("comment marks in text") << "select '--;/*'; select 2"
                                               << QStringList{"select '--;/*'", "select 2"};
        QTest::newRow("block comment") << "/* x; y */ select 1" << QStringList{"select 1"};
        QTest::newRow("dollar body")
            << "create function f() returns int as $$ select 1; $$ language sql; select 2"
            << QStringList{"create function f() returns int as $$ select 1; $$ language sql", "select 2"};
        QTest::newRow("tagged body holding $$")
            << "do $b$ begin perform '$$;'; end $b$; select 3"
            << QStringList{"do $b$ begin perform '$$;'; end $b$", "select 3"};
        QTest::newRow("parameters are not bodies") << "select $1 + $2; select 4" << QStringList{"select $1 + $2", "select 4"};
    }

    void splitStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(admin::splitSqlStatements(script), statements);
    }

    void everyTableAnswers_data() { engineRows(); }
    // "where 1<>1" returns no rows but still gives the column list. For the four _A tables, the
    // upper-cased columns must be exactly AIID plus the 38 codes, so a missing or extra column
    // fails.
    void everyTableAnswers()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        QSet<QString> recordColumns{QStringLiteral("AIID")};
        for (const QString &code : fieldCodes())
            recordColumns << code;
        for (const QString &table : allTables()) {
            // The entry screens open their working record this way.
            EXEC(q, db, QStringLiteral("select * from %1 where 1<>1").arg(table));
            QVERIFY2(!q.next(), qPrintable(table));
            if (table.endsWith(QLatin1String("_A"))) {
                QSet<QString> columns;
                for (int i = 0; i < q.record().count(); ++i)
                    columns << q.record().fieldName(i).toUpper();
                QCOMPARE(columns, recordColumns);
            }
        }
    }

    void catalogue_data() { engineRows(); }
    // Rows come sorted by table and position, so the checks inside the loop can rely on the order
    // in which each table's fields arrive.
    void catalogue()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        EXEC(q, db, QStringLiteral("select STABLE,SFIELD,SFIELDNAME,SFIELDNAME1,SFIELDTYPE,IDISPLAY,INOTNULL,"
                                   "IEASY,INEWTYPE,INO,SREMARK from S_FIELD order by STABLE, INO"));
        QMap<QString, QStringList> fieldsOf;
        QMap<QString, bool> unusedSeen;
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString table = q.value(0).toString();
            const QString field = q.value(1).toString();
            const QString internal = q.value(2).toString();
            const QString caption = q.value(3).toString();
            const int inUse = q.value(5).toInt();
            const QString where = table + QLatin1Char('.') + field;

            fieldsOf[table] << field;
            // The type is the code's second letter: AS01 gives "S", AC10 gives "C" and AD02 gives
            // "D".
            QCOMPARE(q.value(4).toString(), field.mid(1, 1)); // type letter of the family
            // INO must equal the running count for its table, so the sequence 1, 2, 4 fails at the
            // third row.
            QCOMPARE(q.value(9).toInt(), fieldsOf[table].size()); // INO 1..38 without gaps
            // Once a field not in use has appeared, no later field of that table may be in use.
            // unusedSeen stays true from then on, so in-use fields must all come first.
            QVERIFY2(inUse == 0 || !unusedSeen.value(table), qPrintable(where + " in use after unused fields"));
            unusedSeen[table] = unusedSeen.value(table) || inUse == 0;
            QVERIFY2(QList<int>({1, 2, 3}).contains(q.value(8).toInt()), qPrintable(where));
            QVERIFY2(q.value(7).toInt() == 0 || field.startsWith(QLatin1String("AS")),
                     qPrintable(where + " offers quick entry but is no text field"));
            QVERIFY2(!internal.isEmpty() && !caption.isEmpty() && !q.value(10).toString().isEmpty(),
                     qPrintable(where));
            // A field not in use keeps its internal name as its caption and is not marked as
            // required.
            if (inUse == 0) {
                QCOMPARE(caption, internal);
                QCOMPARE(q.value(6).toInt(), 0);
            }
        }
        // 152 is 4 tables × 38 fields. QMap returns its keys in sorted order, hence R, T, U, V.
        QCOMPARE(rows, 152);
        QCOMPARE(fieldsOf.keys(), QStringList({"R_A", "T_A", "U_A", "V_A"}));
        // Comparing sorted lists also catches a code that appears twice while another is missing.
        for (auto it = fieldsOf.cbegin(); it != fieldsOf.cend(); ++it) {
            QStringList sorted = it.value();
            sorted.sort();
            QStringList expected = fieldCodes();
            expected.sort();
            QCOMPARE(sorted, expected);
        }
    }

    // The tree, query panel, sort order, quick entry and drop-downs name fields that are in use.
    void setupRowsAgreeWithCatalogue_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("prefix");
        for (const char *engine : {"sqlite", "postgres"})
            for (const QString &p : kPrefixes)
                QTest::addRow("%s %s_A", engine, qPrintable(p)) << QString::fromLatin1(engine) << p;
    }
    void setupRowsAgreeWithCatalogue()
    {
        QFETCH(QString, engine);
        QFETCH(QString, prefix);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        const QString table = prefix + QStringLiteral("_A");

        EXEC(used, db, QStringLiteral("select SFIELD, SFIELDTYPE, IEASY from S_FIELD where STABLE='%1' and IDISPLAY=1").arg(table));
        QMap<QString, QString> typeOf;
        QSet<QString> easy;
        while (used.next()) {
            typeOf[used.value(0).toString()] = used.value(1).toString();
            if (used.value(2).toInt() == 1)
                easy << used.value(0).toString();
        }

        // Tree: the start-up join finds levels 1..3; the set-up dialog edits all five rows.
        EXEC(tree, db, QStringLiteral("select a.INO,a.SFIELD,b.SFIELDTYPE from S_TREE a, S_FIELD b where a.SFIELD=b.SFIELD "
                                      "and a.STABLE='%1' and b.stable='%1' order by a.INO").arg(table));
        QStringList levels;
        while (tree.next()) {
            levels << tree.value(0).toString();
            QVERIFY2(typeOf.contains(tree.value(1).toString()), qPrintable(tree.value(1).toString()));
        }
        QCOMPARE(levels, QStringList({"1", "2", "3"}));
        EXEC(treeRows, db, QStringLiteral("select INO from S_TREE where STABLE='%1' order by INO").arg(table));
        QCOMPARE(firstColumn(treeRows), QStringList({"1", "2", "3", "4", "5"}));

        // Query panel: positions 1..9, each once; fields in use or the attachment name.
        EXEC(query, db, QStringLiteral("select INO, SFIELD from S_QUERY where STABLE='%1' order by INO").arg(table));
        // A position outside 1..9 or a repeated position fails. At least six positions must be
        // filled, and "binname" is accepted in place of a catalogue field.
        QSet<int> positions;
        while (query.next()) {
            const int pos = query.value(0).toInt();
            QVERIFY(pos >= 1 && pos <= 9 && !positions.contains(pos));
            positions << pos;
            const QString field = query.value(1).toString();
            QVERIFY2(field == QLatin1String("binname") || typeOf.contains(field), qPrintable(field));
        }
        QVERIFY(positions.size() >= 6);

        // Sort: five ranks, as the sort set-up shows them; used ranks name fields in use.
        EXEC(order, db, QStringLiteral("select sfield, stype from  s_order where stable='%1' order by ino").arg(table));
        int ranks = 0;
        while (order.next()) {
            ++ranks;
            const QString field = order.value(0).toString();
            if (field.isEmpty())
                continue;
            QVERIFY2(typeOf.contains(field), qPrintable(field));
            QVERIFY(QStringList({"ASC", "DESC"}).contains(order.value(1).toString()));
        }
        QCOMPARE(ranks, 5);

        EXEC(quick, db, QStringLiteral("select SFIELD from S_EASY where STABLE='%1'").arg(table));
        // A quick-entry field must be both flagged IEASY and a text field.
        for (const QString &field : firstColumn(quick))
            QVERIFY2(easy.contains(field) && typeOf.value(field) == QLatin1String("S"), qPrintable(field));

        // Every drop-down in use offers something; AC10 carries the loan states 1 and 2.
        for (auto it = typeOf.cbegin(); it != typeOf.cend(); ++it) {
            // Only drop-down fields in use are checked. Each one's list table, named prefix plus
            // code (for example V_AC05), must hold at least one row.
            if (it.value() != QLatin1String("C"))
                continue;
            EXEC(codes, db, QStringLiteral("select count(*) from %1_%2").arg(prefix, it.key()));
            QVERIFY(codes.next());
            QVERIFY2(codes.value(0).toInt() > 0, qPrintable(prefix + QLatin1Char('_') + it.key()));
        }
        EXEC(loan, db, QStringLiteral("select AC10, AC10NAME from %1_AC10 order by AC10").arg(prefix));
        QStringList states;
        while (loan.next())
            states << loan.value(0).toString() + QLatin1Char(' ') + loan.value(1).toString();
        QCOMPARE(states, QStringList({"1 归还", "2 借出"}));
    }

    // The entry screen composes 档号 from 全宗号, 年度, 保管期限, 机构 and 件号 when 件号 is left,
    // so those fields must come before it, and the chosen codes must have short codes.
    void archiveNumberParts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("prefix");
        for (const char *engine : {"sqlite", "postgres"})
            for (const char *prefix : {"V", "U"})
                QTest::addRow("%s %s_A", engine, prefix) << QString::fromLatin1(engine) << QString::fromLatin1(prefix);
    }
    // AI02 must be in use, and each listed part must appear before it in catalogue order; AS14
    // must also be in use.
    void archiveNumberParts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, prefix);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        EXEC(q, db, QStringLiteral("select SFIELD from S_FIELD where STABLE='%1_A' and IDISPLAY=1 order by INO").arg(prefix));
        const QStringList inUse = firstColumn(q);
        const qsizetype number = inUse.indexOf(QStringLiteral("AI02"));
        QVERIFY(number >= 0 && inUse.contains(QStringLiteral("AS14")));
        for (const char *part : {"AS07", "AI01", "AC03", "AC02"}) {
            const qsizetype at = inUse.indexOf(QLatin1String(part));
            QVERIFY2(at >= 0 && at < number, part);
        }
        // Key 1 of each list gives the example number Z01-WS·2015-Y-BGS-0007.
        EXEC(codes, db, QStringLiteral("select a.AC03CODE, b.AC02CODE from %1_AC03 a, %1_AC02 b where a.AC03=1 and b.AC02=1").arg(prefix));
        QVERIFY(codes.next());
        QCOMPARE(codes.value(0).toString(), QStringLiteral("Y"));
        QCOMPARE(codes.value(1).toString(), QStringLiteral("BGS"));
        for (const char *field : {"AC02", "AC03"}) {
            // %2 fills both the table suffix and the column name, so for AC02 this reads "V_AC02
            // where AC02CODE is null or AC02CODE=''". Both null and empty codes count.
            EXEC(empty, db, QStringLiteral("select count(*) from %1_%2 where %2CODE is null or %2CODE=''").arg(prefix, QLatin1String(field)));
            QVERIFY(empty.next());
            QCOMPARE(empty.value(0).toInt(), 0);
        }
    }

    void reservedUser_data() { engineRows(); }
    // A null password would not match spassword='', so finding the row proves it is stored as an
    // empty string.
    void reservedUser()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        // The login compares the typed password with the stored one: empty, not null.
        EXEC(q, db, QStringLiteral("select * from s_user where suserid='0000' and spassword=''"));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("SUSERNAME")).toString(), QStringLiteral("系统管理员"));
        int rights = 0;
        // Only columns starting with IR are counted, and each must hold 1. The count of 32 also
        // rejects any extra or missing flag.
        for (int i = 0; i < q.record().count(); ++i) {
            const QString column = q.record().fieldName(i).toUpper();
            if (!column.startsWith(QLatin1String("IR")))
                continue;
            ++rights;
            QVERIFY2(q.value(i).toInt() == 1, qPrintable(column));
        }
        QCOMPARE(rights, 14 + 18); // the rights and the reserved flags
        QVERIFY(q.record().indexOf(QStringLiteral("IRS")) < 0);
        // Exactly one reserved row may exist.
        QVERIFY(!q.next());
    }

    void settingsRows_data() { engineRows(); }
    // Rows are sorted by name. A null value also reads back as empty text, so "FTPHOST=" passes
    // for either.
    void settingsRows()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        // Only the FTP rows: the program writes the six basic keys at its first start.
        EXEC(q, db, QStringLiteral("select SNAME, SVALUE from S_SET order by SNAME"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(rows, QStringList({"FTPENABLED=0", "FTPHOST=", "FTPPASSWORD=", "FTPPORT=21", "FTPTLS=0", "FTPUSERNAME="}));
    }

    // Keys only grow: the main window lists "the records just added" as those above the old
    // maximum, and attachment files are named by key.
    void identityNeverReused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("insert");
        const struct { const char *table, *key, *insert; } cases[] = {
            {"V_A", "AIID", "insert into V_A(AS01) values('k')"},
            {"U_BIN", "IID", "insert into U_BIN(ifid,sfilename,sfileext) values(1,'k','.jpg')"},
            {"T_ABORROW", "IID", "insert into T_ABORROW(AIID,SUSER,ISTATE) values(1,'k',1)"},
            {"R_AC05", "AC05", "insert into R_AC05(AC05NAME)values('k')"},
            {"S_EASY", "IID", "insert into S_EASY(STABLE,SFIELD,SEASY,SVALUE) values('V_A','AS02','k','k')"},
        };
        for (const char *engine : {"sqlite", "postgres"})
            for (const auto &c : cases)
                QTest::addRow("%s %s", engine, c.table) << QString::fromLatin1(engine) << QString::fromLatin1(c.table)
                                                        << QString::fromLatin1(c.key) << QString::fromLatin1(c.insert);
    }
    // Two inserts, then the highest key is deleted, then one more insert. With keys 1 and 2,
    // deleting 2 means the next key must be 3 or more; a max+1 scheme would hand out 2 again and
    // fail.
    void identityNeverReused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, insert);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        const QString max = QStringLiteral("select max(%1) from %2").arg(key, table);
        { EXEC(a, db, insert); }
        { EXEC(b, db, insert); }
        EXEC(top, db, max);
        QVERIFY(top.next());
        const int deleted = top.value(0).toInt();
        { EXEC(del, db, QStringLiteral("delete from %1 where %2=%3").arg(table, key).arg(deleted)); }
        { EXEC(c, db, insert); }
        EXEC(after, db, max);
        QVERIFY(after.next());
        QVERIFY2(after.value(0).toInt() > deleted,
                 qPrintable(QStringLiteral("%1 reused after %2").arg(after.value(0).toInt()).arg(deleted)));
    }

    // Date columns against the bare day numbers the program splices into its statements.
    void dayNumbers_data() { engineRows(); }
    void dayNumbers()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        const bool pg = engine == QLatin1String("postgres");

        const QDateTime a(QDate(2023, 12, 31), QTime(0, 0));
        const QDateTime b(QDate(2024, 1, 1), QTime(0, 0));
        const QDateTime c(QDate(2024, 1, 1), QTime(12, 0));
        const QDateTime c18(QDate(2024, 1, 1), QTime(18, 0));
        const QDateTime d(QDate(2024, 12, 31), QTime(0, 0));
        const QDateTime e(QDate(2025, 1, 1), QTime(0, 0));
        auto n = [&](const QDateTime &m) { return dayNumber(engine, m); };
        // 2024-01-01 is 45292 days from 1899-12-30, and two fewer for PostgreSQL; 18:00 adds 0.75.
        QCOMPARE(n(b), pg ? QStringLiteral("45290") : QStringLiteral("45292"));
        QCOMPARE(n(c18), pg ? QStringLiteral("45290.75") : QStringLiteral("45292.75"));

        { EXEC(clear, db, QStringLiteral("delete from V_A")); }
        { EXEC(clear, db, QStringLiteral("delete from V_ABORROW")); }
        const QStringList writes = {
            QStringLiteral("insert into V_A(AS01,AD01) values('A',%1)").arg(n(a)),
            QStringLiteral("insert into V_A(AS01) values('B')"),
            QStringLiteral("update V_A set AD01=%1 where AS01='B'").arg(n(b)),        // integer
            QStringLiteral("insert into V_A(AS01,AD01) values('C',%1)").arg(n(c)),   // fraction
            QStringLiteral("insert into V_A(AS01,AD01) values('D',%1)").arg(n(d)),
            QStringLiteral("insert into V_A(AS01,AD01) values('E',%1)").arg(n(e)),
            QStringLiteral("insert into V_ABORROW(AIID,SUSER,DSDATE,DEDATE,ISTATE) values(1,'u',%1,%2,1)").arg(n(b), n(c18)),
        };
        for (const QString &sql : writes) {
            EXEC(w, db, sql);
        }

        // Each stored value is the moment meant.
        EXEC(back, db, pg ? QStringLiteral("select AS01, to_char(AD01,'YYYY-MM-DD HH24:MI') from V_A order by AS01")
                          : QStringLiteral("select AS01, AD01 from V_A order by AS01"));
        // SQLite keeps the number as given, so it is compared as a double. PostgreSQL converts it
        // to a timestamp, which is read back formatted to the minute.
        for (const QDateTime &expected : {a, b, c, d, e}) {
            QVERIFY(back.next());
            if (pg)
                QCOMPARE(back.value(1).toString(), expected.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            else
                QCOMPARE(back.value(1).toDouble(), n(expected).toDouble());
        }

        // C is noon on the same day as B. So "= n(b)" matches only B, "<= n(c18)" includes C
        // because 12:00 comes before 18:00, and "between" includes D at midnight of its end day.
        // Operands are also tried in reversed order.
        const struct { QString condition; const char *expected; } cases[] = {
            {QStringLiteral("AD01 <= %1").arg(n(b)), "A,B"},
            {QStringLiteral("AD01 < %1").arg(n(b)), "A"},
            {QStringLiteral("AD01 = %1").arg(n(b)), "B"},
            {QStringLiteral("AD01 <> %1").arg(n(b)), "A,C,D,E"},
            {QStringLiteral("AD01 >= %1").arg(n(b)), "B,C,D,E"},
            {QStringLiteral("AD01 > %1").arg(n(c)), "D,E"},
            {QStringLiteral("AD01 = %1").arg(n(c)), "C"},
            {QStringLiteral("AD01 <= %1").arg(n(c18)), "A,B,C"},
            {QStringLiteral("AD01 between %1 and %2").arg(n(b), n(d)), "B,C,D"},
            {QStringLiteral("%1 >= AD01").arg(n(b)), "A,B"},
            {QStringLiteral("%1 < AD01").arg(n(c)), "D,E"},
            {QStringLiteral("AD01 in (%1,%2)").arg(n(a), n(e)), "A,E"},
        };
        for (const auto &t : cases) {
            EXEC(q, db, QStringLiteral("select AS01 from V_A where %1 order by AS01").arg(t.condition));
            QCOMPARE(firstColumn(q).join(QLatin1Char(',')), QString::fromLatin1(t.expected));
        }

        // The loan reminder compares due dates with a moment of the day.
        EXEC(due, db, QStringLiteral("select c.SUSER from V_ABORROW c where c.DEDATE<=%1").arg(n(c18)));
        QCOMPARE(firstColumn(due), QStringList({"u"}));
        EXEC(notDue, db, QStringLiteral("select c.SUSER from V_ABORROW c where c.DEDATE<=%1").arg(n(c)));
        QVERIFY(!notDue.next());
    }

    // A million records: a date condition must still be served by the date index.
    void dateConditionUsesIndex_data() { engineRows(); }
    void dateConditionUsesIndex()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        // On PostgreSQL, sequential scans are switched off so that the plan shows the index
        // whenever the planner is able to use it.
        const bool pg = engine == QLatin1String("postgres");
        const QString day = dayNumber(engine, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        if (pg) {
            EXEC(off, db, QStringLiteral("set enable_seqscan = off"));
        }
        for (const QString &condition : {QStringLiteral("AD01 <= %1").arg(day), QStringLiteral("%1 >= AD01").arg(day),
                                         QStringLiteral("AD01 between %1 and %1.5").arg(day)}) {
            EXEC(q, db, (pg ? QStringLiteral("explain select * from V_A where ") : QStringLiteral("explain query plan select * from V_A where ")) + condition);
            QStringList plan;
            while (q.next())
                plan << q.value(q.record().count() - 1).toString();
            const QString text = plan.join(QLatin1Char('\n'));
            QVERIFY2(text.contains(QLatin1String("V_A_AD01"), Qt::CaseInsensitive), qPrintable(condition + "\n" + text));
            if (pg) // the day number was folded into a timestamp constant
                QVERIFY2(text.contains(QLatin1String("'2024-01-01 00:00:00'::timestamp")), qPrintable(text));
        }
    }

    // Statements of the program whose success depends on the shape of the tables: surrogate
    // keys left to the database, keys read back by name, Chinese text.  Rolled back afterwards.
    void programStatements_data() { engineRows(); }
    void programStatements()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QVERIFY(db.transaction());
        // The guard rolls back on every exit, including an early return from a failed check, so
        // none of these rows reach later tests.
        auto rollback = qScopeGuard([&] { db.rollback(); });

        { EXEC(q, db, QStringLiteral("insert into S_USER(SUSERID,SUSERNAME,SPASSWORD,IRADD) values('0001','张三','x',1)")); }
        {
            // Copying the catalogue gives 38 remembered-value rows for V_A, the same count the
            // login window produces.
            EXEC(q, db, QStringLiteral("insert into S_NEWVALUE (SUSERID,STABLE,SFIELD) select '0001','V_A',SFIELD from S_FIELD where STABLE='V_A'"));
            EXEC(count, db, QStringLiteral("select count(*) from S_NEWVALUE where SUSERID='0001' and STABLE='V_A'"));
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 38);
        }
        {
            EXEC(q, db, QStringLiteral("insert into S_SET(SNAME,SVALUE) VALUES('V_SYS','Lirvane资料档案管理系统V12.0')"));
            EXEC(back, db, QStringLiteral("select SVALUE from S_SET where SNAME='V_SYS'"));
            QCOMPARE(firstColumn(back), QStringList({"Lirvane资料档案管理系统V12.0"}));
        }
        {
            EXEC(q, db, QStringLiteral("insert into V_AC05(AC05NAME)values('新类')"));
            EXEC(key, db, QStringLiteral("select AC05 from V_AC05 where AC05NAME='新类'"));
            // Key "1" for the first row requires V_AC05 to be empty at this point and the key to
            // be assigned by the database.
            QCOMPARE(firstColumn(key), QStringList({"1"}));
            EXEC(next, db, QStringLiteral("select max(AC02ORDER)+1 from V_AC02"));
            // This expects the highest existing order in V_AC02 to be 4.
            QCOMPARE(firstColumn(next), QStringList({"5"}));
        }
        {
            EXEC(q, db, QStringLiteral("insert into V_BIN(ifid,sfilename,sfileext) values(7,'扫描1','.jpg')"));
            EXEC(key, db, QStringLiteral("select iid from V_BIN where ifid=7 and sfilename='扫描1'"));
            QVERIFY(key.next() && key.value(0).toInt() > 0);
        }
        {
            EXEC(q, db, QStringLiteral("update s_set set svalue='2121' where sname='FTPPORT'"));
            // Exactly one FTPPORT row must exist for the update to report one affected row.
            QCOMPARE(q.numRowsAffected(), 1);
        }
        { EXEC(q, db, QStringLiteral("insert into S_TREE(INO,SFIELD,STABLE)values(5,'AS01','V_A')")); }
        {
            EXEC(q, db, QStringLiteral("insert into V_A(AS01,AI01,AC03,AC02) values('t',2015,1,1)"));
            // The constant string columns must be accepted in a distinct select ordered by a
            // joined column. Key 1 of AC03 is named "永久".
            EXEC(level, db, QStringLiteral("select distinct b.AC03NAME,'2015',a.AC03,'null','null','01',b.AC03ORDER  from V_A a, V_AC03 b "
                                           " where a.AC03=b.AC03 and a.AI01=2015 order by b.AC03ORDER"));
            QCOMPARE(firstColumn(level), QStringList({"永久"}));
        }
        {
            // This only has to run: a.* mixed with aliased loan columns across both tables.
            EXEC(q, db, QStringLiteral("select c.IID,a.*,c.SUSER,c.SAIM,c.DSDATE,c.DEDATE,c.DSJEDATE, c.ISTATE as IBSTATE,c.SREMARK "
                                       "from V_a a, V_aborrow c where a.aiid=c.aiid  and c.istate=1 order by c.dedate"));
        }
    }

    // The program logs in as the login role; it reads and writes rows and needs nothing more.
    void loginRole()
    {
        // The login role must be refused with a wrong password and accepted with the right one.
        NEED_ENGINE(QStringLiteral("postgres"));
        QSqlDatabase wrong = open(QStringLiteral("postgres"), QStringLiteral("not-the-password"));
        QVERIFY(!wrong.isOpen());
        QSqlDatabase db = open(QStringLiteral("postgres"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

        // Lists public tables where any of the four privileges is missing; the result must be
        // empty.
        EXEC(tables, db, QStringLiteral(
            "select c.relname from pg_class c join pg_namespace n on n.oid=c.relnamespace "
            "where n.nspname='public' and c.relkind='r' and not (has_table_privilege(c.oid,'SELECT') "
            "and has_table_privilege(c.oid,'INSERT') and has_table_privilege(c.oid,'UPDATE') "
            "and has_table_privilege(c.oid,'DELETE'))"));
        QCOMPARE(firstColumn(tables), QStringList());
        EXEC(count, db, QStringLiteral("select count(*) from pg_tables where schemaname='public'"));
        // The number of public tables must equal the 64 names from allTables().
        QCOMPARE(firstColumn(count), QStringList({QString::number(allTables().size())}));

        // Each schema change must fail for the login role.
        for (const char *ddl : {"create table ruvo_probe(i integer)", "alter table S_SET add column x integer",
                                "drop table S_SET", "truncate S_SET"}) {
            QSqlQuery q(db);
            QVERIFY2(!q.exec(QLatin1String(ddl)), ddl);
        }
    }

    void secondCreateRefuses_data() { engineRows(); }
    void secondCreateRefuses()
    {
        QFETCH(QString, engine);
        NEED_ENGINE(engine);
        QString error;
        // For SQLite, a second creation must report "already exists" and leave the file byte for
        // byte unchanged. A path inside missing folders must fail without creating the file.
        if (engine == QLatin1String("sqlite")) {
            const QByteArray before = fileHash(m_sqlitePath);
            QVERIFY(!before.isEmpty());
            QVERIFY(!admin::createSqliteDatabase(m_sqlitePath, &error));
            QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
            QCOMPARE(fileHash(m_sqlitePath), before);

            const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/folder/data100.dbf"));
            QVERIFY(!admin::createSqliteDatabase(missingFolder, &error));
            QVERIFY(!QFile::exists(missingFolder));
        } else {
            QVERIFY(!admin::createPostgresDatabase(*m_pg, m_pgDb, &error));
            QVERIFY2(error.contains(QLatin1String("already exists")), qPrintable(error));
            // A name with an upper-case letter and a hyphen is refused.
            QVERIFY(!admin::createPostgresDatabase(*m_pg, QStringLiteral("Bad-Name"), &error));
        }
        // After the refused attempts, the database must still hold its full catalogue.
        QSqlDatabase db = open(engine);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        EXEC(q, db, QStringLiteral("select count(*) from S_FIELD"));
        QCOMPARE(firstColumn(q), QStringList({"152"}));
    }

    // Exit code 0 means created, 1 means the file already exists, and 2 means a usage error. The
    // "new file" row writes cli.dbf in the temporary folder.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        const QString fresh = m_dir.filePath(QStringLiteral("cli.dbf"));
        QTest::newRow("new file") << QStringList{"sqlite", fresh} << 0 << "created";
        QTest::newRow("existing file") << QStringList{"sqlite", m_sqlitePath} << 1 << "already exists";
        QTest::newRow("no command") << QStringList{} << 2 << "usage";
        QTest::newRow("unknown command") << QStringList{"mysql"} << 2 << "unknown command";
        QTest::newRow("sqlite without file") << QStringList{"sqlite"} << 2 << "usage";
        QTest::newRow("option without value") << QStringList{"postgres", "--host"} << 2 << "needs a value";
        QTest::newRow("bad port") << QStringList{"postgres", "--port", "x"} << 2 << "not a port";
        QTest::newRow("unknown option") << QStringList{"postgres", "--user", "x"} << 2 << "unknown option";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QProcess p;
        p.start(QStringLiteral(RUVO_ADMIN_EXE), args);
        QVERIFY(p.waitForFinished(60000));
        // Standard output and standard error are joined, so the expected words may appear in
        // either.
        const QString output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(output.contains(says), qPrintable(output));
        if (exitCode == 0) {
            // The password is not used for SQLite; the last argument is the file just created,
            // which must use WAL journaling.
            QSqlDatabase db = open(QStringLiteral("sqlite"), QString(), args.last());
            EXEC(q, db, QStringLiteral("PRAGMA journal_mode"));
            QCOMPARE(firstColumn(q), QStringList({"wal"}));
        }
    }

    void commandLinePostgresAndDrop()
    {
        NEED_ENGINE(QStringLiteral("postgres"));
        const QString name = newPgName();
        QString error;
        // Any database left under this name from an earlier run is dropped first; its result is
        // ignored.
        admin::dropPostgresDatabase(*m_pg, name, &error);
        QProcess p;
        p.start(QStringLiteral(RUVO_ADMIN_EXE),
                {"postgres", "--host", m_pg->host, "--port", QString::number(m_pg->port),
                 "--superuser", m_pg->superUser, "--superpassword", m_pg->superPassword, "--dbname", name});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        {
            QSqlDatabase db = open(QStringLiteral("postgres"), QLatin1String(admin::kLoginPassword), name);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            EXEC(q, db, QStringLiteral("select count(*) from S_FIELD"));
            QCOMPARE(firstColumn(q), QStringList({"152"}));
        }
        cleanup(); // close before dropping

        QVERIFY2(admin::dropPostgresDatabase(*m_pg, name, &error), qPrintable(error));
        QSqlDatabase gone = open(QStringLiteral("postgres"), QLatin1String(admin::kLoginPassword), name);
        QVERIFY(!gone.isOpen());
        QVERIFY2(admin::dropPostgresDatabase(*m_pg, name, &error), qPrintable(error)); // already gone: fine
        // Dropping the server's "postgres" database must be refused.
        QVERIFY(!admin::dropPostgresDatabase(*m_pg, QStringLiteral("postgres"), &error));
    }
};

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
