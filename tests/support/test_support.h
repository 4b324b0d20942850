#pragma once
// Fixtures shared by the test programs: a temporary program folder holding a fresh
// database of either engine, the data module started on it, and recorded messages.

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "common/base_dm.h"
#include "common/messages.h"

namespace testing_support {

// Whether the PostgreSQL test server is configured (RUVO_PG_HOST/PORT/SUPERUSER).
bool pgConfigured();
// In CI a missing server fails the run instead of skipping.
bool mustHavePg();

class Fixture
{
public:
    // mode "0": data100.dbf in a temporary program folder; mode "1": a fresh
    // PostgreSQL database named for this fixture, with CliCfg.ini pointing at it.
    explicit Fixture(const QString &mode);
    ~Fixture();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QString mode() const { return m_mode; }
    QString databaseName() const { return m_dbName; }

    // Starts the data module on the fixture's database (with its start-up steps).
    Tfrm_base_dm *startDataModule();
    Tfrm_base_dm *dm() const { return m_dm.get(); }
    RecordingMessages &msgs() { return m_msgs; }

    // Runs a statement straight on the database, bypassing the program's helpers.
    void sql(const QString &statement);

private:
    QTemporaryDir m_dir;
    QString m_mode;
    QString m_dbName;
    bool m_ok = false;
    QString m_error;
    RecordingMessages m_msgs;
    std::unique_ptr<Tfrm_base_dm> m_dm;
};

// Runs fn on the next modal dialog once it is up (waiting up to twenty seconds), sets
// *ran, then closes the dialog unless fn did: with closer when given, else close().
void whenModal(std::function<void(QWidget *)> fn, bool *ran,
               std::function<void(QWidget *)> closer = nullptr);

// Adds the "engine" column with rows "sqlite" and "postgres" to a data-driven test.
void addEngineRows();
// Makes a fixture for the current engine row, skipping or failing as the environment says.
std::unique_ptr<Fixture> engineFixture();

} // namespace testing_support

// Inside a test function: a fixture of the current engine row with its data module started.
#define RUVO_ENGINE_FIXTURE(var)                                                     \
    auto var = testing_support::engineFixture();                                     \
    if (!var)                                                                        \
        return;                                                                      \
    QVERIFY2(var->ok(), qPrintable(var->error()));                                    \
    QVERIFY(var->startDataModule())
