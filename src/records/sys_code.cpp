/*
 * A modal dialog for editing the drop-down entries of one code field of a record table. Its combo
 * is filled from S_FIELD rows of type C that are displayed. Choosing a field first offers to save
 * pending edits, then sets NAME, ORDER and CODE grid columns named after the field and opens the
 * matching code table ordered by ORDER. New rows get the next free order number. ShowCode builds,
 * colours and runs the dialog in one call.
 */
#include "records/sys_code.h"
#include "records/field_choice_band.h"

#include "common/base_func.h"
#include "forms/widget_func.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// An invalid colour leaves the palette untouched.
void paintBase(QWidget *w, const QColor &c)
{
    if (!c.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
}

// Table and field are trimmed and upper-cased, so they match the stored S_FIELD values and the
// combo's item data.
Tfrm_sys_code::Tfrm_sys_code(const QString &table, const QString &field, QWidget *parent)
    : Tfrm_base_dbdialog(parent), m_table(table.trimmed().toUpper()), m_givenField(field.trimmed().toUpper())
{
    setObjectName(QStringLiteral("frm_sys_code"));
    setWindowTitle(QStringLiteral("选择下拉项设置"));
    const FieldChoiceBand band = AddFieldChoiceBand(this, QStringLiteral("提示:只有在字段设置中,设置使用了选择类字段才会显示。"));
    dbcb1 = band.combo;
    lblHint = band.hint;
    connect(dbcb1, &QComboBox::currentIndexChanged, this, &Tfrm_sys_code::dbcb1Change);
    FormCreate();
}

void Tfrm_sys_code::ShowCode(const QColor &form, const QColor &control, const QString &table, const QString &field,
                             QWidget *parent)
{
    Tfrm_sys_code f(table, field, parent);
    f.setColours(form, control);
    // The combo's editing area takes the control colour; exec blocks until the dialog closes.
    paintBase(f.dbcb1, control);
    f.exec();
}

// For example, table "AB_REC" and field "x01" give the code table "ABX01".
QString Tfrm_sys_code::codeTable(const QString &field) const
{
    return m_table.left(2) + field.toUpper();
}

void Tfrm_sys_code::FormShow()
{
    Tfrm_base_dbdialog::FormShow();
    // The combo is filled only once: nothing is done if it already has entries or a field has been
    // chosen.
    if (dbcb1->count() > 0 || !m_field.isEmpty())
        return;
    FillComboFromQuery(*Qry, QStringLiteral("select SFIELD, SFIELDNAME1 from S_FIELD where stable='") + SqlQuote(m_table)
                                 + QStringLiteral("' and SFIELDTYPE='C' and idisplay=1 order by SFIELDNAME1"),
                       true, dbcb1);
    // The given field is preselected only when it is one of the listed fields.
    if (dbcb1->count() > 0 && !m_givenField.isEmpty()) {
        const int i = dbcb1->findData(m_givenField);
        if (i >= 0)
            dbcb1->setCurrentIndex(i);
    }
}

void Tfrm_sys_code::dbcb1Change()
{
    const QString c = ComboStoredValue(dbcb1).trimmed().toUpper();
    if (c.isEmpty())
        return;
    // A database error while saving abandons the switch, leaving m_field and the grid on the
    // previous field.
    try {
        AskSaveChanges(*Qry1);
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return;
    }
    const QString k = dbcb1->currentText();
    QList<DbGridColumn> cols;
    DbGridColumn name;
    // For field "A01" the columns are A01NAME, A01ORDER and A01CODE.
    name.field = c + QStringLiteral("NAME");
    name.title = k + QStringLiteral("下拉项内容");
    name.width = 220;
    DbGridColumn order;
    order.field = c + QStringLiteral("ORDER");
    order.title = QStringLiteral("下拉排序(数字)");
    order.width = 110;
    DbGridColumn code;
    code.field = c + QStringLiteral("CODE");
    code.title = k + QStringLiteral("代码");
    code.width = 120;
    cols << name << order << code;
    // m_field is set before the query opens, so Qry1NewRecord already works on the new code table.
    m_field = c;
    dbgrid1->setColumns(cols);
    OpenQuery(*Qry1, QStringLiteral("select * from ") + codeTable(c) + QStringLiteral(" order by ") + c
                         + QStringLiteral("ORDER"));
}

void Tfrm_sys_code::Qry1NewRecord()
{
    if (m_field.isEmpty())
        return;
    const QString orderField = m_field + QStringLiteral("ORDER");
    QString next;
    // The new row's order is max(ORDER)+1: a table whose highest order is 7 gives "8". An empty
    // table or a failed query yields no text, and the order falls back to "1".
    if (OpenQuery(*Qry, QStringLiteral("select max(") + orderField + QStringLiteral(")+1 from ") + codeTable(m_field))
        && !Qry->isEmpty())
        next = Qry->text(0, 0);
    Qry->close();
    if (next.isEmpty())
        next = QStringLiteral("1");
    // The value is set only when the open query has the order column.
    const int col = Qry1->fieldIndex(orderField);
    if (col >= 0)
        Qry1->setValue(col, next);
}
