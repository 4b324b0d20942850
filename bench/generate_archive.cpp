/*
 * Fills an SQLite archive table with seeded random records for the benchmarks. GenerateArchiveFile
 * opens an existing file and passes it to GenerateArchive. That function first completes the
 * department, retention and secrecy code lists and reads their keys back, then inserts the
 * requested records through one prepared statement inside one transaction. Each record draws a
 * year, retention, department and fond, takes the next piece number for that combination, and
 * builds its archive number, title and document number from the name tables. When a summary is
 * passed, it receives the counts, the busiest year and the seconds taken.
 */
#include "generate_archive.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>

#include <random>
#include <sqlite3.h>
#include <vector>

namespace bench {

namespace {

// A code-list row as read back: key comes from the table's id column, alongside the entry's name
// and short code.
struct Code
{
    int key = 0;
    QString name;
    QString code;
};

// Name and code pairs, inserted in this order with ORDER 1, 2, and so on; the retention and
// secrecy weights in GenerateArchive apply to entries by this order.
const char *const kDepartments[][2] = {
    {"办公室", "BGS"}, {"财务科", "CWK"}, {"人事科", "RSK"}, {"业务科", "YWK"}, {"档案室", "DAS"}, {"法规科", "FGK"},
    {"信息中心", "XXZX"}, {"后勤服务中心", "HQ"}, {"审计科", "SJK"}, {"规划发展科", "GHK"}, {"工会", "GH"},
    {"党委办公室", "DWB"}};
const char *const kRetentions[][2] = {{"永久", "Y"}, {"定期30年", "D30"}, {"定期10年", "D10"}};
const char *const kSecrecy[][2] = {{"公开", "GK"}, {"内部", "NB"}, {"秘密", "MM"}, {"机密", "JM"}};

const char *const kSubjects[] = {
    "年度工作计划", "工作总结", "财务预算", "决算报告", "人事任免", "职称评审", "安全生产检查", "档案管理工作",
    "信息化建设", "办公用房调整", "车辆管理", "固定资产清查", "专项审计", "项目立项", "合同签订", "招标采购",
    "会议纪要", "培训计划", "绩效考核", "表彰先进", "防汛抗旱", "疫情防控", "节能减排", "保密工作",
    "党风廉政建设", "精神文明建设", "统计报表", "规章制度修订", "机构设置", "人员编制", "工资调整", "社会保险",
    "科研课题", "技术改造", "质量管理体系", "消防安全", "信访工作", "法律顾问", "对外合作", "接待工作"};
const char *const kPrefixes[] = {"关于", "关于做好", "关于印发", "关于开展", "关于加强", "关于调整", "关于报送",
                                 "关于转发", "关于请求", "关于表彰"};
const char *const kTails[] = {"的通知", "的报告", "的请示", "的批复", "的函", "的意见", "的决定", "的方案",
                              "的总结", "的纪要"};
const char *const kPlaces[] = {"本单位", "市局", "省厅", "区县分局", "各部门", "下属单位", "直属机构", "系统内"};
const char *const kClasses[] = {"WS.11", "WS.12", "WS.21", "WS.22", "WS.31", "CW.01", "RS.02", "YW.03", "JJ.04"};

// Uniform pick from a fixed array, with the size taken from the array type.
template <size_t N>
const char *pick(const char *const (&list)[N], std::mt19937 &rng)
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

QString title(std::mt19937 &rng)
{
    // "关于" + place + subject [+ "和" + subject] + tail, cut to 10 .. 40 characters.
    QString t = QString::fromUtf8(pick(kPrefixes, rng));
    // Optional parts: a place one time in three, a second subject one in four, and the extra
    // suffix one in five.
    if (rng() % 3 == 0)
        t += QString::fromUtf8(pick(kPlaces, rng));
    t += QString::fromUtf8(pick(kSubjects, rng));
    if (rng() % 4 == 0)
        t += QStringLiteral("和") + QString::fromUtf8(pick(kSubjects, rng));
    if (rng() % 5 == 0)
        t += QStringLiteral("有关事项");
    t += QString::fromUtf8(pick(kTails, rng));
    while (t.size() < 10)
        t.prepend(QString::fromUtf8(pick(kPlaces, rng)));
    if (t.size() > 40)
        t = t.left(40);
    return t;
}

// Runs SQL without results. On failure, error (when given) gets the SQLite message followed by the
// statement text.
bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)) + QStringLiteral("\n") + QString::fromUtf8(sql);
    sqlite3_free(msg);
    return false;
}

