// The query panels of the main window and the record list they fill.

#include "browser/V_A_main.h"

#include "common/base_var.h"
#include "browser/query_date_edit.h"
#include "browser/query_layout.h"
#include "common/base_func.h"
#include "forms/widget_func.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Builds a query panel for each category, lays out on it only the fields that s_query lists for
// the category's record table, reads the panel back into values and turns them into SQL conditions
// for the record list. buildQueryControls must run first, because BuildQueryPanel finds each
// control by object name among the panel's direct children. Those names are a prefix, the field
// code and the category suffix. The record list lives in Qry1 and is attached only to the current
// category's grid. Qry serves the short lookups: layout rows, counts and the last key.
constexpr int kQueryTag = 8;     // marks the controls of a query panel
// Pixel height of one panel row: each used grid row gets at least 26, and the panel is fixed at
// rows*30+6, so three rows give 96.
constexpr int kRowHeight = 30;

// Marks a widget as a query control and hides it; BuildQueryPanel hides every tagged widget before
// laying out, then shows only those it places.
void tag(QWidget *w)
{
    w->setProperty("tag", kQueryTag);
    w->hide();
}
}

// Creates controls for every field code, whatever the layout later uses, so a new layout needs no
// new widgets. The object names are the keys BuildQueryPanel searches for: field X with suffix S
// gives label lblXS and edit dbedXS, and a date field gets dbdtsXS, the dash lblX3S and dbdteXS.
// The same widgets also go into the per-family maps that QueryValues and tv1Click read.
void Tfrm_V_A_main::buildQueryControls(const Category &c)
{
    CategoryControls &cc = m_cat[c.index];
    const QString sfx = c.suffix();
    cc.pnlQuery = new QWidget(clbMain);
    cc.pnlQuery->setObjectName(QStringLiteral("pnlQuery") + c.code);
    cc.queryGrid = new QGridLayout(cc.pnlQuery);
    cc.queryGrid->setContentsMargins(4, 2, 4, 2);
    cc.queryGrid->setHorizontalSpacing(12);
    cc.queryGrid->setVerticalSpacing(2);

    for (const QString &f : FieldCodes()) {
        auto *lbl = new QLabel(cc.pnlQuery);
        lbl->setObjectName(QStringLiteral("lbl") + f + sfx);
        lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lbl->setMinimumWidth(70);
        tag(lbl);
        cc.labels.insert(f, lbl);
        // Integer and decimal fields share the line-edit branch and only add key filtering; a
        // family not listed here gets its label and no input control.
        switch (FamilyOf(f)) {
        case FieldFamily::Text:
        case FieldFamily::LongText:
        case FieldFamily::Integer:
        case FieldFamily::Decimal: {
            auto *e = new QLineEdit(cc.pnlQuery);
            e->setObjectName(QStringLiteral("dbed") + f + sfx);
            e->setMinimumWidth(140);
            tag(e);
            KeyP(e);
            if (FamilyOf(f) == FieldFamily::Integer)
                KeyPressCheckInteger(e);
            else if (FamilyOf(f) == FieldFamily::Decimal)
                KeyPressCheckFloat(e);
            cc.edits.insert(f, e);
            break;
        }
        case FieldFamily::Code: {
            auto *b = new QComboBox(cc.pnlQuery);
            b->setObjectName(QStringLiteral("dbcb") + f + sfx);
            b->setMinimumWidth(140);
            tag(b);
            KeyP(b);
            cc.combos.insert(f, b);
            break;
        }
        case FieldFamily::Date: {
            auto *from = new QueryDateEdit(cc.pnlQuery);
            from->setObjectName(QStringLiteral("dbdts") + f + sfx);
            from->setMinimumWidth(110);
            tag(from);
            KeyP(from->lineEdit());
            auto *dash = new QLabel(QStringLiteral("-"), cc.pnlQuery);
            dash->setObjectName(QStringLiteral("lbl") + f + QStringLiteral("3") + sfx);
            tag(dash);
            auto *to = new QueryDateEdit(cc.pnlQuery);
            to->setObjectName(QStringLiteral("dbdte") + f + sfx);
            to->setMinimumWidth(110);
            tag(to);
            KeyP(to->lineEdit());
            cc.dateFrom.insert(f, from);
            cc.dateDash.insert(f, dash);
            cc.dateTo.insert(f, to);
            break;
        }
        default:
            break;
        }
    }
    // The attachment name and full-text controls are made apart from the field codes, but their
    // names follow the same pattern, so a placement for binname or bintext finds them like any
    // text field.
    cc.lblbinname = new QLabel(QStringLiteral("附件名称"), cc.pnlQuery);
    cc.lblbinname->setObjectName(QStringLiteral("lblbinname") + sfx);
    cc.lblbinname->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cc.lblbinname->setMinimumWidth(70);
    tag(cc.lblbinname);
    cc.dbedbinname = new QLineEdit(cc.pnlQuery);
    cc.dbedbinname->setObjectName(QStringLiteral("dbedbinname") + sfx);
    cc.dbedbinname->setMinimumWidth(140);
    tag(cc.dbedbinname);
    KeyP(cc.dbedbinname);
    cc.lblbintext = new QLabel(QStringLiteral("附件全文"), cc.pnlQuery);
    cc.lblbintext->setObjectName(QStringLiteral("lblbintext") + sfx);
    cc.lblbintext->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cc.lblbintext->setMinimumWidth(70);
    tag(cc.lblbintext);
    cc.dbedbintext = new QLineEdit(cc.pnlQuery);
    cc.dbedbintext->setObjectName(QStringLiteral("dbedbintext") + sfx);
    cc.dbedbintext->setMinimumWidth(140);
    cc.dbedbintext->setToolTip(QStringLiteral("附件中识别出的文字含有所填的各个词"));
    tag(cc.dbedbintext);
    KeyP(cc.dbedbintext);

    // The buttons only trigger the window's actions, so a click runs the same code as the action
    // itself; they carry no tag and are never hidden by the panel rebuild.
    cc.btnDoQuery = new QPushButton(QStringLiteral("执行查询"), cc.pnlQuery);
    cc.btnDoQuery->setObjectName(QStringLiteral("btnDoQuery") + c.code);
    cc.btnDoQuery->setToolTip(actDoQuery->toolTip());
    connect(cc.btnDoQuery, &QPushButton::clicked, actDoQuery, &QAction::trigger);
    cc.btnClearQuery = new QPushButton(QStringLiteral("清除条件"), cc.pnlQuery);
    cc.btnClearQuery->setObjectName(QStringLiteral("btnClearQuery") + c.code);
    cc.btnClearQuery->setToolTip(QStringLiteral("清除所有条件"));
    connect(cc.btnClearQuery, &QPushButton::clicked, actClearQuery, &QAction::trigger);
    cc.pnlQuery->hide();
}

