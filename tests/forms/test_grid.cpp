// The data grid over a dataset: title-click sorting, display of codes, dates and
// check boxes, footer sums, editing with post on leaving the row, stored layout,
// export as shown and rows arriving while the dataset reads in the background.

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/base_func.h"
#include "common/database.h"
#include "common/dataset.h"
#include "common/dates.h"
#include "common/messages.h"
#include "forms/grid/db_grid.h"
#include "test_support.h"

namespace {

// A small record table in a SQLite file of its own.
struct GridDb
{
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    bool ok = false;
    QString error;

    explicit GridDb(const QString &name)
    {
        const QString path = dir.path() + QStringLiteral("/grid.db");
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);   // an empty file is a valid empty database
        }
        conn = std::make_unique<Connection>(DbEngine::Sqlite, name);
        ok = conn->openLocal(path, &error);
    }
    void exec(const QString &sql) { conn->exec(sql); }
};

QString day(int y, int m, int d, double fraction = 0)
{
    return QString::number(DateToDays(QDate(y, m, d)) + fraction, 'f', 4);
}

// Loaded order is AIID order.
void makeRecords(GridDb &db)
{
    db.exec(QStringLiteral(
        "create table V_A (AIID integer primary key autoincrement, AS01 varchar(50), "
        "AS02 varchar(50) not null default 'x', AI01 integer, AF01 float, AC01 integer, AC02 integer, AD01 real)"));
    const QStringList rows = {
        QStringLiteral("'乙档案','a', 5, 2.5, 1, 1, %1").arg(day(2020, 3, 1)),
        QStringLiteral("NULL,'a', NULL, -1.25, 2, 0, NULL"),
        QStringLiteral("'b','a', -3, NULL, 9, 1, %1").arg(day(2019, 12, 31, 0.5)),
        QStringLiteral("'B','a', 5, 10, NULL, 0, %1").arg(day(2021, 1, 1)),
        QStringLiteral("'','a', 100, 0, 1, NULL, %1").arg(day(2020, 3, 1)),
        QStringLiteral("'甲档案','a', 0, 2.5, 2, 1, %1").arg(day(1999, 1, 1)),
        QStringLiteral("'O''Brien','a', -3, 7.75, 1, 0, %1").arg(day(2020, 3, 1, 0.25)),
        QStringLiteral("'b','a', NULL, NULL, 2, 1, NULL"),
    };
    for (const QString &r : rows)
        db.exec(QStringLiteral("insert into V_A(AS01,AS02,AI01,AF01,AC01,AC02,AD01) values(%1)").arg(r));
}

QList<DbGridColumn> recordColumns()
{
    QList<DbGridColumn> cols;
    const QStringList fields = {QStringLiteral("AIID"), QStringLiteral("AS01"), QStringLiteral("AI01"),
                                QStringLiteral("AF01"), QStringLiteral("AC01"), QStringLiteral("AC02"),
                                QStringLiteral("AD01")};
    for (const QString &f : fields) {
        DbGridColumn c;
        c.field = f;
        c.title = QStringLiteral("标题") + f;
        cols << c;
    }
    cols[0].readOnly = true;
    cols[5].checkBox = true;
    FillPickListFromLines(cols[4].pickList, {QStringLiteral("公开\t1"), QStringLiteral("内部\t2"), QStringLiteral("秘密\t3")});
    return cols;
}

// Opens every record of V_A in q and shows it in grid with the record columns.
void bindRecords(Query &q, DbGrid &grid)
{
    q.setSql(QStringLiteral("select * from V_A"));
    q.open();
    grid.setColumns(recordColumns());
    grid.setDataSet(&q);
}

bool showGrid(DbGrid &grid, int width, int height)
{
    grid.resize(width, height);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}


// AIID of every row in the grid's order.
QList<int> shownKeys(const DbGrid &grid)
{
    QList<int> keys;
    for (int r = 0; r < grid.rowCount(); ++r)
        keys << grid.cellText(r, 0).toInt();
    return keys;
}

QList<int> keysOf(Query &q)
{
    QList<int> keys;
    for (int r = 0; r < q.recordCount(); ++r)
        keys << int(q.number(r, 0));
    return keys;
}

void clickTitle(DbGrid &grid, int column)
{
    QHeaderView *h = grid.horizontalHeader();
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

void clickRow(DbGrid &grid, int viewRow, int column = 1)
{
    const QModelIndex idx = grid.model()->index(viewRow, column);
    grid.scrollTo(idx);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(idx).center());
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private:
    RecordingMessages m_msgs;

private slots:
    void initTestCase() { setMessages(&m_msgs); }
    void cleanupTestCase() { setMessages(nullptr); }
    void init()
    {
        setMessages(&m_msgs);
        m_msgs.clear();
    }

    void threeTitleClicksReturnToLoadedOrder();
    void sortFollowsTheDatabaseOrder_data();
    void sortFollowsTheDatabaseOrder();
    void cellsShowNamesDatesAndChecks();
    void rowColoursAndReadOnlyShade();
    void footerSumsOnlyWhenSwitchedOn();
    void editedRowIsPostedOnLeavingIt();
    void refusedPostKeepsTheRowInEditing();
    void insertedRowAppearsAndIsPosted();
    void storedLayoutSurvivesAChangedColumnSet();
    void exportIsAsShown();
    void rowsArriveWhileReading();
    void suppliedDatabaseOnBothEngines_data() { testing_support::addEngineRows(); }
    void suppliedDatabaseOnBothEngines();
};

