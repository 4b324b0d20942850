/*
 * Edits a category's S_FIELD rows in a grid and keeps the in-memory caption list in step with
 * them. The add, edit and delete buttons are relabelled to edit, move up and move down. Moves and
 * saves first post any row being edited, then change the table through MoveField or
 * RenumberFields. After that they reopen the grid on a row found by its INO. ReloadCaptions
 * refreshes the category's captions after each save and once more after the dialog closes.
 */
#include "records/sys_field.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "common/category.h"
#include "records/field_order.h"

#include <QAction>

namespace {
DbGridColumn column(const char *field, const QString &title, int width)
{
    DbGridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    return c;
}

// Check-box columns share one width of 215 and are centred.
DbGridColumn checkColumn(const char *field, const QString &title)
{
    DbGridColumn c = column(field, title, 215);
    c.checkBox = true;
    c.alignment = Qt::AlignCenter;
    return c;
}
}

// Does nothing for a table of no known category or when the query fails; otherwise it replaces the
// category's captions with trimmed SFIELD to SFIELDNAME1 pairs. It filters on the category's
// recordTable(), not on the text passed in.
void ReloadCaptions(Query &q, const QString &table)
{
    const Category *c = CategoryByTable(table);
    if (!c)
        return;
    if (!OpenQuery(q, QStringLiteral("select SFIELD,SFIELDNAME1 from S_FIELD where STABLE='") + c->recordTable()
                          + QStringLiteral("'")))
        return;
    CaptionList &captions = App().categories[c->index].captions;
    captions.clear();
    for (int r = 0; r < q.recordCount(); ++r)
        captions.set(q.text(r, 0).trimmed(), q.text(r, 1));
    q.close();
}

Tfrm_sys_field::Tfrm_sys_field(const QString &table, QWidget *parent)
    : Tfrm_base_dbdialog(parent), m_table(table.trimmed().toUpper())
{
    setObjectName(QStringLiteral("frm_sys_field"));
    setWindowTitle(QStringLiteral("设置字段"));
    resize(1000, 580);
    tlbAdd->setText(QStringLiteral("修改"));
    tlbEdit->setText(QStringLiteral("上移"));
    tlbDel->setText(QStringLiteral("下移"));

    DbGridColumn ino = column("INO", QStringLiteral("显示序号"), 60);
    // INO is hidden but stays in the row set, since moves and reopenAt locate rows by it.
    ino.visible = false;
    DbGridColumn newType = column("INEWTYPE", QStringLiteral("设置增加记录字段默认值"), 165);
    // The grid stores 1, 2 and 3 and shows 重复, 递增 and 空值 in their place.
    newType.pickList.values = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    newType.pickList.items = {QStringLiteral("重复"), QStringLiteral("递增"), QStringLiteral("空值")};
    DbGridColumn internal = column("SFIELDNAME", QStringLiteral("系统内部字段名称"), 120);
    internal.readOnly = true;
    DbGridColumn remark =
        column("SREMARK", QStringLiteral("字段使用说明（上面按钮：上移与下移可以设置字段在增加与修改中显示顺序）"), 420);
    remark.readOnly = true;
    dbgrid1->setColumns({ino, column("SFIELDNAME1", QStringLiteral("字段自定义名称根据字段使用说明来修改"), 240),
                         checkColumn("IDISPLAY", QStringLiteral("设置字段在增加与修改界面是否显示")),
                         checkColumn("INOTNULL", QStringLiteral("设置字段在增加与修改界面不能为空")), newType,
                         checkColumn("IEASY", QStringLiteral("设置增加与修改界面字段是否支持快捷录入")), internal, remark});
    // the internal name and the explanation are for reading only
    dbgrid1->setShadeReadOnlyColumns(true);
    Qry1->setSql(QStringLiteral("select * from S_FIELD where stable='") + SqlQuote(m_table) + QStringLiteral("' order by  ino"));
    FormCreate();
}

void Tfrm_sys_field::ShowField(const QColor &form, const QColor &control, const QString &table, QWidget *parent)
{
    {
        Tfrm_sys_field f(table, parent);
        f.setColours(form, control);
        f.exec();
    }
    // Rows saved by leaving them in the grid count as well.
    Query q;
    ReloadCaptions(q, table);
}

void Tfrm_sys_field::FormShow()
{
    Tfrm_base_dbdialog::FormShow();
}

int Tfrm_sys_field::currentIno() const
{
    // Returns 0 when no query is open or no row is current.
    if (!Qry1->isActive() || Qry1->recNo() < 0)
        return 0;
    return int(Qry1->fieldByName(QStringLiteral("INO")).asInteger());
}

void Tfrm_sys_field::reopenAt(int ino)
{
    Qry1->close();
    // Reruns the grid's own SQL, so the order by ino reflects the new numbering. fetchAll loads
    // every row so the search can reach the target. If no row matches, the cursor stays where
    // reopening left it.
    if (!OpenQuery(*Qry1, Qry1->sql()))
        return;
    Qry1->fetchAll();
    const int col = Qry1->fieldIndex(QStringLiteral("INO"));
    for (int r = 0; r < Qry1->recordCount(); ++r) {
        if (!Qry1->isNull(r, col) && int(Qry1->number(r, col)) == ino) {
            Qry1->moveTo(r);
            break;
        }
    }
}

void Tfrm_sys_field::tlbAddClick()
{
    if (!Qry1->isActive())
        return;
    // 修改 only puts the current row into edit mode; the change is written when the row is posted,
    // for example on save or before a move.
    Qry1->edit();
    dbgrid1->setFocus();
}

void Tfrm_sys_field::tlbEditClick()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (!postPending())
        return;
    // MoveField gets the row's INO and returns the INO the row ended up with; an unchanged number
    // means nothing moved, and the grid is not reopened.
    const int a = currentIno();
    const int moved = MoveField(*Qry, m_table, a, true);
    if (moved != a)
        reopenAt(moved);
}

void Tfrm_sys_field::tlbDelClick()
{
    if (!Qry1->isActive() || Qry1->isEmpty())
        return;
    if (!postPending())
        return;
    const int a = currentIno();
    const int moved = MoveField(*Qry, m_table, a, false);
    if (moved != a)
        reopenAt(moved);
}

bool Tfrm_sys_field::postPending()
{
    // Not editing counts as success.
    if (!Qry1->isEditing())
        return true;
    try {
        Qry1->post();
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return false;
    }
    return true;
}

void Tfrm_sys_field::tlbSaveClick()
{
    if (!Qry1->isActive() || !postPending())
        return;
    // The INO is taken before renumbering, so the cursor lands on whichever row then has that
    // number, which need not be the same field.
    const int k = currentIno();
    RenumberFields(*Qry, m_table);
    ReloadCaptions(*Qry, m_table);
    reopenAt(k);
}
