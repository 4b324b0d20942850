// ruvo-admin: creates the database the program is supplied with.
//
//   ruvo-admin sqlite <file>
//   ruvo-admin postgres [--host H] [--port P] [--superuser U] [--superpassword W] [--dbname N]
//   ruvo-admin check [--folder DIR] [--network] [--dbname N] [--remove-files] [--remove-rows]
//   ruvo-admin attach [--folder DIR] [--network] [--dbname N] --category C --field F FILE...
//   ruvo-admin upgrade sqlite <file> | upgrade postgres [server options as for postgres]
//   ruvo-admin ocr [--folder DIR] [--network] [--dbname N] --category C

#include "admin_db.h"
#include "attachments/bin_batch.h"
#include "attachments/bin_check.h"
#include "attachments/bin_store.h"
#include "attachments/bin_text.h"
#include "common/base_dm.h"
#include "common/base_var.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Printed to stdout (exit 0) for --help or -h as the first argument, and to stderr after the
// problem line on every argument error.
const char *const kUsage =
    "usage:\n"
    "  ruvo-admin sqlite <file>\n"
    "      new local database file (data100.dbf beside the program); an existing file is left alone\n"
    "  ruvo-admin postgres [--host H] [--port P] [--superuser U] [--superpassword W] [--dbname N]\n"
    "      new network database on a PostgreSQL server, set up as its superuser\n"
    "      defaults: --host 127.0.0.1 --port 7789 --superuser postgres --dbname ruvo100;\n"
    "      the password may also come from PGPASSWORD\n"
    "  ruvo-admin check [--folder DIR] [--network] [--dbname N] [--remove-files] [--remove-rows]\n"
    "      lists attachment files that no row names and rows whose file is missing, in the\n"
    "      attachment folders of the program folder DIR (default: the current folder) or on the\n"
    "      FTP server of the network edition; on request removes them (files younger than two\n"
    "      minutes stay)\n"
    "  ruvo-admin attach [--folder DIR] [--network] [--dbname N] --category C --field F FILE...\n"
    "      attaches each FILE to the record of category C (01 .. 04) whose field F (a shown text\n"
    "      or integer field such as AS02) equals the file's name without extension\n"
    "  ruvo-admin upgrade sqlite <file>\n"
    "  ruvo-admin upgrade postgres [--host H] [--port P] [--superuser U] [--superpassword W] [--dbname N]\n"
    "      brings a database of an earlier version up to this one (attachment-text tables,\n"
    "      archive-number indexes, FTP encryption setting); running it again changes nothing\n"
    "  ruvo-admin ocr [--folder DIR] [--network] [--dbname N] --category C\n"
    "      reads the text of the category's scanned pictures and PDF attachments that have\n"
    "      none yet, for the attachment full-text search\n";

// Converts to the local 8-bit encoding so that file and field names reach the console in its own
// encoding, then ends the line.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Returns 2 so that callers can write return usage(...); argument errors then exit 2 and failures
// while running exit 1.
int usage(const QString &problem)
{
    print(stderr, QStringLiteral("ruvo-admin: %1").arg(problem));
    std::fputs(kUsage, stderr);
    return 2;
}

// The options the program-folder commands share.
struct Program
{
    // Taken when the Program is constructed; takeProgramOptions replaces it with --folder and
    // always makes it absolute.
    QString folder = QDir::currentPath();
    // The build's RUVO_DB_MODE is the default; takeProgramOptions sets "1" for --network and "0"
    // for --local.
    QString mode = QStringLiteral(RUVO_DB_MODE);
    // Left empty, the data module keeps its own network database name.
    QString dbName;
};

// Takes --folder, --network, --local and --dbname out of args.
bool takeProgramOptions(QStringList &args, Program &p, QString *problem)
{
    // i advances only when nothing was removed, because removing shifts the next argument into
    // position i. For ["--network", "--category", "01"], --network is removed and i stays 0, so
    // "--category" is examined next and then skipped.
    for (int i = 0; i < args.size();) {
        const QString o = args.at(i);
        if (o == QLatin1String("--network") || o == QLatin1String("--local")) {
            // When both flags are given, the later one wins: "--local --network" ends with "1".
            p.mode = o == QLatin1String("--network") ? QStringLiteral("1") : QStringLiteral("0");
            args.removeAt(i);
        } else if (o == QLatin1String("--folder") || o == QLatin1String("--dbname")) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("%1 needs a value").arg(o);
                return false;
            }
            (o == QLatin1String("--folder") ? p.folder : p.dbName) = args.at(i + 1);
            // Removes the option and its value, leaving the other arguments in their order for the
            // command's own parsing.
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    // A relative folder is resolved against the current directory.
    p.folder = QDir(p.folder).absolutePath();
    return true;
}

