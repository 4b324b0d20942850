/*
 * Implements the main record-browsing window on top of Tfrm_base_dbsingle. The constructor creates
 * the actions, then the menus, then the layout: a tree on the left and, for each category, a panel
 * with a read-only grid above an attachment list, plus a query band. The per-category widgets sit
 * in m_cat, indexed by Category::index, and CurrentCategory names the one on screen. FormShow
 * loads the catalogue into those widgets, applies the user's rights and may run the record query.
 * An action is enabled only when its right, if any, is granted and it is not in m_unavailable.
 * Check marks, splitter sizes and every grid are stored under the "frm_V_A_main" settings group.
 */
#include "browser/V_A_main.h"

#include "common/base_var.h"
#include "browser/main_context.h"
#include "browser/query_date_edit.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/field_catalogue.h"
#include "forms/screen_settings.h"
#include "forms/sys_coldisplay.h"
#include "forms/sys_uiset.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The grid columns of a category, in their fixed order (AS02 stands after AS07).
QStringList GridFieldOrder()
{
    // The resulting order is AS01, AS03 to AS07, AS02, AS08 to AS15, AS50, and then every code
    // from FieldCodes that does not start with "AS", in that list's order.
    QStringList l;
    l << QStringLiteral("AS01");
    // The number is padded to two digits, so 3 gives "AS03".
    for (int i = 3; i <= 7; ++i)
        l << QStringLiteral("AS%1").arg(i, 2, 10, QLatin1Char('0'));
    l << QStringLiteral("AS02");
    for (int i = 8; i <= 15; ++i)
        l << QStringLiteral("AS%1").arg(i, 2, 10, QLatin1Char('0'));
    l << QStringLiteral("AS50");
    for (const QString &f : FieldCodes())
        if (!f.startsWith(QLatin1String("AS")))
            l << f;
    return l;
}

// Index i of both tables belongs to actPrint(i+1) and actPrint(i+1)Set.
const char *const kPrintCaptions[10] = {"收文处理单打印", "发文处理单打印", "归档文件目录打印", "归档文件目录打印(2015版)",
                                        "归档文件目录封面打印", "打印六", "打印七", "打印八", "打印九", "打印条码"};
const char *const kPrintSetCaptions[10] = {"收文处理单打印模板设置", "发文处理单打印模板设置", "归档文件目录打印模板设置",
                                           "归档文件目录打印(2015版)设置", "归档文件目录封面打印设置", "打印六设置",
                                           "打印七设置", "打印八设置", "打印九设置", "打印条码设置"};

} // namespace

Tfrm_V_A_main::Tfrm_V_A_main(QWidget *parent)
    : Tfrm_base_dbsingle(parent)
{
    setObjectName(QStringLiteral("frm_V_A_main"));
    // Only the file name is kept; actCloseExecute compares it.
    programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The order of these calls matters: the menus take the actions, and the layout binds pmEdit,
    // pmBin and pmTree to its widgets, so each step needs the one before it.
    buildActions();
    m_context = new MainWindowContext(this);
    buildToolBarAndMenus();
    buildLayout();
    // Qry1 shows its first rows at once and reads the rest while the window stays usable.
    Qry1->setFetchBlock(200);
    connect(Qry1, &Query::afterScroll, this, &Tfrm_V_A_main::Qry1AfterScroll);
    // m_uiBuilt is set before FormCreate, because the settings restore that FormCreate triggers
    // reads the category panels only when the flag is true.
    m_uiBuilt = true;
    FormCreate();
}

Tfrm_V_A_main::~Tfrm_V_A_main()
{
    // The settings are stored when the window goes, if closing did not store them.
    if (!m_closed)
        saveScreenSettings();
}

const Category &Tfrm_V_A_main::currentCategory() const
{
    // An unknown code falls back to the first category, so callers always get a category.
    const Category *c = CategoryByCode(CurrentCategory);
    return c ? *c : Categories().first();
}

Tfrm_V_A_main::CategoryControls &Tfrm_V_A_main::controls(const QString &code)
{
    const Category *c = CategoryByCode(code);
    // An unknown code uses slot 0, the same fallback as currentCategory.
    return m_cat[c ? c->index : 0];
}

const Tfrm_V_A_main::CategoryControls &Tfrm_V_A_main::controls(const QString &code) const
{
    const Category *c = CategoryByCode(code);
    return m_cat[c ? c->index : 0];
}

DbGrid *Tfrm_V_A_main::categoryGrid(const QString &code) const
{
    return controls(code).grid;
}

QListWidget *Tfrm_V_A_main::attachmentList(const QString &code) const
{
    return controls(code).lv;
}

QComboBox *Tfrm_V_A_main::codeCombo(const QString &code, const QString &field) const
{
    // The combos are keyed by the upper-case field code. A field without a combo gives null.
    return controls(code).combos.value(field.toUpper());
}

QMap<QString, QStringList> Tfrm_V_A_main::CodePickLists(const QString &code) const
{
    QMap<QString, QStringList> lists;
    const CategoryControls &cc = controls(code);
    // Maps each code field to the lines of its combo's pick list.
    for (auto it = cc.combos.cbegin(); it != cc.combos.cend(); ++it)
        lists.insert(it.key(), ComboPickLines(it.value()));
    return lists;
}

