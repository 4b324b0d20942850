#pragma once
// The four archive categories and the names of their tables.

#include <QString>
#include <QStringList>

struct Category
{
    int index = 0;         // 0 .. 3
    QString code;          // "01" .. "04"
    QString prefix;        // "V", "U", "T", "R"
    QString nameKey;       // S_SET key of the display name
    QString defaultName;

    QString recordTable() const { return prefix + QStringLiteral("_A"); }
    QString binTable() const { return prefix + QStringLiteral("_BIN"); }
    QString borrowTable() const { return prefix + QStringLiteral("_aborrow"); }
    QString uploadFolder() const { return prefix + QStringLiteral("_UPFILE"); }
    // Code table of a code field: codeTable("AC03") == "V_AC03".
    QString codeTable(const QString &codeField) const { return prefix + QStringLiteral("_") + codeField.toUpper(); }
    // Control-name suffix of the main window: "_01".
    QString suffix() const { return QStringLiteral("_") + code; }
};

// In the fixed order "01", "02", "03", "04".
const QList<Category> &Categories();
// By code ("01"), prefix ("V") or record table ("V_A", any case); nullptr when unknown.
const Category *CategoryByCode(const QString &code);
const Category *CategoryByPrefix(const QString &prefix);
const Category *CategoryByTable(const QString &recordTable);
