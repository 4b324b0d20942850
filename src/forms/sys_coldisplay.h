#pragma once
// The column dialog: which grid columns are visible.

#include <QList>
#include <QStringList>

#include "forms/base_form.h"

class QCheckBox;
class QListWidget;
class QPushButton;

class Tfrm_sys_coldisplay : public Tfrm_base_form
{
    Q_OBJECT

public:
    // captions: the grid's column captions in column order; visible: indexes of the
    // visible columns.
    Tfrm_sys_coldisplay(const QColor &window, const QColor &control, const QStringList &captions,
                        const QList<int> &visible, QWidget *parent = nullptr);

    // Shows the dialog modally. True when the user confirmed; *chosen then holds the
    // indexes of the checked columns, in column order.
    static bool Execute(const QColor &window, const QColor &control, const QStringList &captions,
                        const QList<int> &visible, QList<int> *chosen, QWidget *parent = nullptr);

    QListWidget *CheckListBox1;
    QCheckBox *chk1;          // "全选"
    QPushButton *btnok;
    QPushButton *btncancel;

    QList<int> checkedIndexes() const;

public slots:
    void chk1Click();
    void btnokClick();
    void btncancelClick();
};