// ------------------------------------------------------------------------ creation

QAction *Tfrm_V_A_main::makeAction(const QString &name, const QString &caption, const QString &category,
                                   const QKeySequence &shortcut, const QString &hint)
{
    // The action is owned by the window and added to its actions(), so ApplyUserRights goes
    // through it.
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    // The "category" property tags the group an action belongs to (ATable, Bin, Borrow, Print or
    // Set).
    a->setProperty("category", category);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    addAction(a);
    return a;
}

void Tfrm_V_A_main::buildActions()
{
    const QString atable = QStringLiteral("ATable");
    const QString bin = QStringLiteral("Bin");
    const QString borrow = QStringLiteral("Borrow");
    const QString print = QStringLiteral("Print");
    const QString set = QStringLiteral("Set");

    actAdd->setProperty("category", atable);
    actEdit->setProperty("category", atable);
    actDel->setProperty("category", atable);
    actExport->setProperty("category", atable);

    // The base's first four custom buttons (tlbCust1 .. tlbCust4) carry 附件, 导入, 批修 and 统计.
    auto custom = [](QAction *a, const QString &name, const QString &caption, const QString &category,
                     const QString &hint = QString()) {
        a->setObjectName(name);
        a->setText(caption);
        a->setProperty("category", category);
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        // The base's custom actions are made visible.
        a->setVisible(true);
        return a;
    };
    actBin = custom(actCust[0], QStringLiteral("actBin"), QStringLiteral("附件"), bin);
    actInput = custom(actCust[1], QStringLiteral("actInput"), QStringLiteral("导入"), atable);
    actBatchEdit = custom(actCust[2], QStringLiteral("actBatchEdit"), QStringLiteral("批修"), atable,
                          QStringLiteral("批量修改"));
    actSum = custom(actCust[3], QStringLiteral("actSum"), QStringLiteral("统计"), atable, QStringLiteral("表格统计"));
    actBatchDel = makeAction(QStringLiteral("actBatchDel"), QStringLiteral("批删"), atable);
    actRefresh = makeAction(QStringLiteral("actRefresh"), QStringLiteral("刷新"), atable);
    actBorrowOut = makeAction(QStringLiteral("actBorrowOut"), QStringLiteral("借阅"), borrow);
    actBorrowIn = makeAction(QStringLiteral("actBorrowIn"), QStringLiteral("归还"), borrow);
    actBorrowInfo = makeAction(QStringLiteral("actBorrowInfo"), QStringLiteral("历史"), borrow, {},
                               QStringLiteral("借阅归还历史记录"));
    actBorrowRemind = makeAction(QStringLiteral("actBorrowRemind"), QStringLiteral("提醒"), borrow);
    actClearQuery->setToolTip(QStringLiteral("清除所有条件"));
    actClearQuery->setStatusTip(QStringLiteral("清除所有条件"));
    // Makes ten print actions and ten template actions, named actPrint1 to actPrint10 and
    // actPrint1Set to actPrint10Set.
    for (int i = 0; i < 10; ++i) {
        actPrintN[i] = makeAction(QStringLiteral("actPrint%1").arg(i + 1), QString::fromUtf8(kPrintCaptions[i]), print);
        actPrintNSet[i] = makeAction(QStringLiteral("actPrint%1Set").arg(i + 1),
                                     QString::fromUtf8(kPrintSetCaptions[i]), print);
    }
    actBinAdd = makeAction(QStringLiteral("actBinAdd"), QStringLiteral("增加附件"), bin);
    actBinScan = makeAction(QStringLiteral("actBinScan"), QStringLiteral("扫描增加附件"), bin);
    actBinDel = makeAction(QStringLiteral("actBinDel"), QStringLiteral("删除附件"), bin);
    actBinAddBatch = makeAction(QStringLiteral("actBinAddBatch"), QStringLiteral("批量增加附件"), bin);
    actBinOpen = makeAction(QStringLiteral("actBinOpen"), QStringLiteral("打开附件"), bin);
    actBinSave = makeAction(QStringLiteral("actBinSave"), QStringLiteral("另存附件"), bin);
    actBinIcoB = makeAction(QStringLiteral("actBinIcoB"), QStringLiteral("大图标"), bin);
    actBinIcoS = makeAction(QStringLiteral("actBinIcoS"), QStringLiteral("小图标"), bin);
    actBinIcoL = makeAction(QStringLiteral("actBinIcoL"), QStringLiteral("列表"), bin);
    auto *icons = new QActionGroup(this);
    // The group makes the three view modes exclusive, and each one reapplies the attachment list's
    // look when triggered.
    for (QAction *a : {actBinIcoB, actBinIcoS, actBinIcoL}) {
        a->setCheckable(true);
        icons->addAction(a);
        connect(a, &QAction::triggered, this, &Tfrm_V_A_main::actBinIcoExecute);
    }
    // Large icons are the default until restoreMainSettings reads the stored check marks.
    actBinIcoB->setChecked(true);
    actBinSetDisplay = makeAction(QStringLiteral("actBinSetDisplay"), QStringLiteral("显示文件附件"), bin);
    actBinSetDisplay->setCheckable(true);
    actBinSetDisplay->setChecked(true);

    actSetSysname = makeAction(QStringLiteral("actSetSysname"), QStringLiteral("设置系统自定义名称"), set);
    actSetField = makeAction(QStringLiteral("actSetField"), QStringLiteral("设置字段（初次使用设置）"), set);
    actSetCode = makeAction(QStringLiteral("actSetCode"), QStringLiteral("设置选择下拉字段内容"), set);
    actSetEasy = makeAction(QStringLiteral("actSetEasy"), QStringLiteral("设置文本字段快捷录入"), set);
    actSetQuery = makeAction(QStringLiteral("actSetQuery"), QStringLiteral("设置显示查询条件"), set);
    actSetDisplayTree = makeAction(QStringLiteral("actSetDisplayTree"), QStringLiteral("显示树型层次"), set);
    actSetDisplayTree->setCheckable(true);
    actSetDisplayTree->setChecked(true);
    actSetTree = makeAction(QStringLiteral("actSetTree"), QStringLiteral("设置树型层次显示顺序"), set);
    actSetFtp = makeAction(QStringLiteral("actSetFtp"), QStringLiteral("设置附件FTP功能"), set);
    actSetDoQuery->setCheckable(true);

    connect(actRefresh, &QAction::triggered, this, &Tfrm_V_A_main::actRefreshExecute);
    connect(actSetDisplayTree, &QAction::triggered, this, &Tfrm_V_A_main::actSetDisplayTreeExecute);
    connect(actBinSetDisplay, &QAction::triggered, this, &Tfrm_V_A_main::actBinSetDisplayExecute);
    connect(actDoQuery, &QAction::triggered, this, &Tfrm_V_A_main::actDoQueryExecute);

    // The screens behind these actions are not part of this build yet: they stay
    // disabled until their screens switch them on.
    for (QAction *a : {actAdd, actEdit, actDel, actInput, actBatchEdit, actSum, actBatchDel, actBorrowOut, actBorrowIn,
                       actBorrowInfo, actBorrowRemind, actBinAdd, actBinScan, actBinDel, actBinAddBatch, actBinOpen,
                       actBinSave, actSetOrder, actSetSysname, actSetField, actSetCode, actSetEasy, actSetQuery,
                       actSetTree, actSetFtp, actPrintTable, mnuBak})
        m_unavailable.insert(a);
    // Every numbered print action and its template action starts unavailable as well.
    for (int i = 0; i < 10; ++i) {
        m_unavailable.insert(actPrintN[i]);
        m_unavailable.insert(actPrintNSet[i]);
    }

    // Rights and the actions each governs.
    auto names = [](std::initializer_list<const char *> l) {
        QStringList r;
        for (const char *n : l)
            r << QString::fromLatin1(n);
        return r;
    };
    // Each key is a right code checked through Session().has; its value lists the action object
    // names it governs.
    m_rightActions.insert(QStringLiteral("IRADD"), names({"actAdd"}));
    m_rightActions.insert(QStringLiteral("IREDIT"), names({"actEdit"}));
    m_rightActions.insert(QStringLiteral("IRDEL"), names({"actDel"}));
    m_rightActions.insert(QStringLiteral("IRBATCH"), names({"actBatchEdit"}));
    m_rightActions.insert(QStringLiteral("IR4"), names({"actBatchDel"}));
    m_rightActions.insert(QStringLiteral("IRINPUT"), names({"actInput"}));
    m_rightActions.insert(QStringLiteral("IREXPORT"), names({"actExport"}));
    // The print right covers actPrint and actPrintTable, and also the ten numbered prints and
    // their templates.
    QStringList printing = names({"actPrint", "actPrintTable"});
    for (int i = 1; i <= 10; ++i)
        printing << QStringLiteral("actPrint%1").arg(i) << QStringLiteral("actPrint%1Set").arg(i);
    m_rightActions.insert(QStringLiteral("IRPRINT"), printing);
    m_rightActions.insert(QStringLiteral("IRBORROW"),
                          names({"actBorrowOut", "actBorrowIn", "actBorrowInfo", "actBorrowRemind"}));
    // ApplyUserRights looks the names up with findChild, so a name that matches no action here is
    // skipped.
    m_rightActions.insert(QStringLiteral("IRSET"), names({"actSetOrder", "actSetField", "actSetFtp", "actSetUser",
                                                          "actSetQuery", "actSetCode", "actSetEasy", "actSetTree"}));
    m_rightActions.insert(QStringLiteral("IRBIN"), names({"actBinOpen", "actBin"}));
    m_rightActions.insert(QStringLiteral("IR1"), names({"actBinSave"}));
    m_rightActions.insert(QStringLiteral("IR2"), names({"actBinAdd", "actBinScan", "actBinAddBatch"}));
    m_rightActions.insert(QStringLiteral("IR3"), names({"actBinDel"}));
}

