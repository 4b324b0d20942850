#pragma once
// The data module: the shared connection, the general-purpose query and the loading
// of the process-wide state at start-up.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "common/database.h"
#include "common/dataset.h"

class Tfrm_base_dm : public QObject
{
    Q_OBJECT

public:
    // programFolder: where data100.dbf, CliCfg.ini and pemo120.ini live.
    // mode: "0" local, "1" network; the build's mode by default.
    explicit Tfrm_base_dm(const QString &programFolder, const QString &mode = QStringLiteral(RUVO_DB_MODE),
                          QObject *parent = nullptr);
    ~Tfrm_base_dm() override;

    // Runs the start-up steps. Returns false only when the program must end without
    // a login (network mode: the server could not be reached and the user gave up).
    // A local database that cannot be opened is reported and the login still appears.
    bool create();
    bool connected() const { return conPublic && conPublic->isOpen(); }

    // Reads the FTP settings of S_SET into the process-wide state when FTPENABLED is
    // "1"; the attachment store connects with them. Throws DbError on a port that is
    // not a number.
    void loadFtpSettings();

    // Per-category loads, also used after the set-up screens.
    void loadSortClause(int categoryIndex);
    void loadTreeLevels(int categoryIndex);
    void loadCaptions(int categoryIndex);

    std::unique_ptr<Connection> conPublic;
    Query *Qry = nullptr;

    // Asks for a new server address: gets the current server text, returns false on
    // "退出", else the new server text. The program installs the address dialog;
    // without one an unreachable server ends the start-up.
    std::function<bool(QString &serverText)> askServerAddress;
    // The network database name (tests use their own).
    QString networkDatabaseName = QString::fromLatin1(Connection::kDatabaseName);

    static Tfrm_base_dm *instance();

private:
    bool openConnection();
    void bootstrapSettings();
    QString m_programFolder;
    QString m_mode;
};

// CliCfg.ini of the program folder.
QString CliCfgPath(const QString &programFolder);