// Completes a code list with the given names and reads it back.
bool codeList(sqlite3 *db, const QString &prefix, const QString &field, const char *const (*entries)[2], int count,
              std::vector<Code> *out, QString *error)
{
    const QString table = prefix + QLatin1Char('_') + field;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(entries[i][0]);
        // Inserts a name only if no row already has it, so reruns on the same file keep the
        // existing rows and their keys. For example, with prefix V and field AC02 the table is
        // V_AC02, with columns AC02NAME, AC02ORDER and AC02CODE.
        const QByteArray sql = QStringLiteral("insert into %1(%2NAME,%2ORDER,%2CODE) select '%3',%4,'%5' where not "
                                              "exists (select 1 from %1 where %2NAME='%3')")
                                   .arg(table, field, name)
                                   .arg(i + 1)
                                   .arg(QString::fromUtf8(entries[i][1]))
                                   .toUtf8();
        if (!exec(db, sql.constData(), error))
            return false;
    }
    // Reads back every row in ORDER order, including any the table already held, so out reflects
    // the whole table and not only the given entries.
    const QByteArray sql =
        QStringLiteral("select %2, %2NAME, %2CODE from %1 order by %2ORDER").arg(table, field).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    out->clear();
    while (sqlite3_step(st) == SQLITE_ROW)
        out->push_back({sqlite3_column_int(st, 0), QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)))});
    sqlite3_finalize(st);
    return true;
}