void Tfrm_V_A_main::buildToolBarAndMenus()
{
    QStyle *st = style();
    auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };
    actBin->setIcon(icon(QStyle::SP_DirLinkIcon));
    actInput->setIcon(icon(QStyle::SP_ArrowDown));
    actBatchEdit->setIcon(icon(QStyle::SP_FileDialogListView));
    actSum->setIcon(icon(QStyle::SP_FileDialogInfoView));
    actBatchDel->setIcon(icon(QStyle::SP_DialogDiscardButton));
    actRefresh->setIcon(icon(QStyle::SP_BrowserReload));
    actBorrowOut->setIcon(icon(QStyle::SP_ArrowRight));
    actBorrowIn->setIcon(icon(QStyle::SP_ArrowLeft));
    actBorrowInfo->setIcon(icon(QStyle::SP_FileDialogContentsView));
    actBorrowRemind->setIcon(icon(QStyle::SP_MessageBoxWarning));

    // Attachment menu, also the drop-down of "附件".
    pmBin = new QMenu(this);
    pmBin->setObjectName(QStringLiteral("pmBin"));
    pmBin->addAction(actBinAdd);
    pmBin->addAction(actBinScan);
    pmBin->addAction(actBinDel);
    pmBin->addAction(actBinAddBatch);
    pmBin->addSeparator();
    pmBin->addAction(actBinOpen);
    pmBin->addAction(actBinSave);
    pmBin->addSeparator();
    QMenu *arrange = pmBin->addMenu(QStringLiteral("排列图标"));
    arrange->addAction(actBinIcoB);
    arrange->addAction(actBinIcoS);
    arrange->addAction(actBinIcoL);
    // tlbCust1 carries actBin. Its menu opens on any click, so the button itself never triggers
    // actBin.
    if (QToolButton *b = toolButton(QStringLiteral("tlbCust1"))) {
        b->setMenu(pmBin);
        b->setPopupMode(QToolButton::InstantPopup);
    }

    // The tool bar after "附件", "导入", "批修", "统计", left to right, before "查询".
    addToolButton(actBatchDel, QStringLiteral("tlbCust5"), actQuery);
    addToolButton(actRefresh, QStringLiteral("tlbCust6"), actQuery);
    tbSep5 = addToolSeparator(QStringLiteral("tbSep5"), actQuery);
    addToolButton(actBorrowOut, QStringLiteral("tlbCust7"), actQuery);
    addToolButton(actBorrowIn, QStringLiteral("tlbCust8"), actQuery);
    addToolButton(actBorrowInfo, QStringLiteral("tlbCust9"), actQuery);
    addToolButton(actBorrowRemind, QStringLiteral("tlbCust10"), actQuery);
    tbSep3 = addToolSeparator(QStringLiteral("tbSep3"), actQuery);

    // Print menu: the ten prints, then their template set-ups.
    for (QAction *a : actPrintN)
        pmPrint->addAction(a);
    pmPrint->addSeparator();
    for (QAction *a : actPrintNSet)
        pmPrint->addAction(a);

    // Settings menu: the base's entries, then this window's.
    pmSet->addAction(actSetSysname);
    pmSet->addAction(actSetField);
    pmSet->addAction(actSetCode);
    pmSet->addAction(actSetEasy);
    pmSet->addAction(actBinSetDisplay);
    pmSet->addSeparator();
    pmSet->addAction(actSetQuery);
    pmSet->addSeparator();
    pmSet->addAction(actSetDisplayTree);
    pmSet->addAction(actSetTree);
    pmSet->addAction(actSetFtp);

    // Grid menu: add, edit and delete only.
    for (QAction *a : pmEdit->actions())
        if (a != actAdd && a != actEdit && a != actDel)
            pmEdit->removeAction(a);

    // Tree menu and the query band's menu.
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addAction(actSetTree);
    pmTree->addAction(actSetDisplayTree);
    pmQuery = new QMenu(this);
    pmQuery->setObjectName(QStringLiteral("pmQuery"));
    pmQuery->addAction(actSetQuery);
    bindPopupMenu(pnlQuery, pmQuery);
}