// Starts the data module on the program folder's database, as the program does.
std::unique_ptr<Tfrm_base_dm> startProgram(const Program &p)
{
    // The caller holds the returned data module until it returns, so it stays alive while the
    // attachment functions run.
    auto dm = std::make_unique<Tfrm_base_dm>(p.folder, p.mode);
    if (!p.dbName.isEmpty())
        dm->networkDatabaseName = p.dbName;
    // Returns null without printing anything here; callers then exit 1.
    if (!dm->create() || !dm->connected())
        return nullptr;
    // The attachment store is connected only after the database is up.
    BinStore::instance().connectAtStartUp();
    // With the FTP backend, a failed connection stops the command and prints the FTP client's last
    // error.
    if (BinStore::instance().backend() == BinStore::Backend::Ftp && !BinStore::instance().ftp().isConnected()) {
        print(stderr, QStringLiteral("ruvo-admin: FTP: %1").arg(BinStore::instance().ftp().lastError()));
        return nullptr;
    }
    return dm;
}

// Shared program options are taken first; every remaining argument must be --remove-files or
// --remove-rows, and anything else exits 2 before the database is opened.
int check(QStringList args)
{
    Program p;
    QString problem;
    if (!takeProgramOptions(args, p, &problem))
        return usage(problem);
    BinCheckOptions options;
    for (const QString &a : args) {
        if (a == QLatin1String("--remove-files"))
            options.removeFiles = true;
        else if (a == QLatin1String("--remove-rows"))
            options.removeRows = true;
        else
            return usage(QStringLiteral("unknown option %1").arg(a));
    }
    auto dm = startProgram(p);
    if (!dm)
        return 1;
    const BinCheckReport r = CheckAttachmentStore(options);
    // With no files to compare, the command exits 0 before any list is printed.
    if (r.rowsOnly) {
        print(stdout, QStringLiteral("the FTP switch is off: attachments are rows only, no files to check"));
        return 0;
    }
    for (const BinCheckItem &i : r.filesWithoutRows)
        print(stdout, QStringLiteral("file without row: %1/%2").arg(i.folder, i.name));
    for (const BinCheckItem &i : r.rowsWithoutFiles)
        print(stdout, QStringLiteral("row without file: category %1 attachment %2 of record %3 \"%4\" (%5/%6)")
                          .arg(i.categoryCode)
                          .arg(i.iid)
                          .arg(i.owner)
                          .arg(i.displayName, i.folder, i.name));
    for (const QString &s : r.problems)
        print(stderr, QStringLiteral("problem: %1").arg(s));
    // The removal counts are shown only for the kinds of removal that were requested.
    if (options.removeFiles)
        print(stdout, QStringLiteral("files removed: %1").arg(r.filesRemoved));
    if (options.removeRows)
        print(stdout, QStringLiteral("rows removed: %1").arg(r.rowsRemoved));
    if (r.clean())
        print(stdout, QStringLiteral("attachments in step"));
    // Exit 0 needs no problems, and each kind of mismatch must be either absent or covered by its
    // removal flag. Two files without rows and no rows without files give 0 with --remove-files
    // and 1 without it.
    const bool fixed = r.problems.isEmpty() && (r.filesWithoutRows.isEmpty() || options.removeFiles)
                       && (r.rowsWithoutFiles.isEmpty() || options.removeRows);
    return fixed ? 0 : 1;
}

// Any argument that does not start with "--" is taken as a file to attach.
int attach(QStringList args)
{
    Program p;
    QString problem;
    if (!takeProgramOptions(args, p, &problem))
        return usage(problem);
    QString code, field;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--category") || a == QLatin1String("--field")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("--category") ? code : field) = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    // The category and the files are validated before startProgram, so bad arguments never open
    // the database.
    const Category *c = CategoryByCode(code);
    if (!c)
        return usage(QStringLiteral("--category must be 01, 02, 03 or 04"));
    if (files.isEmpty())
        return usage(QStringLiteral("no files given"));
    for (const QString &f : files)
        if (!QFileInfo(f).isFile())
            return usage(QStringLiteral("not a file: %1").arg(f));
    auto dm = startProgram(p);
    if (!dm)
        return 1;
    Query q;
    QStringList allowed;
    // The allowed field codes are read from the category's batch fields, which needs the database
    // already started.
    for (const BatchField &f : BatchFields(q, *c))
        allowed << f.code;
    // The check trims and upper-cases the field, so "as02" is accepted; BatchAttach is still given
    // the field as typed.
    if (!allowed.contains(field.trimmed().toUpper()))
        return usage(QStringLiteral("--field must be one of the shown text or integer fields: %1").arg(allowed.join(QLatin1Char(' '))));
    BatchAttach batch(*c, field);
    // Only NoRecord and Failed results are printed; every other result passes silently.
    const BatchAttach::Outcome out = batch.run(files, nullptr, [](int, const QString &path, BatchAttach::Result r) {
        if (r == BatchAttach::Result::NoRecord)
            print(stdout, QStringLiteral("no record: %1").arg(path));
        else if (r == BatchAttach::Result::Failed)
            print(stderr, QStringLiteral("failed: %1: %2").arg(path, BinStore::instance().lastError()));
    });
    print(stdout, QStringLiteral("attached %1, without a record %2, failed %3").arg(out.attached).arg(out.unmatched).arg(out.failed));
    // Files without a matching record do not affect the exit code; only failures give 1.
    return out.failed ? 1 : 0;
}

