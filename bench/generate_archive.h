#pragma once
// Large archives for the benchmarks: records of one category with the values an office
// archive holds (fonds, years, retention periods, departments, piece numbers, archive
// numbers, Chinese titles of 10 to 40 characters, document numbers, dates, pages),
// written straight into a local database file in one transaction.

#include <QString>
#include <QStringList>
#include <cstdint>

struct sqlite3;

namespace bench {

struct ArchiveOptions
{
    int records = 1000000;
    QString prefix = QStringLiteral("V");   // category: V, U, T or R
    std::uint32_t seed = 20240101;
    int firstYear = 1990;
    int lastYear = 2024;
};

// What was generated, for choosing search terms and nodes with known results.
struct ArchiveSummary
{
    int records = 0;
    int years = 0;                 // distinct years (AI01)
    int departments = 0;           // rows of the department code list (AC02)
    int retentions = 0;            // rows of the retention code list (AC03)
    int busiestYear = 0;           // the year with most records
    int busiestYearRecords = 0;
    double seconds = 0;            // time the generation took
};

// The words titles are made of; a search for one of them finds a known share of records.
const QStringList &TitleWords();

// Appends the records to the category's record table of an open database (code lists
// AC02, AC03 and AC04 are completed first). Returns false with a message on failure.
bool GenerateArchive(sqlite3 *db, const ArchiveOptions &options, ArchiveSummary *summary, QString *error);
// The same on a database file.
bool GenerateArchiveFile(const QString &databaseFile, const ArchiveOptions &options, ArchiveSummary *summary,
                         QString *error);

} // namespace bench
