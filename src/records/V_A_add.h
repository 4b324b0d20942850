#pragma once
// The entry screen "增加": new records of one category, one after another. Each save
// inserts the record, remembers the user's values and prepares the next record preset
// from them; quick entry on leaving a text field, the archive number on leaving AI02.

#include "records/record_form.h"

class Tfrm_V_A_add : public RecordForm
{
    Q_OBJECT

public:
    explicit Tfrm_V_A_add(const Category &category, QWidget *parent = nullptr);

    // Opens the screen modally. codeLists: the main window's code drop-downs of the
    // category as pick-list lines by field code. Returns whether a record was saved.
    static bool ShowAdd(const Category &category, const QColor &form, const QColor &control,
                        const QMap<QString, QStringList> &codeLists, QWidget *parent = nullptr);

    // The working record: "select * from V_A where 1<>1" with one appended row.
    Query *Qry1;

public slots:
    void btnSaveClick() override;
    void dbedAI02Exit();

protected:
    void FormCreate() override;
    void FormShow() override;
    Query *record() const override { return Qry1; }
    void fieldLeft(const QString &code) override;

    void NewRecord();
    void SetNewValue(const QString &code);
    void SaveNewValue(const QString &code);

private:
    bool openWorkingRecord();
    bool m_shown = false;
};
