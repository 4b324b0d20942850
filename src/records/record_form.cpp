/*
 * Base screen for editing one record. It builds a row of label, required mark, editor and optional
 * button for every field code; SetLayout later shows and positions only the fields that S_FIELD
 * marks as displayed. The editors are bound to the Query returned by record(). loadControls copies
 * values in while m_loading is set. A user change puts the query into edit mode and marks the row
 * dirty, and flushRow writes the row back; combos and dates write at once, while text editors
 * write when left or saved. Focus and key events pass through eventFilter. The set-up buttons open
 * the quick-entry, code and field dialogs once the IRSET right is confirmed.
 */
#include "records/record_form.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/dates.h"
#include "forms/nullable_date_edit.h"
#include "records/presets.h"
#include "records/sys_code.h"
#include "records/sys_easy.h"
#include "records/sys_field.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <limits>

// Multi-line editor capped at m_maxLength characters. After any change that goes over the cap, the
// text is cut and the cursor is put back at the smaller of its old position and the cap. Example:
// with a cap of 250, a paste that reaches 260 characters is cut to 250 with the cursor at 250. The
// textChanged raised by that setPlainText returns at the size check.
class MemoEdit : public QPlainTextEdit
{
public:
    explicit MemoEdit(QWidget *parent = nullptr) : QPlainTextEdit(parent)
    {
        // Tab moves focus instead of inserting a tab, so the tab chain from SetLayout passes
        // through memos.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            const QString t = toPlainText();
            if (t.size() <= m_maxLength)
                return;
            const int pos = textCursor().position();
            setPlainText(t.left(m_maxLength));
            QTextCursor c = textCursor();
            c.setPosition(qMin(pos, m_maxLength));
            setTextCursor(c);
        });
    }
    void setMaxLength(int n) { m_maxLength = n; }
    int maxLength() const { return m_maxLength; }

private:
    int m_maxLength = 250;
};

