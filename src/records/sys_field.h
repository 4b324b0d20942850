#pragma once
// The field set-up dialog "设置字段": which of the 38 generic fields a category uses, their
// captions, required marks, presets, quick entry and display order (S_FIELD).

#include "forms/base_dbdialog.h"

class Tfrm_sys_field : public Tfrm_base_dbdialog
{
    Q_OBJECT

public:
    Tfrm_sys_field(const QString &table, QWidget *parent = nullptr);

    // Opens the dialog modally; the caption list of the category is current afterwards.
    static void ShowField(const QColor &form, const QColor &control, const QString &table,
                          QWidget *parent = nullptr);

    QString table() const { return m_table; }

public slots:
    void tlbAddClick() override;    // "修改"
    void tlbEditClick() override;   // "上移"
    void tlbDelClick() override;    // "下移"
    void tlbSaveClick() override;   // "保存"

protected:
    void FormShow() override;

private:
    // Reopens the grid's query and moves to the row whose INO is ino.
    void reopenAt(int ino);
    int currentIno() const;
    // Writes a row being edited in the grid; false (after the error box) when refused.
    bool postPending();
    QString m_table;
};

// Reloads the caption list of the category of a record table from S_FIELD.
void ReloadCaptions(Query &q, const QString &table);
