// The rows of a dataset: packing of every kind of value, the row store giving back
// the room of dropped rows, dropping many rows at once, and stopping a statement that
// takes long (from another thread, from the wait hook, by reopening, by cancelFetch).

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

#include "common/base_func.h"
#include "common/database.h"
#include "common/dataset.h"
#include "common/dates.h"
#include "common/messages.h"
#include "common/row_codec.h"

using namespace row_codec;

namespace {

// A SQLite file of its own; the statements below need no tables.
struct LocalDb
{
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    QString error;
    bool ok = false;

    LocalDb()
    {
        const QString path = dir.path() + QStringLiteral("/rows.db");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.close();
        conn = std::make_unique<Connection>(DbEngine::Sqlite, QStringLiteral("rows"));
        ok = conn->openLocal(path, &error);
    }
};

// Rows 1..n: AIID and a text AS01 "r<AIID>".
QString numbered(int n)
{
    return QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<%1) "
                          "select x as AIID, 'r'||x as AS01 from c").arg(n);
}

// Runs for many seconds unless stopped.
const QString kLongStatement = QStringLiteral(
    "with recursive c(x) as (select 1 union all select x+1 from c where x<300000000) select count(*) from c");

QList<int> keys(const Query &q)
{
    QList<int> k;
    for (int r = 0; r < q.recordCount(); ++r)
        k << int(q.number(r, 0));
    return k;
}

} // namespace

class TestRows : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_msgs.clear(); setMessages(&m_msgs); }
    void cleanup() { setMessages(nullptr); Connection::setWaitHook(nullptr); }

    void everyKindOfValueRoundTrips();
    void storeGivesBackTheRoomOfDroppedRows();
    void droppedRowsLeaveTheRest_data();
    void droppedRowsLeaveTheRest();
    void interruptFromAnotherThread();
    void waitHookSeesTheTimeAndCancels();
    void reopeningDropsTheRunningStatement();
    void cancelFetchKeepsTheRowsRead();

private:
    RecordingMessages m_msgs;
};

void TestRows::everyKindOfValueRoundTrips()
{
    const QByteArray big(3 << 20, 'x');   // larger than a block
    const QDateTime noon(QDate(2023, 2, 28), QTime(12, 0));
    const QList<QVariant> values = {
        QVariant(), QVariant(qint64(0)), QVariant(qint64(-1)), QVariant(std::numeric_limits<qint64>::min()),
        QVariant(std::numeric_limits<qint64>::max()), QVariant(true), QVariant(-0.125), QVariant(1e300),
        QVariant(QStringLiteral("")), QVariant(QStringLiteral("O'Brien 档案\n")),
        QVariant(noon), QVariant(QDate(1899, 12, 30)), QVariant(QString::fromLatin1(big)),
    };
    RowWriter w;
    for (const QVariant &v : values)
        w.putValue(v);
    RowStore store(int(values.size()));
    store.append(QByteArray("\x01\x02", 2));   // a row before, of a different shape
    store.append(w.bytes());
    QCOMPARE(RowSize(store.row(1), int(values.size())), w.bytes().size());

    const auto cell = [&](int c) { return ReadCell(store.row(1), c); };
    QCOMPARE(int(cell(0).tag), int(TagNull));
    QCOMPARE(cell(1).i, qint64(0));
    QCOMPARE(cell(2).i, qint64(-1));
    QCOMPARE(cell(3).i, std::numeric_limits<qint64>::min());
    QCOMPARE(cell(4).i, std::numeric_limits<qint64>::max());
    QCOMPARE(cell(5).i, qint64(1));
    QCOMPARE(cell(6).d, -0.125);
    QCOMPARE(cell(7).d, 1e300);
    // An empty text is a text, not a null.
    QCOMPARE(int(cell(8).tag), int(TagText));
    QCOMPARE(cell(8).len, 0);
    QCOMPARE(QString::fromUtf8(cell(9).text, cell(9).len), QStringLiteral("O'Brien 档案\n"));
    QCOMPARE(int(cell(10).tag), int(TagReal));
    QCOMPARE(DaysToDateTime(cell(10).d), noon);
    QCOMPARE(cell(11).d, 0.0);
    QCOMPARE(QByteArray(cell(12).text, cell(12).len), big);
}

