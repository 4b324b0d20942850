/*
 * Shared timing helpers. Figure and Ratio each print one flushed line, and Median picks a middle
 * value. SqliteShell times one sqlite3 shell process on a file and statement, and SqliteReference
 * repeats that and takes the median.
 */
#include "bench_support.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace bench {

void Figure(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

void Ratio(const char *name, double ours, double reference)
{
    // A non-positive reference, such as the -1 from a failed shell run, prints ratio 0.
    std::printf("%s ratio: %.3f\n", name, reference > 0 ? ours / reference : 0.0);
    std::fflush(stdout);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // For an even size this takes the upper middle: four values give the third smallest.
    return v[v.size() / 2];
}

double SqliteShell(const QString &dbFile, const QString &sql)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {dbFile, sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n%s\n", qPrintable(QString::fromUtf8(p.readAllStandardError())),
                     qPrintable(sql));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

double SqliteReference(const QString &dbFile, const QString &sql, int runs)
{
    std::vector<double> v;
    for (int i = 0; i < runs; ++i)
        v.push_back(SqliteShell(dbFile, sql));
    return Median(v);
}

} // namespace bench
