/*
 * The data module owns the shared connection and the general query, and fills the process-wide
 * AppState at start-up. create() resets the state, takes its paths from the program folder, and
 * makes a SQLite connection (local) or a PostgreSQL connection (network), registers it as shared
 * and opens it. Next it loads the FTP settings, then each category's sort clause, tree levels and
 * captions, then the basic S_SET values. All of these go through the one Qry, which each load
 * closes and reuses, so a load must finish reading before the next one starts. A DbError or a
 * failed S_SET insert stops the remaining loads with a stop message, yet create() still returns
 * true. instance() gives the most recently constructed module until that module is destroyed.
 */
#include "common/base_dm.h"

#include "common/base_var.h"
#include "common/base_func.h"
#include "common/category.h"
#include "common/messages.h"

#include <QDir>
#include <QSettings>

namespace {
// Set by each constructor; cleared only by the destructor of the module it points to.
Tfrm_base_dm *g_dm = nullptr;

const char *const kDefaultServer = "192.168.1.100";

// Raised inside create() to stop the remaining steps after a failed write.
struct StopCreation
{
    // The message of the DbError raised by a failed insert, shown by create().
    QString text;
};
}

QString CliCfgPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/CliCfg.ini");
}

Tfrm_base_dm::Tfrm_base_dm(const QString &programFolder, const QString &mode, QObject *parent)
    : QObject(parent), m_programFolder(QDir::cleanPath(programFolder)), m_mode(mode)
{
    g_dm = this;
}

Tfrm_base_dm::~Tfrm_base_dm()
{
    // Qry is deleted before conPublic, a member that is destroyed after this body runs, so the
    // query never outlives its connection.
    delete Qry;
    Qry = nullptr;
    if (g_dm == this)
        g_dm = nullptr;
    // The shared connection is cleared only while it is still this module's, so a connection
    // registered by someone else stays in place.
    if (Connection::shared() == conPublic.get())
        Connection::setShared(nullptr);
}

Tfrm_base_dm *Tfrm_base_dm::instance()
{
    return g_dm;
}

bool Tfrm_base_dm::create()
{
    AppState &app = App();
    // The state is reset first, so a repeated create() starts from defaults.
    app.reset();
    // 1-3: mode, date formats (fixed "yyyy-mm-dd" throughout), program paths.
    app.dbMode = m_mode;
    app.programFolder = m_programFolder;
    app.helpPath = m_programFolder + QStringLiteral("/pemo120.doc");
    app.settingsPath = m_programFolder + QStringLiteral("/pemo120.ini");

    const bool network = app.isNetwork();
    conPublic = std::make_unique<Connection>(network ? DbEngine::Postgres : DbEngine::Sqlite);
    Connection::setShared(conPublic.get());
    // Any earlier query is replaced by one bound to the new connection.
    delete Qry;
    Qry = new Query(this, conPublic.get());

    // 4-5: the connection.
    if (!openConnection())
        return !network;

    // Reached only with an open connection. A failed local open has already returned true so that
    // the login shows, and a failed network open has returned false.
    try {
        if (network)
            loadFtpSettings();
        // 6: per category.
        for (const Category &c : Categories()) {
            CategoryState &cs = app.category(c);
            // Network roots are "/" plus the category's upload folder; local roots are the program
            // folder, "/" and the upload folder.
            cs.attachRoot = network ? QLatin1Char('/') + c.uploadFolder()
                                    : m_programFolder + QLatin1Char('/') + c.uploadFolder();
            loadSortClause(c.index);
            loadTreeLevels(c.index);
            loadCaptions(c.index);
        }
        // 7: the six basic settings.
        bootstrapSettings();
    } catch (const DbError &e) {
        // Both kinds of failure skip the remaining steps, but the caller still goes on to the
        // login.
        messages().stop(kAppTitle, e.message());
    } catch (const StopCreation &s) {
        messages().stop(kAppTitle, s.text);
    }
    return true;
}

bool Tfrm_base_dm::openConnection()
{
    QString error;
    if (!App().isNetwork()) {
        if (conPublic->openLocal(m_programFolder + QStringLiteral("/data100.dbf"), &error))
            return true;
        messages().stop(kAppTitle, error);
        return false;
    }

    QSettings ini(CliCfgPath(m_programFolder), QSettings::IniFormat);
    // When CliCfg.ini lacks a key, the database server and the FTP server share the same built-in
    // default.
    QString server = ini.value(QStringLiteral("Database/ServerName"), QString::fromLatin1(kDefaultServer)).toString();
    App().ftpHost = ini.value(QStringLiteral("FTP/ServerName"), QString::fromLatin1(kDefaultServer)).toString();
    if (conPublic->openNetwork(server, &error, networkDatabaseName))
        return true;
    // With no dialog handler installed, or when the user quits the dialog, start-up ends.
    if (!askServerAddress || !askServerAddress(server))
        return false;
    // CliCfg.ini is read afresh after the dialog, so a changed FTP entry is picked up; the
    // previous host stays when the key is absent.
    QSettings again(CliCfgPath(m_programFolder), QSettings::IniFormat);
    App().ftpHost = again.value(QStringLiteral("FTP/ServerName"), App().ftpHost).toString();
    if (conPublic->openNetwork(server, &error, networkDatabaseName))
        return true;
    messages().stop(kAppTitle, error);
    return false;
}

