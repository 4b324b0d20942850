/*
 * Implements the "增加" entry screen for one category. Qry1 holds a working record opened with a
 * condition that matches no row, so it only supplies the fields. NewRecord appends a row to it,
 * presets each field from the user's remembered values, and focuses the first visible editor.
 * Saving posts that row and stores the remembered values inside one transaction, then starts the
 * next record. If the save fails, the typed values are put back into a fresh row. Leaving AI02
 * composes the archive number into AS14 from fonds, year, two looked-up codes and the item number.
 */
#include "records/V_A_add.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "records/archive_number.h"
#include "records/presets.h"

#include <QPushButton>
#include <QLabel>
#include <QTimer>

Tfrm_V_A_add::Tfrm_V_A_add(const Category &category, QWidget *parent)
    : RecordForm(category, parent), Qry1(new Query(this))
{
    setObjectName(QStringLiteral("frm_%1_add").arg(category.recordTable()));
    Qry1->setObjectName(QStringLiteral("Qry1"));
    setWindowTitle(QStringLiteral("增加"));
    FormCreate();
}

void Tfrm_V_A_add::FormCreate()
{
    RecordForm::FormCreate();
    // m_result reports whether any record was saved during this run of the screen, so it starts
    // false.
    m_result = false;
}

bool Tfrm_V_A_add::ShowAdd(const Category &category, const QColor &form, const QColor &control,
                           const QMap<QString, QStringList> &codeLists, QWidget *parent)
{
    Tfrm_V_A_add f(category, parent);
    f.setColours(form, control);
    f.setCodeLists(codeLists);
    f.exec();
    // Colours and code lists are set before exec(), so the first FormShow already sees them.
    return f.result();
}

void Tfrm_V_A_add::FormShow()
{
    RecordForm::FormShow();
    // Setup runs only on the first show; later shows only run the base handler.
    if (m_shown)
        return;
    m_shown = true;
    SetCaptions();
    SetLayout();
    if (openWorkingRecord())
        NewRecord();
}

bool Tfrm_V_A_add::openWorkingRecord()
{
    // The condition 1<>1 never matches, so the query returns the field layout with no rows.
    return OpenQuery(*Qry1, QStringLiteral("select * from ") + table() + QStringLiteral(" where 1<>1"));
}

void Tfrm_V_A_add::NewRecord()
{
    if (!Qry1->isActive())
        return;
    Qry1->append();
    for (const QString &code : FieldCodes())
        SetNewValue(code);
    loadControls();
    // The first row's editor.
    const QStringList fields = layoutFields();
    // Focuses the first field in layout order whose editor would be visible, skipping fields
    // without one.
    for (const QString &code : fields) {
        QWidget *w = fieldEditor(code);
        if (w && w->isVisibleTo(this)) {
            w->setFocus();
            break;
        }
    }
}

void Tfrm_V_A_add::SetNewValue(const QString &code)
{
    if (!OpenQuery(*Qry, PresetSql(table(), code, Session().userId)))
        return;
    if (Qry->isEmpty())
        return;
    // Preset row layout: column 0 is the rule number, column 1 the remembered text, column 2 the
    // type. An empty result leaves the field at its default.
    const int rule = int(Qry->number(0, 0));
    const QString remembered = Qry->text(0, 1);
    const QString type = Qry->text(0, 2);
    const QVariant v = PresetValue(remembered, rule, type, FamilyOf(code) == FieldFamily::Date);
    const int col = Qry1->fieldIndex(code);
    // A null preset or a field not present in Qry1 is skipped.
    if (v.isNull() || col < 0)
        return;
    try {
        Qry1->setValue(col, v);
    } catch (const DbError &) {
        // A remembered text that the field cannot take leaves it empty.
    }
}

void Tfrm_V_A_add::SaveNewValue(const QString &code)
{
    ExecSql(*Qry, RememberValueSql(table(), code, Session().userId, rememberText(code)));
}

void Tfrm_V_A_add::btnSaveClick()
{
    // Acts only while a row is being inserted, so a repeated click after the row was posted does
    // nothing.
    if (!Qry1->isActive() || Qry1->state() != Query::State::Insert)
        return;
    if (!flushControls())
        return;
    if (!CheckNotNull())
        return;
    showInfoPanel(QStringLiteral("正在保存数据记录..."));

    // What was typed, to put back when the save fails after the insert.
    QVector<QVariant> typed(Qry1->fieldCount());
    // A snapshot of every column taken before post(), because after a failure the row may no
    // longer be in insert state.
    for (int c = 0; c < Qry1->fieldCount(); ++c)
        typed[c] = Qry1->currentValue(c);

    try {
        Transaction t(Qry1->connection());
        try {
            Qry1->post();
        } catch (const DbError &e) {
            ShowError(SqlErrorText(e));
            throw;
        }
        // The remembered values are written inside the same transaction, so they are committed
        // together with the record.
        for (const QString &code : FieldCodes())
            SaveNewValue(code);    // a failing statement is shown by ExecSql
        try {
            t.commit();
        } catch (const DbError &e) {
            ShowError(SqlErrorText(e));
            throw;
        }
    } catch (const DbError &) {
        // If the row left insert state, the form reopens the working record and refills a new row.
        // AIID is not restored, so the refilled row does not carry the failed attempt's id. Null
        // values are skipped.
        if (Qry1->state() != Query::State::Insert && openWorkingRecord()) {
            Qry1->append();
            const int id = Qry1->fieldIndex(QStringLiteral("AIID"));
            for (int c = 0; c < Qry1->fieldCount() && c < typed.size(); ++c) {
                if (c != id && !typed[c].isNull())
                    Qry1->setValue(c, typed[c]);
            }
            loadControls();
        }
        pnlinfo->hide();
        return;
    }

    showInfoPanel(QStringLiteral("保存成功,继续录入..."));
    m_result = true;
    // Then a fresh preset record is started for the next entry.
    tmr1->start();
    NewRecord();
}

void Tfrm_V_A_add::fieldLeft(const QString &code)
{
    if (code == QLatin1String("AI02"))
        dbedAI02Exit();
}

void Tfrm_V_A_add::dbedAI02Exit()
{
    if (!Qry1->isActive())
        return;
    ArchiveNumberParts p;
    p.fonds = editorText(QStringLiteral("AS07"));
    p.year = editorText(QStringLiteral("AI01"));
    // Returns nullopt for an empty editor. It returns an empty string when the key is not an
    // integer or the lookup finds nothing, and the first column of the lookup otherwise.
    auto codeOf = [this](const QString &field) -> std::optional<QString> {
        const QString key = editorText(field);
        if (key.isEmpty())
            return std::nullopt;
        bool numeric = false;
        key.toLongLong(&numeric);
        if (!numeric || !OpenQuery(*Qry, ArchiveCodeSql(category().prefix, field, key)) || Qry->isEmpty())
            return QString();
        return Qry->text(0, 0);
    };
    p.retention = codeOf(QStringLiteral("AC03"));
    p.department = codeOf(QStringLiteral("AC02"));
    p.itemNumber = editorText(QStringLiteral("AI02"));
    // AS14 is overwritten on every exit from AI02.
    setEditorText(QStringLiteral("AS14"), ComposeArchiveNumber(p));
}
