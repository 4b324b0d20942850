#pragma once
// Display order of a category's fields (S_FIELD.INO): moving one field up or down and
// renumbering so that the fields in use come first.

#include <QList>
#include <QPair>
#include <QString>

class Query;

// The INO changes of a move, as (position, new INO) pairs; positions count from 1 in INO
// order. The field whose INO is a changes places with its neighbour: moving up, the row
// at position a-1 takes a and the row at a takes a-1; moving down, the row at a takes a+1
// and the row at a+1 takes a. Empty when nothing moves (the first field up, the last
// down, or an INO that is no position of the rowCount rows).
QList<QPair<int, int>> FieldMoveChanges(int rowCount, int a, bool up);

// The statements the set-up screen reads the catalogue of table t with.
QString FieldOrderSql(const QString &table);       // ... order by ino
QString FieldRenumberSql(const QString &table);    // ... order by idisplay desc, ino

// Moves the field whose INO is a of table t, in one transaction. Returns the INO the field
// has afterwards (a when nothing moved). A database error is shown and rolled back, and a
// is returned.
int MoveField(Query &q, const QString &table, int a, bool up);

// Gives the rows of table t the INO 1, 2, 3 ... with the fields in use first, each group
// keeping its order, in one transaction. A database error is shown and rolled back;
// returns whether it worked.
bool RenumberFields(Query &q, const QString &table);
