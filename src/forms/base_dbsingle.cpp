/*
 * Builds the base browse window: a top bar, with a menu button, a main tool bar and a hidden query
 * panel, over a read-only DbGrid on Qry1, and a four-panel status bar. Every action is created
 * through makeAction, which puts it on the window so its shortcut works and records it by name for
 * later lookup. The same action objects appear in several menus and on the tool bar, so their
 * enabled and checked states are shared across all of them. FormCreate stores Qry1's starting
 * statement and restores the screen's stored settings; FormClose saves them once per showing.
 * Export and opening of files or web pages go through the static hooks exportFileDialog and
 * openUrl, so they can be replaced for every screen.
 */
#include "forms/base_dbsingle.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/export_dialog.h"
#include "forms/screen_hooks.h"
#include "forms/screen_settings.h"
#include "forms/sys_about.h"
#include "forms/sys_coldisplay.h"
#include "forms/sys_uiset.h"
#include "forms/tool_icons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These hints become status tips in FormCreate and show in the first status panel.
const char *const kHintAdd = "新增一条数据记录（快捷键：Ctrl+N）";
const char *const kHintEdit = "保存当前数据记录（快捷键：Ctrl+E）";
const char *const kHintDel = "删除当前数据记录（快捷键：Ctrl+D）";
const char *const kHintQuery = "打开或关闭查询条件面板";
const char *const kHintPrint = "打印当前查询数据记录（快捷键：Ctrl+P）";
const char *const kHintHelp = "显示帮助文件（快捷键：F1）";

// Uses the module caption from App() when one is set, otherwise a fixed caption.
QString defaultMenuCaption()
{
    return App().modCaption.isEmpty() ? QStringLiteral("资料档案管理") : App().modCaption;
}

}

// fileName and filterIndex are in-and-out parameters; the index is turned into an ExportFormat for
// AskExportFile and back into a number. A cancelled dialog returns false and leaves both
// unchanged.
std::function<bool(QWidget *, QString &, int &)> Tfrm_base_dbsingle::exportFileDialog =
    [](QWidget *parent, QString &fileName, int &filterIndex) {
        // The save dialog "请录入导出文件名" with the six filters, proposing "file1".
        ExportFormat format = ExportFormatFromNumber(filterIndex);
        QString path;
        if (!AskExportFile(parent, &format, &path))
            return false;
        fileName = path;
        filterIndex = ExportFormatNumber(format);
        return true;
    };

// Returns false when the desktop cannot open the URL; callers that check it show a warning.
std::function<bool(const QUrl &)> Tfrm_base_dbsingle::openUrl = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

// Shared by every screen and opened through openUrl by actOnlineHelpExecute; siteAddress below is
// used in the same way by actSiteExecute.
QString Tfrm_base_dbsingle::onlineHelpAddress = QStringLiteral("https://ruvo.example.org/video");
QString Tfrm_base_dbsingle::siteAddress = QStringLiteral("https://ruvo.example.org");

