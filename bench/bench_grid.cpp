// The record grid on a large archive: a SQLite file with a million generated records
// of the record-table layout, opened with a fetch block and shown in the grid, then
// sorted by title clicks and summed in the footer. The sqlite3 command-line tool runs
// the same statements on the same file for comparison.
//
// Usage: bench_grid [rows]      (default 1000000; runs offscreen)

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "common/base_func.h"
#include "common/database.h"
#include "common/dataset.h"
#include "common/dates.h"
#include "forms/grid/db_grid.h"

namespace {

// Every result goes through this stream; Qt::endl flushes after each line.
QTextStream out(stdout);

// A kernel figure of /proc/self/status in MB ("VmHWM", "RssAnon", ...).
double statusMb(const char *key)
{
    // Reads the whole status file; a line such as "VmHWM:   123456 kB" yields 123456 / 1024 =
    // 120.56 MB. The colon in the prefix keeps a key from matching a longer key that starts the
    // same way; an unreadable file or a missing key gives 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The largest private (anonymous) memory seen at any figure. The peak resident size
// also counts the database file's pages that the reader maps, which are shared page
// cache rather than memory of the program.
double g_peakPrivateMb = 0;

void figure(const QString &name, double value, const QString &unit)
{
    // Every figure samples RssAnon, so the private peak is the largest value seen at those
    // moments, not between them.
    g_peakPrivateMb = qMax(g_peakPrivateMb, statusMb("RssAnon"));
    // Rows print with no decimals, ms with one, other units such as MB with two; 1000000 rows
    // print as "1000000 rows".
    const int decimals = unit == QLatin1String("rows") ? 0 : unit == QLatin1String("ms") ? 1 : 2;
    out << name << ": " << QString::number(value, 'f', decimals) << ' ' << unit << Qt::endl;
}

void ratio(const QString &name, double ours, double reference)
{
    // A reference of zero or less prints 0.000; sqliteToolMs returns 0 on failure, so a failed
    // reference shows up as that ratio.
    out << name << " ratio: " << QString::number(reference > 0 ? ours / reference : 0.0, 'f', 3) << Qt::endl;
}


// ------------------------------------------------------------------ generated data

const char *const kWords[] = {
    "关于", "印发", "年度", "工作", "计划", "的通知", "会议", "纪要", "报告", "财务", "预算", "决算",
    "人事", "任免", "档案", "管理", "办法", "规定", "实施", "意见", "批复", "请示", "项目", "建设",
    "验收", "合同", "协议", "招标", "采购", "安全", "生产", "检查", "总结", "培训", "方案", "调整",
    "部分", "干部", "职务", "机关", "党支部", "组织", "生活会", "固定资产", "清查", "审计", "整改",
    "情况", "通报", "上半年", "第三季度", "全市", "教育", "系统", "基础设施", "维修", "经费", "申请",
    "城乡", "规划", "环境", "保护", "专项", "资金", "使用", "信息化", "平台", "运行", "维护"};
// Twenty entries, the same as the AC code range 1..20; recordColumns uses them in order as the
// names of those codes.
const char *const kUnits[] = {"办公室", "财务科", "人事科", "档案室", "综合科", "规划科", "后勤服务中心",
                              "信息中心", "审计科", "党群工作部", "基建处", "法规科", "安全生产科",
                              "教育培训中心", "监察室", "工会", "团委", "计划财务处", "资产管理科", "宣传科"};
const char *const kDocPrefix[] = {"京政发", "财办", "人社发", "办字", "建规", "安监字", "教发", "审字"};
const char *const kRetention[] = {"永久", "长期", "短期", "30年", "10年"};
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙"};
const char *const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇",
                              "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞"};
const char *const kLevel[] = {"公开", "内部", "秘密"};

// The array size N is deduced from the table, so entries can be added without changing any count.
template <size_t N>
const char *pick(const char *const (&list)[N], std::mt19937 &rng)
{
    return list[rng() % N];
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), i.e. code points: "关于" is 6
// bytes and counts 2.
int utf8Chars(const std::string &s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string title(std::mt19937 &rng, int minChars, int maxChars)
{
    // The target lies between minChars and maxChars inclusive: 10 and 40 give 10 + rng() % 31.
    const int target = minChars + int(rng() % unsigned(maxChars - minChars + 1));
    std::string t;
    // Whole words are added until the target is reached, which may overshoot it by up to a word.
    while (utf8Chars(t) < target)
        t += pick(kWords, rng);
    // cut back to the target length
    int chars = 0;
    size_t i = 0;
    // Stops at the lead byte of character target+1, so the cut falls between characters: target 3
    // on "关于印发" keeps "关于印". With exactly target characters the loop runs to the end and nothing
    // is cut.
    for (; i < t.size(); ++i) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
            if (chars == target)
                break;
            ++chars;
        }
    }
    t.resize(i);
    return t;
}

