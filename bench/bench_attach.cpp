// Adding attachments through the store, beside the raw tools doing the same work:
//  (a) files of 1 MB added to one record in the local edition, against cp of the same
//      files plus the sqlite3 shell inserting the same rows in one transaction;
//  (b) the same files uploaded through the store to the FTP test server, against one
//      curl run uploading them to the same server (needs RUVO_FTP_* and RUVO_PG_*, see
//      scripts/services; skipped without them);
//  (c) batch attachment of small files named after archive numbers, matched against
//      the archive-number field (AS14) of a large category, against cp plus sqlite3
//      inserting the rows (the store's raw work without any matching).
//
// Usage: bench_attach [files] [batch-files] [records]   (1000, 10000, 1000000 by default)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

#include "admin_db.h"
#include "attachments/bin_batch.h"
#include "attachments/bin_store.h"
#include "common/base_dm.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"
#include "common/messages.h"
#include "generate_archive.h"

namespace {

// Prints one result as "name: value unit" with one decimal, e.g. "files: 1000.0 of 1 MB", and
// flushes stdout at once so each figure shows up before the next long step starts.
void figure(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Prints our time divided by the reference time with three decimals, e.g. 1500 ms against 1200 ms
// prints 1.250; a reference of zero or less prints 0.000 instead of dividing.
void ratio(const char *name, double ours, double reference)
{
    std::printf("%s ratio: %.3f\n", name, reference > 0 ? ours / reference : 0.0);
    std::fflush(stdout);
}

// Runs a program to its end and returns the wall time in ms, process start-up included; standard
// output is thrown away, and a non-zero exit code only prints the program's standard error, the
// time is still returned.
double run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // Given input is written and the write channel closed, so a reader of standard input such as
    // the sqlite3 shell sees the end and exits; with empty input nothing is written.
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // -1 waits with no time limit.
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return ms;
}

// Writes count files of size bytes of pseudo-random content into folder, creating it if absent,
// and returns their paths in creation order; name(i) gives the i-th file's name.
QStringList makeFiles(const QString &folder, int count, int size, const std::function<QString(int)> &name)
{
    QDir().mkpath(folder);
    // With the fixed seed every call yields the same byte stream, so runs repeat exactly and the
    // batch files of section (c) begin with the same bytes as the first sources.
    std::mt19937 rng(7);
    // One buffer serves every file; each file takes the next stretch of the generator, so no two
    // files of one call share content.
    QByteArray block(size, '\0');
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < size; j += 4) {
            const quint32 v = rng();
            // Copies at most the bytes left, so a size that is not a multiple of 4 works: with
            // size 6 the second word writes only 2 bytes.
            std::memcpy(block.data() + j, &v, qMin(4, size - j));
        }
        const QString p = folder + QLatin1Char('/') + name(i);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(block);
        paths << p;
    }
    return paths;
}

// Rows as the sqlite3 shell inserts them: one transaction.
QByteArray insertScript(const QString &table, const QStringList &paths)
{
    // Every row names record 1, the file's name passed through SqlQuote inside the quotes, and
    // extension '.bin'; ".../scan0.bin" gives insert into V_BIN(ifid,sfilename,sfileext)
    // values(1,'scan0.bin','.bin');.
    QByteArray s = "begin;\n";
    for (const QString &p : paths)
        s += QStringLiteral("insert into %1(ifid,sfilename,sfileext) values(1,'%2','.bin');\n")
                 .arg(table, SqlQuote(QFileInfo(p).fileName()))
                 .toUtf8();
    return s + "commit;\n";
}

