#pragma once
// The batch edit "表格字段内容批量修改": one field set to one value, or cleared, in every
// record of the main window's current search, by a single update statement.

#include "common/category.h"
#include "forms/base_dbform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class NullableDateEdit;

class Tfrm_V_A_batchedit : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    // conditions: the condition chain of the main window's current search (" and ..." pieces).
    Tfrm_V_A_batchedit(const Category &category, const QString &conditions, QWidget *parent = nullptr);

    // Opens the screen modally with the caller's colours. Returns whether a change was made.
    static bool ShowBatchEdit(const Category &category, const QColor &form, const QColor &control,
                              const QString &conditions, QWidget *parent = nullptr);

    QComboBox *dbcb1;             // "要修改字段"
    QComboBox *dbcb3;             // code names and "(空白)"
    QLineEdit *dbed3;             // text, integer and decimal values
    NullableDateEdit *dbdtp3;     // dates
    QPushButton *btn1;            // "修改"
    QPushButton *btn2;            // "关闭"
    QLabel *lblScope;

    void setColours(const QColor &form, const QColor &control);
    bool changed() const { return m_changed; }
    QString conditions() const { return m_conditions; }

public slots:
    void dbcb1Change();
    void btn1Click();
    void btn2Click();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void reset();
    Category m_category;
    QString m_conditions;
    bool m_changed = false;
    bool m_shown = false;
};