void Tfrm_V_A_main::buildCategoryPanel(const Category &c)
{
    // The category's controls are stored at its index, the same slot that controls() and
    // SwitchCategory use.
    CategoryControls &cc = m_cat[c.index];
    cc.pnl = new QWidget(pnlmain);
    cc.pnl->setObjectName(QStringLiteral("pnl") + c.code);
    auto *lay = new QVBoxLayout(cc.pnl);
    lay->setContentsMargins(0, 0, 0, 0);
    cc.body = new QSplitter(Qt::Vertical, cc.pnl);
    cc.body->setObjectName(QStringLiteral("splBody") + c.code);
    cc.body->setChildrenCollapsible(false);
    lay->addWidget(cc.body);

    cc.grid = new DbGrid(cc.body);
    cc.grid->setObjectName(QStringLiteral("dbgrid") + c.code);
    QList<DbGridColumn> cols;
    // Every column starts read-only, 75 pixels wide and left-aligned, in GridFieldOrder. Titles
    // come later from ApplyFieldCaptions, and visibility from ApplyColumnVisibility.
    for (const QString &f : GridFieldOrder()) {
        DbGridColumn col;
        col.field = f;
        col.width = 75;
        col.readOnly = true;
        col.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        cols << col;
    }
    cc.grid->setColumns(cols);
    cc.grid->setEditable(false);
    cc.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cc.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid opens the edit menu and the attachment list opens the attachment menu, and both are
    // shared by all categories.
    bindPopupMenu(cc.grid, pmEdit);
    bindTitleSort(cc.grid);
    connect(cc.grid, &DbGrid::rowDoubleClicked, this, &Tfrm_V_A_main::dbgrid1DblClick);
    cc.body->addWidget(cc.grid);

    cc.lv = new QListWidget(cc.body);
    cc.lv->setObjectName(QStringLiteral("lv") + c.code);
    bindPopupMenu(cc.lv, pmBin);
    cc.body->addWidget(cc.lv);
    // The grid takes any extra height, while the list keeps its own.
    cc.body->setStretchFactor(0, 1);
    cc.body->setStretchFactor(1, 0);
    cc.body->setSizes({400, 120});
    // handle(1) is the bar between the grid and the list. applyListDisplay hides it together with
    // the list.
    cc.spl = cc.body->handle(1);
    cc.spl->setObjectName(QStringLiteral("spl") + c.code);

    pnlmainLayout->addWidget(cc.pnl);
    // Every panel starts hidden, and SwitchCategory shows one of them.
    cc.pnl->hide();

    // Creates the category's query controls; BuildQueryPanel arranges them later.
    buildQueryControls(c);
}

