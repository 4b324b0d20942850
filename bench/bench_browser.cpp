// The catalogue browser on a million records of category "01", beside the sqlite3 shell
// running the same statements: the whole category in its sort order (first rows on
// screen, count shown), a "contains" search on the title, and the first two tree levels.
//
// Usage: bench_browser [records]   (1000000 by default)

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/base_dm.h"
#include "common/base_var.h"
#include "browser/V_A_main.h"
#include "browser/condition_builder.h"
#include "browser/tree_levels.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/messages.h"
#include "generate_archive.h"
#include "admin_db.h"

namespace {

// Path of the generated database file, set in main before any sqlite3 run; sqliteShell reads it.
QString g_dbFile;

// Prints one figure with one decimal and flushes stdout at once.
void figure(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Ours over the reference with three decimals; a reference of zero or less prints 0.000.
void ratio(const char *name, double ours, double reference)
{
    std::printf("%s ratio: %.3f\n", name, reference > 0 ? ours / reference : 0.0);
    std::fflush(stdout);
}

// Sorts a copy and returns the element at size/2: index 1 of three runs, index 3 of seven, and the
// upper of the two middle values for an even count.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The sqlite3 shell on the same file and statement, its output thrown away; ms.
double sqliteShell(const QString &sql)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {g_dbFile, sql});
    // On a failed start or wait or a non-zero exit, prints the error and the statement and returns
    // -1, which then enters the median like any other time.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n%s\n", qPrintable(QString::fromUtf8(p.readAllStandardError())),
                     qPrintable(sql));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// Median of runs timings of the shell on the same statement.
double reference(const QString &sql, int runs)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i)
        v.push_back(sqliteShell(sql));
    return median(v);
}

// Runs the event loop until done() holds; returns the longest time the loop was kept
// from turning (ms) meanwhile.
double runUntil(const std::function<bool()> &done)
{
    // Each gap spans one processEvents turn plus one done() call, and the first also counts the
    // time since runUntil was entered; if done() already holds, returns 0 without turning the
    // loop.
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    }
    return longest;
}

struct Listing
{
    double firstRows = 0;   // statement opened and the grid painted with its first rows
    double countShown = 0;  // the count on the status bar
    double allRows = 0;     // every row read
    double longestGap = 0;  // longest stop of the event loop while the rows came in
};