// Returns without a change for an unknown category code. Each run hides all tagged controls and
// empties the grid before placing what query_layout::Compute assigns to cells, so the result does
// not depend on the previous layout.
void Tfrm_V_A_main::BuildQueryPanel(const QString &code)
{
    const Category *c = CategoryByCode(code);
    if (!c)
        return;
    CategoryControls &cc = m_cat[c->index];
    const QString table = c->recordTable();
    const QString sfx = c->suffix();

    // If this read fails the return comes before anything is hidden, so the old layout stays on
    // screen.
    if (!OpenQuery(*Qry, QStringLiteral("select a.ino,a.sfield,b.sfieldtype from s_query a, s_field b where "
                                        "a.sfield=b.sfield and a.stable=b.stable and a.stable='")
                             + table + QStringLiteral("' order by a.ino")))
        return;
    // Reads whatever Qry holds at the time of the call, so it serves both the field query and the
    // attachment query. Field codes are upper-cased to match the widget names built from
    // FieldCodes(); other names keep their case.
    auto readRows = [this] {
        QList<query_layout::Row> rows;
        for (int r = 0; r < Qry->recordCount(); ++r) {
            query_layout::Row row;
            row.ino = Qry->text(r, 0).trimmed().toInt();
            row.field = Qry->text(r, 1).trimmed();
            if (IsFieldCode(row.field))
                row.field = row.field.toUpper();
            row.type = Qry->text(r, 2).trimmed().toUpper();
            rows << row;
        }
        return rows;
    };
    const QList<query_layout::Row> fields = readRows();

    // Everything of the panel that is a query control goes out of sight first.
    for (QWidget *w : cc.pnlQuery->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("tag").toInt() == kQueryTag)
            w->hide();
    // Empty the grid: its cell rows are rebuilt below (the widgets stay on the panel).
    while (QLayoutItem *item = cc.queryGrid->takeAt(0))
        delete item;

    // The attachment rows are optional: if this query fails binRows stays empty and the panel has
    // no attachment fields. Their type is forced to S, so each is placed as a label and a line
    // edit.
    QList<query_layout::Row> binRows;
    if (OpenQuery(*Qry, QStringLiteral("select a.ino,a.sfield,'S' as sfieldtype from s_query a  where a.stable='")
                            + table + QStringLiteral("' and a.sfield in ('binname','bintext') order by a.ino")))
        binRows = readRows();
    // Qry is shared with other lookups, so it is closed once both result sets are read.
    Qry->close();
    const query_layout::Layout layout = query_layout::Compute(fields, binRows);

    // One horizontal box per grid cell, made on first use so an unused cell adds nothing; every
    // placement's row and column must lie from 0 to 2.
    QHBoxLayout *cells[3][3] = {};
    auto cell = [&](int r, int col) {
        if (!cells[r][col]) {
            cells[r][col] = new QHBoxLayout;
            cells[r][col]->setSpacing(4);
            cc.queryGrid->addLayout(cells[r][col], r, col);
        }
        return cells[r][col];
    };
    // Only direct children are searched, as all controls are made with the panel as parent; put
    // skips a name that no widget carries.
    auto find = [&](const QString &name) { return cc.pnlQuery->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly); };
    for (const query_layout::Placement &p : layout.placements) {
        QHBoxLayout *box = cell(p.row, p.column);
        auto put = [&](const QString &name) {
            if (QWidget *w = find(name)) {
                box->addWidget(w);
                w->show();
            }
        };
        put(QStringLiteral("lbl") + p.field + sfx);
        // The type comes from s_field, not from FamilyOf, so a field whose type disagrees with its
        // family looks for a widget never made and shows only its label. Example: type D on a text
        // field finds no dbdts control. Any other type letter places the label alone.
        if (p.type == QLatin1String("S") || p.type == QLatin1String("I") || p.type == QLatin1String("F")) {
            put(QStringLiteral("dbed") + p.field + sfx);
        } else if (p.type == QLatin1String("D")) {
            put(QStringLiteral("dbdts") + p.field + sfx);
            put(QStringLiteral("lbl") + p.field + QStringLiteral("3") + sfx);
            put(QStringLiteral("dbdte") + p.field + sfx);
        } else if (p.type == QLatin1String("C")) {
            put(QStringLiteral("dbcb") + p.field + sfx);
        }
    }
    // The three field columns share extra width equally; column 3 holds the buttons at their
    // natural width.
    for (int col = 0; col < 3; ++col)
        cc.queryGrid->setColumnStretch(col, 1);
    cc.queryGrid->setColumnStretch(3, 0);

    // The two buttons at the right end: side by side in a one-row panel, else
    // "清除条件" in the first row and "执行查询" below it.
    cc.btnDoQuery->setText(layout.doQueryCaption);
    cc.btnClearQuery->setText(layout.clearCaption);
    if (layout.buttonsSideBySide) {
        auto *b = new QHBoxLayout;
        b->addStretch(1);
        b->addWidget(cc.btnDoQuery);
        b->addWidget(cc.btnClearQuery);
        cc.queryGrid->addLayout(b, 0, 3);
    } else {
        // In the stacked form the buttons sit in rows 0 and 1 of the button column.
        cc.queryGrid->addWidget(cc.btnClearQuery, 0, 3, Qt::AlignRight);
        cc.queryGrid->addWidget(cc.btnDoQuery, 1, 3, Qt::AlignRight);
    }
    // Rows beyond layout.rows get no minimum height, so a one-row panel does not keep space left
    // from an earlier taller layout.
    for (int r = 0; r < 3; ++r)
        cc.queryGrid->setRowMinimumHeight(r, r < layout.rows ? kRowHeight - 4 : 0);
    cc.queryRows = layout.rows;
    // Two rows, for example, give 2*30+6 = 66 pixels.
    cc.pnlQuery->setFixedHeight(layout.rows * kRowHeight + 6);
}

