/*
 * Builds the field-choice row in a panel owned by the dialog. It returns the combo and the hint
 * label for the caller to fill and connect.
 */
#include "records/field_choice_band.h"

#include "forms/base_dbdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FieldChoiceBand AddFieldChoiceBand(Tfrm_base_dbdialog *dialog, const QString &hint)
{
    auto *pnlTop = new QWidget(dialog);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *row = new QHBoxLayout(pnlTop);
    row->setContentsMargins(8, 6, 8, 6);
    auto *lbl = new QLabel(QStringLiteral("选择字段"), pnlTop);
    lbl->setObjectName(QStringLiteral("lbl1"));
    auto *combo = new QComboBox(pnlTop);
    combo->setObjectName(QStringLiteral("dbcb1"));
    combo->setMinimumWidth(180);
    auto *hintLabel = new QLabel(hint, pnlTop);
    hintLabel->setObjectName(QStringLiteral("lblHint"));
    row->addWidget(lbl);
    row->addWidget(combo);
    // Stretch factor 1 gives the hint all spare width, which keeps the label and combo at the
    // left.
    row->addWidget(hintLabel, 1);
    // Index 1 places the band directly after the first item of the dialog's main layout.
    dialog->mainLayout->insertWidget(1, pnlTop);
    return {combo, hintLabel};
}
