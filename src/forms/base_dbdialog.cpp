/*
 * Builds the base set-up dialog: a fixed tool bar of add, edit, delete, save, undo and close
 * actions above an editable DbGrid bound to the query Qry1. Each action handler works on Qry1 only
 * while it is active, and database errors from Qry1 are caught and shown instead of passed on.
 * Save and Undo are kept enabled or disabled from Qry1's state through its stateChanged signal. A
 * subclass sets Qry1's statement before the dialog is shown, because FormShow opens Qry1 through
 * openQry1, and it can preset new rows by overriding Qry1NewRecord. Closing runs the base form's
 * check first, then offers to save a pending row.
 */
#include "forms/base_dbdialog.h"

#include "common/base_func.h"
#include "forms/widget_func.h"
#include "forms/tool_icons.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

Tfrm_base_dbdialog::Tfrm_base_dbdialog(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    // A dialog with only a title and a close button: there are no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(640, 420);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setMovable(false);
    toolBar->setAutoFillBackground(true);

    // Gives an action and its tool button the same object name, so either one can be found by that
    // name.
    auto make = [this](const char *name, const QString &caption, ToolIcon icon) {
        auto *a = new QAction(ToolIconFor(icon, style()), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        toolBar->addAction(a);
        // widgetForAction returns the button only once the action is on the tool bar, which is why
        // this follows addAction.
        if (QWidget *b = toolBar->widgetForAction(a))
            b->setObjectName(QString::fromLatin1(name));
        return a;
    };
    tlbAdd = make("tlbAdd", QStringLiteral("增加"), ToolIcon::Add);
    tlbEdit = make("tlbEdit", QStringLiteral("修改"), ToolIcon::Edit);
    tlbDel = make("tlbDel", QStringLiteral("删除"), ToolIcon::Delete);
    toolBar->addSeparator();
    tlbSave = make("tlbSave", QStringLiteral("保存"), ToolIcon::Save);
    tlbUndo = make("tlbUndo", QStringLiteral("撤消"), ToolIcon::Undo);
    toolBar->addSeparator();
    tbExit = make("tbExit", QStringLiteral("关闭"), ToolIcon::Close);
    mainLayout->addWidget(toolBar);

    Qry1 = new Query(this);
    Qry1->setObjectName(QStringLiteral("Qry1"));
    dbgrid1 = new DbGrid(this);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1"));
    dbgrid1->setEditable(true);
    // The grid shows and edits Qry1's rows directly; Qry1 is a child of the dialog and goes with
    // it.
    dbgrid1->setDataSet(Qry1);
    mainLayout->addWidget(dbgrid1, 1);

    connect(tlbAdd, &QAction::triggered, this, &Tfrm_base_dbdialog::tlbAddClick);
    connect(tlbEdit, &QAction::triggered, this, &Tfrm_base_dbdialog::tlbEditClick);
    connect(tlbDel, &QAction::triggered, this, &Tfrm_base_dbdialog::tlbDelClick);
    connect(tlbSave, &QAction::triggered, this, &Tfrm_base_dbdialog::tlbSaveClick);
    connect(tlbUndo, &QAction::triggered, this, &Tfrm_base_dbdialog::tlbUndoClick);
    connect(tbExit, &QAction::triggered, this, &QDialog::close);
    // Save and Undo follow every state change of Qry1, so they are enabled only while a row is
    // being edited or inserted.
    connect(Qry1, &Query::stateChanged, this, [this] { SetSaveUndoState(*Qry1, tlbSave, tlbUndo); });
    // New rows are passed to the virtual Qry1NewRecord, so subclasses fill in defaults without
    // connecting to Qry1 themselves.
    connect(Qry1, &Query::newRecord, this, [this] { Qry1NewRecord(); });
    // Sets the first enabled state, since no state change has been signalled yet.
    SetSaveUndoState(*Qry1, tlbSave, tlbUndo);
}

void Tfrm_base_dbdialog::setColours(const QColor &window, const QColor &control)
{
    // An invalid colour leaves its part of the dialog unchanged, so callers may pass only one of
    // the two.
    if (window.isValid()) {
        setWindowColour(window);
        QPalette p = toolBar->palette();
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::Button, window);
        toolBar->setPalette(p);
    }
    // The appearance is copied, changed and set back even when neither colour is valid, so the
    // grid is then left as it was.
    GridAppearance a = dbgrid1->appearance();
    if (window.isValid())
        a.titleColour = window;
    if (control.isValid()) {
        // Odd and even rows get the same colour, so the grid body shows no stripes.
        a.oddColour = control;
        a.evenColour = control;
        QPalette p = dbgrid1->palette();
        p.setColor(QPalette::Base, control);
        p.setColor(QPalette::AlternateBase, control);
        dbgrid1->setPalette(p);
    }
    dbgrid1->setAppearance(a);
}

bool Tfrm_base_dbdialog::openQry1()
{
    // An open Qry1 is left as it is, so its current rows and position stay.
    if (Qry1->isActive())
        return true;
    // A statement that is empty or only whitespace is not sent; the call returns false and Qry1
    // stays closed.
    if (Qry1->sql().trimmed().isEmpty())
        return false;
    return OpenQuery(*Qry1, Qry1->sql());
}

void Tfrm_base_dbdialog::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // Its result is not checked; a query that failed to open leaves the action handlers doing
    // nothing, because each one first checks that Qry1 is active.
    openQry1();
}

void Tfrm_base_dbdialog::tlbAddClick()
{
    if (!Qry1->isActive())
        return;
    Qry1->append();
    dbgrid1->setFocus();
}

void Tfrm_base_dbdialog::tlbEditClick()
{
    if (!Qry1->isActive())
        return;
    Qry1->edit();
    dbgrid1->setFocus();
}

void Tfrm_base_dbdialog::tlbDelClick()
{
    // There is nothing to delete without an open query holding at least one row.
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (!AskConfirm(QStringLiteral("删除后将不能再恢复，确认要删除吗？")))
        return;
    try {
        // A row that was never saved is only dropped; the stored row under it stays.
        if (Qry1->state() == Query::State::Insert)
            Qry1->cancel();
        else
            Qry1->deleteCurrent();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
    }
}

void Tfrm_base_dbdialog::tlbSaveClick()
{
    // Save does nothing unless a row is being edited or inserted.
    if (!Qry1->isActive() || !Qry1->isEditing())
        return;
    try {
        // A failed post shows the database error and leaves the row in edit, so the user can
        // correct it or undo.
        Qry1->post();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
    }
}

void Tfrm_base_dbdialog::tlbUndoClick()
{
    if (!Qry1->isActive())
        return;
    // Cancel throws away every pending change of the current row, whether an edit or an insert.
    Qry1->cancel();
}

bool Tfrm_base_dbdialog::FormCloseQuery()
{
    // The base form's check runs first; if it refuses, no question about saving is asked.
    if (!Tfrm_base_dbform::FormCloseQuery())
        return false;
    try {
        AskSaveChanges(*Qry1);
    } catch (const DbError &e) {
        // A database error during the save keeps the dialog open, so the pending row is not lost.
        ShowError(SqlErrorText(e));
        return false;
    }
    return true;
}
