#pragma once
// The statements that fill the levels of the category tree: the distinct values of
// a level's field among the records that match the values of the levels above.

#include <QString>

#include "common/base_func.h"
#include "common/category.h"
#include "common/field_catalogue.h"

namespace tree_levels {

// A path value written into the condition of a deeper level: text between quotes
// (quotes doubled), a date as its day number for the database mode, anything else bare.
QString PathValueSql(const QString &type, const QString &value, const QString &dbMode);

// The day number of a date taken from a node ("yyyy-mm-dd[ hh:mm:ss]", or the bare day
// number the local engine returns) for the database mode; empty when it is no date.
QString DateValueSql(const QString &value, const QString &dbMode);

// The statement that lists level k (1 .. 4) of the category below a node whose path
// values are node.c1 .. node.c3. Empty when level k has no field or an unknown type.
QString LevelStatement(const Category &category, const TreeLevels &levels, int k, const TGRec &node,
                       const QString &dbMode);

} // namespace tree_levels
