#pragma once
// The archive number composed when the clerk leaves the item number (AI02):
// 全宗号-WS·年度-保管期限代码-机构代码-件号, e.g. "Z01-WS·2015-Y-BGS-0007".

#include <QString>
#include <optional>

struct ArchiveNumberParts
{
    QString fonds;                        // AS07
    QString year;                         // AI01
    std::optional<QString> retention;     // AC03CODE of the chosen AC03 code; nullopt when none is chosen
    std::optional<QString> department;    // AC02CODE of the chosen AC02 code; nullopt when none is chosen
    QString itemNumber;                   // AI02 as typed
};

QString ComposeArchiveNumber(const ArchiveNumberParts &parts);

// The statement reading the short code of a chosen code key:
// ArchiveCodeSql("V", "AC03", "2") == "select AC03CODE from V_AC03 where AC03=2".
QString ArchiveCodeSql(const QString &prefix, const QString &codeField, const QString &key);
