/*
 * Keeps the four categories in one static list built on first use, and finds one by linear search.
 * Codes must match exactly, while prefixes and record tables match in any case. The returned
 * pointers point into that static list, so they stay valid for the life of the process.
 */
#include "common/category.h"

const QList<Category> &Categories()
{
    static const QList<Category> list = {
        {0, QStringLiteral("01"), QStringLiteral("V"), QStringLiteral("ZLGLTree01"), QStringLiteral("文件档案")},
        {1, QStringLiteral("02"), QStringLiteral("U"), QStringLiteral("ZLGLTree02"), QStringLiteral("文书档案")},
        {2, QStringLiteral("03"), QStringLiteral("T"), QStringLiteral("ZLGLTree03"), QStringLiteral("会计档案")},
        {3, QStringLiteral("04"), QStringLiteral("R"), QStringLiteral("ZLGLTree04"), QStringLiteral("其它档案")},
    };
    return list;
}

const Category *CategoryByCode(const QString &code)
{
    for (const Category &c : Categories())
        if (c.code == code)
            return &c;
    return nullptr;
}

const Category *CategoryByPrefix(const QString &prefix)
{
    for (const Category &c : Categories())
        if (c.prefix.compare(prefix, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// recordTable() is the prefix plus "_A", so "v_a" finds the "V" category.
const Category *CategoryByTable(const QString &recordTable)
{
    for (const Category &c : Categories())
        if (c.recordTable().compare(recordTable, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
