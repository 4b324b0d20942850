/*
 * Shows a category's loans in a grid fed by Qry1, filtered by a query panel, with return, history
 * and deletion acting on the current row. The constructor builds the panel, the grid columns and
 * Qry1's base statement. FormShow then applies colours and column visibility, and runs the query
 * only when actSetDoQuery is checked. runQuery collects filter() from the panel widgets and has
 * borrowing::RegisterConditions turn it into conditions or a warning before opening Qry1. The
 * scratch query Qry is reused by panel layout, column visibility and deletion, so none of them may
 * overlap.
 */
#include "borrowing/V_A_borrow.h"

#include "borrowing/V_A_borrowedit.h"
#include "borrowing/V_A_borrowinfo.h"
#include "borrowing/loan_columns.h"
#include "common/base_var.h"
#include "common/field_catalogue.h"
#include "forms/nullable_date_edit.h"
#include "forms/widget_func.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kLabelWidth = 70;
constexpr int kRowHeight = 21;
constexpr int kFirstRowTop = 6;
// Tops of the second and third query rows; with the three lefts in kSlotLefts they give six
// configurable slots below the fixed first row.
constexpr int kSlotTops[2] = {29, 52};
constexpr int kSlotLefts[3] = {0, 300, 600};

// Creates a label owned by parent at a fixed width and height, so each label in the panel lines up
// at the same size.
QLabel *placeLabel(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(left, top, kLabelWidth, kRowHeight);
    return l;
}

} // namespace

Tfrm_V_A_borrow::Tfrm_V_A_borrow(const Category &category, QWidget *parent)
    : Tfrm_base_dbsingle(parent), m_category(category)
{
    setObjectName(QStringLiteral("frm_%1_A_borrow").arg(category.prefix));
    mnuEdit->setText(QStringLiteral("文件借阅管理"));
    // The register adds, edits and orders no rows; only delete, return and history act on them.
    for (QAction *a : {actAdd, actEdit, actSetOrder})
        a->setVisible(false);
    // The filters are in view until the clerk hides them (the choice is kept).
    actQuery->setChecked(true);

    actBorrowIn = new QAction(QStringLiteral("归还"), this);
    actBorrowIn->setObjectName(QStringLiteral("actBorrowIn"));
    actBorrowIn->setToolTip(QStringLiteral("文件归还"));
    actBorrowIn->setStatusTip(QStringLiteral("文件归还"));
    actBorrowIn->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    actBorrowInfo = new QAction(QStringLiteral("历史"), this);
    actBorrowInfo->setObjectName(QStringLiteral("actBorrowInfo"));
    actBorrowInfo->setToolTip(QStringLiteral("借阅归还历史记录"));
    actBorrowInfo->setStatusTip(QStringLiteral("借阅归还历史记录"));
    actBorrowInfo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addToolButton(actBorrowIn, QStringLiteral("tlbBorrowIn"));
    addToolButton(actBorrowInfo, QStringLiteral("tlbBorrowInfo"));
    // Inserting before actQuery puts return and history in the edit popup menu just ahead of the
    // query toggle.
    pmEdit->insertAction(actQuery, actBorrowIn);
    pmEdit->insertAction(actQuery, actBorrowInfo);
    gridPrint.title = QStringLiteral("文件借阅记录");

    buildQueryPanel();
    buildColumns();
    Qry1->setSql(borrowing::RegisterBaseStatement(category));
    // The first rows show at once; the rest are read while the window stays usable.
    Qry1->setFetchBlock(200);
    // Open loans on red; the selected row keeps the selection colour.
    ColourOpenLoans(dbgrid1, QStringLiteral("IBSTATE"), QColor(Qt::red));

    connect(actDoQuery, &QAction::triggered, this, &Tfrm_V_A_borrow::actDoQueryExecute);
    connect(actBorrowIn, &QAction::triggered, this, &Tfrm_V_A_borrow::actBorrowInExecute);
    connect(actBorrowInfo, &QAction::triggered, this, &Tfrm_V_A_borrow::actBorrowInfoExecute);
    // Drops every connection from actClearQuery to this form, so only the lambda below runs on
    // clear and only the panel's own controls are emptied.
    disconnect(actClearQuery, nullptr, this, nullptr);
    connect(actClearQuery, &QAction::triggered, this, [this] { clearQueryControls(pnlQueryFields); });

    FormCreate();
    setWindowTitle(QStringLiteral("文件借阅"));
}

