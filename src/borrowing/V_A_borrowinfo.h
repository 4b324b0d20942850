#pragma once
// The loan history of a record ("文件借阅历史记录"): every loan, newest first, open
// loans on the tooltip colour.

#include "common/category.h"
#include "forms/base_dbform.h"

class DbGrid;

class Tfrm_V_A_borrowinfo : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    Tfrm_V_A_borrowinfo(const Category &category, qint64 aiid, const QColor &window = QColor(),
                        const QColor &control = QColor(), QWidget *parent = nullptr);

    static void ShowHistory(const Category &category, qint64 aiid, const QColor &window, const QColor &control,
                            QWidget *parent = nullptr);

    DbGrid *dbgrid1;
    Query *Qry1;

protected:
    void FormShow() override;

private:
    Category m_category;
    qint64 m_aiid;
};
