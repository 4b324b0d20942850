#pragma once
// Process-wide state loaded at start-up and the session state filled by the login.

#include <QHash>
#include <QString>

#include "common/category.h"
#include "common/field_catalogue.h"

// The application title; also names the single-instance lock.
inline const QString kAppTitle = QStringLiteral("Lirvane资料档案管理软件V12.0");

// What start-up keeps for each category.
struct CategoryState
{
    QString attachRoot;      // folder beside the program, or "/V_UPFILE" on the FTP server
    QString sortClause;      // " order by ..." or empty
    TreeLevels treeLevels;
    CaptionList captions;
    QString name;            // display name (S_SET ZLGLTree01 ..)
};

struct AppState
{
    QString programFolder;   // folder of the executable, no trailing separator
    QString helpPath;        // programFolder + "/pemo120.doc"
    QString settingsPath;    // programFolder + "/pemo120.ini"
    QString dbMode;          // "0" local, "1" network
    QString ftpHost;         // network mode: [FTP] ServerName of CliCfg.ini
    QString ftpEnabled;      // network mode: S_SET FTPENABLED; empty in local mode
    int ftpPort = 21;        // S_SET FTPPORT (read only when FTPENABLED is "1")
    QString ftpUser;         // S_SET FTPUSERNAME
    QString ftpPassword;     // S_SET FTPPASSWORD, unscrambled
    QString sysTitle;        // S_SET V_SYS
    QString modCaption;      // S_SET V_MOD
    CategoryState categories[4];

    CategoryState &category(const Category &c) { return categories[c.index]; }
    CategoryState &category(const QString &code);
    bool isNetwork() const { return dbMode == QLatin1String("1"); }
    void reset();
};

AppState &App();

// Rights are integer flags of S_USER; a right is granted when it is exactly 1.
struct SessionState
{
    QString userId;
    QString userName;
    QString password;
    QHash<QString, int> rights;   // upper-case column name -> value

    bool has(const QString &column) const { return rights.value(column.toUpper(), 0) == 1; }
    void clear();
};

SessionState &Session();

// The right columns read at login, in the order of the rights table.
const QStringList &RightColumns();