Tfrm_V_A_borrow::~Tfrm_V_A_borrow() = default;

// The form lives on the stack; exec blocks until the clerk closes it, and it is destroyed on
// return.
void Tfrm_V_A_borrow::ShowBorrow(const Category &category, QWidget *parent)
{
    Tfrm_V_A_borrow f(category, parent);
    f.exec();
}

// Every widget is placed by absolute geometry inside a fixed 970×75 panel. Editors sit 2 pixels
// higher and 2 taller than their labels so they centre against them.
void Tfrm_V_A_borrow::buildQueryPanel()
{
    pnlQueryFields = new QWidget;
    pnlQueryFields->setObjectName(QStringLiteral("pnlQueryFields"));
    pnlQueryFields->setFixedSize(970, 75);
    QWidget *p = pnlQueryFields;

    auto datePicker = [this, p](const QString &name, int left, int top) {
        auto *d = new NullableDateEdit(p);
        d->setObjectName(name);
        d->setGeometry(left, top - 2, 105, kRowHeight + 2);
        KeyP(d->lineEdit());
        return d;
    };
    // Lays out a date range from left. For example, with left 300 the label is at 300, the first
    // picker at 370 (105 wide, ending at 475), the dash at 478 and the second picker at 486.
    auto range = [&](const QString &label, const QString &text, const QString &from, const QString &to, int left,
                     int top, NullableDateEdit **a, NullableDateEdit **b, QLabel **dash) {
        QLabel *l = placeLabel(p, label, text, left, top);
        *a = datePicker(from, left + kLabelWidth, top);
        auto *d = new QLabel(QStringLiteral("-"), p);
        // The dash's object name is the label's name with "3" appended.
        d->setObjectName(label + QStringLiteral("3"));
        d->setGeometry(left + 178, top, 8, kRowHeight);
        *b = datePicker(to, left + 186, top);
        // The dash is handed back only when asked for; the fixed first row passes nullptr and
        // never touches its dashes again.
        if (dash)
            *dash = d;
        return l;
    };

    // The fixed first row.
    range(QStringLiteral("lblStart"), QStringLiteral("借阅日期"), QStringLiteral("dbtpStart1"),
          QStringLiteral("dbtpStart2"), 0, kFirstRowTop, &dbtpStart1, &dbtpStart2, nullptr);
    range(QStringLiteral("lblEnd"), QStringLiteral("归还日期"), QStringLiteral("dbtpEnd1"), QStringLiteral("dbtpEnd2"),
          300, kFirstRowTop, &dbtpEnd1, &dbtpEnd2, nullptr);
    placeLabel(p, QStringLiteral("lblState"), QStringLiteral("借阅状态"), 600, kFirstRowTop);
    dbcbState = new QComboBox(p);
    dbcbState->setObjectName(QStringLiteral("dbcbState"));
    // The stored values "1" and "2" are what ComboStoredValue gives filter().state. IBSTATE 1 is
    // the state that actBorrowInExecute treats as still lent.
    dbcbState->addItem(QStringLiteral("借出"), QStringLiteral("1"));
    dbcbState->addItem(QStringLiteral("归还"), QStringLiteral("2"));
    // Index -1 leaves no state chosen, so the filter starts without a state condition.
    dbcbState->setCurrentIndex(-1);
    dbcbState->setGeometry(600 + kLabelWidth, kFirstRowTop - 2, 80, kRowHeight + 2);
    KeyP(dbcbState);
    placeLabel(p, QStringLiteral("lbluser"), QStringLiteral("借 阅 人"), 760, kFirstRowTop);
    dbeduser = new QLineEdit(p);
    dbeduser->setObjectName(QStringLiteral("dbeduser"));
    dbeduser->setGeometry(760 + kLabelWidth, kFirstRowTop - 2, 140, kRowHeight + 2);
    KeyP(dbeduser);

    // One label and editor per field, hidden until placed.
    const CaptionList &captions = App().categories[m_category.index].captions;
    // Builds widgets for each field code by its family: a date range pair, a combo of the field's
    // code table, or a line edit with integer or decimal key checks. All are created at 0,0 and
    // hidden, and only those chosen by layOutQueryFields are moved and shown.
    for (const QString &f : FieldCodes()) {
        const QString caption = captions.caption(f);
        if (FamilyOf(f) == FieldFamily::Date) {
            QLabel *dash = nullptr;
            NullableDateEdit *a = nullptr, *b = nullptr;
            QLabel *l = range(QStringLiteral("lbl") + f, caption, QStringLiteral("dbdts") + f,
                              QStringLiteral("dbdte") + f, 0, 0, &a, &b, &dash);
            for (QWidget *w : std::initializer_list<QWidget *>{l, a, b, dash})
                w->hide();
            labels.insert(f, l);
            dateFrom.insert(f, a);
            dateTo.insert(f, b);
            dateDash.insert(f, dash);
            continue;
        }
        QLabel *l = placeLabel(p, QStringLiteral("lbl") + f, caption, 0, 0);
        l->hide();
        labels.insert(f, l);
        if (FamilyOf(f) == FieldFamily::Code) {
            auto *cb = new QComboBox(p);
            cb->setObjectName(QStringLiteral("dbcb") + f);
            cb->hide();
            KeyP(cb);
            // Fills the combo from the category's code table for this field, listing codes with
            // their names sorted by the table's ORDER column.
            FillComboFromQuery(*Qry,
                               QStringLiteral("select %1, %1NAME from %2 order by %1ORDER").arg(f, m_category.codeTable(f)),
                               true, cb);
            combos.insert(f, cb);
            continue;
        }
        auto *e = new QLineEdit(p);
        e->setObjectName(QStringLiteral("dbed") + f);
        e->hide();
        KeyP(e);
        if (FamilyOf(f) == FieldFamily::Integer)
            KeyPressCheckInteger(e);
        else if (FamilyOf(f) == FieldFamily::Decimal)
            KeyPressCheckFloat(e);
        edits.insert(f, e);
    }
    // Layout runs after the panel is added and every field's widgets exist, because it looks them
    // up in the hash maps.
    addQueryControl(pnlQueryFields);
    layOutQueryFields();
}

