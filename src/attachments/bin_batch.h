#pragma once
// Batch attachment: each file goes to the record whose chosen field equals the file's
// name without extension. Shared by the batch dialog and "ruvo-admin attach".

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/category.h"

class Query;

struct BatchField
{
    QString code;      // AS02
    QString caption;   // 档号
};

// The fields a file name can match: the displayed text and integer fields of the
// category, in field order.
QList<BatchField> BatchFields(Query &query, const Category &category);

class BatchAttach
{
public:
    enum class Result { Attached, NoRecord, Failed };

    struct Outcome
    {
        int attached = 0;
        int unmatched = 0;
        int failed = 0;
        QStringList failedFiles;
        QStringList lostFiles;   // added, then lost with their group's commit
    };

    // field: a code such as "AS02" (text) or "AI01" (integer).
    BatchAttach(const Category &category, const QString &field);

    // From this many files on, when the first look-up is slow (the field has no index
    // in the database), the field's values are read once into a table in memory, so
    // that each file is found without reading the records again.
    static constexpr int kIndexFrom = 64;
    static constexpr int kSlowLookupMs = 20;

    // The record a file's name stands for: its AIID, or 0 when none matches (or the
    // statement failed, which has been shown).
    qint64 findRecord(const QString &baseName);

    // Attaches the files in order. after(i, path, result) runs after each file (the
    // window repaints there); before(i) before each. The rows are committed in groups
    // (BinStore::beginBatch); a file whose group could not be committed counts as
    // failed in the outcome (lostFiles), after its after() call.
    Outcome run(const QStringList &paths, const std::function<void(int)> &before,
                const std::function<void(int, const QString &, Result)> &after);

    // Makes findRecord use the table in memory from now on.
    void buildIndex();

private:
    bool isText() const;
    Category m_category;
    QString m_field;
    bool m_indexed = false;
    QHash<QString, qint64> m_text;
    QHash<qint64, qint64> m_number;
    Query *m_qry = nullptr;
    std::unique_ptr<Query> m_own;
};