void Tfrm_V_A_main::buildLayout()
{
    // The record area: the base grid stays hidden; the four category panels take its place.
    dbgrid1->hide();
    // dbgrid1 stays off screen but still holds the stored grid look, which applyGridLook copies to
    // the category grids.
    dbgrid1->setDataSet(nullptr);

    // The tree on the left, beside the record area.
    pnlTree = new QWidget(this);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    auto *tl = new QVBoxLayout(pnlTree);
    tl->setContentsMargins(0, 0, 0, 0);
    tv1 = new QTreeWidget(pnlTree);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setColumnCount(1);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setToolTip(QStringLiteral("点击树型层次节点进行相应查询"));
    tv1->setStatusTip(QStringLiteral("点击树型层次节点进行相应查询"));
    {
        // The selection stays visible when the tree loses the focus.
        QPalette p = tv1->palette();
        // The inactive highlight copies the active one, so the selected node looks the same with
        // or without the focus.
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
        tv1->setPalette(p);
    }
    tl->addWidget(tv1);
    bindPopupMenu(tv1, pmTree);
    connect(tv1, &QTreeWidget::itemExpanded, this, &Tfrm_V_A_main::tv1Expanding);
    connect(tv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *, int) { tv1Click(); });
    // A node at depth 4 uses the file pictures (2 and 3) and every other node the folder pictures
    // (0 and 1). The current node shows the second picture of its pair.
    connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur, QTreeWidgetItem *prev) {
        // A node shows its selected picture while it is the selected node.
        if (prev)
            prev->setIcon(0, m_images[nodeDepth(prev) == 4 ? 2 : 0]);
        if (cur)
            cur->setIcon(0, m_images[nodeDepth(cur) == 4 ? 3 : 1]);
    });
    QStyle *st = style();
    m_images[0] = st->standardIcon(QStyle::SP_DirClosedIcon);
    m_images[1] = st->standardIcon(QStyle::SP_DirOpenIcon);
    m_images[2] = st->standardIcon(QStyle::SP_FileIcon);
    m_images[3] = st->standardIcon(QStyle::SP_FileLinkIcon);

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    // replaceWidget puts the splitter where pnlmain was and returns the layout item that held
    // pnlmain, which is deleted here. pnlmain is then moved into the splitter.
    if (QLayout *outer = layout())
        delete outer->replaceWidget(pnlmain, splMain);
    splMain->addWidget(pnlTree);
    splMain->addWidget(pnlmain);
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    // The tree's width starts from m_treeWidth, and restoreMainSettings may set it again.
    splMain->setSizes({m_treeWidth, 800});
    spl111 = splMain->handle(1);
    spl111->setObjectName(QStringLiteral("spl111"));
    // The width is remembered only while the tree is shown and not squeezed to 0, so hiding the
    // tree keeps its last real width.
    connect(splMain, &QSplitter::splitterMoved, this, [this] {
        if (pnlTree->isVisible() && splMain->sizes().value(0) > 0)
            m_treeWidth = splMain->sizes().value(0);
    });

    for (const Category &c : Categories())
        buildCategoryPanel(c);
    // The four query panels are bands of the top bar, below the base's query band.
    for (const Category &c : Categories())
        addBand(m_cat[c.index].pnlQuery);
}

void Tfrm_V_A_main::FormCreate()
{
    Tfrm_base_dbsingle::FormCreate();   // restores the stored settings too
    // Builds the query panel of every category, category 01 last, and then shows 01.
    for (const QString &code : {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("01")})
        BuildQueryPanel(code);
    SwitchCategory(QStringLiteral("01"));
}

void Tfrm_V_A_main::FormShow()
{
    Tfrm_base_dbsingle::FormShow();
    // Showing the window clears m_closed, so the destructor saves again if the window goes without
    // a later close.
    m_closed = false;
    applyGridLook();
    ApplyTitle();
    ApplyControlColours();
    ApplyColumnVisibility();
    // Showing the window always returns to category 01, whatever was on screen before.
    SwitchCategory(QStringLiteral("01"));
    LoadCodeLists();
    ApplyFieldCaptions();
    BuildTreeRoots();
    ApplyUserRights();
    // The record query runs on show only when actSetDoQuery is checked.
    if (actSetDoQuery->isChecked())
        RunRecordQuery();
    // The tree and its splitter bar are shown or hidden together.
    pnlTree->setVisible(actSetDisplayTree->isChecked());
    spl111->setVisible(actSetDisplayTree->isChecked());
    applyListDisplay();
}