// Reads every control, placed or hidden, so a value left in a hidden control still becomes a
// condition; ClearQueryPanel empties them all.
QueryPanelValues Tfrm_V_A_main::QueryValues(const QString &code) const
{
    const CategoryControls &cc = controls(code);
    QueryPanelValues v;
    for (auto it = cc.edits.cbegin(); it != cc.edits.cend(); ++it)
        v.texts.insert(it.key(), it.value()->text());
    for (auto it = cc.combos.cbegin(); it != cc.combos.cend(); ++it)
        v.codes.insert(it.key(), ComboStoredValue(it.value()));
    for (auto it = cc.dateFrom.cbegin(); it != cc.dateFrom.cend(); ++it)
        v.dateFrom.insert(it.key(), it.value()->date());
    for (auto it = cc.dateTo.cbegin(); it != cc.dateTo.cend(); ++it)
        v.dateTo.insert(it.key(), it.value()->date());
    v.binName = cc.dbedbinname->text();
    v.binText = cc.dbedbintext->text();
    return v;
}

// Returns false after a warning when a date box holds text that is no date, or when
// BuildConditions rejects a number. On success *conditions holds the chain of " and ..." terms,
// which is empty when nothing is filled.
bool Tfrm_V_A_main::QueryConditions(const QString &code, QString *conditions)
{
    const Category *c = CategoryByCode(code);
    if (!c)
        return false;
    const CategoryControls &cc = m_cat[c->index];
    const CaptionList &captions = App().categories[c->index].captions;
    // A date box holding text that is no date would otherwise be taken as empty.
    for (const QString &f : FieldCodes()) {
        if (FamilyOf(f) != FieldFamily::Date)
            continue;
        // value() gives null for a code with no picker, which the d check skips.
        for (QueryDateEdit *d : {cc.dateFrom.value(f), cc.dateTo.value(f)}) {
            if (d && !d->text().trimmed().isEmpty() && !d->date().isValid()) {
                const QString caption = captions.caption(f);
                ShowWarning(QStringLiteral("查询条件“%1”中的“%2”不是有效的日期，请按“年-月-日”重新输入。")
                                .arg(caption.isEmpty() ? f : caption, d->text().trimmed()));
                return false;
            }
        }
    }
    ConditionError error;
    if (!record_list::BuildConditions(QueryValues(code), *c, App().dbMode, conditions, &error, &captions)) {
        ShowWarning(error.message);
        return false;
    }
    return true;
}