Tfrm_base_dbsingle::Tfrm_base_dbsingle(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);

    // The default grid colours come from the application palette; restoreScreenSettings may
    // replace them with stored ones.
    edtColorbg1.colour = QApplication::palette().color(QPalette::Button);
    edtColorbg2.colour = QApplication::palette().color(QPalette::Base);

    // ---- actions ----
    actAdd = makeAction("actAdd", QStringLiteral("增加"), QKeySequence(QStringLiteral("Ctrl+N")));
    actEdit = makeAction("actEdit", QStringLiteral("修改"), QKeySequence(QStringLiteral("Ctrl+E")));
    actDel = makeAction("actDel", QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")));
    actQuery = makeAction("actQuery", QStringLiteral("查询"));
    actQuery->setCheckable(true);
    actDoQuery = makeAction("actDoQuery", QStringLiteral("执行查询"), QKeySequence(QStringLiteral("Ctrl+F")));
    actClearQuery = makeAction("actClearQuery", QStringLiteral("清除条件"));
    actPrint = makeAction("actPrint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")));
    actPrintTable = makeAction("actPrintTable", QStringLiteral("打印表格数据"));
    actExport = makeAction("actExport", QStringLiteral("表格导出"));
    actExport->setIconText(QStringLiteral("导出"));
    actSetOrder = makeAction("actSetOrder", QStringLiteral("设置表格排序方式"));
    actSetColDisplay = makeAction("actSetColDisplay", QStringLiteral("设置表格显示列"));
    actSetUI = makeAction("actSetUI", QStringLiteral("设置界面颜色与风格"));
    actSetDoQuery = makeAction("actSetDoQuery", QStringLiteral("打开窗口执行查询"));
    actSetDoQuery->setCheckable(true);
    actSetDoQuery->setChecked(true);
    actSetUser = makeAction("actSetUser", QStringLiteral("用户设置"));
    actSetPassword = makeAction("actSetPassword", QStringLiteral("密码设置"));
    actSet = makeAction("actSet", QStringLiteral("设置"));
    actHelp = makeAction("actHelp", QStringLiteral("帮助"));
    actHelpF1 = makeAction("actHelpF1", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    actHelpMP4 = makeAction("actHelpMP4", QStringLiteral("快速入门视频教程"));
    actOnlineHelp = makeAction("actOnlineHelp", QStringLiteral("视频教程与资料下载"));
    actSite = makeAction("actSite", QStringLiteral("主页"));
    actAbout = makeAction("actAbout", QStringLiteral("关于"));
    actClose = makeAction("actClose", QStringLiteral("关闭"));
    // Four hidden custom buttons, named actCust1 to actCust4, that a screen can give a caption and
    // show.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "actCust" + QByteArray::number(i + 1);
        actCust[i] = makeAction(name.constData(), QString());
        actCust[i]->setIcon(ToolIconFor(ToolIcon::Custom, style()));
        actCust[i]->setVisible(false);
    }
    actAdd->setIcon(ToolIconFor(ToolIcon::Add, style()));
    actEdit->setIcon(ToolIconFor(ToolIcon::Edit, style()));
    actDel->setIcon(ToolIconFor(ToolIcon::Delete, style()));
    actQuery->setIcon(ToolIconFor(ToolIcon::Query, style()));
    actPrint->setIcon(ToolIconFor(ToolIcon::Print, style()));
    actExport->setIcon(ToolIconFor(ToolIcon::Export, style()));
    actSet->setIcon(ToolIconFor(ToolIcon::Set, style()));
    actHelp->setIcon(ToolIconFor(ToolIcon::Help, style()));
    actClose->setIcon(ToolIconFor(ToolIcon::Close, style()));

    // Backing up and restoring stays disabled here; it is listed only in the settings menu.
    mnuBak = new QAction(QStringLiteral("备份恢复数据"), this);
    mnuBak->setObjectName(QStringLiteral("mnuBak"));
    mnuBak->setEnabled(false);

    // ---- menus ----
    pmPrint = new QMenu(this);
    pmPrint->setObjectName(QStringLiteral("pmPrint"));

    pmSet = new QMenu(this);
    pmSet->setObjectName(QStringLiteral("pmSet"));
    pmSet->addAction(actSetDoQuery);
    pmSet->addSeparator();
    pmSet->addAction(actSetColDisplay);
    pmSet->addAction(actSetOrder);
    pmSet->addAction(actSetUI);
    pmSet->addSeparator();
    pmSet->addAction(actSetUser);
    pmSet->addAction(actSetPassword);
    pmSet->addAction(mnuBak);

    pmHelp = new QMenu(this);
    pmHelp->setObjectName(QStringLiteral("pmHelp"));
    pmHelp->addAction(actHelpF1);
    pmHelp->addAction(actHelpMP4);
    pmHelp->addAction(actOnlineHelp);
    pmHelp->addSeparator();
    pmHelp->addAction(actSite);
    pmHelp->addSeparator();
    pmHelp->addAction(actAbout);

    pmEdit = new QMenu(this);
    pmEdit->setObjectName(QStringLiteral("pmEdit"));
    pmEdit->addAction(actAdd);
    pmEdit->addAction(actEdit);
    pmEdit->addAction(actDel);
    pmEdit->addSeparator();
    pmEdit->addAction(actQuery);
    pmEdit->addAction(actDoQuery);
    pmEdit->addSeparator();
    // The print and settings submenus reuse the actions of the drop-downs, so a check mark set in
    // one place shows in the other.
    pmEditPrint = pmEdit->addMenu(QStringLiteral("打印"));
    pmEditPrint->setObjectName(QStringLiteral("pmEditPrint"));
    pmEditPrint->addAction(actPrintTable);
    pmEditPrint->addSeparator();
    pmEditPrint->addAction(actExport);
    pmEditSet = pmEdit->addMenu(QStringLiteral("设置"));
    pmEditSet->setObjectName(QStringLiteral("pmEditSet"));
    pmEditSet->addAction(actSetColDisplay);
    pmEditSet->addAction(actSetOrder);
    pmEditSet->addAction(actSetUI);
    pmEditSet->addAction(actSetDoQuery);
    pmEdit->addSeparator();
    pmEdit->addAction(actClose);

    // ---- top bar ----
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    clbMain = new QWidget(this);
    clbMain->setObjectName(QStringLiteral("clbMain"));
    clbLayout = new QVBoxLayout(clbMain);
    clbLayout->setContentsMargins(0, 0, 0, 0);
    clbLayout->setSpacing(0);

    tbMenu = new QToolBar(clbMain);
    tbMenu->setObjectName(QStringLiteral("tbMenu"));
    tbMenu->setMovable(false);
    mnuEdit = new QToolButton(tbMenu);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->setText(defaultMenuCaption());
    mnuEdit->setMenu(pmEdit);
    // A click anywhere on the menu button opens its menu at once.
    mnuEdit->setPopupMode(QToolButton::InstantPopup);
    mnuEdit->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbMenu->addWidget(mnuEdit);
    clbLayout->addWidget(tbMenu);

    tlbMain = new QToolBar(clbMain);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // At this point m_toolInsertPoint is still null, so these buttons are appended in the order
    // given.
    addToolButton(actAdd, QStringLiteral("tlbAdd"), nullptr);
    addToolButton(actEdit, QStringLiteral("tlbEdit"), nullptr);
    addToolButton(actDel, QStringLiteral("tlbDel"), nullptr);
    tbSep2 = addToolSeparator(QStringLiteral("tbSep2"), nullptr);
    for (int i = 0; i < 4; ++i)
        addToolButton(actCust[i], QStringLiteral("tlbCust%1").arg(i + 1), nullptr);
    addToolButton(actQuery, QStringLiteral("tlbQuery"), nullptr);
    // With a drop-down, the arrow opens the menu and the button itself triggers the action.
    addToolButton(actPrint, QStringLiteral("tlbPrint"), nullptr, pmPrint);
    addToolButton(actExport, QStringLiteral("tlbExport"), nullptr);
    addToolButton(actSet, QStringLiteral("tlbSet"), nullptr, pmSet);
    addToolButton(actHelp, QStringLiteral("tlbHelp"), nullptr, pmHelp);
    tbSep4 = addToolSeparator(QStringLiteral("tbSep4"), nullptr);
    addToolButton(actClose, QStringLiteral("tlbClose"), nullptr);
    // From here on, addToolButton and addToolSeparator without a before action insert after tbSep2
    // and ahead of the first custom button.
    m_toolInsertPoint = actCust[0];   // a screen's own buttons go before the custom ones
    clbLayout->addWidget(tlbMain);

    pnlQuery = new QWidget(clbMain);
    pnlQuery->setObjectName(QStringLiteral("pnlQuery"));
    pnlQueryLayout = new QHBoxLayout(pnlQuery);
    pnlQueryLayout->setContentsMargins(6, 3, 6, 3);
    btnDoQuery = new QToolButton(pnlQuery);
    btnDoQuery->setObjectName(QStringLiteral("btnDoQuery"));
    btnDoQuery->setDefaultAction(actDoQuery);
    btnClearQuery = new QToolButton(pnlQuery);
    btnClearQuery->setObjectName(QStringLiteral("btnClearQuery"));
    btnClearQuery->setDefaultAction(actClearQuery);
    pnlQueryLayout->addWidget(btnDoQuery);
    pnlQueryLayout->addWidget(btnClearQuery);
    pnlQueryLayout->addStretch();
    // The query panel stays hidden until actQuery is checked; FormShow sets it again from the
    // check mark, which may have been restored.
    pnlQuery->setVisible(false);
    clbLayout->addWidget(pnlQuery);
    outer->addWidget(clbMain);

    // ---- body ----
    pnlmain = new QWidget(this);
    pnlmain->setObjectName(QStringLiteral("pnlmain"));
    pnlmainLayout = new QVBoxLayout(pnlmain);
    pnlmainLayout->setContentsMargins(0, 0, 0, 0);
    pnlmainLayout->setSpacing(0);
    // Qry1 belongs to the window, not to the body panel, so it lives as long as the window.
    Qry1 = new Query(this);
    Qry1->setObjectName(QStringLiteral("Qry1"));
    dbgrid1 = new DbGrid(pnlmain);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1"));
    // The browse grid is read-only; changes go through the screen's own actions.
    dbgrid1->setEditable(false);
    dbgrid1->setDataSet(Qry1);
    pnlmainLayout->addWidget(dbgrid1);
    outer->addWidget(pnlmain, 1);

    // ---- status bar ----
    stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        stbPanel[i] = new QLabel(stbMain);
        stbPanel[i]->setObjectName(QStringLiteral("stbMainPanel%1").arg(i));
        stbPanel[i]->setFrameShape(QFrame::Panel);
        stbPanel[i]->setFrameShadow(QFrame::Sunken);
        // Widths follow the bar (a third, a third, a sixth, the rest) without holding
        // the window at its size when it shrinks.
        stbPanel[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Stretch 2, 2, 1, 1 shares the bar out; updateStatusPanels also caps the first three, for
        // example at 300, 300 and 150 pixels on a 900-pixel bar.
        stbMain->addWidget(stbPanel[i], i < 2 ? 2 : 1);
    }
    // The bar's own resize events reach eventFilter, so the panel caps follow its width and not
    // only the window's.
    stbMain->installEventFilter(this);
    outer->addWidget(stbMain);

    // ---- wiring ----
    connect(actDel, &QAction::triggered, this, &Tfrm_base_dbsingle::actDelExecute);
    connect(actQuery, &QAction::triggered, this, &Tfrm_base_dbsingle::actQueryExecute);
    connect(actClearQuery, &QAction::triggered, this, &Tfrm_base_dbsingle::actClearQueryExecute);
    connect(actPrint, &QAction::triggered, this, &Tfrm_base_dbsingle::actPrintExecute);
    connect(actExport, &QAction::triggered, this, &Tfrm_base_dbsingle::actExportExecute);
    connect(actPrintTable, &QAction::triggered, this, &Tfrm_base_dbsingle::actPrintTableExecute);
    connect(actSetColDisplay, &QAction::triggered, this, &Tfrm_base_dbsingle::actSetColDisplayExecute);
    connect(actSetUI, &QAction::triggered, this, &Tfrm_base_dbsingle::actSetUIExecute);
    connect(actSetUser, &QAction::triggered, this, &Tfrm_base_dbsingle::actSetUserExecute);
    connect(actSetPassword, &QAction::triggered, this, &Tfrm_base_dbsingle::actSetPasswordExecute);
    connect(actSet, &QAction::triggered, this, &Tfrm_base_dbsingle::actSetExecute);
    connect(actHelp, &QAction::triggered, this, &Tfrm_base_dbsingle::actHelpExecute);
    connect(actHelpF1, &QAction::triggered, this, &Tfrm_base_dbsingle::actHelpF1Execute);
    connect(actHelpMP4, &QAction::triggered, this, &Tfrm_base_dbsingle::actHelpMP4Execute);
    connect(actOnlineHelp, &QAction::triggered, this, &Tfrm_base_dbsingle::actOnlineHelpExecute);
    connect(actSite, &QAction::triggered, this, &Tfrm_base_dbsingle::actSiteExecute);
    connect(actAbout, &QAction::triggered, this, &Tfrm_base_dbsingle::actAboutExecute);
    connect(actClose, &QAction::triggered, this, &Tfrm_base_dbsingle::actCloseExecute);
    connect(Qry1, &Query::afterOpen, this, &Tfrm_base_dbsingle::Qry1AfterOpen);
    // The record count is shown after opening and again once fetching ends, so rows fetched after
    // the open are counted too.
    connect(Qry1, &Query::fetchFinished, this, &Tfrm_base_dbsingle::Qry1AfterOpen);
    bindTitleSort(dbgrid1);
    bindPopupMenu(dbgrid1, pmEdit);
    // Hints show in the first status panel while the pointer is over an entry.
    for (QAction *a : std::as_const(m_actions))
        connect(a, &QAction::hovered, this, [this, a] { stbPanel[0]->setText(a->statusTip()); });
}