void Tfrm_V_A_borrow::layOutQueryFields()
{
    // Reads the category's configured query fields and their slot numbers in ino order. If the
    // statement fails, all per-field widgets simply stay hidden.
    if (!OpenQuery(*Qry, QStringLiteral("select a.ino,a.sfield,b.sfieldtype from s_query a, s_field b where "
                                        "a.sfield=b.sfield and a.stable=b.stable and a.stable='")
                             + m_category.recordTable() + QStringLiteral("' order by a.ino")))
        return;
    for (int r = 0; r < Qry->recordCount(); ++r) {
        const int ino = int(Qry->number(r, 0));
        // Trimmed and upper-cased before matching the keys built from FieldCodes.
        const QString f = Qry->text(r, 1).trimmed().toUpper();
        // A field listed twice is placed by its last row, and two fields given the same ino end up
        // drawn over each other.
        if (ino < 1 || ino > 6 || !labels.contains(f))
            continue;   // only six slots
        // Slot arithmetic: for ino 5, (5-1)/3 = 1 gives top 52 and (5-1)%3 = 1 gives left 300, so
        // the field sits in the middle of the third row.
        const int top = kSlotTops[(ino - 1) / 3];
        const int left = kSlotLefts[(ino - 1) % 3];
        QLabel *l = labels.value(f);
        l->setGeometry(left, top, kLabelWidth, kRowHeight);
        l->show();
        const QRect editor(left + kLabelWidth, top - 2, 220, kRowHeight + 2);
        // Each field code is in only one of edits, combos or dateFrom, so exactly one branch
        // places its editor. Line edits and combos get a 220-pixel box.
        if (QLineEdit *e = edits.value(f)) {
            e->setGeometry(editor);
            e->show();
        } else if (QComboBox *cb = combos.value(f)) {
            cb->setGeometry(editor);
            cb->show();
        } else if (dateFrom.contains(f)) {
            // Repeats the offsets that range uses so a placed date pair looks like the fixed first
            // row.
            dateFrom[f]->setGeometry(left + kLabelWidth, top - 2, 105, kRowHeight + 2);
            dateDash[f]->setGeometry(left + 178, top, 8, kRowHeight);
            dateTo[f]->setGeometry(left + 186, top - 2, 105, kRowHeight + 2);
            for (QWidget *w : std::initializer_list<QWidget *>{dateFrom[f], dateDash[f], dateTo[f]})
                w->show();
        }
    }
    Qry->close();
}