void Tfrm_V_A_main::FormClose()
{
    Tfrm_base_dbsingle::FormClose();   // stores the settings
    m_closed = true;
}

// ------------------------------------------------------------------------ categories

void Tfrm_V_A_main::SwitchCategory(const QString &code)
{
    const Category *c = CategoryByCode(code);
    if (!c)
        return;   // the tree only passes the four codes
    for (CategoryControls &cc : m_cat)
        cc.pnl->hide();
    // The base's query band is hidden, and only the chosen category's band is shown.
    pnlQuery->hide();
    for (const Category &o : Categories())
        m_cat[o.index].pnlQuery->setVisible(o.index == c->index);
    m_cat[c->index].pnl->show();
    // CurrentCategory changes last, after the widgets have been switched.
    CurrentCategory = c->code;
}

void Tfrm_V_A_main::ApplyTitle()
{
    setWindowTitle(App().sysTitle);
    QGuiApplication::setApplicationDisplayName(App().sysTitle);
    mnuEdit->setText(App().modCaption);
}

void Tfrm_V_A_main::ApplyControlColours()
{
    // Without a chosen colour, the palette's Base colour is used, so every control keeps its
    // normal background.
    const QColor colour = edtColorbg2.colour.isValid() ? edtColorbg2.colour : palette().color(QPalette::Base);
    auto paintBase = [&colour](QWidget *w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, colour);
        w->setPalette(p);
    };
    paintBase(tv1);
    {
        // The splitter bar paints its Window role, and autoFill is needed for that colour to show.
        QPalette p = spl111->palette();
        p.setColor(QPalette::Window, colour);
        spl111->setPalette(p);
        spl111->setAutoFillBackground(true);
    }
    for (CategoryControls &cc : m_cat) {
        for (QLineEdit *e : std::as_const(cc.edits))
            paintBase(e);
        for (QComboBox *b : std::as_const(cc.combos))
            paintBase(b);
        for (QueryDateEdit *d : std::as_const(cc.dateFrom))
            paintBase(d);
        for (QueryDateEdit *d : std::as_const(cc.dateTo))
            paintBase(d);
        paintBase(cc.dbedbinname);
        paintBase(cc.dbedbintext);
    }
}

void Tfrm_V_A_main::ApplyColumnVisibility()
{
    for (const Category &c : Categories()) {
        DbGrid *g = m_cat[c.index].grid;
        // Reads the field catalogue rows of this category's record table. A failed query leaves
        // that category's columns as they were.
        if (!OpenQuery(*Qry, QStringLiteral("select * from S_FIELD where STABLE='") + c.recordTable()
                                 + QStringLiteral("'")))
            continue;
        const int fField = Qry->fieldIndex(QStringLiteral("SFIELD"));
        const int fDisplay = Qry->fieldIndex(QStringLiteral("IDISPLAY"));
        // For example, the row SFIELD "AS03" with IDISPLAY "1" shows the AS03 column, while any
        // other IDISPLAY value hides it. Fields without a column are ignored.
        for (int r = 0; r < Qry->recordCount(); ++r) {
            const QString field = Qry->text(r, fField);
            int col = -1;
            const QList<DbGridColumn> &cols = g->columns();
            for (int i = 0; i < cols.size(); ++i) {
                if (cols[i].field == field) {
                    col = i;
                    break;
                }
            }
            if (col >= 0)
                g->setColumnVisible(col, Qry->text(r, fDisplay) == QLatin1String("1"));
        }
    }
    // Qry is the window's shared query, so it is closed after use.
    Qry->close();
}

void Tfrm_V_A_main::ApplyFieldCaptions()
{
    for (const Category &c : Categories()) {
        const CaptionList &captions = App().categories[c.index].captions;
        CategoryControls &cc = m_cat[c.index];
        const QList<DbGridColumn> &cols = cc.grid->columns();
        for (int i = 0; i < cols.size(); ++i) {
            // Columns are compared by the upper-case code. Only field-code columns get a caption,
            // which may be empty.
            const QString f = cols[i].field.toUpper();
            if (IsFieldCode(f))
                cc.grid->setColumnTitle(i, captions.caption(f));
        }
        // Each query label is keyed by its field code and takes the same caption.
        for (auto it = cc.labels.cbegin(); it != cc.labels.cend(); ++it)
            it.value()->setText(captions.caption(it.key()));
    }
}

void Tfrm_V_A_main::LoadCodeLists()
{
    for (const Category &c : Categories()) {
        CategoryControls &cc = m_cat[c.index];
        for (const QString &f : FieldCodes()) {
            if (FamilyOf(f) != FieldFamily::Code)
                continue;
            QComboBox *combo = cc.combos.value(f);
            // A chosen code stays chosen across the reload when it is still listed.
            const QString chosen = ComboStoredValue(combo);
            FillComboFromQuery(*Qry,
                               QStringLiteral("select %1, %1NAME from %2 order by %1ORDER").arg(f, c.codeTable(f)),
                               true, combo);
            if (!chosen.isEmpty())
                SelectComboStoredValue(combo, chosen);
        }
        // The grid's code columns get their pick lists from the refreshed combos, so the grid
        // shows the same names as the query panel.
        const QList<DbGridColumn> &cols = cc.grid->columns();
        for (int i = 0; i < cols.size(); ++i) {
            const QString f = cols[i].field.toUpper();
            if (FamilyOf(f) != FieldFamily::Code)
                continue;
            PickList list;
            FillPickListFromLines(list, ComboPickLines(cc.combos.value(f)));
            cc.grid->setColumnPickList(i, list);
        }
    }
    Qry->close();
}