Tfrm_base_dbsingle::~Tfrm_base_dbsingle() = default;

QAction *Tfrm_base_dbsingle::makeAction(const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // Window context: the shortcut works anywhere in this window, but not in other windows.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);   // shortcuts work whether or not a button shows the action
    // Recorded by object name so action() can find it later.
    m_actions.insert(a->objectName(), a);
    return a;
}

QAction *Tfrm_base_dbsingle::action(const QString &name) const
{
    // Looks in the recorded actions first, then among all child actions by object name, so actions
    // created elsewhere are found too.
    if (QAction *a = m_actions.value(name))
        return a;
    return findChild<QAction *>(name);
}

QToolButton *Tfrm_base_dbsingle::addToolButton(QAction *action, const QString &buttonName, QAction *before,
                                               QMenu *dropDown)
{
    // A null before means the insert point, so a screen's buttons go ahead of the custom buttons
    // once the tool bar is built.
    if (!before)
        before = m_toolInsertPoint;
    if (before)
        tlbMain->insertAction(before, action);
    else
        tlbMain->addAction(action);
    auto *b = qobject_cast<QToolButton *>(tlbMain->widgetForAction(action));
    // Returns null when the tool bar shows no QToolButton for the action, and the button name is
    // then not set.
    if (!b)
        return nullptr;
    b->setObjectName(buttonName);
    if (dropDown) {
        b->setMenu(dropDown);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Actions added here from elsewhere are recorded too, but an action already recorded under its
    // name is kept.
    if (!action->objectName().isEmpty() && !m_actions.contains(action->objectName()))
        m_actions.insert(action->objectName(), action);
    return b;
}

QAction *Tfrm_base_dbsingle::addToolSeparator(const QString &name, QAction *before)
{
    if (!before)
        before = m_toolInsertPoint;
    // Placed by the same rule as addToolButton: before the insert point, or at the end while there
    // is none.
    QAction *sep = before ? tlbMain->insertSeparator(before) : tlbMain->addSeparator();
    sep->setObjectName(name);
    return sep;
}

QToolButton *Tfrm_base_dbsingle::toolButton(const QString &buttonName) const
{
    // Finds buttons by the names given in addToolButton, such as "tlbAdd".
    return tlbMain->findChild<QToolButton *>(buttonName);
}

void Tfrm_base_dbsingle::addBand(QWidget *band)
{
    // Bands are added below the query panel, in the order of the calls.
    band->setParent(clbMain);
    clbLayout->addWidget(band);
}

void Tfrm_base_dbsingle::addQueryControl(QWidget *control)
{
    control->setParent(pnlQuery);
    // Each control goes just before the query button, so controls appear left to right in the
    // order they are added, ahead of both buttons.
    pnlQueryLayout->insertWidget(pnlQueryLayout->indexOf(btnDoQuery), control);
}

void Tfrm_base_dbsingle::setTopBarColour(const QColor &c)
{
    // An invalid colour turns off background filling and restores the window colour; it is also
    // not saved.
    m_topBarColour = c;
    clbMain->setAutoFillBackground(c.isValid());
    QPalette p = clbMain->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : palette().color(QPalette::Window));
    clbMain->setPalette(p);
}

