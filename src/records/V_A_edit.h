#pragma once
// The edit screen "修改": the records of the main window's record list, one at a time,
// with stepping by "上一条(PgUp)" / "下一条(PgDn)" (each step saves the record left).

#include "records/record_form.h"

class DbGrid;

class Tfrm_V_A_edit : public RecordForm
{
    Q_OBJECT

public:
    // records: the main window's record list; the screen edits its current record.
    Tfrm_V_A_edit(const Category &category, Query *records, QWidget *parent = nullptr);

    // Opens the screen modally. Returns whether the field set-up was opened from it
    // (the caller then refreshes its grid columns).
    // grid: the grid showing the list, whose order (after a title click) the steps follow.
    static bool ShowEdit(const Category &category, const QColor &form, const QColor &control, Query *records,
                         const QMap<QString, QStringList> &codeLists, QWidget *parent = nullptr,
                         DbGrid *grid = nullptr);

    // Steps follow the rows as this grid shows them.
    void setViewOrder(DbGrid *grid) { m_grid = grid; }

    QPushButton *btnPrior;
    QPushButton *btnNext;

public slots:
    void btnSaveClick() override;
    void btnCloseClick() override;
    void btnPriorClick();
    void btnNextClick();
    void btnSetClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    Query *record() const override { return m_records; }
    void placeButtons(int top, int setTop) override;
    bool FormKeyDown(QKeyEvent *e) override;

private:
    // Saves the record (without a transaction) and moves to its neighbour.
    void step(bool forward);
    bool hasRecord() const;
    Query *m_records;
    DbGrid *m_grid = nullptr;
    bool m_shown = false;
};