Listing list(Tfrm_V_A_main &w)
{
    // Times one listing of category 01 from the moment RunRecordQuery is called.
    Listing r;
    DbGrid *grid = w.categoryGrid(QStringLiteral("01"));
    // Cleared first, so a count left by the previous listing is not taken for this one.
    w.stbPanel[1]->clear();
    QElapsedTimer t;
    t.start();
    w.RunRecordQuery();
    // repaint paints at once instead of scheduling it, so firstRows covers the statement and the
    // painted first rows.
    grid->viewport()->repaint();
    r.firstRows = t.nsecsElapsed() / 1e6;
    // When the count is already on the panel as RunRecordQuery returns, countShown is set here,
    // right after firstRows.
    if (!w.stbPanel[1]->text().isEmpty())
        r.countShown = t.nsecsElapsed() / 1e6;
    // Turns the loop until Qry1 has fetched every row and the count is shown; the panel is checked
    // on every turn, so countShown is the first turn the count appeared.
    r.longestGap = runUntil([&] {
        if (r.countShown == 0 && !w.stbPanel[1]->text().isEmpty())
            r.countShown = t.nsecsElapsed() / 1e6;
        return w.Qry1->fetchedAll() && r.countShown > 0;
    });
    r.allRows = t.nsecsElapsed() / 1e6;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen unless the caller chose a platform, so the window runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    QTemporaryDir dir;
    g_dbFile = dir.path() + QStringLiteral("/data100.dbf");
    QString error;
    if (!admin::createSqliteDatabase(g_dbFile, &error)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
        return 1;
    }
    bench::ArchiveOptions options;
    options.records = records;
    bench::ArchiveSummary summary;
    if (!bench::GenerateArchiveFile(g_dbFile, options, &summary, &error)) {
        std::fprintf(stderr, "cannot generate the records: %s\n", qPrintable(error));
        return 1;
    }
    figure("records", summary.records, "rows");
    figure("generation", summary.seconds, "s");

    RecordingMessages messages;
    setMessages(&messages);
    Tfrm_base_dm dm(dir.path(), QStringLiteral("0"));
    if (!dm.create() || !dm.connected()) {
        std::fprintf(stderr, "the data module did not start\n");
        return 1;
    }
    // The session is emptied, then each right from RightColumns is set to 1.
    Session().clear();
    for (const QString &r : RightColumns())
        Session().rights.insert(r, 1);

    const Category &cat = *CategoryByCode(QStringLiteral("01"));
    Tfrm_V_A_main w;
    w.actSetDoQuery->setChecked(false);   // the listing is measured below
    w.resize(1280, 800);
    w.show();
    // One turn of the loop lets the shown window handle its pending events before anything is
    // timed.
    QCoreApplication::processEvents();

    // Warm the file cache for both sides alike.
    const QString listSql = record_list::RecordStatement(cat, QString(), App().categories[0].sortClause);
    sqliteShell(listSql);

    // 1. The whole category in its sort order.
    const double refList = reference(listSql, 3);
    std::vector<double> first, count, all, gaps;
    // Three listings; each time figure is the median of the three, the event-loop stop the longest
    // of all.
    for (int i = 0; i < 3; ++i) {
        const Listing l = list(w);
        first.push_back(l.firstRows);
        count.push_back(l.countShown);
        all.push_back(l.allRows);
        gaps.push_back(l.longestGap);
    }
    figure("list sqlite3", refList, "ms");
    figure("list first rows", median(first), "ms");
    ratio("list first rows", median(first), refList);
    figure("list count shown", median(count), "ms");
    ratio("list count shown", median(count), refList);
    figure("list all rows read", median(all), "ms");
    ratio("list all rows read", median(all), refList);
    figure("list longest event-loop stop", *std::max_element(gaps.begin(), gaps.end()), "ms");

    // 2. A "contains" search on the title.
    const QString word = QStringLiteral("档案管理");
    // Puts the word into the AS01 edit of category 01; QueryConditions turns the edits into
    // condition text used by the shell statement, and the listings below run with the same edit
    // filled.
    w.controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->setText(word);
    QString conditions;
    w.QueryConditions(QStringLiteral("01"), &conditions);
    const QString likeSql = record_list::RecordStatement(cat, conditions, App().categories[0].sortClause);
    const double refLike = reference(likeSql, 3);
    std::vector<double> likeFirst, likeCount, likeAll, likeGaps;
    for (int i = 0; i < 3; ++i) {
        const Listing l = list(w);
        likeFirst.push_back(l.firstRows);
        likeCount.push_back(l.countShown);
        likeAll.push_back(l.allRows);
        likeGaps.push_back(l.longestGap);
    }
    // Row count left by the last of the three searches.
    figure("like rows", w.Qry1->recordCount(), "rows");
    figure("like sqlite3", refLike, "ms");
    figure("like first rows", median(likeFirst), "ms");
    ratio("like first rows", median(likeFirst), refLike);
    figure("like count shown", median(likeCount), "ms");
    ratio("like count shown", median(likeCount), refLike);
    figure("like all rows read", median(likeAll), "ms");
    ratio("like all rows read", median(likeAll), refLike);
    figure("like longest event-loop stop", *std::max_element(likeGaps.begin(), likeGaps.end()), "ms");
    {
        // Counting a search apart instead: one more statement, run while the window waits.
        Query q;
        QElapsedTimer t;
        t.start();
        // The conditions follow "where 1=1"; only opening the count query is timed.
        OpenQuery(q, QStringLiteral("select count(*) from V_A a where 1=1") + conditions);
        figure("like count apart", t.nsecsElapsed() / 1e6, "ms");
    }
    // Emptied so the tree steps below are not filtered by the title word.
    w.controls(QStringLiteral("01")).edits.value(QStringLiteral("AS01"))->clear();

    // 3. Tree levels 1 and 2 (the category's first two levels).
    const TreeLevels &levels = App().categories[0].treeLevels;
    // The level-1 statement is built once, from an empty TGRec.
    const QString level1 = tree_levels::LevelStatement(cat, levels, 1, TGRec(), App().dbMode);
    std::vector<double> t1, t2;
    QString level2;
    // Seven rounds: each rebuilds the roots so the root starts collapsed, times expanding it as
    // level 1, then finds the child whose text is summary.busiestYear, the last one if several
    // match, and times expanding that as level 2.
    for (int i = 0; i < 7; ++i) {
        w.BuildTreeRoots();
        QTreeWidgetItem *root = w.tv1->topLevelItem(0);
        QElapsedTimer t;
        t.start();
        root->setExpanded(true);
        t1.push_back(t.nsecsElapsed() / 1e6);
        QTreeWidgetItem *node = nullptr;
        for (int c = 0; c < root->childCount(); ++c)
            if (root->child(c)->text(0) == QString::number(summary.busiestYear))
                node = root->child(c);
        // Without the year node the run ends with 1.
        if (!node) {
            std::fprintf(stderr, "no node for the year %d\n", summary.busiestYear);
            return 1;
        }
        level2 = tree_levels::LevelStatement(cat, levels, 2, NodeRec(node), App().dbMode);
        t.restart();
        node->setExpanded(true);
        t2.push_back(t.nsecsElapsed() / 1e6);
    }
    // The shell references run after the window rounds, seven times each, matching the seven
    // samples of the window.
    const double ref1 = reference(level1, 7);
    const double ref2 = reference(level2, 7);
    figure("tree level 1 nodes", w.tv1->topLevelItem(0)->childCount(), "nodes");
    figure("tree level 1 sqlite3", ref1, "ms");
    figure("tree level 1", median(t1), "ms");
    ratio("tree level 1", median(t1), ref1);
    figure("tree level 2 sqlite3", ref2, "ms");
    figure("tree level 2", median(t2), "ms");
    ratio("tree level 2", median(t2), ref2);

    // Errors recorded during the run are printed to stderr; the exit code stays 0.
    if (!messages.texts(Messages::Kind::Error).isEmpty())
        std::fprintf(stderr, "errors: %s\n", qPrintable(messages.texts(Messages::Kind::Error).join(QLatin1Char('\n'))));
    // Detached before the recorder goes out of scope.
    setMessages(nullptr);
    return 0;
}
