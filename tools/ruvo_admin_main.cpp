// ruvo-admin: creates the database the program is supplied with.
//
//   ruvo-admin sqlite <file>
//   ruvo-admin postgres [--host H] [--port P] [--superuser U] [--superpassword W] [--dbname N]

#include "admin_db.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char *const kUsage =
    "usage:\n"
    "  ruvo-admin sqlite <file>\n"
    "      new local database file (data100.dbf beside the program); an existing file is left alone\n"
    "  ruvo-admin postgres [--host H] [--port P] [--superuser U] [--superpassword W] [--dbname N]\n"
    "      new network database on a PostgreSQL server, set up as its superuser\n"
    "      defaults: --host 127.0.0.1 --port 7789 --superuser postgres --dbname ruvo100;\n"
    "      the password may also come from PGPASSWORD\n";

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int usage(const QString &problem)
{
    print(stderr, QStringLiteral("ruvo-admin: %1").arg(problem));
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    const QString command = args.takeFirst();
    QString error;

    if (command == QLatin1String("sqlite")) {
        if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
            return usage(QStringLiteral("sqlite takes exactly one file name"));
        if (!admin::createSqliteDatabase(args.first(), &error)) {
            print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
            return 1;
        }
        print(stdout, QStringLiteral("created %1").arg(args.first()));
        return 0;
    }

    if (command == QLatin1String("postgres")) {
        admin::PgServer server;
        server.superPassword = qEnvironmentVariable("PGPASSWORD");
        QString dbName = QLatin1String(admin::kDefaultDatabase);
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
        if (!admin::createPostgresDatabase(server, dbName, &error)) {
            print(stderr, QStringLiteral("ruvo-admin: %1").arg(error));
            return 1;
        }
        print(stdout, QStringLiteral("created database %1 on %2:%3 (login role %4)")
                          .arg(dbName, server.host).arg(server.port).arg(QLatin1String(admin::kLoginRole)));
        return 0;
    }

    return usage(QStringLiteral("unknown command %1").arg(command));
}
