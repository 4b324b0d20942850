// The category tree of the main window: four roots, levels read on first expansion.

#include "browser/V_A_main.h"

#include "common/base_var.h"
#include "browser/query_date_edit.h"
#include "browser/tree_levels.h"
#include "common/base_func.h"
#include "forms/widget_func.h"
#include "common/dates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

// Fills the category tree lazily. There is one root per category with a placeholder child, and on
// expansion the children of the next level are read with a statement from tree_levels, down to
// level 4, whose nodes are leaves. Each node carries a TGRec in which c5 is the category code and
// c1 to c4 are the level values along its path. A click turns that path into query panel values
// and runs the record query. nodeDepth counts ancestors, so a root is 0 and expanding it reads
// level 1.
int Tfrm_V_A_main::nodeDepth(const QTreeWidgetItem *node) const
{
    int d = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++d;
    return d;
}

// Each root gets only the category code and a placeholder child, which makes it expandable before
// any level is read.
void Tfrm_V_A_main::BuildTreeRoots()
{
    tv1->clear();
    for (const Category &c : Categories()) {
        TGRec rec;
        rec.c5 = c.code;
        QTreeWidgetItem *root = AddTreeNode(tv1, nullptr, m_images[1], m_images[0], true, rec,
                                            App().categories[c.index].name);
        AddPlaceholder(root);
    }
}

void Tfrm_V_A_main::tv1Expanding(QTreeWidgetItem *node)
{
    if (!node)
        return;
    tv1->setCurrentItem(node);   // selecting is not a click: no search runs

    const TGRec rec = NodeRec(node);
    const Category *c = CategoryByCode(rec.c5);
    if (!c)
        return;
    // Expanding a node of another category switches to it first, so the panel and grid match the
    // tree.
    if (c->code != CurrentCategory)
        SwitchCategory(c->code);

    // k is the level of the children to read: a root's children are level 1 and a level-3 node's
    // are level 4. Past level 4 nothing is read.
    const int k = nodeDepth(node) + 1;
    if (k > 4)
        return;
    const TreeLevels &levels = App().categories[c->index].treeLevels;
    const QString sql = tree_levels::LevelStatement(*c, levels, k, rec, App().dbMode);
    if (sql.isEmpty()) {
        // No field for the next level: the node has no children.
        if (node->childCount() == 1 && node->child(0)->text(0).isEmpty())
            delete node->takeChild(0);
        return;
    }
    const bool leaf = k == 4;
    const int before = node->childCount();
    const bool filled = FillTreeLevel(tv1, node, leaf, m_images[leaf ? 3 : 1], m_images[leaf ? 2 : 0], true, sql, *Qry);
    Qry->close();
    // The date rewrite runs only after a successful fill of a node whose single child was its
    // placeholder.
    if (!filled || before != 1)
        return;
    // A date level keeps its nodes' dates as "yyyy-mm-dd", the text they show.
    if (levels.level[k - 1].type == QLatin1String("D")) {
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem *child = node->child(i);
            TGRec r = NodeRec(child);
            // own[k-1] selects this level's slot: for k=2 each child's c2 becomes its shown text.
            QString *own[4] = {&r.c1, &r.c2, &r.c3, &r.c4};
            *own[k - 1] = child->text(0);
            SetNodeRec(child, r);
        }
    }
}

// Clears the panel, copies each level value on the clicked node's path into the control of that
// level's field, then runs the query. Empty and "null" values are skipped, so that level does not
// filter.
void Tfrm_V_A_main::tv1Click()
{
    QTreeWidgetItem *node = tv1->currentItem();
    if (!node || IsPlaceholder(node))
        return;
    const TGRec rec = NodeRec(node);
    const Category *c = CategoryByCode(rec.c5);
    if (!c)
        return;
    if (c->code != CurrentCategory)
        SwitchCategory(c->code);
    ClearQueryPanel(c->code);

    CategoryControls &cc = m_cat[c->index];
    const TreeLevels &levels = App().categories[c->index].treeLevels;
    const QString P[4] = {rec.c1, rec.c2, rec.c3, rec.c4};
    for (int i = 0; i < 4; ++i) {
        const QString &v = P[i];
        if (v.isEmpty() || v == QLatin1String("null"))
            continue;
        const QString f = levels.level[i].field.toUpper();
        switch (FamilyOf(f)) {
        case FieldFamily::Text:
        case FieldFamily::LongText:
        case FieldFamily::Integer:
        case FieldFamily::Decimal:
            if (QLineEdit *e = cc.edits.value(f))
                e->setText(v);
            break;
        case FieldFamily::Code:
            if (QComboBox *b = cc.combos.value(f))
                SelectComboStoredValue(b, v);
            break;
        case FieldFamily::Date: {
            // A date node lists the records of its day.
            QDate d;
            bool isNumber = false;
            // Number text is taken as a day count. Other text is parsed as a date; text that fails
            // both leaves the date invalid and the field unfiltered.
            const double days = v.toDouble(&isNumber);
            if (isNumber) {
                d = DaysToDateTime(days).date();
            } else {
                try {
                    d = ParseDateText(v).date();
                } catch (const DateConvertError &) {
                }
            }
            if (d.isValid()) {
                cc.dateFrom.value(f)->setDate(d);
                cc.dateTo.value(f)->setDate(d);
            }
            break;
        }
        default:
            break;
        }
    }
    RunRecordQuery();
}

// The tree and its splitter are shown or hidden together with the action's check state.
void Tfrm_V_A_main::actSetDisplayTreeExecute()
{
    const bool on = actSetDisplayTree->isChecked();
    pnlTree->setVisible(on);
    spl111->setVisible(on);
}
