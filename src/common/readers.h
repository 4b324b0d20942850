#pragma once
// The engine readers: the rows of one statement read one at a time and packed for a
// dataset. The connection picks the reader of its engine (Connection::openReader):
// SQLite through its C interface, a server through QtSql.

#include <QString>
#include <memory>
#include <vector>

#include "common/row_codec.h"

class Connection;

struct ReaderColumn
{
    QString name;
    FieldKind kind = FieldKind::Unknown;
};

class RowReader
{
public:
    virtual ~RowReader() = default;
    const std::vector<ReaderColumn> &columns() const { return m_columns; }
    // Packs the next row into out (cleared first); false at the end. Throws DbError,
    // of kind Cancelled when the statement was interrupted.
    virtual bool next(row_codec::RowWriter &out) = 0;

protected:
    std::vector<ReaderColumn> m_columns;
};

// Both throw DbError when the statement cannot start.
std::unique_ptr<RowReader> OpenSqliteReader(Connection &connection, const QString &sql);
std::unique_ptr<RowReader> OpenQtSqlReader(Connection &connection, const QString &sql);