// Bytes of a value as the sqlite3 tool prints it.
qint64 printedSize(sqlite3_stmt *row, int col)
{
    // For an integer or real value sqlite3_column_bytes returns the length of its text form and
    // for NULL 0; separators and line ends that the tool prints are not counted.
    return sqlite3_column_bytes(row, col);
}

// Creates V_A in the file at path, inserts rows generated records in one transaction and sets
// textBytes to the printed size of every value; returns false when opening, creating the table or
// an insert fails.
bool generate(const QString &path, int rows, qint64 *textBytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // AIID, then 38 value columns: AS01–AS15, AS50, AI01–AI04, AF01–AF04, AC01–AC10 and AD01–AD04;
    // arg(i, 2, 10, '0') pads to two digits, e.g. AS01.
    QString ddl = QStringLiteral("create table V_A (AIID integer primary key autoincrement");
    for (int i = 1; i <= 15; ++i)
        ddl += QStringLiteral(", AS%1 varchar(50)").arg(i, 2, 10, QLatin1Char('0'));
    ddl += QStringLiteral(", AS50 varchar(250)");
    for (int i = 1; i <= 4; ++i)
        ddl += QStringLiteral(", AI%1 integer").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 4; ++i)
        ddl += QStringLiteral(", AF%1 real").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 10; ++i)
        ddl += QStringLiteral(", AC%1 integer").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 4; ++i)
        ddl += QStringLiteral(", AD%1 real").arg(i, 2, 10, QLatin1Char('0'));
    ddl += QStringLiteral(")");
    // No rollback journal and no syncs while the file is filled; the result is not checked.
    sqlite3_exec(db, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    // NULL lets SQLite give AIID its value; the 38 placeholders follow column order: text 1–16, AI
    // 17–20, AF 21–24, AC 25–34, AD 35–38.
    QString ins = QStringLiteral("insert into V_A values(NULL");
    for (int i = 0; i < 38; ++i)
        ins += QStringLiteral(",?");
    ins += QStringLiteral(")");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, ins.toUtf8().constData(), -1, &st, nullptr);

    // The fixed seed gives the same records on every run with the same row count.
    std::mt19937 rng(20240601);
    const double day1990 = DateToDays(QDate(1990, 1, 1));
    std::vector<std::string> text(16);
    for (int r = 0; r < rows; ++r) {
        // Years 1990 to 2024.
        const int year = 1990 + int(rng() % 35);
        char buf[128];
        text[0] = title(rng, 10, 40);                                                 // AS01 title
        // E.g. year 2003, letter C and r 0 give "WS2003-C-000001"; the row number makes every
        // archive number unique.
        std::snprintf(buf, sizeof buf, "WS%d-%c-%06d", year, "YCD"[rng() % 3], r + 1);
        text[1] = buf;                                                                // AS02 archive number
        text[2] = pick(kUnits, rng);                                                  // AS03 unit
        std::snprintf(buf, sizeof buf, "%s〔%d〕%u号", pick(kDocPrefix, rng), year, unsigned(rng() % 200 + 1));
        text[3] = buf;                                                                // AS04 document number
        text[4] = std::to_string(year);                                               // AS05 year
        text[5] = pick(kRetention, rng);                                              // AS06 retention
        text[6] = std::string(pick(kUnits, rng)) + "-综合类";                         // AS07 class
        text[7] = std::string(pick(kSurnames, rng)) + pick(kGiven, rng);              // AS08 person
        text[8] = std::string(pick(kWords, rng)) + " " + pick(kWords, rng);          // AS09 keywords
        std::snprintf(buf, sizeof buf, "H-%04u", unsigned(rng() % 5000));
        text[9] = buf;                                                                // AS10 box
        std::snprintf(buf, sizeof buf, "%u号库-%02u架-%02u层", unsigned(rng() % 4 + 1), unsigned(rng() % 40 + 1),
                      unsigned(rng() % 6 + 1));
        text[10] = buf;                                                               // AS11 location
        text[11] = pick(kLevel, rng);                                                 // AS12
        text[12] = std::string(pick(kSurnames, rng)) + pick(kGiven, rng);             // AS13
        text[13] = pick(kWords, rng);                                                 // AS14
        text[14] = std::to_string(rng() % 100);                                       // AS15
        text[15] = title(rng, 20, 60);                                                // AS50 remark
        // AS13–AS15 (i 12 to 14) are NULL three times in ten each and AS50 seven in ten; the rest
        // always get text. SQLITE_STATIC makes SQLite read the strings in text without copying,
        // and they stay unchanged until the step.
        for (int i = 0; i < 16; ++i) {
            const bool null = (i >= 12 && i < 15 && rng() % 10 < 3) || (i == 15 && rng() % 10 < 7);
            if (null)
                sqlite3_bind_null(st, i + 1);
            else
                sqlite3_bind_text(st, i + 1, text[size_t(i)].data(), int(text[size_t(i)].size()), SQLITE_STATIC);
        }
        sqlite3_bind_int(st, 17, year);                              // AI01 year
        sqlite3_bind_int(st, 18, int(rng() % 300 + 1));              // AI02 pages
        sqlite3_bind_int(st, 19, int(rng() % 5 + 1));                // AI03 copies
        sqlite3_bind_int(st, 20, int(rng() % 5000));                 // AI04 box
        for (int i = 0; i < 4; ++i) {                                // AF01..AF04 amounts
            if (rng() % 10 == 0)
                sqlite3_bind_null(st, 21 + i);
            else
                sqlite3_bind_double(st, 21 + i, double(rng() % 10000000) / 100.0);
        }
        for (int i = 0; i < 10; ++i)                                 // AC01..AC10 codes
            sqlite3_bind_int(st, 25 + i, int(rng() % 20 + 1));
        // AD01 is a DateToDays day number up to 12699 days after 1990-01-01; AD02–AD04 are NULL
        // half the time, otherwise up to 399 days after AD01.
        const double d = day1990 + double(rng() % 12700);
        sqlite3_bind_double(st, 35, d);                              // AD01 document date
        for (int i = 1; i < 4; ++i) {
            if (rng() % 2)
                sqlite3_bind_null(st, 35 + i);
            else
                sqlite3_bind_double(st, 35 + i, d + double(rng() % 400));
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            return false;
        // Reset lets the statement run again; the bindings stay and are overwritten for the next
        // row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);

    // The rows' text: every value as the sqlite3 tool prints it.
    *textBytes = 0;
    sqlite3_prepare_v2(db, "select * from V_A", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            *textBytes += printedSize(st, c);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return true;
}

// Time of the sqlite3 tool running a statement on the file, output to /dev/null.
double sqliteToolMs(const QString &tool, const QString &file, const QString &sql)
{
    // The time includes starting the tool; a failure prints its standard error and returns 0.
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    QElapsedTimer t;
    t.start();
    p.start(tool, {file, sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        out << "sqlite3 failed: " << p.readAllStandardError() << Qt::endl;
        return 0;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QList<DbGridColumn> recordColumns()
{
    // the main window's column order: AS02 stands after AS07
    QStringList fields = {QStringLiteral("AS01"), QStringLiteral("AS03"), QStringLiteral("AS04"), QStringLiteral("AS05"),
                          QStringLiteral("AS06"), QStringLiteral("AS07"), QStringLiteral("AS02")};
    for (int i = 8; i <= 15; ++i)
        fields << QStringLiteral("AS%1").arg(i, 2, 10, QLatin1Char('0'));
    fields << QStringLiteral("AS50");
    for (const char *p : {"AI", "AF"})
        for (int i = 1; i <= 4; ++i)
            fields << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 10; ++i)
        fields << QStringLiteral("AC%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 4; ++i)
        fields << QStringLiteral("AD%1").arg(i, 2, 10, QLatin1Char('0'));
    QStringList codeLines;
    // Lines of kUnits[i-1], a tab and i for codes 1 to 20, the range the AC values are drawn from,
    // so every code shows a unit name.
    for (int i = 1; i <= 20; ++i)
        codeLines << QStringLiteral("%1\t%2").arg(QString::fromUtf8(kUnits[i - 1])).arg(i);
    QList<DbGridColumn> cols;
    for (const QString &f : fields) {
        DbGridColumn c;
        c.field = f;
        c.title = f;
        if (f.startsWith(QLatin1String("AC")))
            FillPickListFromLines(c.pickList, codeLines);
        cols << c;
    }
    return cols;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-number argument gives 0 rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // Searched on PATH; the path found runs every reference statement.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        out << "sqlite3 tool not found" << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/data100.dbf");
    qint64 textBytes = 0;
    QElapsedTimer t;
    // This clock first times generating the file.
    t.start();
    if (!generate(file, rows, &textBytes)) {
        out << "could not generate the archive" << Qt::endl;
        return 1;
    }
    figure(QStringLiteral("rows"), rows, QStringLiteral("rows"));
    figure(QStringLiteral("generating the archive"), ms(t), QStringLiteral("ms"));
    const double textMb = double(textBytes) / (1024.0 * 1024.0);
    figure(QStringLiteral("rows text size"), textMb, QStringLiteral("MB"));

    Connection conn(DbEngine::Sqlite, QStringLiteral("bench"));
    QString error;
    if (!conn.openLocal(file, &error)) {
        out << "open failed: " << error << Qt::endl;
        return 1;
    }
    // references, on a warm file
    sqliteToolMs(tool, file, QStringLiteral("select count(*) from V_A"));
    const double refAll = sqliteToolMs(tool, file, QStringLiteral("select * from V_A"));
    const double refText = sqliteToolMs(tool, file, QStringLiteral("select * from V_A order by AS01"));
    const double refNumber = sqliteToolMs(tool, file, QStringLiteral("select * from V_A order by AF01"));
    const double refSum = sqliteToolMs(tool, file,
                                       QStringLiteral("select sum(AI01),sum(AI02),sum(AI03),sum(AI04),"
                                                      "sum(AF01),sum(AF02),sum(AF03),sum(AF04) from V_A"));

    Query q(nullptr, &conn);
    q.setSql(QStringLiteral("select * from V_A a where 1=1"));
    // Rows are read in blocks of 1000 rather than all at open.
    q.setFetchBlock(1000);
    DbGrid grid;
    grid.setColumns(recordColumns());
    grid.resize(1600, 900);

    t.restart();
    q.open();
    grid.setDataSet(&q);
    grid.show();
    // grab renders the widget at once, so firstPaint covers opening, attaching, showing and one
    // full paint.
    grid.grab();
    const double firstPaint = ms(t);
    figure(QStringLiteral("first paint"), firstPaint, QStringLiteral("ms"));

    t.restart();
    q.fetchAll();
    // One turn of the event loop inside the timed span lets the grid take in every fetched row.
    QCoreApplication::processEvents();
    const double loadAll = ms(t);
    figure(QStringLiteral("load all rows"), loadAll, QStringLiteral("ms"));
    figure(QStringLiteral("sqlite3 select all"), refAll, QStringLiteral("ms"));
    ratio(QStringLiteral("load all rows"), loadAll, refAll);
    // Ends with 1 unless the grid shows every generated record.
    if (grid.rowCount() != rows) {
        out << "grid shows " << grid.rowCount() << " rows" << Qt::endl;
        return 1;
    }

    t.restart();
    // Half the scroll range, then a grab so the paint of the new rows is timed.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
    grid.grab();
    figure(QStringLiteral("scroll to the middle and paint"), ms(t), QStringLiteral("ms"));

    const int textCol = grid.columnIndexOfField(QStringLiteral("AS01"));
    const int numberCol = grid.columnIndexOfField(QStringLiteral("AF01"));
    t.restart();
    // Three clicks on the same title: the first sorts, the second is labelled ascending, the third
    // returns to the loaded order; each is timed with its paint.
    grid.titleClick(textCol);
    grid.grab();
    const double sortText = ms(t);
    figure(QStringLiteral("sort text column"), sortText, QStringLiteral("ms"));
    figure(QStringLiteral("sqlite3 order by text column"), refText, QStringLiteral("ms"));
    ratio(QStringLiteral("sort text column"), sortText, refText);
    t.restart();
    grid.titleClick(textCol);
    grid.grab();
    const double sortTextAgain = ms(t);
    figure(QStringLiteral("sort text column ascending (second click)"), sortTextAgain, QStringLiteral("ms"));
    ratio(QStringLiteral("sort text column ascending (second click)"), sortTextAgain, refText);
    t.restart();
    grid.titleClick(textCol);
    grid.grab();
    figure(QStringLiteral("back to loaded order (third click)"), ms(t), QStringLiteral("ms"));

    t.restart();
    grid.titleClick(numberCol);
    grid.grab();
    const double sortNumber = ms(t);
    figure(QStringLiteral("sort number column"), sortNumber, QStringLiteral("ms"));
    figure(QStringLiteral("sqlite3 order by number column"), refNumber, QStringLiteral("ms"));
    ratio(QStringLiteral("sort number column"), sortNumber, refNumber);

    // Turning on the sum row and asking for the number column's sum; has tells whether a sum came
    // back.
    GridAppearance a = grid.appearance();
    a.sumRow = true;
    t.restart();
    grid.setAppearance(a);
    bool has = false;
    grid.footerSum(numberCol, &has);
    grid.grab();
    const double sums = ms(t);
    figure(QStringLiteral("footer sums"), sums, QStringLiteral("ms"));
    ratio(QStringLiteral("footer sums"), sums, refNumber);
    figure(QStringLiteral("sqlite3 sum query"), refSum, QStringLiteral("ms"));
    ratio(QStringLiteral("footer sums against the sum query"), sums, refSum);
    // Ends with 1 when no sum came back or the footer took other than one pass.
    if (!has || grid.footerPasses() != 1) {
        out << "footer sums missing" << Qt::endl;
        return 1;
    }

    t.restart();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 3);
    grid.grab();
    figure(QStringLiteral("scroll sorted rows and paint"), ms(t), QStringLiteral("ms"));

    t.restart();
    double total = 0;
    // Walks the sorted list with next(), summing AI02 of each row.
    for (q.first(); !q.eof(); q.next())
        total += q.number(q.recNo(), numberCol >= 0 ? q.fieldIndex(QStringLiteral("AI02")) : 0);
    QCoreApplication::processEvents();
    figure(QStringLiteral("walk every row with next() under the grid"), ms(t), QStringLiteral("ms"));
    // A total of zero or less ends the run with 1, since the pages values are never below 1.
    if (total <= 0)
        return 1;

    // Deleting listed records under the sorted grid: one at a time from the front and
    // from the back of the list (each in one transaction, so that the commit does not
    // hide the list's own work), then a tenth of the list dropped at once after one
    // statement deleted those records.
    const int singles = 500;
    // Performs 500 deletions in one Transaction, always at the first or the last row; the time is
    // taken before the commit, so only the list's deletions are counted. The front run comes
    // first, the back run works on the list it left.
    const auto deleteFrom = [&](bool front) {
        Transaction tr(&conn);
        QElapsedTimer d;
        d.start();
        for (int i = 0; i < singles; ++i) {
            if (front)
                q.first();
            else
                q.last();
            q.deleteCurrent();
        }
        const double took = ms(d);
        tr.commit();
        return took;
    };
    const double front = deleteFrom(true);
    const double back = deleteFrom(false);
    figure(QStringLiteral("delete 500 rows one by one from the front"), front, QStringLiteral("ms"));
    figure(QStringLiteral("delete 500 rows one by one from the back"), back, QStringLiteral("ms"));
    ratio(QStringLiteral("delete from the front against the back"), front, back);
    {
        std::vector<int> rowsToDrop;
        QStringList keys;
        const int key = q.fieldIndex(QStringLiteral("AIID"));
        // Every tenth position from 0 with its AIID: after 1000 deletions 999000 rows are left,
        // giving positions 0, 10, ..., 998990, 99900 rows.
        for (int r = 0; r < q.recordCount(); r += 10) {
            rowsToDrop.push_back(r);
            keys << q.text(r, key);
        }
        QElapsedTimer d;
        d.start();
        {
            Transaction tr(&conn);
            conn.exec(QStringLiteral("create temporary table gone(k integer primary key)"));
            // Keys go in 500 per statement: keys 5 and 15 give "insert into gone values(5),(15)".
            for (qsizetype i = 0; i < keys.size(); i += 500)
                conn.exec(QStringLiteral("insert into gone values(") + keys.mid(i, 500).join(QStringLiteral("),("))
                          + QStringLiteral(")"));
            conn.exec(QStringLiteral("delete from V_A where AIID in (select k from gone)"));
            tr.commit();
        }
        // This figure covers the temporary table, its inserts, the delete and the commit.
        const double statement = ms(d);
        d.restart();
        // The positions are ascending and were read from the list as it stands now.
        q.dropRows(rowsToDrop);
        grid.grab();
        const double drop = ms(d);
        figure(QStringLiteral("drop rows at once"), double(rowsToDrop.size()), QStringLiteral("rows"));
        figure(QStringLiteral("delete statement for them"), statement, QStringLiteral("ms"));
        figure(QStringLiteral("drop them from the list and paint"), drop, QStringLiteral("ms"));
        ratio(QStringLiteral("drop from the list against the delete statement"), drop, statement);
        // Ends with 1 when the grid and the query disagree on the row count.
        if (grid.rowCount() != q.recordCount())
            return 1;
    }

    // VmHWM is the peak resident size since start; both peaks are set against the printed text
    // size of the records.
    const double peak = statusMb("VmHWM");
    figure(QStringLiteral("peak memory (resident, with mapped database pages)"), peak, QStringLiteral("MB"));
    ratio(QStringLiteral("peak memory (resident, with mapped database pages)"), peak, textMb);
    figure(QStringLiteral("peak private memory"), g_peakPrivateMb, QStringLiteral("MB"));
    ratio(QStringLiteral("peak private memory"), g_peakPrivateMb, textMb);
    return 0;
}