// ------------------------------------------------------------------------ rights

void Tfrm_V_A_main::setActionAvailable(QAction *a, bool available)
{
    // A null action is ignored.
    if (!a)
        return;
    // The flag is kept in m_unavailable, so a later ApplyUserRights also respects it.
    if (available)
        m_unavailable.remove(a);
    else
        m_unavailable.insert(a);
    bool granted = true;
    // An action under no right counts as granted. If it appears under several rights, the last one
    // iterated decides.
    for (auto it = m_rightActions.cbegin(); it != m_rightActions.cend(); ++it)
        if (it.value().contains(a->objectName()))
            granted = Session().has(it.key());
    a->setEnabled(granted && available);
}

void Tfrm_V_A_main::ApplyUserRights()
{
    // Actions not governed by a right are always there (as far as their screens exist).
    for (QAction *a : actions())
        a->setEnabled(!m_unavailable.contains(a));
    for (auto it = m_rightActions.cbegin(); it != m_rightActions.cend(); ++it) {
        const bool granted = Session().has(it.key());
        for (const QString &name : it.value()) {
            QAction *a = findChild<QAction *>(name);
            if (!a)
                continue;
            a->setVisible(granted);
            a->setEnabled(granted && !m_unavailable.contains(a));
        }
    }
    // The FTP settings are offered only when App().isNetwork() is true.
    if (!App().isNetwork())
        actSetFtp->setVisible(false);

    auto allHidden = [](std::initializer_list<QAction *> l) {
        for (QAction *a : l)
            if (a->isVisible())
                return false;
        return true;
    };
    // Each separator hides when every action in the group next to it is hidden, so two separators
    // never stand side by side.
    tbSep2->setVisible(!allHidden({actAdd, actEdit, actDel}));
    tbSep5->setVisible(!allHidden({actBin, actInput, actBatchEdit, actSum, actBatchDel, actRefresh}));
    tbSep3->setVisible(!allHidden({actBorrowOut, actBorrowIn, actBorrowInfo, actBorrowRemind}));
}

// ------------------------------------------------------------------------ refresh, close

void Tfrm_V_A_main::actRefreshExecute()
{
    // Reloads the code lists, the tree, the captions, the current query panel and the column
    // visibility from the database.
    LoadCodeLists();
    BuildTreeRoots();
    ApplyFieldCaptions();
    BuildQueryPanel(CurrentCategory);
    ApplyColumnVisibility();
    // The record list reopens on the same SQL, so it shows database changes. recordsChanged is
    // emitted only when the list was open; catalogueChanged always is.
    if (Qry1->isActive()) {
        const QString sql = Qry1->sql();
        Qry1->close();
        if (OpenQuery(*Qry1, sql))
            showCountApart();
        emit m_context->recordsChanged();
    }
    emit m_context->catalogueChanged();
}

void Tfrm_V_A_main::actCloseExecute()
{
    // When the program's file name is "RUVO" in any letter case, the window just closes. Otherwise
    // the user is asked to confirm, and the settings are saved before the application exits with
    // code 0.
    if (programFileName.toUpper() == QLatin1String("RUVO")) {
        close();
        return;
    }
    if (AskConfirm(QStringLiteral("确认要退出系统吗?"))) {
        saveScreenSettings();
        QCoreApplication::exit(0);
    }
}

void Tfrm_V_A_main::actExportExecute()
{
    exportGrid(categoryGrid(CurrentCategory));
}

void Tfrm_V_A_main::actSetUIExecute()
{
    // The dialog edits the grid on screen; the other grids take the same look.
    DbGrid *g = categoryGrid(CurrentCategory);
    // The dialog edits the grid on screen and the three colours, and returns false when nothing is
    // to be applied.
    if (!Tfrm_sys_uiset::Execute(g, edtColorS, edtColorbg1, edtColorbg2, this))
        return;
    // The new look is copied to dbgrid1, which applyGridLook reads for every category grid.
    dbgrid1->setAppearance(g->appearance());
    applyGridLook();
    ApplyControlColours();
}

void Tfrm_V_A_main::actSetColDisplayExecute()
{
    // The columns of the grid on screen; the catalogue sets them again at "刷新".
    chooseColumnDisplay(categoryGrid(CurrentCategory));
}

void Tfrm_V_A_main::applyGridLook()
{
    // The category grids share the stored look of the screen's grid.
    GridAppearance a = dbgrid1->appearance();
    // The chosen selection colour replaces the stored one in every category grid.
    a.selectedColour = edtColorS.colour;
    for (CategoryControls &cc : m_cat)
        cc.grid->setAppearance(a);
}

// ------------------------------------------------------------------------ attachments

