// The attachment store on each back end: what it writes where, what a failure leaves
// behind (nothing), the FTP connection, the deletion helpers, batch matching and the
// consistency check.

#include <QtTest>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "attach_support.h"
#include "attachments/bin_batch.h"
#include "attachments/bin_check.h"
#include "attachments/bin_store.h"
#include "attachments/record_delete.h"
#include "common/base_func.h"
#include "common/base_var.h"

using namespace attach_testing;
using testing_support::Fixture;

namespace {

// Returns each row as its cells joined by '|'; for example iid 5, ifid 1 and "a.doc" give
// "5|1|a.doc". A query that fails to open gives the single entry "<failed>", so a comparison shows
// the failure instead of matching an empty list.
QStringList rows(const QString &sql)
{
    Query q;
    QStringList out;
    if (!OpenQuery(q, sql))
        return {QStringLiteral("<failed>")};
    q.fetchAll();
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << q.text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Inserts one record with the given columns and values, put into the statement as written (text
// values must come quoted), and returns max(AIID), which is taken to be the new record's key.
qint64 newRecord(Fixture &f, const QString &table, const QString &columns, const QString &values)
{
    f.sql(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns, values));
    return rows(QStringLiteral("select max(AIID) from ") + table).value(0).toLongLong();
}

// A server that takes connections and never says a word.
class SilentServer
{
public:
    // Port 0 in the zeroed address lets the system pick a free loopback port, which getsockname
    // then reads back. listen means connections complete, yet nothing is ever read or written, so
    // a client waits forever for a greeting. If any step fails the port stays 0, which the test
    // checks.
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Moves the file's modification time back by `seconds` so the store check treats it as an old
// leftover; setFileTime needs the file open, hence ReadWrite.
void age(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace

class TestBinStore : public QObject
{
    Q_OBJECT

private slots:
    void addFetchRemove_data() { addBackendRows(); }
    void addFetchRemove()
    {
        auto f = backendFixture();
        if (!f)
            return;
        QFETCH(int, backend);
        // In the rows-only back end no file is written; only table rows are kept.
        const bool files = Backend(backend) != Backend::RowsOnly;
        const Category &c = *CategoryByCode(QStringLiteral("03"));
        const QString folder = App().category(c).attachRoot;
        if (Backend(backend) == Backend::Folder) {
            // The folder back end keeps category "03" under the fixture folder in "T_UPFILE", and
            // the folder is not there before the first add.
            QCOMPARE(folder, f->folder() + QStringLiteral("/T_UPFILE"));
            QVERIFY(!QFileInfo::exists(folder));   // made when the first file comes
        }
        const qint64 owner = newRecord(*f, c.recordTable(), QStringLiteral("AS01"), QStringLiteral("'x'"));
        QTemporaryDir src;
        // A quote, a space and non-ASCII characters exercise both SQL quoting and file naming; the
        // two sources sit in subfolders a and b because they share this name.
        const QString name = QStringLiteral("O'Brien 扫描.JPG");
        BinStore &s = BinStore::instance();
        const qint64 first = s.BinAdd(c.binTable(), folder, owner, name, QStringLiteral(".JPG"),
                                      BinStore::Content::file(writeFile(src.path() + "/a", name, "first")));
        // The same name again: a new key, the earlier file untouched.
        const qint64 second = s.BinAdd(c.binTable(), folder, owner, name, QStringLiteral(".JPG"),
                                       BinStore::Content::file(writeFile(src.path() + "/b", name, "second")));
        const qint64 scan = s.BinAdd(c.binTable(), folder, owner, QStringLiteral("41_1.jpg"), QStringLiteral(".jpg"),
                                     BinStore::Content::data("scanned page"));
        QVERIFY2(first && second && scan, qPrintable(s.lastError()));
        // Keys grow with each add. Stored files are named by key alone, so the duplicate name gets
        // its own file.
        QVERIFY(first < second && second < scan);
        const QString o = QString::number(owner);
        QCOMPARE(rows(QStringLiteral("select iid,ifid,sfilename,sfileext from T_BIN order by iid")),
                 (QStringList{QStringLiteral("%1|%2|%3|.JPG").arg(first).arg(o, name),
                              QStringLiteral("%1|%2|%3|.JPG").arg(second).arg(o, name),
                              QStringLiteral("%1|%2|41_1.jpg|.jpg").arg(scan).arg(o)}));
        if (files) {
            QCOMPARE(storedBytes(folder, first), QByteArray("first"));
            QCOMPARE(storedBytes(folder, second), QByteArray("second"));
            QCOMPARE(storedBytes(folder, scan), QByteArray("scanned page"));
            QCOMPARE(storedNames(folder), (QStringList{QString::number(first), QString::number(second), QString::number(scan)}));
        } else {
            QVERIFY(storedNames(folder).isEmpty());
        }
        QVERIFY(s.BinFileExists(folder, first));

        // Fetching overwrites a longer file that is in the way.
        const QString out = writeFile(src.path(), QStringLiteral("out.jpg"), "0123456789abcdef");
        s.BinFetchFile(folder, second, out);
        QFile fetched(out);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), files ? QByteArray("second") : QByteArray("0123456789abcdef"));

        // Removing twice is no error; the row left behind is what the check reports.
        s.BinRemoveFile(folder, first);
        s.BinRemoveFile(folder, first);
        QCOMPARE(s.BinFileExists(folder, first), !files);
        const BinCheckReport r = CheckAttachmentStore({});
        QCOMPARE(r.rowsOnly, !files);
        if (files) {
            QCOMPARE(r.rowsWithoutFiles.size(), 1);
            QCOMPARE(r.rowsWithoutFiles.first().iid, first);
            QCOMPARE(r.rowsWithoutFiles.first().displayName, name);
            QVERIFY(r.filesWithoutRows.isEmpty());
        }
    }

    void failedAddLeavesNothing_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("fault");
        QTest::newRow("folder: source missing") << int(Backend::Folder) << "source";
        QTest::newRow("folder: folder cannot be made") << int(Backend::Folder) << "folder";
        QTest::newRow("folder: row refused") << int(Backend::Folder) << "insert";
        QTest::newRow("ftp: row refused") << int(Backend::Ftp) << "insert";
        QTest::newRow("ftp: commit refused") << int(Backend::Ftp) << "commit";
        QTest::newRow("ftp: not connected") << int(Backend::Ftp) << "disconnected";
        QTest::newRow("ftps: commit refused") << int(Backend::FtpTls) << "commit";
    }
    // Each fault breaks one step of an add: a missing source, a folder path blocked by a plain
    // file named V_UPFILE, a refused row insert, a refused commit, or no FTP connection. Every
    // case must return key 0, set lastError, and leave neither a row nor any file, temporary ones
    // included.
    void failedAddLeavesNothing()
    {
        auto f = backendFixture();
        if (!f)
            return;
        QFETCH(QString, fault);
        QString folder = App().category(QStringLiteral("01")).attachRoot;
        QTemporaryDir src;
        QString path = writeFile(src.path(), QStringLiteral("doc.pdf"), "content");
        if (fault == QLatin1String("source"))
            path = src.path() + QStringLiteral("/gone.pdf");
        if (fault == QLatin1String("folder")) {
            writeFile(f->folder(), QStringLiteral("V_UPFILE"), "a file where the folder should be");
            folder = f->folder() + QStringLiteral("/V_UPFILE/sub");
        }
        if (fault == QLatin1String("insert"))
            refuse(*f, QStringLiteral("V_BIN"), QStringLiteral("insert"), QStringLiteral("ROW.sfilename='doc.pdf'"));
        // A deferred constraint trigger lets the insert itself succeed and fails only at commit,
        // after the file may already be on the server, so the store must remove it again.
        if (fault == QLatin1String("commit"))
            pgSuperSql(f->databaseName(),
                       {QStringLiteral("create function no_commit() returns trigger language plpgsql as $$ begin raise "
                                       "exception 'refused at commit'; end $$"),
                        QStringLiteral("create constraint trigger no_commit after insert on V_BIN deferrable initially "
                                       "deferred for each row execute function no_commit()")});
        if (fault == QLatin1String("disconnected"))
            BinStore::instance().FtpDisconnect();
        const qint64 owner = newRecord(*f, QStringLiteral("V_A"), QStringLiteral("AS01"), QStringLiteral("'x'"));

        BinStore &s = BinStore::instance();
        QCOMPARE(s.BinAdd(QStringLiteral("V_BIN"), folder, owner, QStringLiteral("doc.pdf"), QStringLiteral(".pdf"),
                          BinStore::Content::file(path)),
                 qint64(0));
        QVERIFY(!s.lastError().isEmpty());
        QVERIFY(rows(QStringLiteral("select iid from V_BIN")).isEmpty());
        QVERIFY2(storedNames(folder).isEmpty(), qPrintable(storedNames(folder).join(' ')));
        // The consistency check is skipped when disconnected, where the server's folder cannot be
        // listed through the store.
        if (fault != QLatin1String("disconnected")) {
            const BinCheckReport r = CheckAttachmentStore({});
            QVERIFY(r.clean());
        }
    }

    void groupCommitRefused()
    {
        // A group of adds whose commit fails: every row of it goes, and every file.
        auto f = backendFixture(Backend::Ftp);
        if (!f)
            return;
        // The trigger raises only for bad.doc and, being deferred, only when the group commits;
        // for other rows its return value is ignored.
        pgSuperSql(f->databaseName(),
                   {QStringLiteral("create function no_bad() returns trigger language plpgsql as $$ begin if "
                                   "new.sfilename='bad.doc' then raise exception 'refused at commit'; end if; return "
                                   "null; end $$"),
                    QStringLiteral("create constraint trigger no_bad after insert on V_BIN deferrable initially "
                                   "deferred for each row execute function no_bad()")});
        const QString folder = App().category(QStringLiteral("01")).attachRoot;
        BinStore &s = BinStore::instance();
        // Inside a batch each BinAdd reports success at once; endBatch returns the names of every
        // add lost when the group's commit fails, all three here, and leaves batch mode.
        s.beginBatch();
        for (const char *n : {"good.doc", "bad.doc", "other.doc"})
            QVERIFY(s.BinAdd("V_BIN", folder, 1, QString::fromLatin1(n), ".doc", BinStore::Content::data(n)));
        QCOMPARE(s.endBatch(), (QStringList{"good.doc", "bad.doc", "other.doc"}));
        QVERIFY(!s.inBatch());
        QVERIFY(rows("select iid from V_BIN").isEmpty());
        QVERIFY(storedNames(folder).isEmpty());
        // The next add stands on its own again.
        QVERIFY(s.BinAdd("V_BIN", folder, 1, "later.doc", ".doc", BinStore::Content::data("l")));
        QCOMPARE(rows("select sfilename from V_BIN"), QStringList{"later.doc"});
    }

    void ftpConnect_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("why");
        QTest::newRow("switch off") << "FTPENABLED=0" << "";
        QTest::newRow("wrong password") << "FTPPASSWORD=secret'pw" << "拒绝登录";
        QTest::newRow("plain client, TLS server") << "FTPPORT=tls" << "拒绝登录";
        QTest::newRow("TLS, authority not trusted") << "FTPTLS=1" << "证书不可信";
        QTest::newRow("server silent") << "FTPPORT=silent" << "10秒内没有应答";
    }
    void ftpConnect()
    {
        QFETCH(QString, setting);
        QFETCH(QString, why);
        auto f = backendFixture(Backend::Ftp);
        if (!f)
            return;
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        const QString key = setting.section('=', 0, 0);
        QString value = setting.section('=', 1);
        // Markers become real values: "tls" becomes the TLS server's port and "silent" the
        // SilentServer's port. The password is scrambled and run through SqlQuote because it holds
        // a quote.
        if (value == QLatin1String("tls"))
            value = qEnvironmentVariable("RUVO_FTP_TLS_PORT");
        else if (value == QLatin1String("silent"))
            value = QString::number(silent.port());
        else if (key == QLatin1String("FTPPASSWORD"))
            value = SqlQuote(ScrambleText(value));
        // For the certificate row the port is also moved to the TLS server, so that only trust
        // fails.
        if (key == QLatin1String("FTPTLS"))
            f->sql(QStringLiteral("update s_set set svalue='%1' where sname='FTPPORT'").arg(qEnvironmentVariable("RUVO_FTP_TLS_PORT")));
        f->sql(QStringLiteral("update s_set set svalue='%1' where sname='%2'").arg(value, key));

        BinStore &s = BinStore::instance();
        s.FtpDisconnect();
        QElapsedTimer t;
        t.start();
        s.FtpConnect();
        // The silent-server case must give up within the connect timeout; 13 seconds leaves room
        // above the ten-second wait the expected message names.
        QVERIFY(t.elapsed() < 13000);
        QVERIFY(!s.ftp().isConnected());
        // A failed connection does not switch FTP off: ftpEnabled is "0" only where the setting
        // said so.
        QCOMPARE(App().ftpEnabled, key == QLatin1String("FTPENABLED") ? QStringLiteral("0") : QStringLiteral("1"));
        if (!why.isEmpty())
            QVERIFY2(s.ftp().lastError().contains(why), qPrintable(s.ftp().lastError()));
        // The error text must never carry a password, whether the wrong one or the server's real
        // one.
        QVERIFY(!s.ftp().lastError().contains(QLatin1String("secret")));
        QVERIFY(!s.ftp().lastError().contains(qEnvironmentVariable("RUVO_FTP_PASSWORD")));
    }

