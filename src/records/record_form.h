#pragma once
// What the entry and edit screens share: one row of controls per field, laid out from the
// category's field catalogue, bound to one record of a dataset; quick entry on leaving a
// text field, the required-field check, the quick-entry, code-list and field set-up
// buttons, the info panel and the Ctrl+S / Ctrl+Q keys.

#include <QColor>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include "common/category.h"
#include "common/field_catalogue.h"
#include "forms/base_dbform.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class NullableDateEdit;

// The long-text edit: wraps its text, holds at most maxLength characters, Enter leaves it.
class MemoEdit;

class RecordForm : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    RecordForm(const Category &category, QWidget *parent = nullptr);

    const Category &category() const { return m_category; }
    QString table() const { return m_category.recordTable(); }

    // The form colour paints the screen, the control colour every field editor.
    void setColours(const QColor &form, const QColor &control);
    // Entries of the code drop-downs as pick-list lines "name<TAB>key", by field code.
    // A code field without lines gets the entries of its code table.
    void setCodeLists(const QMap<QString, QStringList> &lines);

    // What the screen tells its caller when it closes.
    bool result() const { return m_result; }

    // The field controls, by field code ("AS01"); nullptr when the field has none of that kind.
    QLabel *fieldLabel(const QString &code) const;
    QLabel *requiredMark(const QString &code) const;
    QWidget *fieldEditor(const QString &code) const;
    QPushButton *fieldButton(const QString &code) const;
    // The text an editor shows (a code drop-down: the key of its entry; a date: yyyy-mm-dd).
    QString editorText(const QString &code) const;
    // Writes a value into an editor as the user would and stores it in the record.
    void setEditorText(const QString &code, const QString &text);

    // Fields of the current layout, in display order.
    QStringList layoutFields() const { return m_layout; }

    QPushButton *btnSave;
    QPushButton *btnClose;
    QPushButton *btnSet;
    QLabel *pnlinfo;
    QTimer *tmr1;
    QAction *actOK;
    QAction *actExit;

public slots:
    virtual void btnSaveClick() = 0;
    virtual void btnCloseClick();
    void actOKExecute();
    void actExitExecute();
    void tmr1Timer();
    void btnAS01Click();
    void btnAC01Click();
    virtual void btnSetClick();

protected:
    // The record the controls are bound to.
    virtual Query *record() const = 0;
    // Where the buttons go once the rows are laid out.
    virtual void placeButtons(int top, int setTop);
    // Leaving a field's editor (after quick entry); the entry screen composes the archive number.
    virtual void fieldLeft(const QString &code);
    // Keys pressed anywhere in the screen; true when handled.
    virtual bool FormKeyDown(QKeyEvent *e);

    void SetCaptions();
    void SetLayout();
    // Every required field in use must have a value; warns and focuses the first empty one.
    bool CheckNotNull();
    void EasyValue(const QString &code);
    // Shows a text in the info panel at once.
    void showInfoPanel(const QString &text);

    // The record's values into the editors.
    void loadControls();
    // Changed editors into the record; false (with a warning, focus on the editor) when a
    // value cannot be stored.
    bool flushControls();
    // The text remembered for a field: edits trimmed, a drop-down's key, a date's day count.
    QString rememberText(const QString &code) const;
    // Reloads a code drop-down from its code table in key order, keeping the chosen key.
    void reloadCodeList(const QString &code);
    // Whether the user may open the set-up screens; tells him when not.
    bool checkSetRight();
    // The field set-up of the category, then the rows laid out and captioned again;
    // false when the user may not open it.
    bool openFieldSetup();

    // Code drop-downs not filled by the caller are filled from their code tables.
    void FormShow() override;
    bool FormCloseQuery() override { return m_closing; }
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    bool m_result = false;
    QColor m_formColour;
    QColor m_controlColour;

private:
    struct Row
    {
        QString code;
        FieldFamily family = FieldFamily::Unknown;
        QLabel *label = nullptr;
        QLabel *mark = nullptr;
        QWidget *editor = nullptr;     // the widget that is placed
        QLineEdit *edit = nullptr;     // text, integer and decimal fields
        MemoEdit *memo = nullptr;      // AS50
        QComboBox *combo = nullptr;    // code fields
        NullableDateEdit *date = nullptr;
        QPushButton *button = nullptr;
    };
    void buildControls();
    Row *rowOf(const QString &code);
    const Row *rowOf(const QString &code) const;
    Row *rowOfWidget(QObject *o);
    void editorChanged(Row &r);
    void writeNow(Row &r);
    bool flushRow(Row &r, bool warn);
    void editorLeft(Row &r);
    void focusEditor(const QString &code);
    void fillCombo(Row &r, const QStringList &lines);

    Category m_category;
    QList<Row> m_rows;
    QHash<QString, int> m_rowIndex;
    QSet<QString> m_dirty;
    QStringList m_layout;
    QWidget *m_leaveHandled = nullptr;
    bool m_closing = false;
    bool m_loading = false;
    bool m_codeListsSet = false;
};