void Tfrm_V_A_main::applyListDisplay()
{
    const bool on = actBinSetDisplay->isChecked();
    for (CategoryControls &cc : m_cat) {
        cc.lv->setVisible(on);
        cc.spl->setVisible(on);
    }
    // Reapplies the view mode, so a list shown again takes the current icon choice.
    actBinIcoExecute();
}

void Tfrm_V_A_main::actBinSetDisplayExecute()
{
    applyListDisplay();
    // Emits currentRecordChanged when the list becomes visible, so its contents follow the record
    // now in front.
    if (actBinSetDisplay->isChecked())
        emit m_context->currentRecordChanged();
}

void Tfrm_V_A_main::actBinIcoExecute()
{
    for (CategoryControls &cc : m_cat) {
        // List mode uses 16-pixel icons. Small icons flow top to bottom and large 32-pixel icons
        // left to right. Every mode wraps and relays out on resize.
        if (actBinIcoL->isChecked()) {
            cc.lv->setViewMode(QListView::ListMode);
            cc.lv->setIconSize(QSize(16, 16));
        } else {
            cc.lv->setViewMode(QListView::IconMode);
            cc.lv->setIconSize(actBinIcoS->isChecked() ? QSize(16, 16) : QSize(32, 32));
            cc.lv->setFlow(actBinIcoS->isChecked() ? QListView::TopToBottom : QListView::LeftToRight);
        }
        cc.lv->setWrapping(true);
        cc.lv->setResizeMode(QListView::Adjust);
    }
}

BrowserContext &Tfrm_V_A_main::context()
{
    return *m_context;
}

bool Tfrm_V_A_main::recordListOnScreen() const
{
    // True only when Qry1 is open and the current category's grid shows it. While another category
    // is in front the result is false, and the lending actions then do nothing.
    return Qry1->isActive() && categoryGrid(CurrentCategory)->dataSet() == Qry1;
}

void Tfrm_V_A_main::Qry1AfterScroll()
{
    // The attachment area refreshes the list of the current record.
    if (actBinSetDisplay->isChecked())
        emit m_context->currentRecordChanged();
}

// ------------------------------------------------------------------------ settings

QString Tfrm_V_A_main::settingsSection() const
{
    return QStringLiteral("frm_V_A_main");
}

void Tfrm_V_A_main::saveScreenSettings()
{
    // The category grids show the screen's look: keep it with the screen's grid.
    if (m_uiBuilt)
        dbgrid1->setAppearance(categoryGrid(CurrentCategory)->appearance());
    // The base saves first, so the copy of the look just made is written too.
    Tfrm_base_dbsingle::saveScreenSettings();
    // Before the UI is built, only the base's settings are saved.
    if (!m_uiBuilt)
        return;
    auto s = OpenScreenSettings();
    saveMainSettings(*s);
    s->sync();
}

void Tfrm_V_A_main::saveMainSettings(QSettings &s) const
{
    s.beginGroup(settingsSection());
    for (QAction *a : {actBinSetDisplay, actSetDisplayTree, actBinIcoB, actBinIcoS, actBinIcoL})
        SaveCheckMark(s, a);
    // Uses the splitter's width while the tree is shown, and otherwise the last remembered width.
    int treeWidth = m_treeWidth;
    if (pnlTree->isVisible() && splMain->sizes().value(0) > 0)
        treeWidth = splMain->sizes().value(0);
    s.setValue(QStringLiteral("pnlTree.Width"), treeWidth);
    // The first category's list height is stored for all of them. A height of 0 is not written, so
    // an earlier value remains.
    const int listHeight = m_cat[0].body->sizes().value(1);
    if (listHeight > 0)
        s.setValue(QStringLiteral("lv.Height"), listHeight);
    s.endGroup();
    for (const CategoryControls &cc : m_cat)
        cc.grid->saveSettings(s, settingsSection() + QLatin1Char('/') + cc.grid->objectName());
}

void Tfrm_V_A_main::restoreScreenSettings()
{
    Tfrm_base_dbsingle::restoreScreenSettings();
    // The base restores its own settings first. Category widgets are read only after construction
    // has set m_uiBuilt.
    if (!m_uiBuilt)
        return;
    auto s = OpenScreenSettings();
    restoreMainSettings(*s);
}

void Tfrm_V_A_main::restoreMainSettings(QSettings &s)
{
    if (!s.childGroups().contains(settingsSection()))
        return;   // nothing stored: the design's settings
    s.beginGroup(settingsSection());
    for (QAction *a : {actBinSetDisplay, actSetDisplayTree, actBinIcoB, actBinIcoS, actBinIcoL})
        RestoreCheckMark(s, a);
    // The tree is at least 40 pixels wide, so a stored 10 becomes 40. The record area keeps at
    // least 200 pixels.
    m_treeWidth = qMax(s.value(QStringLiteral("pnlTree.Width"), m_treeWidth).toInt(), 40);
    splMain->setSizes({m_treeWidth, qMax(width() - m_treeWidth, 200)});
    const int listHeight = s.value(QStringLiteral("lv.Height"), 0).toInt();
    if (listHeight > 0)
        for (CategoryControls &cc : m_cat)
            cc.body->setSizes({qMax(cc.body->height() - listHeight, 200), listHeight});
    s.endGroup();
    for (CategoryControls &cc : m_cat)
        cc.grid->restoreSettings(s, settingsSection() + QLatin1Char('/') + cc.grid->objectName());
}
