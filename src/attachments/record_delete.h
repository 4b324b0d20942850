#pragma once
// Deleting records with their attachments, by the keys a list holds. The rows go in
// the caller's transaction; the files are removed by the caller once it committed, so
// a failure never leaves a row whose file is gone.

#include <QList>
#include <QString>

#include "common/category.h"

class Query;

// Deletes the attachment rows of the records (keys: AIID) from the category's
// attachment table and returns their IIDs, whose files are to be removed after the
// commit. Throws DbError when a statement fails (already shown to the user).
QList<qint64> DeleteAttachmentRows(Query &query, const Category &category, const QList<qint64> &keys);

// Deletes the record rows themselves. Throws DbError like the above.
void DeleteRecordRows(Query &query, const Category &category, const QList<qint64> &keys);

// Keys per statement when many records go at once.
inline constexpr int kDeleteChunk = 500;
