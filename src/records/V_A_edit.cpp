/*
 * Edit screen over the caller's record list, built on RecordForm's field controls and bound to the
 * caller's Query through record(). Each afterScroll of that query reloads the editors, so any
 * move, from this screen or elsewhere, refreshes what is shown. Saving flushes the editors, checks
 * required fields and posts inside a transaction. Stepping, by button or by PgUp/PgDn, posts the
 * same way without a transaction and then moves, following the grid's displayed order when the
 * grid is sorted. Closing cancels an edit that was never posted.
 */
#include "records/V_A_edit.h"

#include "common/base_func.h"
#include "forms/grid/db_grid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

Tfrm_V_A_edit::Tfrm_V_A_edit(const Category &category, Query *records, QWidget *parent)
    : RecordForm(category, parent), m_records(records)
{
    setObjectName(QStringLiteral("frm_%1_edit").arg(category.recordTable()));
    setWindowTitle(QStringLiteral("修改"));
    btnPrior = new QPushButton(QStringLiteral("上一条(PgUp)"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("下一条(PgDn)"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    for (QPushButton *b : {btnPrior, btnNext})
        b->setAutoDefault(false);
    connect(btnPrior, &QPushButton::clicked, this, &Tfrm_V_A_edit::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &Tfrm_V_A_edit::btnNextClick);
    // Overrides the 1000 ms that RecordForm sets, so the save message hides after 600 ms.
    tmr1->setInterval(600);
    if (m_records)
        connect(m_records, &Query::afterScroll, this, [this] { loadControls(); });
    // Called from the constructor, so this class's FormCreate runs and m_result starts false.
    FormCreate();
}

void Tfrm_V_A_edit::FormCreate()
{
    RecordForm::FormCreate();
    m_result = false;
}

bool Tfrm_V_A_edit::ShowEdit(const Category &category, const QColor &form, const QColor &control, Query *records,
                             const QMap<QString, QStringList> &codeLists, QWidget *parent, DbGrid *grid)
{
    Tfrm_V_A_edit f(category, records, parent);
    f.setViewOrder(grid);
    f.setColours(form, control);
    f.setCodeLists(codeLists);
    f.exec();
    return f.result();
}

void Tfrm_V_A_edit::FormShow()
{
    RecordForm::FormShow();
    // Captions, layout and values are built on the first show only; later shows keep them.
    if (m_shown)
        return;
    m_shown = true;
    SetCaptions();
    SetLayout();
    loadControls();
}

void Tfrm_V_A_edit::placeButtons(int top, int setTop)
{
    btnPrior->setGeometry(20, top, 100, 25);
    btnNext->setGeometry(125, top, 100, 25);
    btnSave->setGeometry(230, top, 95, 25);
    btnClose->setGeometry(330, top, 95, 25);
    btnSet->setGeometry(440, setTop, 85, 25);
}

bool Tfrm_V_A_edit::hasRecord() const
{
    return m_records && m_records->isActive() && m_records->recNo() >= 0;
}

void Tfrm_V_A_edit::btnSaveClick()
{
    if (!hasRecord())
        return;
    if (!flushControls())
        return;
    if (!CheckNotNull())
        return;
    showInfoPanel(QStringLiteral("保存数据..."));
    try {
        Transaction t(m_records->connection());
        // Edit mode is entered when no editor changed anything, so post always has a pending edit
        // to write.
        if (m_records->state() == Query::State::Browse)
            m_records->edit();
        m_records->post();
        t.commit();
        showInfoPanel(QStringLiteral("保存数据成功"));
    } catch (const DbError &e) {
        showInfoPanel(QStringLiteral("保存数据失败"));
        ShowError(SqlErrorText(e));
    }
    // Started after success and after failure alike, so the message panel always hides.
    tmr1->start();
}

void Tfrm_V_A_edit::step(bool forward)
{
    if (!hasRecord())
        return;
    if (!flushControls())
        return;
    if (!CheckNotNull())
        return;
    try {
        if (m_records->state() == Query::State::Browse)
            m_records->edit();
        // Posting before moving keeps the changes of the record being left; on a database error
        // the screen stays on that record.
        m_records->post();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return;
    }
    // A list sorted by a title click is stepped through in the order shown.
    if (m_grid && m_grid->dataSet() == m_records && !m_grid->sortText().isEmpty()) {
        // Example: the current record is dataset row 4, shown as view row 0. Prior asks for view
        // row -1, which is out of range, so nothing moves and dataset order is not used as a
        // fallback.
        const int target = m_grid->viewRow(m_records->recNo()) + (forward ? 1 : -1);
        if (target >= 0 && target < m_grid->rowCount())
            m_records->moveTo(m_grid->datasetRow(target));
        return;
    }
    if (forward)
        m_records->next();
    else
        m_records->prior();
}

void Tfrm_V_A_edit::btnPriorClick()
{
    step(false);
}

void Tfrm_V_A_edit::btnNextClick()
{
    step(true);
}

bool Tfrm_V_A_edit::FormKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_PageUp) {
        btnPriorClick();
        return true;
    }
    if (e->key() == Qt::Key_PageDown) {
        btnNextClick();
        return true;
    }
    return false;
}

void Tfrm_V_A_edit::btnCloseClick()
{
    // Discards an unposted edit so the list keeps no unsaved values; the reload also clears the
    // dirty marks.
    if (m_records && m_records->isEditing()) {
        m_records->cancel();
        loadControls();
    }
    RecordForm::btnCloseClick();
}

void Tfrm_V_A_edit::btnSetClick()
{
    // m_result turns true only when the set-up right check passed and the set-up screen was shown.
    if (openFieldSetup())
        m_result = true;
}
