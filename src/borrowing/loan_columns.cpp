/*
 * Builds the column lists of the loan grids and colours the rows of open loans. LoanColumns begins
 * with the loan's seven columns. The history set stops there and names its state column ISTATE.
 * The register set names it IBSTATE, the alias used in the register statements, and then adds one
 * column for each field code, titled with the category's caption and with pick lists read through
 * q for code fields. ColourOpenLoans installs a callback that looks at the grid's current dataset
 * each time a row is painted.
 */
#include "borrowing/loan_columns.h"

#include "common/base_var.h"
#include "common/field_catalogue.h"

QList<DbGridColumn> LoanColumns(LoanColumnSet set, const Category &category, Query &q)
{
    const bool history = set == LoanColumnSet::History;
    QList<DbGridColumn> cols;
    auto add = [&cols](const QString &field, const QString &title, int width) {
        DbGridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        cols << c;
        // The pointer points into cols and is used only before the next add, because appending can
        // move the list's elements.
        return &cols.last();
    };
    add(QStringLiteral("SUSER"), QStringLiteral("借阅人"), 80);
    add(QStringLiteral("SAIM"), history ? QStringLiteral("借阅目的") : QStringLiteral("借阅原因"), 120);
    add(QStringLiteral("DSDATE"), QStringLiteral("借阅日期"), 85);
    add(QStringLiteral("DEDATE"), QStringLiteral("归还日期"), 85);
    add(QStringLiteral("DSJEDATE"), QStringLiteral("实际归还日期"), 95);
    add(QStringLiteral("SREMARK"), QStringLiteral("备注"), 150);
    DbGridColumn *state = add(history ? QStringLiteral("ISTATE") : QStringLiteral("IBSTATE"), QStringLiteral("状态"), 50);
    // The state values 1 and 2 are shown as the texts beside them.
    state->pickList.values = {QStringLiteral("1"), QStringLiteral("2")};
    state->pickList.items = {history ? QStringLiteral("借阅") : QStringLiteral("借出"), QStringLiteral("归还")};
    if (history)
        return cols;

    const CaptionList &captions = App().categories[category.index].captions;
    for (const QString &f : FieldCodes()) {
        // A field without a caption is titled with its code.
        DbGridColumn *c = add(f, captions.caption(f).isEmpty() ? f : captions.caption(f), 100);
        if (FamilyOf(f) == FieldFamily::Code)
            FillPickListFromQuery(c->pickList, q,
                                  QStringLiteral("select %1, %1NAME from %2 order by %1ORDER").arg(f, category.codeTable(f)));
    }
    return cols;
}

void ColourOpenLoans(DbGrid *grid, const QString &stateField, const QColor &colour)
{
    grid->setRowColour([grid, stateField, colour](int row) {
        const Query *q = grid->dataSet();
        // The field is looked up on every call, so the colouring follows any change of the grid's
        // dataset. With no dataset or no such field, rows keep the default colour.
        const int f = q ? q->fieldIndex(stateField) : -1;
        bool null = true;
        // A null state leaves the row uncoloured, even though number() may return a value for it.
        return f >= 0 && q->number(row, f, &null) == 1 && !null ? colour : QColor();
    });
}
