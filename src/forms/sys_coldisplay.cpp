/*
 * Lists a grid's column captions as check boxes, pre-checked from the visible indexes, and returns
 * the checked row indexes when confirmed. A select-all box sets or clears every row at once. OK
 * and Cancel map to accept and reject, which Execute turns into its true or false result.
 */
#include "forms/sys_coldisplay.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_sys_coldisplay::Tfrm_sys_coldisplay(const QColor &window, const QColor &control, const QStringList &captions,
                                         const QList<int> &visible, QWidget *parent)
    : Tfrm_base_form(parent)
{
    setObjectName(QStringLiteral("frm_sys_coldisplay"));
    setWindowTitle(QStringLiteral("设置表格显示列"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(300, 420);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    chk1 = new QCheckBox(QStringLiteral("全选"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    btnok = new QPushButton(QStringLiteral("确定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chk1);
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(CheckListBox1, 1);
    v->addLayout(buttons);

    setWindowColour(window);
    // An invalid control colour leaves the list's own background.
    if (control.isValid()) {
        QPalette p = CheckListBox1->palette();
        p.setColor(QPalette::Base, control);
        CheckListBox1->setPalette(p);
    }

    // Row i stands for column i, and visible indexes outside 0..captions.size()-1 match no row;
    // with four captions and visible {0, 2}, rows 0 and 2 start checked.
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QListWidgetItem(captions[i], CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(visible.contains(i) ? Qt::Checked : Qt::Unchecked);
    }

    connect(chk1, &QCheckBox::clicked, this, &Tfrm_sys_coldisplay::chk1Click);
    connect(btnok, &QPushButton::clicked, this, &Tfrm_sys_coldisplay::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrm_sys_coldisplay::btncancelClick);
    FormCreate();
}

bool Tfrm_sys_coldisplay::Execute(const QColor &window, const QColor &control, const QStringList &captions,
                                  const QList<int> &visible, QList<int> *chosen, QWidget *parent)
{
    Tfrm_sys_coldisplay dlg(window, control, captions, visible, parent);
    // On cancel or close, *chosen is left untouched; a null chosen is allowed.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (chosen)
        *chosen = dlg.checkedIndexes();
    return true;
}

QList<int> Tfrm_sys_coldisplay::checkedIndexes() const
{
    QList<int> l;
    // Scans in row order so the result stays ascending: checking row 1 in the example above gives
    // {0, 1, 2}.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            l << i;
    return l;
}

void Tfrm_sys_coldisplay::chk1Click()
{
    // Reads the box's new state after the click and copies it to every row, overriding individual
    // choices.
    const Qt::CheckState st = chk1->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(st);
}

void Tfrm_sys_coldisplay::btnokClick()
{
    accept();
}

void Tfrm_sys_coldisplay::btncancelClick()
{
    reject();
}