void Tfrm_base_dbsingle::FormCreate()
{
    Tfrm_base_dbform::FormCreate();
    // Status tips are set here and not in the constructor, so they follow the base form's
    // creation.
    setWindowTitle(QStringLiteral("Lirvane文件档案管理系统V12.0"));
    actAdd->setStatusTip(QString::fromUtf8(kHintAdd));
    actEdit->setStatusTip(QString::fromUtf8(kHintEdit));
    actDel->setStatusTip(QString::fromUtf8(kHintDel));
    actQuery->setStatusTip(QString::fromUtf8(kHintQuery));
    actPrint->setStatusTip(QString::fromUtf8(kHintPrint));
    actHelp->setStatusTip(QString::fromUtf8(kHintHelp));
    // Qry1's statement is stored before the settings are restored, so initialSql keeps the
    // statement the screen started with.
    initialSql = Qry1->sql();
    restoreScreenSettings();
    updateStatusPanels();
}

void Tfrm_base_dbsingle::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // Clearing the flag lets a window shown again save its settings on its next close.
    m_settingsSaved = false;
    pnlQuery->setVisible(actQuery->isChecked());
    updateStatusPanels();
}

void Tfrm_base_dbsingle::FormClose()
{
    Tfrm_base_dbform::FormClose();
    // Settings are saved only once even if closing runs more than once.
    if (m_settingsSaved)
        return;
    saveScreenSettings();
    m_settingsSaved = true;
    // The sums are not computed again while the window goes.
    GridAppearance a = dbgrid1->appearance();
    // Turning the sum row off stops the sums from being computed again while the window closes.
    if (a.sumRow) {
        a.sumRow = false;
        dbgrid1->setAppearance(a);
    }
}