std::unique_ptr<Tfrm_base_dm> startLocal(const QString &folder)
{
    // Mode "0" is the one section (a) uses for the local edition; section (b) passes "1" for the
    // network edition. Returns nullptr when create() fails or the module is not connected; the
    // caller owns the module and closes it by resetting the pointer.
    auto dm = std::make_unique<Tfrm_base_dm>(folder, QStringLiteral("0"));
    if (!dm->create() || !dm->connected())
        return nullptr;
    return dm;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Arguments go through toInt, so a value that is not a number becomes 0.
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int batchFiles = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    const int records = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000000;
    // From here on, messages raised by the store and the data module go to this recorder.
    RecordingMessages messages;
    setMessages(&messages);
    // Every section works in its own folder under this directory, which is deleted with it at
    // exit.
    QTemporaryDir dir;
    QString error;

    // ---- (a) local edition
    const QStringList sources = makeFiles(dir.path() + "/src", files, 1 << 20, [](int i) { return QStringLiteral("scan%1.bin").arg(i); });
    figure("files", files, "of 1 MB");
    {
        const QString prog = dir.path() + "/a";
        QDir().mkpath(prog);
        admin::createSqliteDatabase(prog + "/data100.dbf", &error);
        auto dm = startLocal(prog);
        // Gives the new database a record in V_A; the adds below attach to record id 1.
        dm->conPublic->exec(QStringLiteral("insert into V_A(AS01) values('x')"));
        BinStore &store = BinStore::instance();
        QElapsedTimer t;
        t.start();
        int added = 0;
        // As the add action does: one record, many files, rows committed in groups.
        store.beginBatch();
        for (const QString &p : sources)
            added += store.BinAdd("V_BIN", App().category("01").attachRoot, 1, QFileInfo(p).fileName(), ".bin",
                                  BinStore::Content::file(p)) != 0;
        // Each entry that endBatch returns is taken off the count, so the per-file figure divides
        // only by files still counted; 1000 adds and 3 entries give 997.
        added -= int(store.endBatch().size());
        // The clock stops before dm.reset(), so closing the data module is not timed.
        const double ours = double(t.nsecsElapsed()) / 1e6;
        dm.reset();

        // The reference does the same disk and database work by hand: cp of every file into
        // V_UPFILE, then sqlite3 reading the insert script from standard input.
        const QString ref = dir.path() + "/a-ref";
        QDir().mkpath(ref + "/V_UPFILE");
        admin::createSqliteDatabase(ref + "/data100.dbf", &error);
        double raw = run("cp", QStringList(sources) << ref + "/V_UPFILE/");
        raw += run("sqlite3", {ref + "/data100.dbf"}, insertScript("V_BIN", sources));
        figure("local add", ours, "ms");
        // qMax keeps the divisor at 1 when nothing was counted.
        figure("local add per file", ours / qMax(1, added), "ms");
        figure("cp + sqlite3", raw, "ms");
        ratio("local add", ours, raw);
        // What flushing each file to the disk before its row commits costs.
        const double sync = run("sync", {});
        figure("cp + sqlite3 + sync", raw + sync, "ms");
        ratio("local add against a synced copy", ours, raw + sync);
        // Both folders hold about files MB of copies each and are removed before the next section.
        QDir(prog).removeRecursively();
        QDir(ref).removeRecursively();
    }

    // ---- (b) network edition, FTP
    if (!qEnvironmentVariableIsEmpty("RUVO_FTP_PORT") && !qEnvironmentVariableIsEmpty("RUVO_PG_PORT")) {
        admin::PgServer s;
        s.host = qEnvironmentVariable("RUVO_PG_HOST", "127.0.0.1");
        s.port = qEnvironmentVariableIntValue("RUVO_PG_PORT");
        s.superUser = qEnvironmentVariable("RUVO_PG_SUPERUSER", "postgres");
        // The process id in the database name and in the FTP folder keeps runs made at the same
        // time apart.
        const QString db = QStringLiteral("ruvo_bench_attach_%1").arg(QCoreApplication::applicationPid());
        const QString prog = dir.path() + "/b";
        QDir().mkpath(prog);
        if (admin::createPostgresDatabase(s, db, &error)) {
            {
                QSettings ini(prog + "/CliCfg.ini", QSettings::IniFormat);
                ini.setValue("Database/ServerName", QStringLiteral("%1,%2").arg(s.host).arg(s.port));
                ini.setValue("FTP/ServerName", qEnvironmentVariable("RUVO_FTP_HOST", "127.0.0.1"));
            }
            Tfrm_base_dm dm(prog, QStringLiteral("1"));
            dm.networkDatabaseName = db;
            if (dm.create() && dm.connected()) {
                Connection *c = dm.conPublic.get();
                // The FTP settings go into s_set; the password is stored scrambled, then quoted.
                c->exec(QStringLiteral("update s_set set svalue='1' where sname='FTPENABLED'"));
                c->exec(QStringLiteral("update s_set set svalue='%1' where sname='FTPPORT'").arg(qEnvironmentVariable("RUVO_FTP_PORT")));
                c->exec(QStringLiteral("update s_set set svalue='%1' where sname='FTPUSERNAME'").arg(qEnvironmentVariable("RUVO_FTP_USER")));
                c->exec(QStringLiteral("update s_set set svalue='%1' where sname='FTPPASSWORD'")
                            .arg(SqlQuote(ScrambleText(qEnvironmentVariable("RUVO_FTP_PASSWORD")))));
                c->exec(QStringLiteral("insert into V_A(AS01) values('x')"));
                BinStore &store = BinStore::instance();
                // The store connects before the clock starts, so the FTP log-in is not in the
                // measured time.
                store.FtpConnect();
                // For pid 4242 this is /bench4242; the store uploads under /bench4242/V_UPFILE.
                const QString top = QStringLiteral("/bench%1").arg(QCoreApplication::applicationPid());
                const QString folder = top + "/V_UPFILE";
                QElapsedTimer t;
                t.start();
                store.beginBatch();
                for (const QString &p : sources)
                    store.BinAdd("V_BIN", folder, 1, QFileInfo(p).fileName(), ".bin", BinStore::Content::file(p));
                store.endBatch();
                const double ours = double(t.nsecsElapsed()) / 1e6;

                // curl: every file to the same server in one run, one connection.
                QByteArray config;
                for (int i = 0; i < sources.size(); ++i)
                    config += QStringLiteral("upload-file = \"%1\"\nurl = \"ftp://%2:%3/%4/ref/%5\"\n")
                                  .arg(sources.at(i), qEnvironmentVariable("RUVO_FTP_HOST", "127.0.0.1"),
                                       qEnvironmentVariable("RUVO_FTP_PORT"), top.mid(1))
                                  .arg(i)
                                  .toUtf8();
                QFile cfg(dir.path() + "/curl.cfg");
                cfg.open(QIODevice::WriteOnly);
                cfg.write(config);
                cfg.close();
                // -K reads the config, --ftp-create-dirs makes the ref folder on the server, -s
                // keeps curl quiet; a single run carries every file.
                const double raw = run("curl", {"-s", "--ftp-create-dirs", "--user",
                                                qEnvironmentVariable("RUVO_FTP_USER") + ":" + qEnvironmentVariable("RUVO_FTP_PASSWORD"),
                                                "-K", cfg.fileName()});
                figure("ftp add", ours, "ms");
                figure("curl -T", raw, "ms");
                ratio("ftp add", ours, raw);
                // Deletes the store's and curl's uploads together by removing top under
                // RUVO_FTP_ROOT on the local disk, which reaches them only when that root is the
                // server's folder on this machine.
                QDir(qEnvironmentVariable("RUVO_FTP_ROOT") + top).removeRecursively();
                store.FtpDisconnect();
            }
        }
        QString ignored;
        // Dropped whether or not creation succeeded; any error is ignored.
        admin::dropPostgresDatabase(s, db, &ignored);
    } else {
        std::printf("ftp add: skipped (no FTP or PostgreSQL test server)\n");
    }

    // ---- (c) batch attachment against a large category
    {
        const QString prog = dir.path() + "/c";
        QDir().mkpath(prog);
        admin::createSqliteDatabase(prog + "/data100.dbf", &error);
        bench::ArchiveOptions o;
        o.records = records;
        bench::ArchiveSummary summary;
        // A failed generation ends the whole run with 1.
        if (!bench::GenerateArchiveFile(prog + "/data100.dbf", o, &summary, &error)) {
            std::fprintf(stderr, "cannot generate: %s\n", qPrintable(error));
            return 1;
        }
        auto dm = startLocal(prog);
        dm->conPublic->exec("update S_FIELD set idisplay=1 where stable='V_A' and sfield='AS14'");
        // Files named after archive numbers spread over the category; one in ten matches nothing.
        Query q;
        // Takes every k-th record by AIID with k = records / batchFiles, at least 1: 1000000
        // records and 10000 files give every 100th record, about 10000 archive numbers.
        OpenQuery(q, QStringLiteral("select AS14 from V_A where AIID % %1 = 0").arg(qMax(1, records / batchFiles)));
        q.fetchAll();
        QStringList names;
        // Stops at batchFiles names; positions 9, 19, 29, ... get a name that matches no record,
        // so of 10000 names about 1000 should end in out.unmatched.
        for (int r = 0; r < q.recordCount() && names.size() < batchFiles; ++r)
            names << (r % 10 == 9 ? QStringLiteral("无此档号-%1").arg(r) : q.text(r, 0));
        q.close();
        // Files of 2048 bytes, each named after its archive number plus .pdf.
        const QStringList batch = makeFiles(dir.path() + "/batch", int(names.size()), 2048,
                                            [&](int i) { return names.at(i) + QStringLiteral(".pdf"); });
        QElapsedTimer t;
        t.start();
        // The time covers building the BatchAttach for category 01 and field AS14 as well as its
        // run over every file.
        BatchAttach b(*CategoryByCode("01"), "AS14");
        const BatchAttach::Outcome out = b.run(batch, nullptr, nullptr);
        const double ours = double(t.nsecsElapsed()) / 1e6;
        dm.reset();
        figure("records", summary.records, "rows");
        figure("batch files", batch.size(), "files");
        figure("batch attached", out.attached, "files");
        figure("batch without record", out.unmatched, "files");
        figure("batch attach", ours, "ms");
        // The qsizetype form of qMax matches the type of batch.size().
        figure("batch attach per file", ours / qMax<qsizetype>(1, batch.size()), "ms");

        const QString ref = dir.path() + "/c-ref";
        QDir().mkpath(ref + "/V_UPFILE");
        admin::createSqliteDatabase(ref + "/data100.dbf", &error);
        // Same reference as in (a): copy plus inserts, with no matching at all.
        double raw = run("cp", QStringList(batch) << ref + "/V_UPFILE/");
        raw += run("sqlite3", {ref + "/data100.dbf"}, insertScript("V_BIN", batch));
        figure("cp + sqlite3", raw, "ms");
        ratio("batch attach", ours, raw);
        // One look-up by a full scan, which a statement per file would pay each time.
        const double scan = run("sqlite3", {prog + "/data100.dbf", "select AIID from V_A where AS14='" + names.first() + "'"});
        figure("one look-up by a scan (sqlite3)", scan, "ms");
    }
    return 0;
}