    void deletionByKeys()
    {
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        // 1201 records; every one with two attachment rows.
        f->sql("with recursive n(i) as (select 1 union all select i+1 from n where i<1201) "
               "insert into U_A(AS01) select 'r'||i from n");
        f->sql("insert into U_BIN(ifid,sfilename,sfileext) select AIID,'a.doc','.doc' from U_A");
        f->sql("insert into U_BIN(ifid,sfilename,sfileext) select AIID,'b.pdf','.pdf' from U_A");
        QList<qint64> keys;
        for (qint64 k = 1; k <= 1200; ++k)
            keys << k;
        const Category &c = *CategoryByCode(QStringLiteral("02"));
        Query q;
        Transaction t;
        // Both deletions share one transaction. DeleteAttachmentRows returns the keys of the
        // removed attachment rows (2400 here) so their files can be removed afterwards.
        const QList<qint64> iids = DeleteAttachmentRows(q, c, keys);
        DeleteRecordRows(q, c, keys);
        t.commit();
        QCOMPARE(iids.size(), 2400);
        QCOMPARE(rows("select AIID, AS01 from U_A"), QStringList{"1201|r1201"});
        QCOMPARE(rows("select ifid, count(*) from U_BIN group by ifid"), QStringList{"1201|2"});
        // Record 1201's attachments must be neither deleted nor among the returned keys.
        QVERIFY(!iids.contains(rows("select min(iid) from U_BIN where ifid=1201").value(0).toLongLong()));
    }