void Tfrm_V_A_main::ClearQueryPanel(const QString &code)
{
    CategoryControls &cc = controls(code);
    cc.dbedbinname->clear();
    cc.dbedbintext->clear();
    // Every enabled edit, drop-down and date picker of the panel, hidden ones included.
    clearQueryControls(cc.pnlQuery);
    // Only enabled pickers are cleared, so a disabled one keeps its date and still takes part in
    // QueryValues.
    for (QueryDateEdit *d : cc.pnlQuery->findChildren<QueryDateEdit *>(QString(), Qt::FindDirectChildrenOnly))
        if (d->isEnabled())
            d->clear();
}

void Tfrm_V_A_main::actClearQueryExecute()
{
    ClearQueryPanel(CurrentCategory);
}

void Tfrm_V_A_main::actDoQueryExecute()
{
    RunRecordQuery();
}

// ------------------------------------------------------------------------ record list

void Tfrm_V_A_main::RunRecordQuery()
{
    const Category &c = currentCategory();
    QString conditions;
    // On rejected conditions nothing changes: CurrentConditions and the list keep the previous
    // query.
    if (!QueryConditions(c.code, &conditions))
        return;
    // Batch edit applies CurrentConditions, so it holds exactly the conditions of the list about
    // to be opened.
    CurrentConditions = conditions;
    // The whole category is counted apart at once; a search is counted off its rows as
    // they come in (counting it apart would scan the table a second time).
    openRecordList(record_list::RecordStatement(c, conditions, App().categories[c.index].sortClause),
                   conditions.isEmpty()
                       ? QStringLiteral("select count(*) from ") + c.recordTable() + QStringLiteral(" a where 1=1")
                       : QString());
}