// Columns come from the shared Register column set, which reads through the scratch query.
void Tfrm_V_A_borrow::buildColumns()
{
    QList<DbGridColumn> cols = LoanColumns(LoanColumnSet::Register, m_category, *Qry);
    dbgrid1->setColumns(cols);
}

// Reads the S_FIELD rows for the category's record table. A column is shown only when its IDISPLAY
// is exactly "1"; fields without a grid column are skipped, and columns without an S_FIELD row
// keep their current visibility.
void Tfrm_V_A_borrow::applyColumnVisibility()
{
    if (!OpenQuery(*Qry, QStringLiteral("select * from S_FIELD where STABLE='") + m_category.recordTable()
                             + QStringLiteral("'")))
        return;
    const int field = Qry->fieldIndex(QStringLiteral("SFIELD"));
    const int display = Qry->fieldIndex(QStringLiteral("IDISPLAY"));
    for (int r = 0; r < Qry->recordCount(); ++r) {
        const int c = dbgrid1->columnIndexOfField(Qry->text(r, field).trimmed());
        if (c >= 0)
            dbgrid1->setColumnVisible(c, Qry->text(r, display) == QLatin1String("1"));
    }
    Qry->close();
}

// edtColorbg1 colours the window and edtColorbg2 the Base role of the query panel. An invalid
// colour leaves that part at its default.
void Tfrm_V_A_borrow::applyColours()
{
    if (edtColorbg1.colour.isValid())
        setWindowColour(edtColorbg1.colour);
    if (edtColorbg2.colour.isValid()) {
        QPalette p = pnlQueryFields->palette();
        p.setColor(QPalette::Base, edtColorbg2.colour);
        pnlQueryFields->setPalette(p);
    }
}

// The base class runs first. Without actSetDoQuery checked, Qry1 stays unopened until the clerk
// runs the query.
void Tfrm_V_A_borrow::FormShow()
{
    Tfrm_base_dbsingle::FormShow();
    applyColours();
    applyColumnVisibility();
    if (actSetDoQuery->isChecked())
        runQuery();
}

