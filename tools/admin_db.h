#pragma once
// Creation of the supplied database: every table and the rows a new installation starts
// with, as a SQLite file (local edition) or a PostgreSQL database (network edition).

#include <QString>
#include <QStringList>

#include <optional>

namespace admin {

struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 7789;
    QString superUser = QStringLiteral("postgres");
    QString superPassword;
};

// The program logs in to the network database as this role with this password.
inline constexpr const char *kLoginRole = "ruvo100_login";
inline constexpr const char *kLoginPassword = "pqwzmvhk3rtsyeb7xlna";
inline constexpr const char *kDefaultDatabase = "ruvo100";

// New database file with every table and the fixed rows; refuses to touch an existing file.
bool createSqliteDatabase(const QString &filePath, QString *error);

// New database (default name "ruvo100") owned by the superuser, with the login role
// ruvo100_login (created when missing) granted select/insert/update/delete on every table and
// usage on every sequence; the day-number functions, operators and casts; every table and the
// fixed rows.  Refuses a database that already exists.  Database names are lower-case
// identifiers: letters, digits and "_", starting with a letter or "_".
bool createPostgresDatabase(const PgServer &server, const QString &dbName, QString *error);

// Brings a database made by an earlier version up to this one: the attachment-text tables,
// the archive-number indexes and the FTP encryption setting. Anything already there is left
// alone, so running it twice changes nothing.
bool upgradeSqliteDatabase(const QString &filePath, QString *error);
bool upgradePostgresDatabase(const PgServer &server, const QString &dbName, QString *error);
// The statements of the upgrade, for one engine.
QStringList upgradeStatements(bool postgres);

// Drops the database, closing its connections; a missing database is not an error.
bool dropPostgresDatabase(const PgServer &server, const QString &dbName, QString *error);

// The server named by RUVO_PG_HOST, RUVO_PG_PORT and RUVO_PG_SUPERUSER (password from
// RUVO_PG_SUPERPASSWORD), or nothing when RUVO_PG_HOST is unset.
std::optional<PgServer> pgServerFromEnvironment();

// A script cut into its statements: at semicolons outside quoted text, quoted names,
// comments and dollar-quoted bodies.  Comments are dropped; empty statements too.
QStringList splitSqlStatements(const QString &script);

} // namespace admin
