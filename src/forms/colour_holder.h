#pragma once
// A hidden colour holder of a browse screen: the colours the appearance set-up edits
// and the screen hands to the dialogs it opens.

#include <QColor>
#include <QString>

struct ColourHolder
{
    QString name;      // edtColorS, edtColorbg1, edtColorbg2
    QString caption;
    QColor colour;
};