void Tfrm_base_dbsingle::resizeEvent(QResizeEvent *e)
{
    Tfrm_base_dbform::resizeEvent(e);
    updateStatusPanels();
}

bool Tfrm_base_dbsingle::eventFilter(QObject *o, QEvent *e)
{
    // Returns the base filter's answer, so the status bar still gets its resize and the key
    // filters keep working.
    if (o == stbMain && e->type() == QEvent::Resize)
        updateStatusPanels();
    return Tfrm_base_dbform::eventFilter(o, e);
}

bool Tfrm_base_dbsingle::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // Status tips sent to the window go to the first panel; returning true stops the default
        // handling.
        stbPanel[0]->setText(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return Tfrm_base_dbform::event(e);
}

void Tfrm_base_dbsingle::keyPressEvent(QKeyEvent *e)
{
    // A browse screen is closed by "关闭" or its title bar, not by Esc.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    Tfrm_base_dbform::keyPressEvent(e);
}

void Tfrm_base_dbsingle::updateStatusPanels()
{
    // Each call also refreshes the date in the third panel and the user name in the fourth.
    const int w = stbMain->width();
    stbPanel[0]->setMaximumWidth(w / 3);
    stbPanel[1]->setMaximumWidth(w / 3);
    stbPanel[2]->setMaximumWidth(w / 6);
    stbPanel[2]->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    stbPanel[3]->setText(Session().userName);
}