namespace {
// Fixed width of every record screen, used for the first size and in SetLayout.
constexpr int kScreenWidth = 560;
// Vertical shift for rows after AS50; it equals the 60 px memo height minus the 21 px of a normal
// editor.
constexpr int kLongTextExtra = 39;
const char *const kNoSetRight = "您现登录的帐号无<设置>权限,请找管理员在用户设置在增加<设置>权限";

void paintBase(QWidget *w, const QColor &c)
{
    // An invalid colour leaves the palette unchanged.
    if (!w || !c.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
}

RecordForm::RecordForm(const Category &category, QWidget *parent)
    : Tfrm_base_dbform(parent), m_category(category)
{
    // A title bar with no window buttons. Together with the swallowed Escape key, the screen can
    // close only through btnClose or Ctrl+Q.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();

    btnSave = new QPushButton(QStringLiteral("保存(Ctrl+S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(Ctrl+Q)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSet = new QPushButton(QStringLiteral("设置字段"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    for (QPushButton *b : {btnSave, btnClose, btnSet})
        b->setAutoDefault(false);

    pnlinfo = new QLabel(this);
    pnlinfo->setObjectName(QStringLiteral("pnlinfo"));
    pnlinfo->setAlignment(Qt::AlignCenter);
    pnlinfo->setFrameShape(QFrame::Panel);
    pnlinfo->setFrameShadow(QFrame::Raised);
    pnlinfo->setAutoFillBackground(true);
    pnlinfo->resize(260, 40);
    // Hidden until showInfoPanel; tmr1Timer hides it again.
    pnlinfo->hide();

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    // Default display time of the info panel; subclasses may change it.
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &RecordForm::tmr1Timer);

    actOK = new QAction(QStringLiteral("保存"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actOK->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actExit = new QAction(QStringLiteral("关闭"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    actExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The actions are added to the screen so their shortcuts work from any editor.
    addAction(actOK);
    addAction(actExit);

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(actOK, &QAction::triggered, this, &RecordForm::actOKExecute);
    connect(actExit, &QAction::triggered, this, &RecordForm::actExitExecute);
    // Starting height only; SetLayout sets the real fixed size.
    resize(kScreenWidth, 73);
}

void RecordForm::buildControls()
{
    // A row is built for every field code, displayed or not; SetLayout decides which rows become
    // visible.
    for (const QString &code : FieldCodes()) {
        Row r;
        r.code = code;
        r.family = FamilyOf(code);
        r.label = new QLabel(this);
        r.label->setObjectName(ControlName(QStringLiteral("lbl"), code));
        r.mark = new QLabel(QStringLiteral("*"), this);
        r.mark->setObjectName(RequiredMarkName(code));
        QPalette mp = r.mark->palette();
        mp.setColor(QPalette::WindowText, Qt::blue);
        r.mark->setPalette(mp);

        QWidget *keyTarget = nullptr;
        switch (r.family) {
        case FieldFamily::Text:
        case FieldFamily::Integer:
        case FieldFamily::Decimal:
            r.edit = new QLineEdit(this);
            r.edit->setObjectName(ControlName(QStringLiteral("dbed"), code));
            // Text editors allow 50 characters, integer and decimal editors 24.
            r.edit->setMaxLength(r.family == FieldFamily::Text ? 50 : 24);
            r.editor = keyTarget = r.edit;
            if (r.family == FieldFamily::Integer)
                KeyPressCheckInteger(r.edit);
            else if (r.family == FieldFamily::Decimal)
                KeyPressCheckFloat(r.edit);
            break;
        case FieldFamily::LongText:
            r.memo = new MemoEdit(this);
            r.memo->setObjectName(ControlName(QStringLiteral("dbed"), code));
            r.memo->setMaxLength(250);
            r.editor = keyTarget = r.memo;
            break;
        case FieldFamily::Code:
            r.combo = new QComboBox(this);
            r.combo->setObjectName(ControlName(QStringLiteral("dbcb"), code));
            r.editor = keyTarget = r.combo;
            break;
        case FieldFamily::Date:
            r.date = new NullableDateEdit(this);
            r.date->setObjectName(ControlName(QStringLiteral("dbdts"), code));
            r.editor = r.date;
            // Key handling for a date picker is attached to its inner line edit.
            keyTarget = r.date->lineEdit();
            break;
        default:
            break;
        }
        // Text rows get an "E" button that opens quick entry; code rows get a "…" button that
        // opens the code list.
        if (r.family == FieldFamily::Text || r.family == FieldFamily::LongText || r.family == FieldFamily::Code) {
            const bool text = r.family != FieldFamily::Code;
            r.button = new QPushButton(text ? QStringLiteral("E") : QStringLiteral("…"), this);
            r.button->setObjectName(ControlName(QStringLiteral("btn"), code));
            r.button->setFocusPolicy(Qt::NoFocus);
            r.button->setAutoDefault(false);
            if (text)
                connect(r.button, &QPushButton::clicked, this, &RecordForm::btnAS01Click);
            else
                connect(r.button, &QPushButton::clicked, this, &RecordForm::btnAC01Click);
        }
        if (keyTarget) {
            KeyP(keyTarget);
            KeyD(keyTarget);
        }
        // rowOf upper-cases the code it looks up, so a match needs the code stored here in upper
        // case.
        m_rowIndex.insert(code, m_rows.size());
        m_rows.append(r);
    }

    // The editors report changes made by the user.
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &r = m_rows[i];
        const QString code = r.code;
        // Each lambda captures the code and finds the row through rowOf on every call, rather than
        // holding a Row pointer into m_rows. Line edits react only to textEdited, which user
        // typing raises and setText does not. Memos react to every textChanged, so loads must be
        // guarded by m_loading.
        if (r.edit)
            connect(r.edit, &QLineEdit::textEdited, this, [this, code] { editorChanged(*rowOf(code)); });
        if (r.memo)
            connect(r.memo, &QPlainTextEdit::textChanged, this, [this, code] { editorChanged(*rowOf(code)); });
        // Combos and dates write their value at once; text editors only mark the row dirty until
        // they are left or the record is saved.
        if (r.combo)
            connect(r.combo, &QComboBox::activated, this, [this, code] { writeNow(*rowOf(code)); });
        if (r.date)
            connect(r.date, &NullableDateEdit::dateChanged, this, [this, code] { writeNow(*rowOf(code)); });
    }
}

RecordForm::Row *RecordForm::rowOf(const QString &code)
{
    const int i = m_rowIndex.value(code.toUpper(), -1);
    return i < 0 ? nullptr : &m_rows[i];
}

const RecordForm::Row *RecordForm::rowOf(const QString &code) const
{
    const int i = m_rowIndex.value(code.toUpper(), -1);
    return i < 0 ? nullptr : &m_rows[i];
}

// Linear search. A date row also matches its inner line edit, which is where its focus and key
// events arrive.
RecordForm::Row *RecordForm::rowOfWidget(QObject *o)
{
    if (!o)
        return nullptr;
    for (Row &r : m_rows) {
        if (o == r.edit || o == r.memo || o == r.combo || (r.date && (o == r.date || o == r.date->lineEdit())))
            return &r;
    }
    return nullptr;
}

QLabel *RecordForm::fieldLabel(const QString &code) const
{
    const Row *r = rowOf(code);
    return r ? r->label : nullptr;
}

QLabel *RecordForm::requiredMark(const QString &code) const
{
    const Row *r = rowOf(code);
    return r ? r->mark : nullptr;
}

QWidget *RecordForm::fieldEditor(const QString &code) const
{
    const Row *r = rowOf(code);
    return r ? r->editor : nullptr;
}

QPushButton *RecordForm::fieldButton(const QString &code) const
{
    const Row *r = rowOf(code);
    return r ? r->button : nullptr;
}

void RecordForm::setColours(const QColor &form, const QColor &control)
{
    m_formColour = form;
    m_controlColour = control;
    setWindowColour(form);
    for (Row &r : m_rows) {
        paintBase(r.edit, control);
        paintBase(r.memo, control);
        paintBase(r.combo, control);
        if (r.date)
            r.date->setBaseColour(control);
    }
}

// Each line is "display text, tab, stored key". A line without a tab uses the whole line for both.
// Signals are blocked while the combo is refilled, and it ends with nothing selected.
void RecordForm::fillCombo(Row &r, const QStringList &lines)
{
    const QSignalBlocker block(r.combo);
    r.combo->clear();
    for (const QString &line : lines) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        r.combo->addItem(tab < 0 ? line : line.left(tab), tab < 0 ? line : line.mid(tab + 1));
    }
    r.combo->setCurrentIndex(-1);
}

void RecordForm::FormShow()
{
    Tfrm_base_dbform::FormShow();
    // When the caller supplied no code lists, every combo is filled from the database.
    if (!m_codeListsSet)
        setCodeLists({});
}

void RecordForm::setCodeLists(const QMap<QString, QStringList> &lines)
{
    m_codeListsSet = true;
    for (Row &r : m_rows) {
        if (!r.combo)
            continue;
        if (lines.contains(r.code)) {
            fillCombo(r, lines.value(r.code));
            continue;
        }
        FillComboFromQuery(*Qry, QStringLiteral("select %1, %1NAME from %2 order by %1ORDER").arg(r.code, m_category.codeTable(r.code)),
                           true, r.combo);
    }
    // Filling cleared every selection, so the current record's values are loaded again.
    loadControls();
}

void RecordForm::reloadCodeList(const QString &code)
{
    Row *r = rowOf(code);
    if (!r || !r->combo)
        return;
    // The selected key is kept and reselected after the refill, so the user's choice survives the
    // code dialog.
    const QString key = ComboStoredValue(r->combo);
    const QString c = code.toUpper();
    FillComboFromQuery(*Qry, QStringLiteral("select ") + c + QLatin1Char(',') + c + QStringLiteral("name from ")
                           + m_category.prefix + QLatin1Char('_') + c + QStringLiteral(" order by ") + c,
                       true, r->combo);
    if (!key.isEmpty())
        SelectComboStoredValue(r->combo, key);
}

// ------------------------------------------------------------------ captions and layout

void RecordForm::SetCaptions()
{
    const CaptionList &captions = App().category(m_category).captions;
    for (Row &r : m_rows)
        r.label->setText(captions.caption(r.code));
}

void RecordForm::SetLayout()
{
    // Every row is hidden first; only rows listed as displayed in S_FIELD are shown again.
    for (Row &r : m_rows) {
        r.label->hide();
        r.mark->hide();
        if (r.editor)
            r.editor->hide();
        if (r.button)
            r.button->hide();
    }
    m_layout.clear();
    QList<QWidget *> tabChain;
    int n = 0;
    bool longBefore = false;
    if (OpenQuery(*Qry, QStringLiteral("select ino,sfield,sfieldtype,ieasy,INOTNULL from S_FIELD where idisplay=1 and STABLE='")
                            + table() + QStringLiteral("' order by ino"))) {
        Qry->fetchAll();
        for (int i = 0; i < Qry->recordCount(); ++i) {
            Row *r = rowOf(Qry->text(i, 1).trimmed());
            // A catalogue field with no row takes no line: n is not advanced.
            if (!r)
                continue;
            const QString letter = Qry->text(i, 2).trimmed().toUpper();
            const bool easy = Qry->number(i, 3) == 1;
            const bool notNull = Qry->number(i, 4) == 1;
            // Each shown field takes a 22 px line. Example: the third shown field (n = 2) placed
            // after AS50 has its label at y = 44 + 9 + 39 = 92.
            const int y = 22 * n;
            const int d = longBefore ? kLongTextExtra : 0;
            r->label->setGeometry(20, y + 9 + d, 78, 16);
            r->label->show();
            if (notNull) {
                r->mark->setGeometry(524, y + 9 + d, 14, 16);
                r->mark->show();
            }
            QWidget *shown = nullptr;
            if (letter == QLatin1String("I") || letter == QLatin1String("F") || letter == QLatin1String("S")) {
                // Type letters I, F and S use the line edit or the memo; a memo is drawn 60 px
                // high.
                shown = r->edit ? static_cast<QWidget *>(r->edit) : static_cast<QWidget *>(r->memo);
                if (shown)
                    shown->setGeometry(100, y + 7 + d, 400, r->memo ? 60 : 21);
                // The "E" button is shown only for text fields with IEASY = 1.
                if (letter == QLatin1String("S") && easy && r->button && !r->combo) {
                    r->button->setGeometry(501, y + 7 + d, 21, 21);
                    r->button->show();
                }
            } else if (letter == QLatin1String("D")) {
                shown = r->date;
                if (shown)
                    shown->setGeometry(100, y + 7 + d, 400, 21);
            } else if (letter == QLatin1String("C")) {
                shown = r->combo;
                if (shown) {
                    shown->setGeometry(100, y + 7 + d, 400, 21);
                    r->button->setGeometry(501, y + 7 + d, 21, 21);
                    r->button->show();
                }
            }
            if (shown) {
                shown->show();
                tabChain << shown;
            }
            // The flag is set after AS50 is placed, so AS50 itself is not shifted; only the rows
            // after it are.
            if (r->code == QLatin1String("AS50"))
                longBefore = true;
            m_layout << r->code;
            ++n;
        }
    }
    for (int i = 1; i < tabChain.size(); ++i)
        setTabOrder(tabChain[i - 1], tabChain[i]);
    // Example with ten shown fields: after AS50 the buttons sit at 270 and the height is 330;
    // otherwise they sit at 231 and the height is 293.
    if (longBefore) {
        placeButtons(22 * n + 50, 22 * n + 51);
        setFixedSize(kScreenWidth, 22 * n + 110);
    } else {
        placeButtons(22 * n + 11, 22 * n + 12);
        setFixedSize(kScreenWidth, 22 * n + 73);
    }
    if (!tabChain.isEmpty()) {
        // Tab order runs through the shown editors in display order, then to Save and Close.
        setTabOrder(tabChain.last(), btnSave);
        setTabOrder(btnSave, btnClose);
    }
}

void RecordForm::placeButtons(int top, int setTop)
{
    btnSave->setGeometry(130, top, 100, 25);
    btnClose->setGeometry(250, top, 100, 25);
    btnSet->setGeometry(430, setTop, 90, 25);
}

void RecordForm::resizeEvent(QResizeEvent *e)
{
    Tfrm_base_dbform::resizeEvent(e);
    // Keeps the info panel centred when the screen is resized.
    pnlinfo->move((width() - pnlinfo->width()) / 2, (height() - pnlinfo->height()) / 2);
}

void RecordForm::showInfoPanel(const QString &text)
{
    pnlinfo->setText(text);
    pnlinfo->move((width() - pnlinfo->width()) / 2, (height() - pnlinfo->height()) / 2);
    pnlinfo->raise();
    pnlinfo->show();
    // repaint draws the text at once, before the database work that the caller does next on the
    // same thread.
    pnlinfo->repaint();
}

void RecordForm::tmr1Timer()
{
    pnlinfo->hide();
    tmr1->stop();
}

// ------------------------------------------------------------------ binding

QString RecordForm::editorText(const QString &code) const
{
    const Row *r = rowOf(code);
    if (!r)
        return QString();
    if (r->edit)
        return r->edit->text();
    if (r->memo)
        return r->memo->toPlainText();
    if (r->combo)
        return ComboStoredValue(r->combo);
    // Dates come back as FormatDate text and combos as their stored key, not as the shown name.
    if (r->date)
        return FormatDate(r->date->date());
    return QString();
}

void RecordForm::setEditorText(const QString &code, const QString &text)
{
    Row *r = rowOf(code);
    if (!r)
        return;
    // Text goes into a text editor, is marked dirty and is written without a warning. A memo is
    // cut to its cap first.
    if (r->edit || r->memo) {
        if (r->edit)
            r->edit->setText(text);
        else
            r->memo->setPlainText(text.left(r->memo->maxLength()));
        editorChanged(*r);
        flushRow(*r, false);
        return;
    }
    if (r->combo)
        SelectComboStoredValue(r->combo, text);
    if (r->date) {
        bool ok = false;
        r->date->setDate(NullableDateEdit::parseText(text, &ok));
    }
    // Combos and dates are selected or parsed first, then written at once.
    writeNow(*r);
}

QString RecordForm::rememberText(const QString &code) const
{
    const Row *r = rowOf(code);
    if (!r)
        return QString();
    if (r->edit)
        return r->edit->text().trimmed();
    if (r->memo)
        return r->memo->toPlainText().trimmed();
    if (r->combo)
        return ComboStoredValue(r->combo);
    // Dates are remembered as a day count, the form PresetValue reads back for date pickers.
    if (r->date)
        return RememberedDateText(r->date->date());
    return QString();
}

void RecordForm::loadControls()
{
    Query *q = record();
    // An edit in progress counts as a row even when recNo is negative. Without any row, every
    // editor is cleared.
    const bool hasRow = q && q->isActive() && (q->isEditing() || q->recNo() >= 0);
    // m_loading keeps the memo and date change signals from marking rows dirty; combo signals are
    // blocked as well.
    m_loading = true;
    for (Row &r : m_rows) {
        const int col = hasRow ? q->fieldIndex(r.code) : -1;
        const Field f(q, col);
        const bool present = col >= 0 && !f.isNull();
        if (r.edit)
            r.edit->setText(present ? f.asString() : QString());
        if (r.memo)
            r.memo->setPlainText(present ? f.asString() : QString());
        if (r.combo) {
            const QSignalBlocker block(r.combo);
            // Stored keys are integers, so the field's integer is looked up as text; a value with
            // no match leaves the combo empty.
            if (!present || !SelectComboStoredValue(r.combo, QString::number(f.asInteger())))
                r.combo->setCurrentIndex(-1);
        }
        if (r.date)
            r.date->setDate(present ? f.asDateTime().date() : QDate());
    }
    m_loading = false;
    // The editors now match the record, so no row is still dirty.
    m_dirty.clear();
}

void RecordForm::editorChanged(Row &r)
{
    if (m_loading)
        return;
    Query *q = record();
    if (!q || !q->isActive())
        return;
    if (q->state() == Query::State::Browse) {
        // With no positioned record, a change is ignored and nothing is marked dirty.
        if (q->recNo() < 0)
            return;
        q->edit();
    }
    m_dirty.insert(r.code);
}

void RecordForm::writeNow(Row &r)
{
    if (m_loading)
        return;
    editorChanged(r);
    flushRow(r, false);
}

// Returns false only when a value could not be written. Rows that are clean, not in edit mode or
// without a query column count as done.
bool RecordForm::flushRow(Row &r, bool warn)
{
    if (!m_dirty.contains(r.code))
        return true;
    Query *q = record();
    if (!q || !q->isEditing()) {
        m_dirty.remove(r.code);
        return true;
    }
    const int col = q->fieldIndex(r.code);
    if (col < 0) {
        m_dirty.remove(r.code);
        return true;
    }
    QVariant v;
    QString problem;
    if (r.edit || r.memo) {
        const QString text = r.edit ? r.edit->text() : r.memo->toPlainText();
        // Empty text becomes null. Whitespace-only text is kept for text fields but becomes null
        // for numbers. Examples: Integer " 12 " is written as 12; "3000000000" is out of range and
        // reported.
        if (!text.trimmed().isEmpty() || r.family == FieldFamily::Text || r.family == FieldFamily::LongText)
            v = text.isEmpty() ? QVariant() : QVariant(text);
        if (r.family == FieldFamily::Integer && v.isValid()) {
            bool ok = false;
            const qint64 n = text.trimmed().toLongLong(&ok);
            if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
                problem = QStringLiteral("“%1”不是有效的整数").arg(text);
            else
                v = n;
        }
    } else if (r.combo) {
        const QString key = ComboStoredValue(r.combo);
        if (!key.isEmpty())
            v = key;
    } else if (r.date) {
        if (!r.date->isNull())
            v = QDateTime(r.date->date(), QTime(0, 0));
    }
    if (problem.isEmpty()) {
        try {
            q->setValue(col, v);
        } catch (const DbError &e) {
            // The query's own conversion error becomes the message.
            problem = e.message();
        }
    }
    if (!problem.isEmpty()) {
        // Without a warning the row simply stays dirty, so the later save's flush reports the
        // problem.
        if (warn) {
            ShowWarning(problem);
            focusEditor(r.code);
        }
        return false;
    }
    m_dirty.remove(r.code);
    return true;
}

bool RecordForm::flushControls()
{
    // A date still being typed is read as leaving its picker would.
    for (Row &r : m_rows)
        if (r.date)
            r.date->commitText();
    for (Row &r : m_rows) {
        // Stops at the first failing row; that row has been warned about and focused.
        if (!flushRow(r, true))
            return false;
    }
    return true;
}

void RecordForm::focusEditor(const QString &code)
{
    if (Row *r = rowOf(code); r && r->editor)
        r->editor->setFocus();
}

// ------------------------------------------------------------------ checks and quick entry

bool RecordForm::CheckNotNull()
{
    // Checks the record's values, not the editors, so it must follow flushControls. A failed
    // catalogue query also blocks the save.
    if (!OpenQuery(*Qry, QStringLiteral("select sfield, sfieldname1, sfieldtype from S_FIELD where stable='") + table()
                             + QStringLiteral("' and idisplay=1 and inotnull=1 order by ino")))
        return false;
    Query *q = record();
    Qry->fetchAll();
    for (int i = 0; i < Qry->recordCount(); ++i) {
        const QString code = Qry->text(i, 0).trimmed().toUpper();
        const int col = q ? q->fieldIndex(code) : -1;
        // Required fields missing from the record's query are skipped.
        if (col < 0)
            continue;
        if (!Field(q, col).asString().isEmpty())
            continue;
        ShowWarning(Qry->text(i, 1) + QStringLiteral("不能为空!"));
        const QString letter = Qry->text(i, 2).trimmed().toUpper();
        QString prefix = QStringLiteral("dbed");
        if (letter == QLatin1String("C"))
            prefix = QStringLiteral("dbcb");
        else if (letter == QLatin1String("D"))
            prefix = QStringLiteral("dbdts");
        // The editor is found by object name, built from the type prefix and the code.
        if (QWidget *w = findChild<QWidget *>(prefix + code))
            w->setFocus();
        return false;
    }
    return true;
}

// Quick entry: trimmed text in a text editor is looked up as an abbreviation (SEASY) of this field
// and table. A match replaces the text with its full value, SVALUE.
void RecordForm::EasyValue(const QString &code)
{
    Row *r = rowOf(code);
    Query *q = record();
    if (!r || !(r->edit || r->memo) || (r->family != FieldFamily::Text && r->family != FieldFamily::LongText))
        return;
    if (!q || !q->isActive())
        return;
    const QString s = editorText(code).trimmed();
    if (s.isEmpty())
        return;
    if (!OpenQuery(*Qry, QStringLiteral("select svalue from s_easy where sfield='") + SqlQuote(r->code)
                             + QStringLiteral("' and seasy='") + SqlQuote(s) + QStringLiteral("' and  STABLE='")
                             + table() + QStringLiteral("'")))
        return;
    if (Qry->isEmpty())
        return;
    const QString full = Qry->text(0, 0);
    // The text is replaced only when it differs, so a full value that was typed directly is not
    // marked dirty again.
    if (full != editorText(code))
        setEditorText(code, full);
}

void RecordForm::editorLeft(Row &r)
{
    // Order on leaving an editor: a silent write, then quick entry for text fields, then the
    // subclass hook fieldLeft.
    flushRow(r, false);
    if (r.family == FieldFamily::Text || r.family == FieldFamily::LongText)
        EasyValue(r.code);
    fieldLeft(r.code);
}

void RecordForm::fieldLeft(const QString &)
{
}

// ------------------------------------------------------------------ keys and closing

bool RecordForm::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        // Entering an editor clears the mark that its leave handling has already run.
        if (rowOfWidget(o))
            m_leaveHandled = nullptr;
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or to a popup, such as a combo's list, is not a real leave,
        // so the value is not written yet.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (Row *r = rowOfWidget(o)) {
            // The mark lets actOKExecute skip a second leave of the same editor.
            m_leaveHandled = qobject_cast<QWidget *>(o);
            editorLeft(*r);
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        if (FormKeyDown(k))
            return true;
        Row *r = rowOfWidget(o);
        // Delete or Backspace in a combo clears the choice; the empty key is written to the record
        // as null.
        if (r && r->combo && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace)) {
            r->combo->setCurrentIndex(-1);
            writeNow(*r);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return Tfrm_base_dbform::eventFilter(o, e);
}

bool RecordForm::FormKeyDown(QKeyEvent *)
{
    return false;
}

void RecordForm::keyPressEvent(QKeyEvent *e)
{
    if (FormKeyDown(e))
        return;
    // The screen closes only through its close button or Ctrl+Q.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    Tfrm_base_dbform::keyPressEvent(e);
}

void RecordForm::actOKExecute()
{
    QWidget *w = focusWidget();
    // Moving focus to Save normally causes the editor's FocusOut, which runs its leave handling.
    btnSave->setFocus();
    // Leaving the editor writes its value and runs its leave handling; without a
    // focus change (the window not active) it is done here.
    if (Row *r = rowOfWidget(w); r && m_leaveHandled != w) {
        m_leaveHandled = w;
        editorLeft(*r);
    }
    btnSaveClick();
}

void RecordForm::actExitExecute()
{
    btnCloseClick();
}

void RecordForm::btnCloseClick()
{
    // m_closing is set before reject() closes the dialog.
    m_closing = true;
    reject();
}

// ------------------------------------------------------------------ set-up buttons

bool RecordForm::checkSetRight()
{
    // Every set-up button needs the session's IRSET right; without it the user is told and nothing
    // opens.
    if (Session().has(QStringLiteral("IRSET")))
        return true;
    ShowInfo(QString::fromUtf8(kNoSetRight));
    return false;
}

void RecordForm::btnAS01Click()
{
    // The field code is the four characters after the first three of the sending button's object
    // name, read before the right check.
    const QString code = sender() ? sender()->objectName().mid(3, 4) : QString();
    if (!checkSetRight())
        return;
    Tfrm_sys_easy::ShowEasy(m_formColour, m_controlColour, table(), code, this);
}

void RecordForm::btnAC01Click()
{
    const QString code = sender() ? sender()->objectName().mid(3, 4) : QString();
    if (!checkSetRight())
        return;
    Tfrm_sys_code::ShowCode(m_formColour, m_controlColour, table(), code, this);
    // The list is refilled after the code dialog, so codes added there appear and the current
    // choice is kept.
    reloadCodeList(code);
}

bool RecordForm::openFieldSetup()
{
    if (!checkSetRight())
        return false;
    Tfrm_sys_field::ShowField(m_formColour, m_controlColour, table(), this);
    // The set-up may change which fields are shown, their order and their captions, so the screen
    // is laid out and captioned again.
    SetLayout();
    SetCaptions();
    return true;
}

void RecordForm::btnSetClick()
{
    openFieldSetup();
}