double dayNumber(const QDate &d)
{
    // Whole days from a fixed epoch as a double, the form AD01 is bound in.
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

const QStringList &TitleWords()
{
    static const QStringList words = [] {
        QStringList l;
        for (const char *s : kSubjects)
            l << QString::fromUtf8(s);
        return l;
    }();
    return words;
}

bool GenerateArchive(sqlite3 *db, const ArchiveOptions &o, ArchiveSummary *summary, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<Code> departments, retentions, secrecy;
    // The code lists come first, because each record needs their keys.
    if (!codeList(db, o.prefix, QStringLiteral("AC02"), kDepartments, int(std::size(kDepartments)), &departments, error)
        || !codeList(db, o.prefix, QStringLiteral("AC03"), kRetentions, int(std::size(kRetentions)), &retentions, error)
        || !codeList(db, o.prefix, QStringLiteral("AC04"), kSecrecy, int(std::size(kSecrecy)), &secrecy, error))
        return false;
    if (departments.empty() || retentions.empty() || secrecy.empty()) {
        if (error)
            *error = QStringLiteral("empty code list");
        return false;
    }

    // Durability is off for the bulk insert and set back to FULL after the commit.
    exec(db, "PRAGMA synchronous=OFF", nullptr);
    exec(db, "PRAGMA cache_size=-262144", nullptr);   // 256 MB: the indexes stay in memory
    if (!exec(db, "begin", error))
        return false;
    const QByteArray insert =
        QStringLiteral("insert into %1_A(AS07,AI01,AC03,AC02,AI02,AS14,AS01,AS02,AS03,AD01,AI03,AC04,AS04,AS05,AS50) "
                       "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
            .arg(o.prefix)
            .toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, insert.constData(), -1, &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        exec(db, "rollback", nullptr);
        return false;
    }

    // Seeded generator: the same seed, year range and code lists give the same records.
    std::mt19937 rng(o.seed);
    // Later years hold more records: weight grows with the year.
    std::vector<double> yearWeights;
    // Weight is 1 plus 0.15 per year after the first. Over 11 years the last weighs 2.5, so it is
    // drawn 2.5 times as often as the first.
    for (int y = o.firstYear; y <= o.lastYear; ++y)
        yearWeights.push_back(1.0 + (y - o.firstYear) * 0.15);
    std::discrete_distribution<int> yearDist(yearWeights.begin(), yearWeights.end());
    // Retention and secrecy indices follow these percentages, e.g. 45 of 100 records get the
    // second retention. The modulo in the loop keeps an index valid if fewer entries were read
    // back.
    std::discrete_distribution<int> retentionDist({30, 45, 25});
    std::discrete_distribution<int> secrecyDist({70, 20, 8, 2});
    std::uniform_int_distribution<int> pages(1, 120);
    QHash<QString, int> pieceCounters;
    QHash<int, int> perYear;

    auto bindText = [st](int i, const QString &s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    const QString fonds[] = {QStringLiteral("Z001"), QStringLiteral("Z002"), QStringLiteral("Z003")};
    bool ok = true;
    for (int n = 0; n < o.records && ok; ++n) {
        const int year = o.firstYear + yearDist(rng);
        const Code &ret = retentions[size_t(retentionDist(rng)) % retentions.size()];
        const Code &dep = departments[rng() % departments.size()];
        const QString &fond = fonds[rng() % 3];
        // Piece numbers count separately for each fond, year, retention and department, starting
        // at 1. So the third record drawn for one combination gets piece 3 and an archive number
        // ending in 0003.
        const QString groupKey = QStringLiteral("%1/%2/%3/%4").arg(fond).arg(year).arg(ret.key).arg(dep.key);
        const int piece = ++pieceCounters[groupKey];
        ++perYear[year];
        const QString archiveNo = QStringLiteral("%1-WS·%2-%3-%4-%5")
                                      .arg(fond)
                                      .arg(year)
                                      .arg(ret.code, dep.code)
                                      .arg(piece, 4, 10, QLatin1Char('0'));
        // The date is January 1st plus 0 .. 364 days; docNo runs from 1 to 300.
        const QDate date = QDate(year, 1, 1).addDays(rng() % 365);
        const int docNo = 1 + int(rng() % 300);

        sqlite3_reset(st);
        bindText(1, fond);
        sqlite3_bind_int(st, 2, year);
        sqlite3_bind_int(st, 3, ret.key);
        sqlite3_bind_int(st, 4, dep.key);
        sqlite3_bind_int(st, 5, piece);
        bindText(6, archiveNo);
        bindText(7, title(rng));
        bindText(8, dep.name);
        bindText(9, QStringLiteral("%1发〔%2〕%3号").arg(dep.name.left(2)).arg(year).arg(docNo));
        sqlite3_bind_double(st, 10, dayNumber(date));
        sqlite3_bind_int(st, 11, pages(rng));
        sqlite3_bind_int(st, 12, secrecy[size_t(secrecyDist(rng)) % secrecy.size()].key);
        // Box number from 1 + piece / 20 in integer division: pieces 1 .. 19 give 0001, and 20 ..
        // 39 give 0002.
        bindText(13, QStringLiteral("%1").arg(1 + piece / 20, 4, 10, QLatin1Char('0')));
        bindText(14, QString::fromUtf8(pick(kClasses, rng)));
        // One record in ten carries a remark naming its department; the rest bind null.
        if (rng() % 10 == 0)
            bindText(15, QStringLiteral("原件存于") + dep.name + QStringLiteral("，复印件归档"));
        else
            sqlite3_bind_null(st, 15);
        // A failed step stops the loop through ok, after which the transaction is rolled back.
        if (sqlite3_step(st) != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
        }
    }
    sqlite3_finalize(st);
    if (!ok) {
        exec(db, "rollback", nullptr);
        return false;
    }
    if (!exec(db, "commit", error))
        return false;
    exec(db, "PRAGMA synchronous=FULL", nullptr);

    if (summary) {
        summary->records = o.records;
        summary->years = perYear.size();
        summary->departments = int(departments.size());
        summary->retentions = int(retentions.size());
        // Only a strictly greater count replaces the current busiest year, so on a tie the year
        // met first in hash order stays.
        for (auto it = perYear.cbegin(); it != perYear.cend(); ++it)
            if (it.value() > summary->busiestYearRecords) {
                summary->busiestYear = it.key();
                summary->busiestYearRecords = it.value();
            }
        summary->seconds = clock.elapsed() / 1000.0;
    }
    return true;
}

bool GenerateArchiveFile(const QString &databaseFile, const ArchiveOptions &options, ArchiveSummary *summary,
                         QString *error)
{
    sqlite3 *db = nullptr;
    const QByteArray path = databaseFile.toUtf8();
    // Opens without SQLITE_OPEN_CREATE, so the file must already exist; a handle returned on
    // failure is still closed.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open") + QStringLiteral(": ") + databaseFile;
        sqlite3_close(db);
        return false;
    }
    const bool ok = GenerateArchive(db, options, summary, error);
    sqlite3_close(db);
    return ok;
}

} // namespace bench