void Tfrm_base_dbsingle::showRecordCount(int n)
{
    // Shows how many records match the current query, for example 12 after an open that returned
    // 12 rows.
    stbPanel[1]->setText(QStringLiteral("符合查询条件的记录共有%1条").arg(n));
}

void Tfrm_base_dbsingle::Qry1AfterOpen()
{
    showRecordCount(Qry1->recordCount());
}

// ---- actions ----

void Tfrm_base_dbsingle::actDelExecute()
{
    // Unlike the dialog, deleting here always removes the current stored row.
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (!AskConfirm(QStringLiteral("删除后将不能再恢复，确认要删除吗？")))
        return;
    try {
        Qry1->deleteCurrent();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
    }
}

void Tfrm_base_dbsingle::actQueryExecute()
{
    // A checkable action changes its check mark before triggered is sent, so the panel follows the
    // new mark.
    pnlQuery->setVisible(actQuery->isChecked());
}

namespace {

// An empty-able date picker: its own clear() when it offers one to the meta-object
// system, else its text box emptied and the text taken as the (missing) date.
void clearDatePicker(QWidget *w)
{
    // indexOfMethod finds only slots, signals and invokable methods, so a plain member function
    // named clear is not used.
    const QMetaObject *mo = w->metaObject();
    if (mo->indexOfMethod("clear()") >= 0) {
        QMetaObject::invokeMethod(w, "clear", Qt::DirectConnection);
        return;
    }
    // Only line edits directly under the picker are emptied.
    for (QLineEdit *e : w->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        e->clear();
    // commitText, when the picker offers it, takes the emptied text as its value.
    if (mo->indexOfMethod("commitText()") >= 0)
        QMetaObject::invokeMethod(w, "commitText", Qt::DirectConnection);
}

}

void Tfrm_base_dbsingle::clearQueryControls(QWidget *panel)
{
    if (!panel)
        return;
    // Only direct children of the panel are cleared; controls nested inside another container keep
    // their values.
    const auto children = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        // Disabled controls keep their values, so fixed conditions stay in place.
        if (!w->isEnabled())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->clear();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Index -1 leaves no entry selected; editable combos also drop typed text.
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->clearEditText();
        } else if (w->inherits("NullableDateEdit")) {
            clearDatePicker(w);
        }
    }
}

void Tfrm_base_dbsingle::actClearQueryExecute()
{
    clearQueryControls(pnlQuery);
}

void Tfrm_base_dbsingle::showDropDown(QAction *action, QMenu *menu)
{
    QToolButton *b = nullptr;
    // A shortcut or menu entry may trigger an action whose tool button is hidden or carries
    // another menu.
    if (QWidget *w = tlbMain->widgetForAction(action))
        b = qobject_cast<QToolButton *>(w);
    if (b && b->isVisible() && b->menu() == menu) {
        b->showMenu();
        return;
    }
    // When the button cannot show the menu, it opens at the pointer.
    menu->popup(QCursor::pos());
}