int ocr(QStringList args)
{
    Program p;
    QString problem;
    if (!takeProgramOptions(args, p, &problem))
        return usage(problem);
    // Once the program options are removed, exactly "--category C" must remain.
    if (args.size() != 2 || args.first() != QLatin1String("--category"))
        return usage(QStringLiteral("ocr needs --category 01 .. 04"));
    const Category *c = CategoryByCode(args.at(1));
    if (!c)
        return usage(QStringLiteral("--category must be 01, 02, 03 or 04"));
    auto dm = startProgram(p);
    if (!dm)
        return 1;
    // Progress is printed when done is a multiple of 20 or equals total; with 45 pictures that
    // gives 20/45, 40/45 and 45/45.
    const BinTextRun run = ReadMissingTexts(*c, [](int done, int total) {
        if (done % 20 == 0 || done == total)
            print(stdout, QStringLiteral("%1/%2").arg(done).arg(total));
    });
    print(stdout, QStringLiteral("texts read %1, failed %2").arg(run.read).arg(run.failed));
    return run.failed ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program's own name, so the command is first.
    args.removeFirst();

    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    // Help is recognised only as the first argument.
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    QString command = args.takeFirst();
    QString error;

    if (command == QLatin1String("sqlite")) {
        // sqlite needs exactly one argument, and it must not look like an option.
        if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
            return usage(QStringLiteral("sqlite takes exactly one file name"));
        if (!admin::createSqliteDatabase(args.first(), &error)) {
            print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
            return 1;
        }
        print(stdout, QStringLiteral("created %1").arg(args.first()));
        return 0;
    }

    // "upgrade sqlite" is handled and returns inside this block. "upgrade postgres" falls through
    // with upgrade set and shares the server option parsing below.
    bool upgrade = false;
    if (command == QLatin1String("upgrade")) {
        if (args.isEmpty())
            return usage(QStringLiteral("upgrade needs sqlite <file> or postgres [options]"));
        upgrade = true;
        // A subcommand other than sqlite replaces the command and goes on to the dispatch below.
        command = args.takeFirst();
        if (command == QLatin1String("sqlite")) {
            if (args.size() != 1)
                return usage(QStringLiteral("upgrade sqlite takes exactly one file name"));
            if (!admin::upgradeSqliteDatabase(args.first(), &error)) {
                print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
                return 1;
            }
            print(stdout, QStringLiteral("upgraded %1").arg(args.first()));
            return 0;
        }
    }

    if (command == QLatin1String("postgres")) {
        admin::PgServer server;
        // PGPASSWORD is only the default; a later --superpassword overrides it.
        server.superPassword = qEnvironmentVariable("PGPASSWORD");
        QString dbName = QLatin1String(admin::kDefaultDatabase);
        // Every option here takes a value, so a trailing option without one is a usage error.
        for (int i = 0; i < args.size(); ++i) {
            const QString option = args.at(i);
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(option));
            const QString value = args.at(++i);
            if (option == QLatin1String("--host")) {
                server.host = value;
            } else if (option == QLatin1String("--port")) {
                bool ok = false;
                server.port = value.toInt(&ok);
                // Anything that is not an integer from 1 to 65535 is refused.
                if (!ok || server.port <= 0 || server.port > 65535)
                    return usage(QStringLiteral("not a port number: %1").arg(value));
            } else if (option == QLatin1String("--superuser")) {
                server.superUser = value;
            } else if (option == QLatin1String("--superpassword")) {
                server.superPassword = value;
            } else if (option == QLatin1String("--dbname")) {
                dbName = value;
            } else {
                return usage(QStringLiteral("unknown option %1").arg(option));
            }
        }
        // The upgrade runs against an existing database; without upgrade, the same options create
        // a new one.
        if (upgrade) {
            if (!admin::upgradePostgresDatabase(server, dbName, &error)) {
                print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
                return 1;
            }
            print(stdout, QStringLiteral("upgraded database %1 on %2:%3").arg(dbName, server.host).arg(server.port));
            return 0;
        }
        if (!admin::createPostgresDatabase(server, dbName, &error)) {
            print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
            return 1;
        }
        // The success message names the login role, which the program logs in as.
        print(stdout, QStringLiteral("created database %1 on %2:%3 (login role %4)")
                          .arg(dbName, server.host).arg(server.port).arg(QLatin1String(admin::kLoginRole)));
        return 0;
    }

    if (command == QLatin1String("check"))
        return check(args);
    if (command == QLatin1String("attach"))
        return attach(args);
    if (command == QLatin1String("ocr"))
        return ocr(args);

    // Reached for an unknown command, including an unknown upgrade subcommand.
    return usage(QStringLiteral("unknown command %1").arg(command));
}
