// The appearance dialog with its themes and the column dialog, alone and as a browse
// screen opens them.

#include <QtTest>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "common/base_var.h"
#include "forms/base_dbsingle.h"
#include "forms/sys_coldisplay.h"
#include "forms/sys_uiset.h"
#include "common/base_func.h"
#include "test_support.h"

#include <QHeaderView>

namespace {

const QColor kFace(236, 233, 216);
const QColor kWindow(255, 255, 255);

// A minimal browse screen whose grid has three columns, AS01 to AS03, each titled 题名 plus its
// field. The tests open the appearance and column dialogs through its own actions, and reuse one
// object name to check that a second Screen reads back what the first saved.
class Screen : public Tfrm_base_dbsingle
{
public:
    explicit Screen(const QString &name)
    {
        setObjectName(name);
        QList<DbGridColumn> cols;
        for (const char *f : {"AS01", "AS02", "AS03"}) {
            DbGridColumn c;
            c.field = QString::fromLatin1(f);
            c.title = QStringLiteral("题名") + c.field;
            cols << c;
        }
        // The columns are in place before FormCreate runs; screenColumnsPersist expects a fresh
        // Screen to show the saved visibility for exactly these three columns.
        dbgrid1->setColumns(cols);
        FormCreate();
    }
};

// Queues f to run once the event loop spins, which happens inside the modal dialog's exec started
// by the action. QTRY_VERIFY waits until a modal widget is active, then hands it to f. Callers
// queue f before triggering the action, since a modal exec does not return until the dialog
// closes.
template<typename F>
void onModal(F f)
{
    QTimer::singleShot(0, qApp, [f] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        f(QApplication::activeModalWidget());
    });
}

