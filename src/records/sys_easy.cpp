/*
 * Lets the user pick one of the category's quick-entry fields and edit that field's rows of short
 * and full values in the grid. The field list is filled from S_FIELD on show, with only fields
 * marked ieasy and idisplay. Choosing a field asks to save pending rows, then reopens Qry1 on
 * S_EASY for that table and field. Each new row gets the current field and table written into it.
 * m_field is set only after a choice succeeds, so it gates both the first fill and new rows.
 */
#include "records/sys_easy.h"
#include "records/field_choice_band.h"

#include "common/base_func.h"
#include "forms/widget_func.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tfrm_sys_easy::Tfrm_sys_easy(const QString &table, const QString &field, QWidget *parent)
    : Tfrm_base_dbdialog(parent), m_table(table.trimmed().toUpper()), m_givenField(field.trimmed().toUpper())
{
    setObjectName(QStringLiteral("frm_sys_easy"));
    setWindowTitle(QStringLiteral("快捷录入设置"));
    const FieldChoiceBand band = AddFieldChoiceBand(this, QStringLiteral("提示:只有在字段设置中,设置了快捷录入才会显示。"));
    dbcb1 = band.combo;
    lblHint = band.hint;

    DbGridColumn shortForm;
    shortForm.field = QStringLiteral("SEASY");
    shortForm.title = QStringLiteral("快捷值");
    shortForm.width = 150;
    DbGridColumn full;
    full.field = QStringLiteral("SVALUE");
    full.title = QStringLiteral("完整值");
    full.width = 360;
    dbgrid1->setColumns({shortForm, full});

    connect(dbcb1, &QComboBox::currentIndexChanged, this, &Tfrm_sys_easy::dbcb1Change);
    FormCreate();
}

void Tfrm_sys_easy::ShowEasy(const QColor &form, const QColor &control, const QString &table, const QString &field,
                             QWidget *parent)
{
    // The dialog lives on the stack for the modal run; the drop-down's base colour is set to the
    // control colour only when that colour is valid.
    Tfrm_sys_easy f(table, field, parent);
    f.setColours(form, control);
    if (control.isValid()) {
        QPalette p = f.dbcb1->palette();
        p.setColor(QPalette::Base, control);
        f.dbcb1->setPalette(p);
    }
    f.exec();
}

void Tfrm_sys_easy::FormShow()
{
    Tfrm_base_dbdialog::FormShow();
    // Fills only once: a later show with items already loaded, or after a field has been chosen,
    // leaves the list and the selection as they are.
    if (dbcb1->count() > 0 || !m_field.isEmpty())
        return;
    FillComboFromQuery(*Qry, QStringLiteral("select SFIELD, SFIELDNAME1 from S_FIELD where stable='") + SqlQuote(m_table)
                                 + QStringLiteral("' and ieasy=1 and idisplay=1 order by SFIELDNAME1"),
                       true, dbcb1);
    // A given field that is not in the list leaves the selection as the fill left it.
    if (!m_givenField.isEmpty()) {
        const int i = dbcb1->findData(m_givenField);
        if (i >= 0)
            dbcb1->setCurrentIndex(i);
    }
}

void Tfrm_sys_easy::dbcb1Change()
{
    // The stored value, not the shown caption, is upper-cased to match how m_table and the given
    // field are normalised; an empty value does nothing.
    const QString c = ComboStoredValue(dbcb1).trimmed().toUpper();
    if (c.isEmpty())
        return;
    // Unsaved rows of the previous field are offered for saving first; if that fails, the error is
    // shown and the grid and m_field stay on the old field.
    try {
        AskSaveChanges(*Qry1);
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return;
    }
    m_field = c;
    OpenQuery(*Qry1, QStringLiteral("select * from s_easy where stable='") + SqlQuote(m_table)
                         + QStringLiteral("' and  sfield='") + SqlQuote(c) + QStringLiteral("'"));
}

void Tfrm_sys_easy::Qry1NewRecord()
{
    // Before any field is chosen, new rows are left blank.
    if (m_field.isEmpty())
        return;
    // A column missing from the result is skipped rather than written at index -1.
    const int f = Qry1->fieldIndex(QStringLiteral("SFIELD"));
    const int t = Qry1->fieldIndex(QStringLiteral("STABLE"));
    if (f >= 0)
        Qry1->setValue(f, m_field);
    if (t >= 0)
        Qry1->setValue(t, m_table);
}