void Tfrm_base_dbsingle::actPrintExecute()
{
    bool menuEmpty = true;
    // The menu counts as empty when every entry is a separator or hidden.
    for (QAction *a : pmPrint->actions())
        menuEmpty = menuEmpty && (a->isSeparator() || !a->isVisible());
    // An empty print menu with a table title prints the table at once; with no title the empty
    // menu is still shown.
    if (menuEmpty && !gridPrint.title.isEmpty()) {
        actPrintTableExecute();
        return;
    }
    showDropDown(actPrint, pmPrint);
}

void Tfrm_base_dbsingle::actSetExecute()
{
    showDropDown(actSet, pmSet);
}

void Tfrm_base_dbsingle::actHelpExecute()
{
    showDropDown(actHelp, pmHelp);
}

void Tfrm_base_dbsingle::actPrintTableExecute()
{
    try {
        // Pending changes are dealt with before printing; a database error cancels the print.
        AskSaveChanges(*Qry1);
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return;
    }
    // Preview needs a title and at least one row in an open Qry1.
    if (!gridPrint.title.isEmpty() && Qry1->isActive() && !Qry1->isEmpty())
        ShowGridPrintPreview(dbgrid1, gridPrint, this);
}

void Tfrm_base_dbsingle::actExportExecute()
{
    exportGrid(dbgrid1);
}

QString Tfrm_base_dbsingle::exportGrid(DbGrid *grid)
{
    // The proposed name is always "file1", and the filter starts from the last one used.
    QString name = QStringLiteral("file1");
    int index = exportFilterIndex;
    // A missing hook, a cancelled dialog or an empty name returns an empty string and writes
    // nothing.
    if (!exportFileDialog || !exportFileDialog(this, name, index) || name.isEmpty())
        return QString();
    // The chosen filter is kept for the next export and saved with the screen settings.
    exportFilterIndex = index;
    const ExportFormat format = ExportFormatFromNumber(index);
    const QString path = ExportFileName(name, format);
    // Returns the written path, or an empty string when writing failed.
    return WriteExportAndReport(grid->exportTable(), format, path) ? path : QString();
}

void Tfrm_base_dbsingle::actSetColDisplayExecute()
{
    chooseColumnDisplay(dbgrid1);
}

void Tfrm_base_dbsingle::chooseColumnDisplay(DbGrid *grid)
{
    QStringList captions;
    QList<int> visible;
    const QList<DbGridColumn> &cols = grid->columns();
    // Captions and indices follow the grid's column order, so the chosen indices map straight back
    // to columns.
    for (int i = 0; i < cols.size(); ++i) {
        captions << cols[i].title;
        if (cols[i].visible)
            visible << i;
    }
    QList<int> chosen;
    if (!Tfrm_sys_coldisplay::Execute(edtColorbg1.colour, edtColorbg2.colour, captions, visible, &chosen, this))
        return;
    // Every column not chosen is hidden, including ones that were visible before.
    for (int i = 0; i < cols.size(); ++i)
        grid->setColumnVisible(i, chosen.contains(i));
}

void Tfrm_base_dbsingle::actSetUIExecute()
{
    Tfrm_sys_uiset::Execute(dbgrid1, edtColorS, edtColorbg1, edtColorbg2, this);
}

void Tfrm_base_dbsingle::actSetUserExecute()
{
    // Both setup hooks are optional; a screen without them does nothing.
    if (Screens().userSetup)
        Screens().userSetup(edtColorbg1.colour, edtColorbg2.colour, this);
}

void Tfrm_base_dbsingle::actSetPasswordExecute()
{
    if (Screens().passwordSetup)
        Screens().passwordSetup(edtColorbg1.colour, this);
}

void Tfrm_base_dbsingle::openProgramFile(const QString &path)
{
    // A missing file and a file the desktop cannot open give different warnings.
    if (!QFileInfo::exists(path)) {
        ShowWarning(QStringLiteral("找不到文件：") + QDir::toNativeSeparators(path));
        return;
    }
    if (!openUrl || !openUrl(QUrl::fromLocalFile(path)))
        ShowWarning(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path));
}

void Tfrm_base_dbsingle::actHelpF1Execute()
{
    // A set help path wins; otherwise the document in the program folder is used.
    const QString path = App().helpPath.isEmpty() ? App().programFolder + QStringLiteral("/pemo120.doc") : App().helpPath;
    openProgramFile(path);
}

void Tfrm_base_dbsingle::actHelpMP4Execute()
{
    openProgramFile(App().programFolder + QStringLiteral("/pemo120.MP4"));
}

