#pragma once
// The grid columns of the loan screens: the register's and the reminders' (loan
// columns, then the record's fields with the category's captions and code names) and
// the history's.

#include <QList>

#include "common/category.h"
#include "forms/grid/db_grid.h"

enum class LoanColumnSet { Register, History };

// q runs the code-table statements.
QList<DbGridColumn> LoanColumns(LoanColumnSet set, const Category &category, Query &q);

// The background of open loans: colour for rows whose state column (IBSTATE or ISTATE)
// is 1.
void ColourOpenLoans(DbGrid *grid, const QString &stateField, const QColor &colour);