    void batchMatching_data()
    {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("statement per file") << false;
        QTest::newRow("values read once") << true;
    }
    // Both modes, a statement per file or values read once through buildIndex, must give the same
    // matches.
    void batchMatching()
    {
        QFETCH(bool, indexed);
        auto f = backendFixture(Backend::Folder);
        if (!f)
            return;
        f->sql("update S_FIELD set idisplay=1 where stable='V_A' and sfield in ('AS02','AI01')");
        f->sql("insert into V_A(AS02,AI01) values('A-001',1)");
        f->sql("insert into V_A(AS02,AI01) values('A-002',2)");
        // Record 3 repeats record 1's value. The doubled quote in the next insert stores O'B.
        f->sql("insert into V_A(AS02,AI01) values('A-001',3)");   // the first one wins
        f->sql("insert into V_A(AS02,AI01) values('O''B',12)");
        Query q;
        const Category &v = *CategoryByCode(QStringLiteral("01"));
        QStringList codes;
        for (const BatchField &bf : BatchFields(q, v))
            codes << bf.code;
        QVERIFY(codes.contains("AS02") && codes.contains("AI01"));

        QTemporaryDir src;
        auto paths = [&](const QStringList &names) {
            QStringList l;
            for (const QString &n : names)
                l << writeFile(src.path(), n, n.toUtf8());
            return l;
        };
        // Five files on AS02: A-001 goes to record 1, A-002 to record 2 and O'B to record 4, while
        // B-009 has no record and a-001 differs in case. That makes 3 attached and 2 unmatched.
        BatchAttach text(v, QStringLiteral("AS02"));
        if (indexed)
            text.buildIndex();
        QList<BatchAttach::Result> results;
        auto note = [&](int, const QString &, BatchAttach::Result r) { results << r; };
        BatchAttach::Outcome out = text.run(paths({"A-001.pdf", "A-002.doc", "B-009.jpg", "O'B.txt", "a-001.pdf"}), nullptr, note);
        QCOMPARE(out.attached, 3);
        QCOMPARE(out.unmatched, 2);
        QVERIFY(f->msgs().texts().isEmpty());

        BatchAttach number(v, QStringLiteral("AI01"));
        if (indexed)
            number.buildIndex();
        // On AI01, "12" and "012" both reach record 4 (AI01 = 12) and "abc" is unmatched, adding
        // one error message.
        out = number.run(paths({"12.pdf", "012.doc", "abc.pdf"}), nullptr, note);
        QCOMPARE(out.attached, 2);
        QCOMPARE(out.unmatched, 1);
        // Letters against a number field: the statement fails and is shown.
        QCOMPARE(f->msgs().texts(Messages::Kind::Error).size(), 1);
        QCOMPARE(rows("select ifid,sfilename,sfileext from V_BIN order by iid"),
                 (QStringList{"1|A-001.pdf|.pdf", "2|A-002.doc|.doc", "4|O'B.txt|.txt", "4|12.pdf|.pdf", "4|012.doc|.doc"}));
        // Each of the five attached files has its own stored file.
        QCOMPARE(storedNames(App().category(v).attachRoot).size(), 5);
    }