void Tfrm_base_dbsingle::actOnlineHelpExecute()
{
    if (openUrl)
        openUrl(QUrl(onlineHelpAddress));
}

void Tfrm_base_dbsingle::actSiteExecute()
{
    if (openUrl)
        openUrl(QUrl(siteAddress));
}

void Tfrm_base_dbsingle::actAboutExecute()
{
    Tfrm_sys_about::Execute(this);
}

void Tfrm_base_dbsingle::actCloseExecute()
{
    close();
}

// ---- grids ----

void Tfrm_base_dbsingle::bindTitleSort(DbGrid *grid)
{
    // The screen sorts in its title handler, so that a screen can take it over.
    grid->setSortOnTitleClick(false);
    // dbgrid1 goes through its own named slot; any other grid gets a lambda that passes the grid
    // along.
    if (grid == dbgrid1)
        connect(grid, &DbGrid::titleClicked, this, &Tfrm_base_dbsingle::dbgrid1TitleBtnClick);
    else
        connect(grid, &DbGrid::titleClicked, this, [this, grid](int column) { gridTitleBtnClick(grid, column); });
}

void Tfrm_base_dbsingle::bindPopupMenu(QWidget *widget, QMenu *menu)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context object, so the connection goes when the menu is
    // destroyed.
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
}

void Tfrm_base_dbsingle::dbgrid1TitleBtnClick(int column)
{
    gridTitleBtnClick(dbgrid1, column);
}

void Tfrm_base_dbsingle::gridTitleBtnClick(DbGrid *grid, int column)
{
    Query *q = grid->dataSet();
    // Sorting is skipped while the grid's query is missing, closed or empty.
    if (!q || !q->isActive() || q->isEmpty())
        return;
    grid->titleClick(column);
}

// ---- stored screen settings ----

QString Tfrm_base_dbsingle::settingsSection() const
{
    // Screens are stored under their object name, or under their class name when unnamed, so
    // windows with the same section share stored settings.
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

void Tfrm_base_dbsingle::saveScreenSettings()
{
    auto s = OpenScreenSettings();
    const QString section = settingsSection();
    s->beginGroup(section);
    // Removing with an empty key inside the group clears the whole section, including the grid's
    // subgroup, which saveSettings writes again below.
    s->remove(QString());   // the section holds only what this screen keeps now
    if (storeCheckMarks) {
        SaveCheckMark(*s, actQuery);
        SaveCheckMark(*s, actSetDoQuery);
    }
    if (m_topBarColour.isValid())
        s->setValue(QStringLiteral("clbMain.Color"), ColourSetting(m_topBarColour));
    for (const ColourHolder *h : {&edtColorS, &edtColorbg1, &edtColorbg2})
        s->setValue(h->name + QStringLiteral(".Color"), ColourSetting(h->colour));
    s->setValue(QStringLiteral("sdExport.FilterIndex"), exportFilterIndex);
    s->endGroup();
    // The grid is saved after endGroup, with the full path, into the subgroup of this screen's
    // section.
    dbgrid1->saveSettings(*s, section + QStringLiteral("/dbgrid1"));
    s->sync();
}

void Tfrm_base_dbsingle::restoreScreenSettings()
{
    auto s = OpenScreenSettings();
    const QString section = settingsSection();
    // With no stored section, all defaults stay and the grid is not restored either.
    if (!s->childGroups().contains(section))
        return;
    s->beginGroup(section);
    if (storeCheckMarks) {
        RestoreCheckMark(*s, actQuery);
        RestoreCheckMark(*s, actSetDoQuery);
    }
    if (s->contains(QStringLiteral("clbMain.Color")))
        setTopBarColour(ColourFromSetting(s->value(QStringLiteral("clbMain.Color")).toString()));
    for (ColourHolder *h : {&edtColorS, &edtColorbg1, &edtColorbg2})
        h->colour = ColourFromSetting(s->value(h->name + QStringLiteral(".Color")).toString(), h->colour);
    const int filter = s->value(QStringLiteral("sdExport.FilterIndex"), exportFilterIndex).toInt();
    // Only filter numbers 1 to 6 are taken; 0 or 7, for example, keep the current one.
    if (filter >= 1 && filter <= 6)
        exportFilterIndex = filter;
    s->endGroup();
    dbgrid1->restoreSettings(*s, section + QStringLiteral("/dbgrid1"));
}