void TestRows::storeGivesBackTheRoomOfDroppedRows()
{
    // 30,000 rows of about 600 bytes; dropping two rows in three leaves far more dead
    // room than live rows, so the store moves the rest into new blocks.
    const int n = 30000;
    const auto packed = [](int i) {
        RowWriter w;
        w.putInt(i);
        const QByteArray t = QByteArray::number(i).repeated(600 / (QByteArray::number(i).size()));
        w.putText(t.constData(), t.size());
        return w.bytes();
    };
    RowStore store(2);
    for (int i = 0; i < n; ++i)
        store.append(packed(i));
    std::vector<int> drop;
    for (int i = 0; i < n; ++i)
        if (i % 3 != 1)
            drop.push_back(n - 1 - i);   // any order
    drop.push_back(-5);
    drop.push_back(n);
    drop.push_back(drop.front());
    const std::vector<int> dropped = store.erase(drop);
    QCOMPARE(int(dropped.size()), n - n / 3);
    QVERIFY(std::is_sorted(dropped.begin(), dropped.end()));
    QCOMPARE(store.size(), n / 3);
    QCOMPARE(store.placedBytes(), store.liveBytes());   // compacted
    for (int r = 0; r < store.size(); ++r) {
        const int i = 3 * r + 1;
        const QByteArray want = packed(i);
        QCOMPARE(QByteArray(store.row(r), RowSize(store.row(r), 2)), want);
    }
    // A replaced row and single erases at the front, in the middle and at the back keep
    // their neighbours, also once the room in front of the index is given back.
    store.replace(0, packed(-7));
    store.erase(1);
    QCOMPARE(ReadCell(store.row(0), 0).i, qint64(-7));
    QCOMPARE(ReadCell(store.row(1), 0).i, qint64(7));
    for (int i = 0; i < 6000; ++i)
        store.erase(1);
    store.erase(store.size() / 2);
    store.erase(store.size() - 1);
    QCOMPARE(store.size(), n / 3 - 6003);
    QList<qint64> left;
    for (int r = 0; r < store.size(); ++r)
        left << ReadCell(store.row(r), 0).i;
    QList<qint64> want = {-7};
    for (int i = 3 * 6002 + 1; i < n; i += 3)
        want << i;
    want.removeAt(want.size() / 2);
    want.removeLast();
    QCOMPARE(left, want);
}

void TestRows::droppedRowsLeaveTheRest_data()
{
    QTest::addColumn<QList<int>>("drop");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("keysLeft");
    QTest::addColumn<int>("currentKey");   // 0: no current row
    QTest::addColumn<int>("scrolls");

    QTest::newRow("rows before the current one") << QList<int>{1, 3, 3, 42, -1} << 6
                                                 << QList<int>{1, 3, 5, 6, 7, 8, 9, 10} << 7 << 0;
    QTest::newRow("the current row, scattered") << QList<int>{7, 2, 5} << 5
                                                << QList<int>{1, 2, 4, 5, 7, 9, 10} << 7 << 1;
    QTest::newRow("the last rows, current among them") << QList<int>{9, 8} << 9
                                                       << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 8 << 1;
    QTest::newRow("rows after the current one") << QList<int>{4, 5, 6, 7, 8, 9} << 0
                                                << QList<int>{1, 2, 3, 4} << 1 << 0;
    QTest::newRow("every row") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 3 << QList<int>{} << 0 << 1;
}

void TestRows::droppedRowsLeaveTheRest()
{
    QFETCH(QList<int>, drop);
    QFETCH(int, current);
    QFETCH(QList<int>, keysLeft);
    QFETCH(int, currentKey);
    QFETCH(int, scrolls);
    LocalDb db;
    QVERIFY2(db.ok, qPrintable(db.error));
    Query q(nullptr, db.conn.get());
    q.setSql(numbered(10));
    q.open();
    QVERIFY(q.moveTo(current));
    QSignalSpy dropped(&q, &Query::rowsDropped);
    QSignalSpy scrolled(&q, &Query::afterScroll);

    const std::vector<int> gone = q.dropRows(std::vector<int>(drop.begin(), drop.end()));
    QCOMPARE(keys(q), keysLeft);
    QCOMPARE(int(gone.size()), 10 - int(keysLeft.size()));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(scrolled.count(), scrolls);
    if (currentKey == 0) {
        QCOMPARE(q.recNo(), -1);
        QVERIFY(q.eof());
    } else {
        QCOMPARE(q.fieldByName(QStringLiteral("AIID")).asInteger(), currentKey);
        QCOMPARE(q.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("r%1").arg(currentKey));
    }
    // Nothing left to drop: no signal.
    q.dropRows({});
    q.dropRows({100});
    QCOMPARE(dropped.count(), 1);
}

