/*
 * Lays out the shared loan dialog as label and field rows in one grid layout, with the save and
 * close buttons right-aligned underneath. The constructor creates the actual-return-date row only
 * for Kind::Return, so dbtpsjEnd stays null in the lend dialog. Subclasses supply btnSaveClick.
 * After construction they may call markRequired, which finds a field's row in the same grid and
 * puts a red star in column 2.
 */
#include "borrowing/loan_form.h"

#include "forms/nullable_date_edit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoanForm::LoanForm(Kind kind, const Category &category, const QColor &window, const QColor &control, QWidget *parent)
    : Tfrm_base_dbform(parent), m_category(category)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    outer->addLayout(m_grid);

    auto row = [this](const QString &label, QWidget *field) {
        // rowCount() gives the next free row, so rows appear in the order of the row() calls.
        const int r = m_grid->rowCount();
        auto *l = new QLabel(label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is the field's buddy, so its mnemonic moves the focus to the field.
        l->setBuddy(field);
        m_grid->addWidget(l, r, 0);
        m_grid->addWidget(field, r, 1);
        // For a date edit, KeyP gets the inner QLineEdit when there is one; every other field goes
        // to KeyP itself.
        KeyP(field->findChild<QLineEdit *>() ? field->findChild<QLineEdit *>() : field);
    };
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setMinimumWidth(260);
        return e;
    };
    auto date = [this](const char *name) {
        auto *d = new NullableDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setFixedWidth(130);
        return d;
    };
    dbedUser = edit("dbedUser", 50);
    dbedAim = edit("dbedAim", 50);
    dbtpStart = date("dbtpStart");
    dbtpEnd = date("dbtpEnd");
    // Null in the lend dialog, so any code that reads the actual return date must check it first.
    dbtpsjEnd = kind == Kind::Return ? date("dbtpsjEnd") : nullptr;
    dbedRemark = edit("dbedRemark", 100);
    row(QStringLiteral("借 阅 人"), dbedUser);
    row(QStringLiteral("借阅目的"), dbedAim);
    row(QStringLiteral("借阅日期"), dbtpStart);
    row(QStringLiteral("归还日期"), dbtpEnd);
    if (dbtpsjEnd)
        row(QStringLiteral("实际归还日期"), dbtpsjEnd);
    row(QStringLiteral("备   注"), dbedRemark);

    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Neither button becomes a default button when it takes the focus.
    btnSave->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    outer->addSpacing(8);
    outer->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &LoanForm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &LoanForm::btnCloseClick);

    // An invalid colour leaves the form's own window colour.
    if (window.isValid())
        setWindowColour(window);
    if (control.isValid()) {
        QPalette p = palette();
        // The control colour becomes the Base role, which is the background of the edits and date
        // fields.
        p.setColor(QPalette::Base, control);
        setPalette(p);
    }
}

QLabel *LoanForm::markRequired(QWidget *field, const QString &name)
{
    auto *mark = new QLabel(QStringLiteral("*"), this);
    mark->setObjectName(name);
    QPalette p = mark->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    mark->setPalette(p);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // The field must be one of the grid's rows, because its row number places the star in column
    // 2.
    m_grid->getItemPosition(m_grid->indexOf(field), &row, &column, &rowSpan, &columnSpan);
    m_grid->addWidget(mark, row, 2);
    return mark;
}
