#pragma once
// The quick-entry dialog "快捷录入设置": pairs of a short form and its full text for one
// text field of one category (S_EASY), expanded by the entry and edit screens.

#include "forms/base_dbdialog.h"

class QComboBox;
class QLabel;

class Tfrm_sys_easy : public Tfrm_base_dbdialog
{
    Q_OBJECT

public:
    // table: the category's record table ("V_A"); field: a text field to show at once, or "".
    Tfrm_sys_easy(const QString &table, const QString &field = QString(), QWidget *parent = nullptr);

    static void ShowEasy(const QColor &form, const QColor &control, const QString &table,
                         const QString &field, QWidget *parent = nullptr);

    QComboBox *dbcb1;     // "选择字段"
    QLabel *lblHint;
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