void TestRows::interruptFromAnotherThread()
{
    LocalDb db;
    QVERIFY2(db.ok, qPrintable(db.error));
    Query q(nullptr, db.conn.get());
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; i < 20 && !stop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        db.conn->interrupt();
    });
    bool cancelled = false;
    q.setSql(kLongStatement);
    try {
        q.open();
    } catch (const DbError &e) {
        cancelled = e.cancelled();
    }
    stop = true;
    other.join();
    QVERIFY(cancelled);
    QVERIFY(!q.isActive());
    // The connection goes on as before, and the interrupt does not linger.
    QVERIFY(OpenQuery(q, QStringLiteral("select 6*7")));
    QCOMPARE(q.field(0).asInteger(), 42);
    QVERIFY(m_msgs.entries.isEmpty());
}

void TestRows::waitHookSeesTheTimeAndCancels()
{
    LocalDb db;
    QVERIFY2(db.ok, qPrintable(db.error));
    QList<qint64> seen;
    Connection *hookedOn = nullptr;
    Connection::setWaitHook([&](Connection &c, qint64 ms) {
        hookedOn = &c;
        seen << ms;
        return ms < 150;
    });
    Query q(nullptr, db.conn.get());
    QVERIFY(!OpenQuery(q, kLongStatement));
    QVERIFY2(m_msgs.entries.isEmpty(), qPrintable(m_msgs.texts().join(QLatin1Char('\n'))));   // stopped: no box
    QCOMPARE(hookedOn, db.conn.get());
    QVERIFY(seen.size() >= 2);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(seen.last() >= 150);

    // A write stopped by the user rolls back with its transaction.
    Query w(nullptr, db.conn.get());
    ExecSql(w, QStringLiteral("create table T(x integer)"));
    bool cancelled = false;
    try {
        Transaction t(db.conn.get());
        db.conn->exec(QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<300000000) "
                                     "insert into T select x from c"));
        t.commit();
    } catch (const DbError &e) {
        cancelled = e.cancelled();
    }
    QVERIFY(cancelled);
    Connection::setWaitHook(nullptr);
    QVERIFY(OpenQuery(q, QStringLiteral("select count(*) from T")));
    QCOMPARE(q.field(0).asInteger(), 0);
}

void TestRows::reopeningDropsTheRunningStatement()
{
    LocalDb db;
    QVERIFY2(db.ok, qPrintable(db.error));
    // Row 5000 of this statement fails (integer overflow): only reading on reaches it.
    const QString failsLate = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x+1 from c where x<10000) "
        "select case when x=5000 then abs(-9223372036854775807-1) else x end from c");
    Query q(nullptr, db.conn.get());
    q.setFetchBlock(100);
    QVERIFY(OpenQuery(q, failsLate));
    QCOMPARE(q.recordCount(), 100);
    QVERIFY(OpenQuery(q, numbered(3)));   // a new search replaces the running one
    QCOMPARE(keys(q), QList<int>({1, 2, 3}));
    QVERIFY2(m_msgs.entries.isEmpty(), qPrintable(m_msgs.texts().join(QLatin1Char('\n'))));

    // Read to the end, the same statement does fail.
    QVERIFY(OpenQuery(q, failsLate));
    q.fetchAll();
    QCOMPARE(q.recordCount(), 4999);
    QCOMPARE(m_msgs.texts(Messages::Kind::Error).size(), 1);
}

void TestRows::cancelFetchKeepsTheRowsRead()
{
    LocalDb db;
    QVERIFY2(db.ok, qPrintable(db.error));
    Query q(nullptr, db.conn.get());
    q.setFetchBlock(100);
    QSignalSpy finished(&q, &Query::fetchFinished);
    QVERIFY(OpenQuery(q, numbered(100000)));
    QVERIFY(!q.fetchedAll());
    q.cancelFetch();
    QVERIFY(q.fetchedAll());
    QVERIFY(q.fetchCancelled());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(q.recordCount(), 100);
    // Later writes and the event loop read nothing more.
    Query w(nullptr, db.conn.get());
    ExecSql(w, QStringLiteral("create table T(x integer)"));
    QTest::qWait(50);
    QCOMPARE(q.recordCount(), 100);
    QVERIFY(q.moveTo(99));
    QVERIFY(!q.moveTo(100));
    q.cancelFetch();
    QCOMPARE(finished.count(), 1);
    // Opening again starts afresh.
    QVERIFY(OpenQuery(q, numbered(5)));
    QVERIFY(!q.fetchCancelled());
    QCOMPARE(q.recordCount(), 5);
}

QTEST_MAIN(TestRows)
#include "test_rows.moc"