    void check_data()
    {
        QTest::addColumn<int>("backend");
        QTest::newRow("folder") << int(Backend::Folder);
        QTest::newRow("ftp") << int(Backend::Ftp);
    }
    void check()
    {
        auto f = backendFixture();
        if (!f)
            return;
        const QString folder = App().category(QStringLiteral("02")).attachRoot;
        QTemporaryDir src;
        BinStore &s = BinStore::instance();
        const qint64 kept = s.BinAdd("U_BIN", folder, 1, "kept.doc", ".doc", BinStore::Content::data("k"));
        const qint64 lost = s.BinAdd("U_BIN", folder, 1, "lost.doc", ".doc", BinStore::Content::data("l"));
        QVERIFY(kept && lost);
        // Removing the stored file leaves a row without a file.
        QVERIFY(QFile::remove(storedPath(folder, lost)));
        // An old leftover and a file still being written.
        writeFile(QFileInfo(storedPath(folder, 1)).path(), "77", "old");
        age(storedPath(folder, 77), 3600);
        writeFile(QFileInfo(storedPath(folder, 1)).path(), "78.part", "young");

        BinCheckReport r = CheckAttachmentStore({});
        QStringList orphans;
        for (const BinCheckItem &i : r.filesWithoutRows)
            orphans << i.name;
        // Both leftovers are listed as files without rows, and the row without a file carries its
        // key and category.
        QCOMPARE(orphans, (QStringList{"77", "78.part"}));
        QCOMPARE(r.rowsWithoutFiles.size(), 1);
        QCOMPARE(r.rowsWithoutFiles.first().iid, lost);
        QCOMPARE(r.rowsWithoutFiles.first().categoryCode, QStringLiteral("02"));

        BinCheckOptions remove;
        remove.removeFiles = remove.removeRows = true;
        // With removal on, the old file and the row without a file go. The young file stays and is
        // reported as the one problem.
        r = CheckAttachmentStore(remove);
        QCOMPARE(r.filesRemoved, 1);
        QCOMPARE(r.rowsRemoved, 1);
        QCOMPARE(r.problems.size(), 1);   // the young file stays
        QCOMPARE(storedNames(folder), (QStringList{QString::number(kept), "78.part"}));
        QCOMPARE(rows("select iid from U_BIN"), QStringList{QString::number(kept)});
    }
};

// QTEST_MAIN supplies main() for this test class.
QTEST_MAIN(TestBinStore)
#include "test_bin_store.moc"
