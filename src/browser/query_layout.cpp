#include "browser/query_layout.h"

#include <algorithm>

namespace query_layout {

Layout Compute(const QList<Row> &fields, const QList<Row> &binRows)
{
    Layout l;
    int lastCell = 0;
    auto place = [&](const Row &r, const QString &type) {
        const int cell = r.ino >= 1 && r.ino <= 9 ? r.ino - 1 : lastCell;
        lastCell = cell;
        l.placements.append(Placement{r.field, type, cell / 3, cell % 3});
    };
    for (const Row &r : fields)
        place(r, r.type);

    // The size follows the position of the last query field.
    int rows = 1;
    if (!fields.isEmpty()) {
        const int p = fields.last().ino;
        rows = p >= 7 ? 3 : p >= 4 ? 2 : 1;
    }
    for (const Row &r : binRows)
        place(r, QStringLiteral("S"));
    // Every placed field stays visible, the attachment name included.
    for (const Placement &p : l.placements)
        rows = std::max(rows, p.row + 1);

    l.rows = rows;
    l.buttonsSideBySide = rows == 1;
    l.doQueryCaption = rows == 1 ? QStringLiteral("查询") : QStringLiteral("执行查询");
    l.clearCaption = rows == 1 ? QStringLiteral("清除") : QStringLiteral("清除条件");
    return l;
}

} // namespace query_layout