void TestGrid::threeTitleClicksReturnToLoadedOrder()
{
    GridDb db(QStringLiteral("grid_cycle"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    QVERIFY(showGrid(grid, 800, 400));
    const QList<int> loaded = shownKeys(grid);
    QCOMPARE(loaded, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));

    // The current record stays current through the sorts.
    q.moveTo(3);   // AIID 4
    QSignalSpy titles(&grid, &DbGrid::titleClicked);
    const int ai01 = 2;
    clickTitle(grid, ai01);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::Descending);
    QCOMPARE(grid.sortText(), QStringLiteral("AI01 DESC"));
    QVERIFY(grid.model()->headerData(ai01, Qt::Horizontal).toString().endsWith(QStringLiteral("▼")));
    QCOMPARE(shownKeys(grid), QList<int>({5, 1, 4, 6, 3, 7, 2, 8}));
    QCOMPARE(grid.currentIndex().row(), grid.viewRow(3));
    QCOMPARE(grid.datasetRow(grid.currentIndex().row()), q.recNo());

    clickTitle(grid, ai01);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::Ascending);
    QCOMPARE(grid.sortText(), QStringLiteral("AI01 ASC"));
    QVERIFY(grid.model()->headerData(ai01, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
    QCOMPARE(shownKeys(grid), QList<int>({2, 8, 3, 7, 6, 1, 4, 5}));

    clickTitle(grid, ai01);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::None);
    QCOMPARE(grid.sortText(), QString());
    QCOMPARE(grid.model()->headerData(ai01, Qt::Horizontal).toString(), QStringLiteral("标题AI01"));
    QCOMPARE(shownKeys(grid), loaded);
    QCOMPARE(titles.count(), 3);
    QCOMPARE(titles.at(0).at(0).toInt(), ai01);

    // Another column's click marks only that column; the first one loses its mark.
    clickTitle(grid, ai01);
    clickTitle(grid, 1);
    QCOMPARE(grid.sortMark(1), DbGrid::SortMark::Descending);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::None);
    for (int c = 0; c < grid.columns().size(); ++c)
        if (c != 1)
            QVERIFY(!grid.model()->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("▼")));

    // A double click reports the dataset row under the sorted view row.
    QSignalSpy doubles(&grid, &DbGrid::rowDoubleClicked);
    const QModelIndex second = grid.model()->index(1, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(second).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(second).center());
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toInt(), grid.datasetRow(1));
    QCOMPARE(grid.datasetRow(1), 0);   // 乙档案 sorts after 甲档案

    // Moving in the grid moves the dataset, and the other way round.
    clickRow(grid, 2);
    QCOMPARE(q.recNo(), grid.datasetRow(2));
    q.moveTo(6);
    QTRY_COMPARE(grid.currentIndex().row(), grid.viewRow(6));

    // A screen that sorts in its own handler: the click only reports the column.
    grid.setSortOnTitleClick(false);
    const QList<int> before = shownKeys(grid);
    clickTitle(grid, ai01);
    QCOMPARE(shownKeys(grid), before);
    QCOMPARE(titles.last().at(0).toInt(), ai01);
    grid.titleClick(ai01);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::Descending);

    // An empty result does not sort.
    q.setSql(QStringLiteral("select * from V_A where 1=0"));
    q.open();
    grid.titleClick(ai01);
    QCOMPARE(grid.sortMark(ai01), DbGrid::SortMark::None);
}

void TestGrid::sortFollowsTheDatabaseOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("text with nulls, empty, Chinese and case") << QStringLiteral("AS01");
    QTest::newRow("integer with nulls and ties") << QStringLiteral("AI01");
    QTest::newRow("float with nulls") << QStringLiteral("AF01");
    QTest::newRow("date with nulls and times") << QStringLiteral("AD01");
    QTest::newRow("code column sorts by stored value") << QStringLiteral("AC01");
}