// Lists the records whose AIID is above lastKey, newest first, and counts the same set. Example:
// key 120 gives " and AIID>120 order by AIID desc" and a count ending in " and AIID>120". An empty
// key lists and counts all records. The key goes into the statement bare, so it must be number
// text such as ReadLastKey returns.
void Tfrm_V_A_main::ShowAddedRecords(const QString &lastKey)
{
    const Category &c = currentCategory();
    const QString key = lastKey.trimmed();
    openRecordList(record_list::AddedRecordsStatement(c, key),
                   QStringLiteral("select count(*) from ") + c.recordTable() + QStringLiteral(" a where 1=1")
                       + (key.isEmpty() ? QString() : QStringLiteral(" and AIID>") + key));
}

// Returns the highest AIID of the current category as text. It returns an empty string when the
// query fails or yields no row.
QString Tfrm_V_A_main::ReadLastKey()
{
    QString key;
    if (OpenQuery(*Qry, QStringLiteral("select max(AIID) from ") + currentCategory().recordTable()) && !Qry->isEmpty())
        key = Qry->text(0, 0);
    Qry->close();
    return key;
}

// Qry1 is detached from every other category's grid before it is attached to the current one, so
// only one grid shows the list; recordListOnScreen relies on this to tell whose list is up.
void Tfrm_V_A_main::openRecordList(const QString &sql, const QString &countSql)
{
    // The list belongs to the grid of the category on screen.
    const Category &c = currentCategory();
    for (const Category &o : Categories())
        if (o.index != c.index)
            m_cat[o.index].grid->setDataSet(nullptr);
    m_cat[c.index].grid->setDataSet(Qry1);
    // Stored before the open, since showCountApart reads it right after.
    m_countSql = countSql;
    if (OpenQuery(*Qry1, sql))
        showCountApart();
    // Emitted whether or not the open succeeded.
    emit m_context->recordsChanged();
}

void Tfrm_V_A_main::showCountApart()
{
    // While the rows still come in, the database counts them apart (without ordering or
    // reading them, far sooner than the last row arrives); the count read off the rows
    // replaces it once they are all in. Without a count statement the count shows then.
    if (!Qry1->isActive() || Qry1->fetchedAll() || m_countSql.isEmpty())
        return;
    // The server connection takes one statement at a time: another statement would first
    // read the whole list, so there the count waits for the rows.
    if (Qry1->connection()->isPostgres())
        return;
    // A failed count query shows nothing here, and Qry is closed either way.
    if (OpenQuery(*Qry, m_countSql))
        showRecordCount(int(Qry->field(0).asInteger()));
    Qry->close();
}

void Tfrm_V_A_main::Qry1AfterOpen()
{
    // While rows are still arriving the count is not known; it shows when the last is in.
    if (Qry1->isActive() && Qry1->fetchedAll())
        showRecordCount(Qry1->recordCount());
    else
        stbPanel[1]->clear();
}

// A negative row leaves the current record as it is; any other row becomes current first, so the
// edit opens the double-clicked record. Nothing happens without an open list or while editing is
// disabled.
void Tfrm_V_A_main::dbgrid1DblClick(int datasetRow)
{
    if (!Qry1->isActive() || !actEdit->isEnabled())
        return;
    if (datasetRow >= 0)
        Qry1->moveTo(datasetRow);
    actEdit->trigger();
}