// Copies the panel as it stands into a RegisterFilter, with each configured field keyed by its
// field code.
borrowing::RegisterFilter Tfrm_V_A_borrow::filter() const
{
    borrowing::RegisterFilter f;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        f.texts.insert(it.key(), it.value()->text());
    for (auto it = combos.cbegin(); it != combos.cend(); ++it)
        f.codes.insert(it.key(), ComboStoredValue(it.value()));
    for (auto it = dateFrom.cbegin(); it != dateFrom.cend(); ++it) {
        // commitText turns typed but unconfirmed text into the picker's date before date() is
        // read. Every date field has both pickers because range always fills both.
        it.value()->commitText();
        dateTo.value(it.key())->commitText();
        f.dateFrom.insert(it.key(), it.value()->date());
        f.dateTo.insert(it.key(), dateTo.value(it.key())->date());
    }
    f.state = ComboStoredValue(dbcbState);
    f.borrower = dbeduser->text();
    for (NullableDateEdit *d : {dbtpStart1, dbtpStart2, dbtpEnd1, dbtpEnd2})
        d->commitText();
    f.lentFrom = dbtpStart1->date();
    f.lentTo = dbtpStart2->date();
    f.dueFrom = dbtpEnd1->date();
    f.dueTo = dbtpEnd2->date();
    return f;
}

bool Tfrm_V_A_borrow::runQuery()
{
    QString conditions, message;
    // The category's captions are passed along with the database mode. A refused value shows the
    // message and leaves Qry1 with its previous rows.
    if (!borrowing::RegisterConditions(filter(), App().dbMode, &App().categories[m_category.index].captions,
                                       &conditions, &message)) {
        ShowWarning(message);
        return false;
    }
    return OpenQuery(*Qry1, borrowing::RegisterStatement(m_category, conditions));
}

void Tfrm_V_A_borrow::actDoQueryExecute()
{
    runQuery();
}

// Also clears the count panel when the statement failed and Qry1 is inactive.
void Tfrm_V_A_borrow::Qry1AfterOpen()
{
    // The count shows once the last row is in.
    if (Qry1->isActive() && Qry1->fetchedAll())
        showRecordCount(Qry1->recordCount());
    else
        stbPanel[1]->clear();
}

// Reads the field on Qry1's current row as an integer. Callers check first that Qry1 is active and
// not empty.
qint64 Tfrm_V_A_borrow::currentKey(const QString &field) const
{
    return Qry1->fieldByName(field).asInteger();
}

// Deletes only the current loan's row from the category's loan table, by IID.
void Tfrm_V_A_borrow::actDelExecute()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (AskConfirm(QStringLiteral("删除后将不能再恢复，确认要删除吗？"))) {
        try {
            // DbError is caught so a failed delete still falls through to the refresh below.
            ExecSql(*Qry, QStringLiteral("delete from ") + m_category.borrowTable() + QStringLiteral(" where iid=")
                              + QString::number(currentKey(QStringLiteral("IID"))));
        } catch (const DbError &) {
            // shown by ExecSql
        }
    }
    // Runs whether the clerk confirmed or not, so the grid is refreshed either way.
    runQuery();
}

void Tfrm_V_A_borrow::actBorrowInExecute()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    // Any state other than 1 counts as already returned, so no return dialog opens.
    if (Qry1->fieldByName(QStringLiteral("IBSTATE")).asInteger() != 1) {
        ShowInfo(QStringLiteral("此文件已归还!"));
        return;
    }
    // Passes the loan's IID and the record's AIID with the form's two colours. The query reruns
    // whatever the dialog's outcome, so the row's state and red colouring are current.
    Tfrm_V_A_borrowedit::ShowReturn(m_category, currentKey(QStringLiteral("IID")), currentKey(QStringLiteral("AIID")),
                                    edtColorbg1.colour, edtColorbg2.colour, this);
    runQuery();
}

// History needs only the record key AIID, so it works on returned and open loans alike.
void Tfrm_V_A_borrow::actBorrowInfoExecute()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    Tfrm_V_A_borrowinfo::ShowHistory(m_category, currentKey(QStringLiteral("AIID")), edtColorbg1.colour,
                                     edtColorbg2.colour, this);
}
