#pragma once
// What the attachment tests share: the back ends they run on (a local folder, the FTP
// test server plain or with TLS, rows only), files to attach, and statements run as
// the database's superuser where a test needs a trigger.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "test_support.h"

namespace attach_testing {

enum class Backend { Folder, Ftp, FtpTls, RowsOnly };

// Adds the column "backend" with a row per back end.
void addBackendRows();
// A fixture on the engine the back end needs, with its data module started and the
// store set up (FTP connected; attachment folders of its own on the server). Skips (or
// fails in CI) when a service is not there. Null when the test is to stop.
std::unique_ptr<testing_support::Fixture> backendFixture(Backend backend);
// Same, with the back end taken from the current data row.
std::unique_ptr<testing_support::Fixture> backendFixture();

// Where a stored file is on this machine (the FTP server's folder is local too), for
// the category's folder as the store uses it.
QString storedPath(const QString &attachRoot, qint64 iid);
// The bytes of a stored file; a null array when it is missing.
QByteArray storedBytes(const QString &attachRoot, qint64 iid);
// Every file name in the category's folder (temporary ones too).
QStringList storedNames(const QString &attachRoot);

// Writes a file and returns its path.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes);

// Runs statements as the superuser of the PostgreSQL test database.
void pgSuperSql(const QString &databaseName, const QStringList &statements);

// A trigger that refuses inserts (or deletes) on a table for rows matching a condition:
// SQLite through the fixture, PostgreSQL through the superuser.
void refuse(testing_support::Fixture &f, const QString &table, const QString &event, const QString &when);

// Whether the FTP test server is configured (RUVO_FTP_PORT).
bool ftpConfigured();

// Logs in user 0000 with every right.
void logInWithAllRights();

} // namespace attach_testing
