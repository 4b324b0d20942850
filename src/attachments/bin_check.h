#pragma once
// The consistency check of the attachment store: files that no row names and rows
// whose file is missing, per category, on the back end in use.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct BinCheckItem
{
    QString categoryCode;   // "01"
    QString folder;
    QString name;           // stored name ("57", "57.part")
    qint64 iid = 0;         // rows: the attachment key
    qint64 owner = 0;       // rows: the record
    QString displayName;    // rows: SFILENAME
};

struct BinCheckReport
{
    QList<BinCheckItem> filesWithoutRows;
    QList<BinCheckItem> rowsWithoutFiles;
    int filesRemoved = 0;
    int rowsRemoved = 0;
    QStringList problems;   // what could not be checked or removed
    bool rowsOnly = false;  // network edition with the FTP switch off: no files to check

    bool clean() const { return filesWithoutRows.isEmpty() && rowsWithoutFiles.isEmpty() && problems.isEmpty(); }
};

struct BinCheckOptions
{
    bool removeFiles = false;   // remove files without rows
    bool removeRows = false;    // remove rows without files
    // Files younger than this are left alone: an attachment being added right now
    // has its file before its row is committed.
    int graceSeconds = 120;
};

BinCheckReport CheckAttachmentStore(const BinCheckOptions &options);
