#pragma once
// The code-list dialog "选择下拉项设置": the rows of a category's code tables X_AC01 ..
// X_AC10, i.e. the names a code field's drop-down offers, their order and short codes.

#include "forms/base_dbdialog.h"

class QComboBox;
class QLabel;

class Tfrm_sys_code : public Tfrm_base_dbdialog
{
    Q_OBJECT

public:
    // table: the category's record table ("V_A"); field: a code field to show at once, or "".
    Tfrm_sys_code(const QString &table, const QString &field = QString(), QWidget *parent = nullptr);

    // Opens the dialog modally with the caller's form and control colours.
    static void ShowCode(const QColor &form, const QColor &control, const QString &table,
                         const QString &field, QWidget *parent = nullptr);

    QComboBox *dbcb1;     // "选择字段"
    QLabel *lblHint;

    // The code table of a field of this category: "V_AC03".
    QString codeTable(const QString &field) const;
    QString currentField() const { return m_field; }

public slots:
    void dbcb1Change();

protected:
    void FormShow() override;
    void Qry1NewRecord() override;

private:
    QString m_table;
    QString m_givenField;
    QString m_field;
};
