/*
 * Holds small widget helpers used by the forms. SetSaveUndoState ties buttons to a dataset's
 * editing state. The combo helpers keep a display text and a stored value per item: the stored
 * value is the item data when set, and otherwise the text. The tree helpers read levels lazily:
 * each unread node gets an empty placeholder child, and FillTreeLevel replaces that placeholder
 * with the real rows when the node is first filled. Each node carries a five-string TGRec in
 * Qt::UserRole.
 */
#include "forms/widget_func.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTreeWidget>

void SetSaveUndoState(const Query &dataset, QAction *save, QAction *undo)
{
    const bool on = dataset.isEditing();
    // Either pointer may be null and is then skipped. Both actions are enabled exactly while the
    // dataset is editing.
    if (save)
        save->setEnabled(on);
    if (undo)
        undo->setEnabled(on);
}

void SetSaveUndoState(const Query &dataset, QAbstractButton *save, QAbstractButton *undo)
{
    const bool on = dataset.isEditing();
    if (save)
        save->setEnabled(on);
    if (undo)
        undo->setEnabled(on);
}

bool FillComboFromQuery(Query &query, const QString &sql, bool withValues, QComboBox *combo)
{
    query.close();
    query.setSql(sql);
    try {
        query.open();
    } catch (const DbError &e) {
        // On a failed open the combo is emptied without blocking signals, the error is shown, and
        // false is returned.
        combo->clear();
        ShowError(e.message());
        return false;
    }
    // Signals are blocked while refilling and resetting the index, so slots on currentIndexChanged
    // do not run for each added item.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->setProperty("withValues", withValues);
    for (int r = 0; r < query.recordCount(); ++r) {
        if (withValues) {
            // Column 1 is displayed and column 0 is stored as item data.
            combo->addItem(query.text(r, 1), query.text(r, 0));
        } else {
            const QString t = query.text(r, 0);
            // Without values there is no item data, so the stored value equals the text. An empty
            // column-0 value is shown and stored as "(空白)".
            combo->addItem(t.isEmpty() ? QStringLiteral("(空白)") : t);
        }
    }
    combo->setCurrentIndex(-1);
    return true;
}

QString ComboStoredValue(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    if (i < 0)
        return QString();
    const QVariant v = combo->itemData(i);
    // Items without data use their text, so plain and valued items are read the same way.
    return v.isValid() ? v.toString() : combo->itemText(i);
}

bool SelectComboStoredValue(QComboBox *combo, const QString &value)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i);
        if ((v.isValid() ? v.toString() : combo->itemText(i)) == value) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    // No match clears the selection, and false is returned.
    combo->setCurrentIndex(-1);
    return false;
}

QStringList ComboPickLines(const QComboBox *combo)
{
    QStringList lines;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i);
        lines << combo->itemText(i) + QLatin1Char('\t') + (v.isValid() ? v.toString() : combo->itemText(i));
    }
    return lines;
}

TGRec NodeRec(const QTreeWidgetItem *node)
{
    if (!node)
        return TGRec();
    const QStringList l = node->data(0, Qt::UserRole).toStringList();
    TGRec r;
    // Any list that is not exactly five strings, including a node never given a record, yields a
    // default TGRec.
    if (l.size() == 5) {
        r.c1 = l[0]; r.c2 = l[1]; r.c3 = l[2]; r.c4 = l[3]; r.c5 = l[4];
    }
    return r;
}

void SetNodeRec(QTreeWidgetItem *node, const TGRec &rec)
{
    node->setData(0, Qt::UserRole, QStringList{rec.c1, rec.c2, rec.c3, rec.c4, rec.c5});
}

namespace {
constexpr int PlaceholderRole = Qt::UserRole + 1;
}

void AddPlaceholder(QTreeWidgetItem *node)
{
    auto *ph = new QTreeWidgetItem(node);
    ph->setData(0, PlaceholderRole, true);
}

bool IsPlaceholder(const QTreeWidgetItem *node)
{
    // A node counts as a placeholder only if both the role flag is set and its text is empty.
    return node && node->data(0, PlaceholderRole).toBool() && node->text(0).isEmpty();
}

QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QIcon &selectedImage,
                             const QIcon &image, bool setImages, const TGRec &rec, const QString &text)
{
    QTreeWidgetItem *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    SetNodeRec(node, rec);
    if (setImages) {
        node->setIcon(0, image);
        // The selected image is only stored under Qt::UserRole + 2, not shown as the icon.
        node->setData(0, Qt::UserRole + 2, QVariant::fromValue(selectedImage));
    }
    return node;
}

bool FillTreeLevel(QTreeWidget *tree, QTreeWidgetItem *parent, bool isLastLevel, const QIcon &selectedImage,
                   const QIcon &image, bool setImages, const QString &sql, Query &query)
{
    if (parent) {
        // Proceeds only when the parent's single child has empty text, i.e. the unread
        // placeholder. An already filled node returns false, so a second expansion does not read
        // again.
        if (parent->childCount() != 1 || !parent->child(0)->text(0).isEmpty())
            return false;
        delete parent->takeChild(0);
    }
    // The placeholder is already removed here, so a failed query leaves the node with no children
    // and still returns true.
    if (!OpenQuery(query, sql))
        return true;
    query.fetchAll();
    for (int r = 0; r < query.recordCount(); ++r) {
        // Column 0 is the node text and columns 1 to 5 fill c1 to c5.
        TGRec rec{query.text(r, 1), query.text(r, 2), query.text(r, 3), query.text(r, 4), query.text(r, 5)};
        QTreeWidgetItem *node = AddTreeNode(tree, parent, selectedImage, image, setImages, rec, query.text(r, 0));
        // Top-level nodes always get a placeholder, even when isLastLevel is true. Children get
        // one unless isLastLevel.
        if (!parent || !isLastLevel)
            AddPlaceholder(node);
    }
    return true;
}