void TestGrid::sortFollowsTheDatabaseOrder()
{
    QFETCH(QString, field);
    GridDb db(QStringLiteral("grid_sort"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    for (int i = 0; i < 40; ++i)   // enough rows for the sort to do real work
        db.exec(QStringLiteral("insert into V_A(AS01,AI01,AF01,AC01,AD01) select AS01||'%1',AI01+%1,AF01*%1,AC01,AD01+%1 from V_A where AIID<=8")
                    .arg(i % 7));
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    const int column = grid.columnIndexOfField(field);
    QVERIFY(column >= 0);

    Query ref(nullptr, db.conn.get());
    ref.setSql(QStringLiteral("select AIID from V_A order by %1 desc, AIID").arg(field));
    ref.open();
    grid.titleClick(column);
    QCOMPARE(shownKeys(grid), keysOf(ref));

    ref.setSql(QStringLiteral("select AIID from V_A order by %1, AIID").arg(field));
    ref.open();
    grid.titleClick(column);
    QCOMPARE(shownKeys(grid), keysOf(ref));
    for (int r = 0; r < grid.rowCount(); ++r)
        QCOMPARE(grid.viewRow(grid.datasetRow(r)), r);
}

void TestGrid::cellsShowNamesDatesAndChecks()
{
    GridDb db(QStringLiteral("grid_cells"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    QAbstractItemModel *m = grid.model();

    // code column: names for listed codes, the bare code otherwise, nothing for null
    QCOMPARE(grid.cellText(0, 4), QStringLiteral("公开"));
    QCOMPARE(grid.cellText(1, 4), QStringLiteral("内部"));
    QCOMPARE(grid.cellText(2, 4), QStringLiteral("9"));
    QCOMPARE(grid.cellText(3, 4), QString());
    QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("公开"));
    QCOMPARE(m->data(m->index(0, 4), Qt::EditRole).toString(), QStringLiteral("1"));
    // a changed list shows at once
    PickList other;
    FillPickListFromLines(other, {QStringLiteral("第九\t9")});
    grid.setColumnPickList(4, other);
    QCOMPARE(grid.cellText(2, 4), QStringLiteral("第九"));
    QCOMPARE(grid.cellText(0, 4), QStringLiteral("1"));
    // ... also when a screen refills the column's list in place
    FillPickListFromLines(grid.columnByField(QStringLiteral("ac01"))->pickList, {QStringLiteral("一号\t1")});
    QCOMPARE(grid.cellText(0, 4), QStringLiteral("一号"));
    QCOMPARE(grid.cellText(2, 4), QStringLiteral("9"));
    QCOMPARE(grid.exportTable().cell(0, 4), QStringLiteral("一号"));

    // dates as yyyy-mm-dd, also when the value carries a time of day
    QCOMPARE(grid.cellText(0, 6), QStringLiteral("2020-03-01"));
    QCOMPARE(grid.cellText(2, 6), QStringLiteral("2019-12-31"));
    QCOMPARE(grid.cellText(1, 6), QString());

    // check boxes: state from 1/0, no text
    QCOMPARE(m->data(m->index(0, 5), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->data(m->index(1, 5), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m->data(m->index(4, 5), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(m->data(m->index(0, 5)).toString().isEmpty());

    // numbers right-aligned, text as designed; row numbers 1..n in the vertical header
    QVERIFY(Qt::Alignment(m->data(m->index(0, 2), Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    QVERIFY(Qt::Alignment(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt()) & Qt::AlignLeft);
    QCOMPARE(m->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(m->headerData(7, Qt::Vertical).toInt(), 8);

    // a read-only grid offers nothing to edit
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!m->setData(m->index(0, 1), QStringLiteral("x")));
    QCOMPARE(q.state(), Query::State::Browse);

    // the look: selected rows in the chosen colour with white text, row numbers on demand
    GridAppearance a = grid.appearance();
    QCOMPARE(a.selectedColour, QColor(0, 0, 128));
    a.selectedColour = QColor(85, 100, 139);
    a.rowNumbers = true;
    a.titleHeight = 40;
    grid.setAppearance(a);
    QCOMPARE(grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(85, 100, 139));
    QCOMPARE(grid.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
    QVERIFY(grid.verticalHeader()->isVisibleTo(&grid));
    QCOMPARE(grid.horizontalHeader()->height(), 40);
}

void TestGrid::rowColoursAndReadOnlyShade()
{
    GridDb db(QStringLiteral("grid_colours"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    QAbstractItemModel *m = grid.model();
    auto background = [m](int row, int column) {
        const QVariant v = m->data(m->index(row, column), Qt::BackgroundRole);
        return v.isValid() ? v.value<QBrush>().color() : QColor();
    };
    // Records whose AI01 is 5 (the first and the fourth) are drawn red; the colour
    // belongs to the record, so it follows it through a sort.
    const int ai01 = q.fieldIndex(QStringLiteral("AI01"));
    grid.setRowColour([&q, ai01](int row) {
        bool null = true;
        return q.number(row, ai01, &null) == 5 && !null ? QColor(Qt::red) : QColor();
    });
    QCOMPARE(background(0, 1), QColor(Qt::red));
    QCOMPARE(background(3, 6), QColor(Qt::red));
    QVERIFY(!background(1, 1).isValid());
    grid.titleClick(2);   // AI01 descending: 100 first, then the two fives
    QCOMPARE(shownKeys(grid).first(), 5);
    QVERIFY(!background(0, 1).isValid());
    QCOMPARE(background(1, 1), QColor(Qt::red));
    QCOMPARE(background(2, 1), QColor(Qt::red));
    grid.titleClick(2);
    grid.titleClick(2);

    // On screen: a red row that is not selected is red, the selected one keeps the
    // selection colour.
    QVERIFY(showGrid(grid, 700, 400));
    clickRow(grid, 0);
    QCOMPARE(q.recNo(), 0);
    const QImage shot = grid.viewport()->grab().toImage();
    auto pixel = [&](int row) {
        const QRect r = grid.visualRect(m->index(row, 1));
        return QColor(shot.pixel(r.right() - 3, r.center().y()));
    };
    // (the style may blend the selection by a shade)
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    };
    QVERIFY(near(pixel(3), QColor(Qt::red)));
    QVERIFY(near(pixel(0), grid.appearance().selectedColour));
    QVERIFY(!near(pixel(1), QColor(Qt::red)));

    // Read-only columns: unshaded until asked; the shade follows the row colour and a
    // row colour wins over it.
    QVERIFY(!grid.readOnlyShade().isValid());
    QVERIFY(!background(1, 0).isValid());
    grid.setShadeReadOnlyColumns(true);
    const QColor shade = grid.readOnlyShade();
    QVERIFY(shade.isValid() && shade != grid.appearance().oddColour);
    QCOMPARE(background(1, 0), shade);
    QVERIFY(!background(1, 1).isValid());
    QCOMPARE(background(0, 0), QColor(Qt::red));
    GridAppearance a = grid.appearance();
    a.oddColour = a.evenColour = QColor(255, 255, 224);
    grid.setAppearance(a);
    QVERIFY(grid.readOnlyShade() != shade);
    QCOMPARE(background(1, 0), grid.readOnlyShade());
    grid.setRowColour(nullptr);
    QCOMPARE(background(0, 0), grid.readOnlyShade());
}

void TestGrid::footerSumsOnlyWhenSwitchedOn()
{
    GridDb db(QStringLiteral("grid_sums"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    QVERIFY(showGrid(grid, 700, 300));

    // Off: no footer, nothing computed, even as the data changes.
    bool has = true;
    QCOMPARE(grid.footerSum(2, &has), 0.0);
    QVERIFY(!has);
    q.open();
    QCoreApplication::processEvents();
    QCOMPARE(grid.footerPasses(), 0);
    QVERIFY(!grid.footer()->isVisible());

    GridAppearance a = grid.appearance();
    a.sumRow = true;
    grid.setAppearance(a);
    QCoreApplication::processEvents();
    QVERIFY(grid.footer()->isVisible());
    QCOMPARE(grid.footerSum(2, &has), 104.0);   // AI01: 5-3+5+100+0-3, nulls skipped
    QVERIFY(has);
    QCOMPARE(grid.footerText(2), QStringLiteral("104"));
    QCOMPARE(grid.footerSum(3, &has), 21.5);    // AF01
    QCOMPARE(grid.footerText(3), QStringLiteral("21.5"));
    QCOMPARE(grid.footer()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("104"));
    // code, check-box, key-less text and date columns have no sum
    for (int c : {1, 4, 5, 6}) {
        grid.footerSum(c, &has);
        QVERIFY2(!has, qPrintable(QString::number(c)));
    }
    const int passes = grid.footerPasses();
    QCOMPARE(passes, 1);
    // sorting does not recompute; a hidden column drops out
    grid.titleClick(2);
    grid.footerSum(2, &has);
    QCOMPARE(grid.footerPasses(), passes);
    grid.setColumnVisible(3, false);
    grid.footerSum(3, &has);
    QVERIFY(!has);
    // the footer follows the columns: widths and moves
    grid.setColumnVisible(3, true);
    grid.setColumnWidth(2, 123);
    QCOMPARE(grid.footer()->sectionSize(2), 123);
    grid.horizontalHeader()->moveSection(2, 0);
    QCOMPARE(grid.footer()->visualIndex(2), 0);
    QCOMPARE(grid.footer()->geometry().width(), grid.viewport()->width());
    // the last row can still be brought into view above the sum row
    grid.resize(700, 200);
    QCoreApplication::processEvents();
    const QModelIndex last = grid.model()->index(7, 1);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QVERIFY(grid.visualRect(last).bottom() < grid.footer()->geometry().top() - grid.viewport()->y());
    grid.scrollToTop();
    grid.scrollTo(last);
    QVERIFY(grid.visualRect(last).isValid());
    QVERIFY(grid.visualRect(last).bottom() < grid.footer()->geometry().top() - grid.viewport()->y());

    // Switching off removes the footer and stops computing.
    a.sumRow = false;
    grid.setAppearance(a);
    const int before = grid.footerPasses();
    q.open();
    QCoreApplication::processEvents();
    grid.footerSum(2, &has);
    QVERIFY(!has);
    QCOMPARE(grid.footerPasses(), before);
    QVERIFY(!grid.footer()->isVisible());
}

void TestGrid::editedRowIsPostedOnLeavingIt()
{
    GridDb db(QStringLiteral("grid_edit"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    grid.setEditable(true);
    QVERIFY(showGrid(grid, 800, 400));
    QAbstractItemModel *m = grid.model();

    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));   // the key is the database's
    QVERIFY(m->flags(m->index(0, 5)) & Qt::ItemIsUserCheckable);

    clickRow(grid, 1);
    QCOMPARE(q.recNo(), 1);
    // text with a quote, a code chosen by its stored value, a date, a check box
    QVERIFY(m->setData(m->index(1, 1), QStringLiteral("O'Neil 档案")));
    QCOMPARE(q.state(), Query::State::Edit);
    QVERIFY(m->setData(m->index(1, 4), QStringLiteral("3")));
    QVERIFY(m->setData(m->index(1, 6), QDate(2024, 2, 29)));
    QVERIFY(m->setData(m->index(1, 5), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(grid.cellText(1, 4), QStringLiteral("秘密"));
    QCOMPARE(grid.cellText(1, 6), QStringLiteral("2024-02-29"));
    // a bad number is refused with a message and changes nothing
    QVERIFY(!m->setData(m->index(1, 2), QStringLiteral("abc")));
    QCOMPARE(m_msgs.texts(Messages::Kind::Error).size(), 1);

    Query check(nullptr, db.conn.get());
    check.setSql(QStringLiteral("select AS01, AC01, AD01, AC02 from V_A where AIID=2"));
    check.open();
    QVERIFY(check.isNull(0, 0));   // nothing written before the row is left

    clickRow(grid, 4);
    QCOMPARE(q.state(), Query::State::Browse);
    QCOMPARE(q.recNo(), 4);
    check.open();
    QCOMPARE(check.text(0, 0), QStringLiteral("O'Neil 档案"));
    QCOMPARE(check.number(0, 1), 3.0);
    QCOMPARE(check.number(0, 2), DateToDays(QDate(2024, 2, 29)));
    QCOMPARE(check.number(0, 3), 1.0);

    // a check box goes back to 0; an unchanged value does not start editing
    QVERIFY(m->setData(m->index(4, 1), m->data(m->index(4, 1), Qt::EditRole)));
    QCOMPARE(q.state(), Query::State::Browse);
    QVERIFY(m->setData(m->index(0, 5), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(q.recNo(), 0);
    clickRow(grid, 2);
    check.setSql(QStringLiteral("select AC02 from V_A where AIID=1"));
    check.open();
    QCOMPARE(check.number(0, 0), 0.0);

    // the editors: a drop-down of the names for a code, a date editor for a date
    const QModelIndex code = m->index(2, 4);
    grid.setCurrentIndex(code);
    grid.edit(code);
    auto *combo = grid.viewport()->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("内部"));
    QCOMPARE(combo->currentIndex(), -1);   // 9 is not in the list
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_COMPARE(grid.cellText(2, 4), QStringLiteral("内部"));
    const QModelIndex when = m->index(2, 6);
    grid.setCurrentIndex(when);
    grid.edit(when);
    auto *dateEdit = grid.viewport()->findChild<QDateEdit *>();
    QVERIFY(dateEdit);
    QCOMPARE(dateEdit->date(), QDate(2019, 12, 31));
    dateEdit->setDate(QDate(2001, 2, 3));
    QTest::keyClick(dateEdit, Qt::Key_Return);
    QTRY_COMPARE(grid.cellText(2, 6), QStringLiteral("2001-02-03"));
    clickRow(grid, 0);
    check.setSql(QStringLiteral("select AC01, AD01 from V_A where AIID=3"));
    check.open();
    QCOMPARE(check.number(0, 0), 2.0);
    QCOMPARE(check.number(0, 1), DateToDays(QDate(2001, 2, 3)));
}

void TestGrid::refusedPostKeepsTheRowInEditing()
{
    GridDb db(QStringLiteral("grid_refuse"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    q.setSql(QStringLiteral("select AIID, AS02 from V_A"));
    q.open();
    DbGrid grid;
    grid.setDataSet(&q);   // columns made from the fields
    QCOMPARE(grid.columns().size(), 2);
    QCOMPARE(grid.columns()[1].field, QStringLiteral("AS02"));
    grid.setEditable(true);
    QVERIFY(showGrid(grid, 400, 300));
    QAbstractItemModel *m = grid.model();

    clickRow(grid, 1);
    QVERIFY(m->setData(m->index(1, 1), QVariant()));   // AS02 is not null in the table
    QCOMPARE(q.state(), Query::State::Edit);
    clickRow(grid, 3);
    QTRY_COMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(q.state(), Query::State::Edit);
    QCOMPARE(q.recNo(), 1);
    const QStringList errors = m_msgs.texts(Messages::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QStringLiteral("update V_A set AS02=? where AIID=?")));

    // mended, the row posts on leaving
    QVERIFY(m->setData(m->index(1, 1), QStringLiteral("y")));
    clickRow(grid, 3);
    QCOMPARE(q.state(), Query::State::Browse);
    QCOMPARE(q.recNo(), 3);
    // Escape gives up an edit
    QVERIFY(m->setData(m->index(3, 1), QStringLiteral("z")));
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(q.state(), Query::State::Browse);
    QCOMPARE(grid.cellText(3, 1), QStringLiteral("a"));
    Query check(nullptr, db.conn.get());
    check.setSql(QStringLiteral("select AS02 from V_A order by AIID"));
    check.open();
    QCOMPARE(check.text(1, 0), QStringLiteral("y"));
    QCOMPARE(check.text(3, 0), QStringLiteral("a"));
}

void TestGrid::insertedRowAppearsAndIsPosted()
{
    GridDb db(QStringLiteral("grid_insert"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    DbGrid grid;
    bindRecords(q, grid);
    grid.setEditable(true);
    QVERIFY(showGrid(grid, 800, 400));
    grid.titleClick(2);   // sorted: the new row still comes at the end
    QAbstractItemModel *m = grid.model();

    q.append();
    QCOMPARE(m->rowCount(), 9);
    QCOMPARE(grid.rowCount(), 8);
    QCOMPARE(grid.currentIndex().row(), 8);
    QCOMPARE(grid.datasetRow(8), -1);
    QCOMPARE(m->headerData(8, Qt::Vertical).toString(), QStringLiteral("*"));
    QVERIFY(m->setData(m->index(8, 1), QStringLiteral("新档案")));
    QVERIFY(m->setData(m->index(8, 2), QStringLiteral("42")));
    QCOMPARE(grid.cellText(8, 1), QStringLiteral("新档案"));
    QCOMPARE(q.state(), Query::State::Insert);

    clickRow(grid, 0);
    QCOMPARE(q.state(), Query::State::Browse);
    QCOMPARE(m->rowCount(), 9);
    QCOMPARE(grid.rowCount(), 9);
    QCOMPARE(grid.cellText(8, 1), QStringLiteral("新档案"));
    QCOMPARE(grid.datasetRow(8), 8);
    QCOMPARE(q.recNo(), grid.datasetRow(0));
    Query check(nullptr, db.conn.get());
    check.setSql(QStringLiteral("select AI01 from V_A where AS01='新档案'"));
    check.open();
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.number(0, 0), 42.0);

    // cancelling an append removes the row again; deleting a row removes it from the view
    q.append();
    QCOMPARE(m->rowCount(), 10);
    q.cancel();
    QCOMPARE(m->rowCount(), 9);
    const int key = grid.cellText(0, 0).toInt();
    q.moveTo(grid.datasetRow(0));
    q.deleteCurrent();
    QCOMPARE(grid.rowCount(), 8);
    QVERIFY(!shownKeys(grid).contains(key));
    for (int r = 0; r < grid.rowCount(); ++r)
        QCOMPARE(grid.viewRow(grid.datasetRow(r)), r);
}

void TestGrid::storedLayoutSurvivesAChangedColumnSet()
{
    QTemporaryDir dir;
    QSettings s(dir.path() + QStringLiteral("/pemo120.ini"), QSettings::IniFormat);
    const auto cols = [](const QStringList &fields) {
        QList<DbGridColumn> list;
        for (const QString &f : fields) {
            DbGridColumn c;
            c.field = f;
            c.title = f;
            list << c;
        }
        return list;
    };
    {
        DbGrid grid;
        grid.setColumns(cols({QStringLiteral("AS01"), QStringLiteral("AS02"), QStringLiteral("AS03"), QStringLiteral("AS04")}));
        grid.horizontalHeader()->moveSection(3, 0);   // AS04 first
        grid.setColumnVisible(1, false);              // AS02 hidden
        grid.setColumnWidth(2, 140);                  // AS03 wider
        GridAppearance a = grid.appearance();
        a.selectedColour = QColor(119, 77, 125);
        a.titleColour = QColor(249, 237, 252);
        a.sumRow = true;
        a.rowNumbers = true;
        a.title3D = false;
        a.titleHeight = 33;
        grid.setAppearance(a);
        grid.saveSettings(s, QStringLiteral("frm_test/dbgrid01"));
    }
    {
        DbGrid same;
        same.setColumns(cols({QStringLiteral("AS01"), QStringLiteral("AS02"), QStringLiteral("AS03"), QStringLiteral("AS04")}));
        same.restoreSettings(s, QStringLiteral("frm_test/dbgrid01"));
        QCOMPARE(same.visualOrder(), QList<int>({3, 0, 1, 2}));
        QVERIFY(same.isColumnHidden(1));
        QVERIFY(!same.columns()[1].visible);
        QCOMPARE(same.columnWidth(2), 140);
        QCOMPARE(same.columns()[2].width, 140);
        const GridAppearance a = same.appearance();
        QCOMPARE(a.selectedColour, QColor(119, 77, 125));
        QCOMPARE(a.titleColour, QColor(249, 237, 252));
        QVERIFY(a.sumRow && a.rowNumbers && !a.title3D);
        QCOMPARE(a.titleHeight, 33);
    }
    {
        // field names in another case, AS02 gone, AS09 new in the middle
        DbGrid changed;
        changed.setColumns(cols({QStringLiteral("as01"), QStringLiteral("AS03"), QStringLiteral("AS09"), QStringLiteral("AS04")}));
        changed.restoreSettings(s, QStringLiteral("frm_test/dbgrid01"));
        QCOMPARE(changed.visualOrder(), QList<int>({3, 0, 2, 1}));   // AS04, AS01, AS09, AS03
        QCOMPARE(changed.columnWidth(1), 140);
        QCOMPARE(changed.columnWidth(2), 75);
        for (int c = 0; c < 4; ++c)
            QVERIFY(!changed.isColumnHidden(c));
    }
    {
        // a group never written leaves the design alone
        DbGrid fresh;
        fresh.setColumns(cols({QStringLiteral("AS01"), QStringLiteral("AS02")}));
        fresh.restoreSettings(s, QStringLiteral("frm_other/dbgrid01"));
        QCOMPARE(fresh.visualOrder(), QList<int>({0, 1}));
        QCOMPARE(fresh.appearance().selectedColour, QColor(0, 0, 128));
    }
}

void TestGrid::exportIsAsShown()
{
    GridDb db(QStringLiteral("grid_export"));
    QVERIFY2(db.ok, qPrintable(db.error));
    makeRecords(db);
    Query q(nullptr, db.conn.get());
    q.setSql(QStringLiteral("select * from V_A"));
    q.setFetchBlock(3);
    q.open();
    DbGrid grid;
    grid.setColumns(recordColumns());
    grid.setDataSet(&q);
    grid.setColumnVisible(0, false);
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(6), 0);   // date first
    grid.titleClick(3);   // AF01 descending

    const GridExportTable t = grid.exportTable();
    QCOMPARE(t.rowCount, 8);
    QCOMPARE(t.titles, QStringList({QStringLiteral("标题AD01"), QStringLiteral("标题AS01"), QStringLiteral("标题AI01"),
                                    QStringLiteral("标题AF01"), QStringLiteral("标题AC01"), QStringLiteral("标题AC02")}));
    QCOMPARE(t.kinds, QList<char>({'D', 'S', 'N', 'N', 'S', 'N'}));
    // first row: AF01 10 (AIID 4)
    QCOMPARE(t.cell(0, 0), QStringLiteral("2021-01-01"));
    QCOMPARE(t.cell(0, 1), QStringLiteral("B"));
    QCOMPARE(t.cell(0, 3), QStringLiteral("10"));
    QCOMPARE(t.cell(0, 4), QString());
    QCOMPARE(t.cell(1, 4), QStringLiteral("公开"));   // AIID 7, AF01 7.75
    QCOMPARE(t.cell(1, 1), QStringLiteral("O'Brien"));
    bool null = false;
    QCOMPARE(t.number(1, 3, &null), 7.75);
    QVERIFY(!null);
    t.number(7, 3, &null);   // nulls come last in descending order
    QVERIFY(null);
}

void TestGrid::rowsArriveWhileReading()
{
    GridDb db(QStringLiteral("grid_fetch"));
    QVERIFY2(db.ok, qPrintable(db.error));
    db.exec(QStringLiteral("create table V_A (AIID integer primary key autoincrement, AS01 varchar(50), AI01 integer)"));
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<50000) "
                           "insert into V_A(AS01, AI01) select 'r'||(i%977), i%13 from n"));
    Query q(nullptr, db.conn.get());
    q.setSql(QStringLiteral("select * from V_A"));
    q.setFetchBlock(100);
    DbGrid grid;
    grid.setDataSet(&q);
    GridAppearance a = grid.appearance();
    a.sumRow = true;
    grid.setAppearance(a);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    q.open();
    QCOMPARE(grid.rowCount(), 100);
    QCOMPARE(grid.columns().size(), 3);
    const int resetsAtOpen = resets.count();
    bool has = false;
    QCOMPARE(grid.footerSum(2, &has), 591.0);   // sum of i%13 for i = 1..100
    QSignalSpy finished(&q, &Query::fetchFinished);
    QTRY_VERIFY(q.fetchedAll());
    QCOMPARE(grid.rowCount(), 50000);
    QCOMPARE(resets.count(), resetsAtOpen);   // rows were inserted, never reset
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(grid.cellText(49999, 0), QStringLiteral("50000"));
    // sums followed the arriving rows in a single pass
    QCOMPARE(grid.footerSum(2, &has), 299991.0);
    QCOMPARE(grid.footerPasses(), 1);

    // a sort before the rest has arrived reads it first
    q.open();
    QCOMPARE(grid.rowCount(), 100);
    grid.titleClick(1);
    QCOMPARE(grid.rowCount(), 50000);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("r99"));
    QCOMPARE(grid.cellText(49999, 1), QStringLiteral("r0"));
}

// The record table and a code table of the supplied database: upper-case columns over
// the lower-case names PostgreSQL returns, dates as timestamps there and day numbers in
// SQLite, codes shown by name, and an edit written back.
void TestGrid::suppliedDatabaseOnBothEngines()
{
    RUVO_ENGINE_FIXTURE(f);
    setMessages(&m_msgs);
    const QString mode = f->mode();
    const auto date = [&](int y, int m, int d) { return DateToSqlNumber(mode, QDate(y, m, d)); };
    f->sql(QStringLiteral("insert into V_A(AS01,AI01,AC10,AD01) values('乙',3,2,%1)").arg(date(2021, 5, 6)));
    f->sql(QStringLiteral("insert into V_A(AS01,AI01,AC10,AD01) values('甲',1,1,%1)").arg(date(2019, 1, 31)));
    f->sql(QStringLiteral("insert into V_A(AS01,AI01,AC10,AD01) values('丙',NULL,NULL,%1)").arg(date(2020, 2, 29)));

    Query codes;
    PickList lent;
    QVERIFY(FillPickListFromQuery(lent, codes, QStringLiteral("select AC10, AC10NAME from V_AC10 order by AC10ORDER")));
    QList<DbGridColumn> cols;
    for (const char *field : {"AIID", "AS01", "AI01", "AC10", "AD01"}) {
        DbGridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = c.field;
        cols << c;
    }
    cols[3].pickList = lent;
    Query q;
    DbGrid grid;
    grid.setColumns(cols);
    grid.setDataSet(&q);
    grid.setEditable(true);
    QVERIFY(OpenQuery(q, QStringLiteral("select * from V_A a where 1=1 order by AIID")));
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("乙"));
    QCOMPARE(grid.cellText(0, 3), QStringLiteral("借出"));
    QCOMPARE(grid.cellText(1, 3), QStringLiteral("归还"));
    QCOMPARE(grid.cellText(2, 3), QString());
    QCOMPARE(grid.cellText(0, 4), QStringLiteral("2021-05-06"));
    QCOMPARE(grid.cellText(2, 4), QStringLiteral("2020-02-29"));

    grid.titleClick(4);   // AD01 descending
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("乙"));
    QCOMPARE(grid.cellText(1, 1), QStringLiteral("丙"));
    QCOMPARE(grid.cellText(2, 1), QStringLiteral("甲"));
    GridAppearance a = grid.appearance();
    a.sumRow = true;
    grid.setAppearance(a);
    QCOMPARE(grid.footerText(2), QStringLiteral("4"));

    // edit the row shown second (丙), leave it: the table has the values
    QAbstractItemModel *m = grid.model();
    grid.setCurrentIndex(m->index(1, 1));
    QCOMPARE(q.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("丙"));
    QVERIFY(m->setData(m->index(1, 1), QStringLiteral("O'Brien")));
    QVERIFY(m->setData(m->index(1, 3), QStringLiteral("2")));
    QVERIFY(m->setData(m->index(1, 4), QDate(2022, 12, 31)));
    grid.selectionModel()->setCurrentIndex(m->index(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(q.state(), Query::State::Browse);
    QVERIFY2(m_msgs.texts(Messages::Kind::Error).isEmpty(), qPrintable(m_msgs.last()));
    Query check;
    QVERIFY(OpenQuery(check, QStringLiteral("select AS01, AC10, AD01 from V_A where AD01>%1").arg(date(2022, 12, 30))));
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.fieldByName(QStringLiteral("AS01")).asString(), QStringLiteral("O'Brien"));
    QCOMPARE(check.fieldByName(QStringLiteral("AC10")).asInteger(), 2);
    QCOMPARE(check.fieldByName(QStringLiteral("AD01")).asDateTime().date(), QDate(2022, 12, 31));
    QCOMPARE(grid.cellText(1, 3), QStringLiteral("借出"));
    QCOMPARE(grid.cellText(1, 4), QStringLiteral("2022-12-31"));
}

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