// Reads each column's visible flag in grid order, e.g. {true, false, true} after the second column
// is unchecked in the dialog.
QList<bool> visibility(const DbGrid *g)
{
    QList<bool> l;
    for (const DbGridColumn &c : g->columns())
        l << c.visible;
    return l;
}

}

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a theme index with its expected name and colours. The single rows colour is
    // expected for the odd, even, sum and control colours alike, and title3D is true only for the
    // first two themes. Indexes 0 to 5 match the six entries the dialog's combo lists.
    void themes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("rows");
        QTest::addColumn<QColor>("selected");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("title3D");
        QTest::newRow("经典") << 0 << "经典" << kFace << kWindow << QColor(85, 100, 139) << kFace << true;
        QTest::newRow("蓝色") << 1 << "蓝色" << kFace << kWindow << QColor(85, 100, 139) << QColor(220, 226, 241) << true;
        QTest::newRow("绿色") << 2 << "绿色" << kFace << QColor(235, 244, 216) << QColor(155, 187, 89) << QColor(214, 226, 186) << false;
        QTest::newRow("紫色") << 3 << "紫色" << QColor(249, 237, 252) << QColor(253, 246, 255) << QColor(119, 77, 125)
                            << QColor(249, 237, 252) << false;
        QTest::newRow("橙色") << 4 << "橙色" << kFace << QColor(255, 251, 244) << QColor(255, 176, 58) << QColor(255, 242, 222) << false;
        QTest::newRow("灰色") << 5 << "灰色" << kFace << QColor(242, 242, 242) << QColor(156, 156, 156) << QColor(213, 213, 213) << false;
    }
    void themes()
    {
        QFETCH(int, theme);
        QFETCH(QString, name);
        QFETCH(QColor, title);
        QFETCH(QColor, rows);
        QFETCH(QColor, selected);
        QFETCH(QColor, window);
        QFETCH(bool, title3D);
        QCOMPARE(UiThemeNames().at(theme), name);

        // The settings are seeded apart from the theme's values so the comparisons show which
        // fields ApplyUiTheme overwrites. flat=false and the inverted title3D must be replaced,
        // while titleHeight 44, rowNumbers and sumRow must come through unchanged.
        UiSettings s;
        s.flat = false;
        s.title3D = !title3D;
        s.titleHeight = 44;
        s.rowNumbers = true;
        s.sumRow = true;
        // This 20-point title font must be replaced. Both fonts come back displayed as 宋体_10, and
        // the body font has a pixel size of 13.
        s.titleFont = QFont(QStringLiteral("Noto Sans"), 20);
        QVERIFY(ApplyUiTheme(theme, s, kFace, kWindow));
        QCOMPARE(s.titleColour, title);
        QCOMPARE(s.oddColour, rows);
        QCOMPARE(s.evenColour, rows);
        QCOMPARE(s.sumColour, rows);
        QCOMPARE(s.controlColour, rows);
        QCOMPARE(s.selectedColour, selected);
        QCOMPARE(s.windowColour, window);
        QCOMPARE(s.title3D, title3D);
        QVERIFY(s.flat);
        QCOMPARE(FontDisplayText(s.titleFont), QStringLiteral("宋体_10"));
        QCOMPARE(FontDisplayText(s.font), QStringLiteral("宋体_10"));
        QCOMPARE(s.font.pixelSize(), 13);
        // What a theme does not preset stays.
        QCOMPARE(s.titleHeight, 44);
        QVERIFY(s.rowNumbers);
        QVERIFY(s.sumRow);
    }

    // Indexes outside 0..5, here -1 and 6, return false and leave the settings untouched, shown by
    // titleColour staying red.
    void unknownTheme()
    {
        UiSettings s;
        s.titleColour = Qt::red;
        QVERIFY(!ApplyUiTheme(-1, s, kFace, kWindow));
        QVERIFY(!ApplyUiTheme(6, s, kFace, kWindow));
        QCOMPARE(s.titleColour, QColor(Qt::red));
    }

    // Drives Tfrm_sys_uiset over a bare grid and three colour holders. The dialog reads the grid
    // appearance and the holders when it opens, and writes both back only when confirmed.
    void dialogThemesAndConfirm()
    {
        DbGrid grid;
        GridAppearance a = grid.appearance();
        a.titleColour = QColor(1, 1, 1);
        a.rowHeight = 30;
        a.sumRow = true;
        grid.setAppearance(a);
        ColourHolder sel{QStringLiteral("edtColorS"), QString(), QColor(0, 0, 128)};
        ColourHolder bg1{QStringLiteral("edtColorbg1"), QString(), QColor(9, 9, 9)};
        ColourHolder bg2{QStringLiteral("edtColorbg2"), QString(), QColor(8, 8, 8)};
        // Here the theme's face colour is the application's button colour, not kFace. The 经典 step
        // below expects it as both the title colour and bg1's colour.
        const QColor face = QApplication::palette().color(QPalette::Button);

        {
            Tfrm_sys_uiset d(&grid, sel, bg1, bg2);
            QCOMPARE(d.windowTitle(), QStringLiteral("设置界面颜色与风格"));
            // The dialog's window takes bg1's colour (9,9,9). The combo opens with no theme
            // selected (index -1), so opening the dialog applies nothing.
            QCOMPARE(d.palette().color(QPalette::Window), QColor(9, 9, 9));
            QCOMPARE(d.dbdlgColorTT->colour(), QColor(1, 1, 1));
            QCOMPARE(d.dbdlgColorTS->colour(), QColor(0, 0, 128));
            QVERIFY(d.chkTsum->isChecked());
            QCOMPARE(d.dbspHeight->maximum(), 80);
            QCOMPARE(d.dbcb1->count(), 6);
            QCOMPARE(d.dbcb1->currentIndex(), -1);
            // "紫色", then one item changed by hand before "确定".
            d.dbcb1->setCurrentIndex(3);
            QCOMPARE(d.dbdlgColorTT->colour(), QColor(249, 237, 252));
            QCOMPARE(d.dbdlgFontTT->text(), QStringLiteral("宋体_10"));
            // Edits made by hand after the theme choice win. The title height becomes 40 and the
            // sum row goes off, while the rowHeight of 30, set before opening, is kept.
            d.dbspHeight->setValue(40);
            d.chkTsum->setChecked(false);
            d.btn1->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // After 确定, the purple theme reaches both the grid and the holders. sel gets the selected
        // colour 119,77,125, bg1 the window colour 249,237,252, and bg2 the rows colour
        // 253,246,255.
        a = grid.appearance();
        QCOMPARE(a.titleColour, QColor(249, 237, 252));
        QCOMPARE(a.oddColour, QColor(253, 246, 255));
        QCOMPARE(a.footerColour, QColor(253, 246, 255));
        QCOMPARE(a.selectedColour, QColor(119, 77, 125));
        QVERIFY(!a.title3D);
        QVERIFY(a.flat);
        QCOMPARE(a.titleHeight, 40);
        QCOMPARE(a.rowHeight, 30);
        QVERIFY(!a.sumRow);   // the sum row is switched off
        QCOMPARE(sel.colour, QColor(119, 77, 125));
        QCOMPARE(bg1.colour, QColor(249, 237, 252));
        QCOMPARE(bg2.colour, QColor(253, 246, 255));

        // "经典" afterwards restores the face-coloured title row and 3D titles.
        {
            // Reopening shows the stored title height of 40. Choosing 经典 and calling btn1Click
            // directly brings back the face-coloured title row in the grid and bg1, and turns 3D
            // titles on.
            Tfrm_sys_uiset d(&grid, sel, bg1, bg2);
            QCOMPARE(d.dbspHeight->value(), 40);
            d.dbcb1->setCurrentIndex(0);
            d.btn1Click();
        }
        QCOMPARE(grid.appearance().titleColour, face);
        QVERIFY(grid.appearance().title3D);
        QCOMPARE(bg1.colour, face);

        // "取消" changes nothing, whatever was chosen.
        {
            // After 灰色 is chosen and row numbers are ticked, cancelling leaves the grid and
            // holders as 经典 left them. sel keeps 85,100,139, the 经典 selected colour.
            Tfrm_sys_uiset d(&grid, sel, bg1, bg2);
            d.dbcb1->setCurrentIndex(5);
            d.chkTno->setChecked(true);
            d.btn2->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        QCOMPARE(grid.appearance().titleColour, face);
        QVERIFY(!grid.appearance().rowNumbers);
        QCOMPARE(sel.colour, QColor(85, 100, 139));
    }

    // The chooser hooks are static, so the scope guard resets both to null even when a check
    // fails, and later tests do not meet these stubs.
    void selectorsUseTheirChoosers()
    {
        const auto restore = qScopeGuard([] {
            ColourSelector::chooser = nullptr;
            FontSelector::chooser = nullptr;
        });
        ColourSelector c;
        c.setColour(Qt::red);
        QColor offered;
        // The chooser receives the current colour (red), and what it returns becomes the new
        // colour. An invalid QColor, as the cancelling stub below returns, leaves green in place.
        ColourSelector::chooser = [&](const QColor &cur, QWidget *) {
            offered = cur;
            return QColor(Qt::green);
        };
        c.click();
        QCOMPARE(offered, QColor(Qt::red));
        QCOMPARE(c.colour(), QColor(Qt::green));
        ColourSelector::chooser = [](const QColor &, QWidget *) { return QColor(); };   // cancelled
        c.click();
        QCOMPARE(c.colour(), QColor(Qt::green));

        FontSelector fs;
        fs.setSelectedFont(UiThemeFont());
        // The font chooser edits the font in place and returns true to accept. The button text
        // then shows family_pointsize, here Noto Serif CJK SC_12.
        FontSelector::chooser = [](QFont &f, QWidget *) {
            f = QFont(QStringLiteral("Noto Serif CJK SC"), 12);
            return true;
        };
        fs.click();
        QCOMPARE(fs.text(), QStringLiteral("Noto Serif CJK SC_12"));
    }

    void columnDialog()
    {
        const QStringList captions = {QStringLiteral("题名"), QStringLiteral("年度"), QStringLiteral("页数")};
        // The arguments are the window colour, the list's base colour, the captions, and the
        // indexes to pre-check; here items 0 and 2 start checked.
        Tfrm_sys_coldisplay d(QColor(1, 2, 3), QColor(4, 5, 6), captions, {0, 2});
        QCOMPARE(d.windowTitle(), QStringLiteral("设置表格显示列"));
        QCOMPARE(d.palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(d.CheckListBox1->palette().color(QPalette::Base), QColor(4, 5, 6));
        QCOMPARE(d.CheckListBox1->count(), 3);
        QCOMPARE(d.CheckListBox1->item(1)->text(), QStringLiteral("年度"));
        QCOMPARE(d.checkedIndexes(), QList<int>({0, 2}));
        QCOMPARE(d.chk1->text(), QStringLiteral("全选"));
        d.chk1->click();   // on: every item
        QCOMPARE(d.checkedIndexes(), QList<int>({0, 1, 2}));
        d.chk1->click();   // off: none
        QCOMPARE(d.checkedIndexes(), QList<int>());
        // 全选 is off again after its second click, yet checking one item by hand still works,
        // giving {1} only.
        d.CheckListBox1->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(d.checkedIndexes(), QList<int>({1}));
    }

    // The browse screen's "设置表格显示列": exactly the checked columns stay visible,
    // cancel changes nothing, and no visible column at all survives a restart.
    void screenColumnsPersist()
    {
        // Settings go to a file in a fresh temporary folder. The screen is shown and closed before
        // a second Screen with the same name reads them back.
        QTemporaryDir dir;
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        {
            Screen s(QStringLiteral("frm_cols"));
            // The column dialog takes bg1's colour as its window colour, which the handler checks.
            s.edtColorbg1.colour = QColor(11, 12, 13);
            onModal([](QWidget *w) {
                auto *d = qobject_cast<Tfrm_sys_coldisplay *>(w);
                QVERIFY(d);
                QCOMPARE(d->palette().color(QPalette::Window), QColor(11, 12, 13));
                QCOMPARE(d->checkedIndexes(), QList<int>({0, 1, 2}));
                d->CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
                d->btnok->click();
            });
            s.actSetColDisplay->trigger();
            QCOMPARE(visibility(s.dbgrid1), QList<bool>({true, false, true}));

            onModal([](QWidget *w) {
                auto *d = qobject_cast<Tfrm_sys_coldisplay *>(w);
                QVERIFY(d);
                // Switching 全选 and then cancelling must leave the visibility from the first round
                // untouched.
                d->chk1->click();
                d->btncancel->click();
            });
            s.actSetColDisplay->trigger();
            QCOMPARE(visibility(s.dbgrid1), QList<bool>({true, false, true}));

            onModal([](QWidget *w) {
                auto *d = qobject_cast<Tfrm_sys_coldisplay *>(w);
                QVERIFY(d);
                // Forcing the box on first makes the next click switch everything off, whatever
                // state the box opened in. Confirming the empty list hides all three columns, and
                // that state survives the restart.
                d->chk1->setChecked(true);
                d->chk1->click();   // unchecks every item
                QVERIFY(d->checkedIndexes().isEmpty());
                d->btnok->click();
            });
            s.actSetColDisplay->trigger();
            QCOMPARE(visibility(s.dbgrid1), QList<bool>({false, false, false}));
            s.show();
            s.close();
        }
        Screen again(QStringLiteral("frm_cols"));
        QCOMPARE(visibility(again.dbgrid1), QList<bool>({false, false, false}));
    }

    // Switching the sum row off removes the footer row and stops computing sums.
    void sumRowOff()
    {
        // Needs a started data module and the S_USER table. The footer sum of IRADD over the
        // fixture's rows is expected to be 1.0.
        testing_support::Fixture f(QStringLiteral("0"));
        QVERIFY2(f.ok(), qPrintable(f.error()));
        QVERIFY(f.startDataModule());
        Query q;
        DbGrid grid;
        grid.setDataSet(&q);
        QVERIFY(OpenQuery(q, QStringLiteral("select SUSERID, IRADD, IRSET from S_USER")));
        GridAppearance a = grid.appearance();
        a.sumRow = true;
        grid.setAppearance(a);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(grid.footer()->isVisible());
        bool has = false;
        QCOMPARE(grid.footerSum(grid.columnIndexOfField(QStringLiteral("IRADD")), &has), 1.0);
        QVERIFY(has);

        ColourHolder sel{QStringLiteral("edtColorS"), QString(), QColor(0, 0, 128)};
        ColourHolder bg1{QStringLiteral("edtColorbg1"), QString(), QColor(Qt::lightGray)};
        ColourHolder bg2{QStringLiteral("edtColorbg2"), QString(), QColor(Qt::white)};
        {
            Tfrm_sys_uiset d(&grid, sel, bg1, bg2);
            QVERIFY(d.chkTsum->isChecked());
            d.chkTsum->setChecked(false);
            d.btn1Click();
        }
        QVERIFY(!grid.appearance().sumRow);
        QTRY_VERIFY(!grid.footer()->isVisible());
        // The value footerPasses reports must be the same before and after the query is reopened
        // and events are processed, once sumRow is off.
        const int passes = grid.footerPasses();
        QVERIFY(OpenQuery(q, QStringLiteral("select SUSERID, IRADD, IRSET from S_USER")));
        QCoreApplication::processEvents();
        QCOMPARE(grid.footerPasses(), passes);
    }

    // The browse screen's "设置界面颜色与风格" edits its grid and colour holders, and
    // they survive a restart.
    void screenAppearancePersists()
    {
        QTemporaryDir dir;
        App().settingsPath = dir.filePath(QStringLiteral("pemo120.ini"));
        {
            Screen s(QStringLiteral("frm_ui"));
            onModal([](QWidget *w) {
                auto *d = qobject_cast<Tfrm_sys_uiset *>(w);
                QVERIFY(d);
                // 绿色 maps onto the holders as in the theme table's row 2. sel takes the selected
                // colour 155,187,89, bg1 the window colour 214,226,186, bg2 the rows colour
                // 235,244,216, and the grid's odd rows take bg2's colour.
                d->dbcb1->setCurrentIndex(2);   // "绿色"
                d->btn1->click();
            });
            s.actSetUI->trigger();
            QCOMPARE(s.edtColorS.colour, QColor(155, 187, 89));
            QCOMPARE(s.edtColorbg1.colour, QColor(214, 226, 186));
            QCOMPARE(s.edtColorbg2.colour, QColor(235, 244, 216));
            QCOMPARE(s.dbgrid1->appearance().oddColour, QColor(235, 244, 216));
            s.show();
            s.close();
        }
        Screen again(QStringLiteral("frm_ui"));
        QCOMPARE(again.edtColorS.colour, QColor(155, 187, 89));
        QCOMPARE(again.edtColorbg1.colour, QColor(214, 226, 186));
        QCOMPARE(again.edtColorbg2.colour, QColor(235, 244, 216));
        QCOMPARE(again.dbgrid1->appearance().oddColour, QColor(235, 244, 216));
        // The 绿色 theme has flat titles, and that also has to survive the restart.
        QVERIFY(!again.dbgrid1->appearance().title3D);
    }
};

// QTEST_MAIN creates the QApplication that the dialogs, palette lookups and onModal's qApp timer
// all depend on.
QTEST_MAIN(TestAppearance)
#include "test_appearance.moc"
