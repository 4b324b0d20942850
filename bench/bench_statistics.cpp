// Lending and statistics on a million records of category "01" with 100,000 loans,
// beside the sqlite3 shell running the same statements: the borrow register's full
// listing (first rows on screen, every row read) and a borrower filter, the two
// reminder pages, and a statistics run grouped by two fields with one sum.
//
// Usage: bench_statistics [records] [loans]   (1000000 and 100000 by default)

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "admin_db.h"
#include "bench_support.h"
#include "borrowing/V_A_borrow.h"
#include "borrowing/V_A_borrowremind.h"
#include "borrowing/borrow_sql.h"
#include "common/base_dm.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dates.h"
#include "common/messages.h"
#include "generate_archive.h"
#include "reports/V_A_sum.h"
#include "reports/sum_chart.h"

namespace {

// Path of the database file in the temporary directory; main sets it before generateLoans or
// reference read it.
QString g_dbFile;

using bench::Figure;
using bench::Median;
using bench::Ratio;

// Median of three sqlite3 shell runs on the same file, so each reference time includes starting
// the shell process.
double reference(const QString &sql)
{
    return bench::SqliteReference(g_dbFile, sql);
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Loans of random records over the last three years; about a third still out, most
// with a due date a month after lending. Borrowers come from a pool of 2,000 names.
bool generateLoans(int records, int loans, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(g_dbFile.toUtf8().constData(), &db) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the database");
        return false;
    }
    // Fixed seed: the same loans are drawn on every run, though their dates move with today.
    QRandomGenerator rng(20240607);
    const double today = DateToDays(QDate::currentDate());
    // One transaction wraps all the inserts and the AF01 update; without it, SQLite would commit
    // each insert on its own.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into V_ABORROW(AIID,SUSER,SAIM,DSDATE,DEDATE,DSJEDATE,ISTATE,SREMARK) "
                       "values(?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const char *aims[] = {"查阅", "编研", "复印", "审计", "出证"};
    bool ok = true;
    for (int i = 0; i < loans && ok; ++i) {
        // Lent between 0 and 1,094 days ago, since bounded(n) gives 0 .. n-1.
        const double lent = today - rng.bounded(3 * 365);
        // One loan in three is still out (ISTATE 1, no return date); the rest are returned (ISTATE
        // 2) within 0 .. 39 days of lending.
        const bool open = rng.bounded(3) == 0;
        // Nine loans in ten have a due date 30 days after lending; the rest leave DEDATE null.
        const bool due = rng.bounded(10) != 0;
        // Borrower number 0 .. 1999 padded to four digits, e.g. 42 becomes 0042, the borrower the
        // register filter in main asks for.
        const QByteArray who = QStringLiteral("借阅人%1").arg(rng.bounded(2000), 4, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int(st, 1, 1 + int(rng.bounded(records)));
        // TRANSIENT because who is freed at the end of the iteration; the aim literals live for
        // the whole program and are bound STATIC.
        sqlite3_bind_text(st, 2, who.constData(), who.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, aims[rng.bounded(5)], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 4, lent);
        if (due)
            sqlite3_bind_double(st, 5, lent + 30);
        else
            sqlite3_bind_null(st, 5);
        if (open)
            sqlite3_bind_null(st, 6);
        else
            sqlite3_bind_double(st, 6, lent + rng.bounded(40));
        sqlite3_bind_int(st, 7, open ? 1 : 2);
        sqlite3_bind_null(st, 8);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // Reset lets the prepared statement run again; the next iteration rebinds all eight
        // parameters.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // A decimal value to sum.
    ok = ok && sqlite3_exec(db, "update V_A set AF01 = AI03 * 1.5", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    // Runs after the commit, so the planner statistics cover the new loans for both the screens
    // and the sqlite3 shell, which read the same file.
    sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

// Timings in ms of one register listing, both measured from the same start.
struct Listing
{
    double firstRows = 0;   // statement opened and the grid painted with its first rows
    double allRows = 0;     // every row read
};

// Times one listing on an open register window. runQuery plus a forced synchronous repaint gives
// firstRows. The event loop is then pumped until Qry1 reports every row fetched, so allRows
// includes firstRows.
Listing listRegister(Tfrm_V_A_borrow &w)
{
    Listing r;
    QElapsedTimer t;
    t.start();
    w.runQuery();
    w.dbgrid1->viewport()->repaint();
    r.firstRows = msSince(t);
    while (!w.Qry1->fetchedAll())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    r.allRows = msSince(t);
    return r;
}

// Prints the row count, the shell reference, and the medians of both timings with their ratios to
// the reference, each line prefixed by name, e.g. register first rows.
void report(const char *name, const std::vector<Listing> &runs, double ref, int rows)
{
    std::vector<double> first, all;
    for (const Listing &l : runs) {
        first.push_back(l.firstRows);
        all.push_back(l.allRows);
    }
    const std::string n(name);
    Figure((n + " rows").c_str(), rows, "rows");
    Figure((n + " sqlite3").c_str(), ref, "ms");
    Figure((n + " first rows").c_str(), Median(first), "ms");
    Ratio((n + " first rows").c_str(), Median(first), ref);
    Figure((n + " all rows read").c_str(), Median(all), "ms");
    Ratio((n + " all rows read").c_str(), Median(all), ref);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int loans = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    QTemporaryDir dir;
    // createSqliteDatabase makes this file; it is then filled with records and loans and opened by
    // the data module on the same directory.
    g_dbFile = dir.path() + QStringLiteral("/data100.dbf");
    QString error;
    if (!admin::createSqliteDatabase(g_dbFile, &error)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        return 1;
    }
    bench::ArchiveOptions options;
    options.records = records;
    bench::ArchiveSummary summary;
    if (!bench::GenerateArchiveFile(g_dbFile, options, &summary, &error) || !generateLoans(records, loans, &error)) {
        std::fprintf(stderr, "cannot generate the data: %s\n", qPrintable(error));
        return 1;
    }
    Figure("records", summary.records, "rows");
    Figure("loans", loans, "rows");

    // Messages raised by the screens are recorded rather than shown; the recorder is unset before
    // it goes out of scope.
    RecordingMessages messages;
    setMessages(&messages);
    Tfrm_base_dm dm(dir.path(), QStringLiteral("0"));
    if (!dm.create() || !dm.connected()) {
        std::fprintf(stderr, "the data module did not start\n");
        return 1;
    }
    Session().clear();
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);
    // Category 01 must exist in the new database, since the result is dereferenced.
    const Category &cat = *CategoryByCode(QStringLiteral("01"));

    // 1. The register: every loan, then one borrower's.
    {
        Tfrm_V_A_borrow w(cat);
        w.actSetDoQuery->setChecked(false);   // measured below
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        const QString all = borrowing::RegisterStatement(cat, QString());
        bench::SqliteShell(g_dbFile, all);   // the file cache warmed for both sides alike
        const double refAll = reference(all);
        std::vector<Listing> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(listRegister(w));
        report("register", runs, refAll, w.Qry1->recordCount());

        w.dbeduser->setText(QStringLiteral("借阅人0042"));
        QString conditions;
        // Builds the conditions from the window's own filter, so the shell runs the same statement
        // the screen runs with the borrower set.
        borrowing::RegisterConditions(w.filter(), App().dbMode, nullptr, &conditions, nullptr);
        const double refOne = reference(borrowing::RegisterStatement(cat, conditions));
        runs.clear();
        for (int i = 0; i < 3; ++i)
            runs.push_back(listRegister(w));
        report("register borrower", runs, refOne, w.Qry1->recordCount());
    }

    // 2. The reminder pages, both read when the screen opens.
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Two statements, for now and for seven days on, are summed because the screen reads both.
        const double ref = reference(borrowing::RemindStatement(cat, now, App().dbMode))
            + reference(borrowing::RemindStatement(cat, now.addDays(7), App().dbMode));
        std::vector<double> runs;
        int rows1 = 0, rows2 = 0;
        // A new window is made for each run, because both pages are read when the screen opens.
        // moment is set before show, so the pages use the same instant as the reference.
        for (int i = 0; i < 3; ++i) {
            Tfrm_V_A_borrowremind w(cat);
            w.moment = now;
            QElapsedTimer t;
            t.start();
            w.show();
            w.dbgrid1->viewport()->repaint();
            runs.push_back(msSince(t));
            rows1 = w.Qry1->recordCount();
            rows2 = w.Qry2->recordCount();
            w.close();
        }
        Figure("reminders today rows", rows1, "rows");
        Figure("reminders week rows", rows2, "rows");
        Figure("reminders sqlite3", ref, "ms");
        Figure("reminders both pages", Median(runs), "ms");
        Ratio("reminders both pages", Median(runs), ref);
    }

    // 3. Statistics by year and retention period, summing a decimal field.
    {
        Query q;
        // Sets the display flag on AF01 before the sum window is built; findData below looks AF01
        // up in the fourth combo.
        ExecSql(q, QStringLiteral("update S_FIELD set IDISPLAY=1 where STABLE='V_A' and SFIELD='AF01'"));
        Tfrm_V_A_sum w(cat);
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        // Groups by AI01 then AC03 and sums AF01. findData gives -1 when a value is absent, which
        // clears the selection.
        w.dbcbClass1->setCurrentIndex(w.dbcbClass1->findData(QStringLiteral("AI01")));
        w.dbcbClass2->setCurrentIndex(w.dbcbClass2->findData(QStringLiteral("AC03")));
        w.dbcbClass4->setCurrentIndex(w.dbcbClass4->findData(QStringLiteral("AF01")));
        // The reference statement uses the same two groups and the same sum field, labelled with
        // the combo's text.
        const QString sql = statistics::Statement(
            cat, {QStringLiteral("AI01"), QStringLiteral("AC03")}, {{QStringLiteral("AF01"), w.dbcbClass4->currentText()}});
        const double ref = reference(sql);
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            // Each trigger reruns the statistics; the time includes repainting both the grid and
            // the chart.
            w.actDoQuery->trigger();
            w.dbgrid1->viewport()->repaint();
            w.chtSum->repaint();
            runs.push_back(msSince(t));
        }
        Figure("statistics groups", w.Qry1->recordCount(), "rows");
        Figure("statistics sqlite3", ref, "ms");
        Figure("statistics with chart", Median(runs), "ms");
        Ratio("statistics with chart", Median(runs), ref);
    }

    if (!messages.texts(Messages::Kind::Error).isEmpty())
        std::fprintf(stderr, "errors: %s\n", qPrintable(messages.texts(Messages::Kind::Error).join(QLatin1Char('\n'))));
    setMessages(nullptr);
    return 0;
}