void Tfrm_base_dm::loadFtpSettings()
{
    AppState &app = App();
    if (!OpenQuery(*Qry, QStringLiteral("select sname,svalue from s_set")))
        return;
    QString port, user, password;
    for (int r = 0; r < Qry->recordCount(); ++r) {
        const QString name = Qry->text(r, 0);
        const QString value = Qry->text(r, 1);
        if (name == QLatin1String("FTPENABLED")) {
            app.ftpEnabled = value;
            // Any FTPENABLED value other than "1" ends the read at once: later rows are not read,
            // and values gathered from earlier rows are dropped.
            if (value != QLatin1String("1"))
                return;
        } else if (name == QLatin1String("FTPPORT")) {
            port = value;
        } else if (name == QLatin1String("FTPUSERNAME")) {
            user = value;
        } else if (name == QLatin1String("FTPPASSWORD")) {
            password = value;
        }
    }
    bool ok = false;
    // The port is trimmed, so " 21 " gives 21. An empty port throws, including when no FTPENABLED
    // row exists at all.
    const int p = port.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("“%1”不是有效的整数").arg(port));
    app.ftpPort = p;
    app.ftpUser = user;
    // The password is stored scrambled and only unscrambled when it is loaded.
    app.ftpPassword = UnscrambleText(password);
}

void Tfrm_base_dm::loadSortClause(int i)
{
    App().categories[i].sortClause = BuildSortClause(*Qry, Categories()[i].recordTable());
}

void Tfrm_base_dm::loadTreeLevels(int i)
{
    const QString t = Categories()[i].recordTable();
    TreeLevels &levels = App().categories[i].treeLevels;
    // Cleared first, so a failed query leaves the category with no levels rather than stale ones.
    levels.clear();
    if (!OpenQuery(*Qry, QStringLiteral("select a.INO,a.SFIELD,b.SFIELDTYPE from S_TREE a, S_FIELD b where "
                                        "a.SFIELD=b.SFIELD and a.STABLE='%1' and b.stable='%1'").arg(t)))
        return;
    for (int r = 0; r < Qry->recordCount(); ++r)
        levels.setFromRow(Qry->text(r, 0), Qry->text(r, 1), Qry->text(r, 2));
}

void Tfrm_base_dm::loadCaptions(int i)
{
    const QString t = Categories()[i].recordTable();
    CaptionList &captions = App().categories[i].captions;
    // Cleared first for the same reason as the tree levels.
    captions.clear();
    if (!OpenQuery(*Qry, QStringLiteral("select SFIELD,SFIELDNAME1 from S_FIELD where stable='%1'").arg(t)))
        return;
    for (int r = 0; r < Qry->recordCount(); ++r)
        captions.set(Qry->text(r, 0), Qry->text(r, 1));
}

void Tfrm_base_dm::bootstrapSettings()
{
    AppState &app = App();
    // target points into AppState, so the loop writes each value straight into the process-wide
    // state.
    struct Key { QString name; QString def; QString *target; };
    QList<Key> keys = {
        {QStringLiteral("V_SYS"), QStringLiteral("Lirvane资料档案管理系统V12.0"), &app.sysTitle},
        {QStringLiteral("V_MOD"), QStringLiteral("资料档案管理"), &app.modCaption},
    };
    // Each category adds its own name key after the two fixed keys.
    for (const Category &c : Categories())
        keys.append({c.nameKey, c.defaultName, &app.category(c).name});

    for (const Key &k : keys) {
        // If the read fails, the key is skipped and its target keeps the reset value.
        if (!OpenQuery(*Qry, QStringLiteral("select SVALUE from S_SET where SNAME='%1'").arg(k.name)))
            continue;
        if (Qry->isEmpty()) {
            *k.target = k.def;
            try {
                ExecSql(*Qry, QStringLiteral("insert into S_SET(SNAME,SVALUE) VALUES('%1','%2')").arg(k.name, k.def));
            } catch (const DbError &e) {
                throw StopCreation{e.message()};
            }
        } else {
            *k.target = Qry->text(0, 0);
        }
    }
}
