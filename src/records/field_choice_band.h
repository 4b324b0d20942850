#pragma once
// The band above the grid of the code-list and quick-entry dialogs: "选择字段", the
// field drop-down `dbcb1` and a hint.

#include <QString>

class QComboBox;
class QLabel;
class Tfrm_base_dbdialog;

struct FieldChoiceBand
{
    QComboBox *combo;   // dbcb1
    QLabel *hint;       // lblHint
};

// Puts the band between the dialog's tool bar and its grid.
FieldChoiceBand AddFieldChoiceBand(Tfrm_base_dbdialog *dialog, const QString &hint);
