#pragma once
// The user screen: the user list with each user's rights, edited in the grid.
// The reserved user "0000" is never listed.

#include <QStringList>

#include "forms/base_dbdialog.h"

class QLabel;

class Tfrm_sys_user : public Tfrm_base_dbdialog
{
    Q_OBJECT

public:
    explicit Tfrm_sys_user(QWidget *parent = nullptr);

    QLabel *lblNotice;

protected:
    void FormCreate() override;
    void Qry1NewRecord() override;
};

// The right columns of the grid, in order, with their captions.
struct UserRightColumn
{
    QString field;
    QString caption;
};
const QList<UserRightColumn> &UserRightGridColumns();
// Every flag a new user gets set to 1, the reserved ones included.
const QStringList &NewUserRightColumns();

// Opens the user screen with the two colours of the calling screen. Users without the
// set-up right are told so and the screen does not open.
void ShowUserSetup(const QColor &window, const QColor &control, QWidget *parent = nullptr);
