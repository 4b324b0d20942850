#pragma once
// What the benchmarks share: printing figures and ratios, medians, and the sqlite3
// shell run on the same file and statement as the reference.

#include <QString>
#include <vector>

namespace bench {

// "<name>: <value> <unit>"
void Figure(const char *name, double value, const char *unit);
// "<name> ratio: <ours / reference>"
void Ratio(const char *name, double ours, double reference);
double Median(std::vector<double> v);
// The sqlite3 shell on the file and statement, its output thrown away; ms, -1 on failure.
double SqliteShell(const QString &dbFile, const QString &sql);
// The median of several such runs.
double SqliteReference(const QString &dbFile, const QString &sql, int runs = 3);

} // namespace bench
