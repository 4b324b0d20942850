#pragma once
// Helpers for widgets: the save/undo states of a dataset's buttons, drop-downs whose
// items carry a stored value, and the fillers of lazily read trees.

#include <QString>
#include <QStringList>

#include "common/base_func.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QIcon;
class QTreeWidget;
class QTreeWidgetItem;

void SetSaveUndoState(const Query &dataset, QAction *save, QAction *undo);
void SetSaveUndoState(const Query &dataset, QAbstractButton *save, QAbstractButton *undo);

// Drop-downs whose items carry a stored value: the display text is shown, the
// stored value is the item's data (Qt::UserRole).
bool FillComboFromQuery(Query &query, const QString &sql, bool withValues, QComboBox *combo);
// Stored value of the current item ("" when none); selects the item of a stored value.
QString ComboStoredValue(const QComboBox *combo);
bool SelectComboStoredValue(QComboBox *combo, const QString &value);
// The items of a drop-down as pick-list lines "display<TAB>value".
QStringList ComboPickLines(const QComboBox *combo);

// Tree node data (TGRec) is carried by every node (Qt::UserRole).
TGRec NodeRec(const QTreeWidgetItem *node);
void SetNodeRec(QTreeWidgetItem *node, const TGRec &rec);
bool IsPlaceholder(const QTreeWidgetItem *node);
// Gives a node the empty child that stands for children not read yet.
void AddPlaceholder(QTreeWidgetItem *node);
QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QIcon &selectedImage,
                             const QIcon &image, bool setImages, const TGRec &rec, const QString &text);
// Fills the top level (parent == nullptr) or, on first expansion, the children of parent.
// Returns whether a statement ran.
bool FillTreeLevel(QTreeWidget *tree, QTreeWidgetItem *parent, bool isLastLevel, const QIcon &selectedImage,
                   const QIcon &image, bool setImages, const QString &sql, Query &query);
