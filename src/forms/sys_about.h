#pragma once
// The about box: a picture and the maker's contact lines; a click on the picture
// closes it.

#include "forms/base_form.h"

class QLabel;

class Tfrm_sys_about : public Tfrm_base_form
{
    Q_OBJECT

public:
    explicit Tfrm_sys_about(QWidget *parent = nullptr);

    static void Execute(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *lblContact;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
