#pragma once
// The attachment list under each category's grid: its eight pictures and its filler.

#include <QIcon>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class Query;

// The picture of an extension (any letter case): 0 document, 1 spreadsheet,
// 2 presentation, 3 picture, 4 archive, 5 PDF, 6 drawing, 7 anything else.
int BinImageIndex(const QString &ext);
// The picture in both sizes of the lists (32 and 16 pixels).
QIcon BinIcon(int index);

// Refills list with the attachments of record owner from table, by name; an owner
// of 0 (no current record) leaves it empty.
void BinListFill(QListWidget *list, Query &query, const QString &table, qint64 owner);

// The file-type choices of the attachment file dialogs: all files, JPEG pictures, PDF,
// Word and Excel files (either letter case).
QStringList BinFileFilters();

// Replaces the picture of each picture attachment in the list by a small picture of
// its content, made on a worker thread from the stored file in folder (a local folder)
// and kept on disk, so that it is made once. The list never waits for it.
void RequestThumbnails(QListWidget *list, const QString &folder);

// The attachment key an item carries, 0 for none.
qint64 BinItemIid(const QListWidgetItem *item);
