/*
 * Provides the batch edit dialog, which sets one field to one value for every record matched by
 * the main screen's conditions. dbcb1 lists the displayable fields of the category's table.
 * Choosing one shows one of three editors stacked at the same place: a code drop-down, a line edit
 * or a date edit, picked by the second letter of the field code. btn1Click turns the editor's
 * content into a BatchEditValue and runs the statement built by BatchEditStatement. It then resets
 * the form so another field can be edited, and m_changed tells the caller whether anything was
 * written.
 */
#include "records/V_A_batchedit.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/field_catalogue.h"
#include "records/batch_edit_sql.h"
#include "forms/nullable_date_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Shown and stored as the item in the code drop-down that stands for clearing the field.
const char *const kBlank = "(空白)";
}

Tfrm_V_A_batchedit::Tfrm_V_A_batchedit(const Category &category, const QString &conditions, QWidget *parent)
    : Tfrm_base_dbform(parent), m_category(category), m_conditions(conditions)
{
    setObjectName(QStringLiteral("frm_%1_batchedit").arg(category.recordTable()));
    setWindowTitle(QStringLiteral("表格字段内容批量修改"));

    auto *lbl1 = new QLabel(QStringLiteral("要修改字段"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(24, 28, 80, 20);
    dbcb1 = new QComboBox(this);
    dbcb1->setObjectName(QStringLiteral("dbcb1"));
    dbcb1->setGeometry(110, 26, 260, 22);

    auto *lbl2 = new QLabel(QStringLiteral("内容修改为"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->setGeometry(24, 64, 80, 20);
    dbcb3 = new QComboBox(this);
    dbcb3->setObjectName(QStringLiteral("dbcb3"));
    dbed3 = new QLineEdit(this);
    dbed3->setObjectName(QStringLiteral("dbed3"));
    dbdtp3 = new NullableDateEdit(this);
    dbdtp3->setObjectName(QStringLiteral("dbdtp3"));
    // All three value editors share one rectangle, and only the one matching the chosen field is
    // shown.
    for (QWidget *w : std::initializer_list<QWidget *>{dbcb3, dbed3, dbdtp3}) {
        w->setGeometry(110, 62, 260, 22);
        w->hide();
    }
    dbed3->show();

    lblScope = new QLabel(QStringLiteral("批量修改范围：主界面表格内所有显示的记录。"), this);
    lblScope->setObjectName(QStringLiteral("lblScope"));
    lblScope->setGeometry(24, 100, 360, 20);

    btn1 = new QPushButton(QStringLiteral("修改"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(110, 136, 90, 26);
    btn2 = new QPushButton(QStringLiteral("关闭"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(240, 136, 90, 26);
    // Auto-default is off, so Enter in an editor does not press 修改 or 关闭.
    for (QPushButton *b : {btn1, btn2})
        b->setAutoDefault(false);

    setFixedSize(400, 182);
    connect(dbcb1, &QComboBox::currentIndexChanged, this, &Tfrm_V_A_batchedit::dbcb1Change);
    connect(btn1, &QPushButton::clicked, this, &Tfrm_V_A_batchedit::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfrm_V_A_batchedit::btn2Click);
    FormCreate();
}

void Tfrm_V_A_batchedit::FormCreate()
{
    Tfrm_base_dbform::FormCreate();
    m_changed = false;
}

bool Tfrm_V_A_batchedit::ShowBatchEdit(const Category &category, const QColor &form, const QColor &control,
                                       const QString &conditions, QWidget *parent)
{
    Tfrm_V_A_batchedit f(category, conditions, parent);
    f.setColours(form, control);
    f.exec();
    return f.changed();
}

void Tfrm_V_A_batchedit::setColours(const QColor &form, const QColor &control)
{
    setWindowColour(form);
    // An invalid control colour leaves the editors' palettes unchanged.
    if (!control.isValid())
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{dbcb1, dbcb3, dbed3}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, control);
        w->setPalette(p);
    }
    dbdtp3->setBaseColour(control);
}

void Tfrm_V_A_batchedit::FormShow()
{
    Tfrm_base_dbform::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    // Runs once on the first show. The field code SFIELD is stored and its caption SFIELDNAME1 is
    // shown, in ino order.
    FillComboFromQuery(*Qry, QStringLiteral("select SFIELD, SFIELDNAME1 from S_FIELD where stable='") + m_category.recordTable()
                                 + QStringLiteral("' and  idisplay=1  order by ino"),
                       true, dbcb1);
}

void Tfrm_V_A_batchedit::dbcb1Change()
{
    const QString field = ComboStoredValue(dbcb1).trimmed().toUpper();
    if (field.isEmpty())
        return;
    // The second character selects the editor. Example: "AC03" gives "C" and a code list from the
    // table <prefix>_AC03, with AC03 stored and AC03NAME shown.
    const QString letter = field.mid(1, 1);
    if (letter == QLatin1String("C")) {
        dbed3->hide();
        dbdtp3->hide();
        dbcb3->show();
        FillComboFromQuery(*Qry, QStringLiteral("select   b.") + field + QStringLiteral(",b.") + field
                                     + QStringLiteral("NAME from  ") + m_category.prefix + QLatin1Char('_') + field
                                     + QStringLiteral(" b  order by b.") + field + QStringLiteral("NAME"),
                           true, dbcb3);
        dbcb3->addItem(QString::fromUtf8(kBlank), QString::fromUtf8(kBlank));
        // After adding the blank item the selection is cleared again, so no code is preselected
        // even if the table was empty and addItem made the blank item current.
        dbcb3->setCurrentIndex(-1);
    } else if (letter == QLatin1String("S") || letter == QLatin1String("I") || letter == QLatin1String("F")) {
        dbcb3->hide();
        dbdtp3->hide();
        dbed3->show();
        dbed3->clear();
        dbed3->setMaxLength(field == QLatin1String("AS50") ? 250 : letter == QLatin1String("S") ? 50 : 32767);
    } else if (letter == QLatin1String("D")) {
        dbcb3->hide();
        dbed3->hide();
        dbdtp3->show();
        // Other letters leave whichever editor was already showing.
        dbdtp3->setDate(QDate::currentDate());
    }
}

void Tfrm_V_A_batchedit::btn1Click()
{
    const QString field = ComboStoredValue(dbcb1).trimmed().toUpper();
    if (field.isEmpty())
        return;
    const QString letter = TypeLetterOf(field);
    BatchEditValue value;
    QWidget *editor = dbed3;
    if (letter == QLatin1String("C")) {
        editor = dbcb3;
        const QString key = ComboStoredValue(dbcb3);
        // The "(空白)" item becomes a blank value. With no item chosen, value stays
        // default-constructed and is passed on like that.
        if (key == QString::fromUtf8(kBlank))
            value = BatchEditValue::blank();
        else if (!key.isEmpty())
            value = BatchEditValue::code(key);
    } else if (letter == QLatin1String("D")) {
        editor = dbdtp3;
        // Commits any text typed into the date editor before date() is read.
        dbdtp3->commitText();
        value = BatchEditValue::ofDate(dbdtp3->date());
    } else {
        value = BatchEditValue::ofText(dbed3->text());
    }

    BatchEditProblem problem = BatchEditProblem::None;
    const QString sql = BatchEditStatement(m_category.recordTable(), field, value, m_conditions, App().dbMode, &problem);
    // An empty statement means the value was rejected. The matching warning names the field by its
    // caption, and focus returns to the editor in use.
    if (sql.isEmpty()) {
        const QString caption = dbcb1->currentText();
        switch (problem) {
        case BatchEditProblem::NotInteger: ShowWarning(caption + QStringLiteral("必须是整数!")); break;
        case BatchEditProblem::NotNumber: ShowWarning(caption + QStringLiteral("必须是数字!")); break;
        case BatchEditProblem::NoCode: ShowWarning(QStringLiteral("请选择") + caption + QStringLiteral("要修改为的内容!")); break;
        default: break;
        }
        editor->setFocus();
        return;
    }
    try {
        ExecSql(*Qry, sql);
    } catch (const DbError &) {
        // The failure is shown by ExecSql, and the form is left as it was so the user can retry.
        return;   // shown by ExecSql
    }
    m_changed = true;
    ShowInfo(QStringLiteral("批量修改成功！"));
    reset();
}

void Tfrm_V_A_batchedit::reset()
{
    {
        // Clears the field choice with signals blocked, so dbcb1Change does not run. The editor
        // that was last shown stays visible.
        const QSignalBlocker block(dbcb1);
        dbcb1->setCurrentIndex(-1);
    }
    dbcb3->clear();
    dbcb3->setCurrentIndex(-1);
    dbed3->clear();
    dbdtp3->clear();
}

void Tfrm_V_A_batchedit::btn2Click()
{
    close();
}
