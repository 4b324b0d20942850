// The grid export's save dialog: the proposed name and format, the format and folder
// it remembers, and the messages that follow.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "common/base_var.h"
#include "common/messages.h"
#include "forms/export_dialog.h"
#include "test_support.h"

using testing_support::whenModal;

namespace {

GridExportTable smallTable()
{
    GridExportTable t;
    t.titles = {QStringLiteral("档号"), QStringLiteral("页数")};
    t.kinds = {'S', 'N'};
    t.rowCount = 2;
    t.cell = [](int r, int c) { return c == 0 ? QStringLiteral("A-%1").arg(r) : QString::number(r + 10); };
    return t;
}

// Types a name into the dialog's file-name box, as the user does.
void typeName(QFileDialog *dlg, const QString &name)
{
    auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

QFileDialog *exportDialog(QWidget *w)
{
    auto *dlg = qobject_cast<QFileDialog *>(w);
    return dlg && dlg->objectName() == QLatin1String("sdExport") ? dlg : nullptr;
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        // A home of our own: its documents folder, and the screen-settings file that
        // keeps the last export folder.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
        App().settingsPath = m_home.filePath(QStringLiteral("pemo120.ini"));
        QFile::remove(App().settingsPath);
        setMessages(&m_msgs);
        m_msgs.clear();
    }
    void cleanup() { setMessages(nullptr); }

    void exportThroughTheDialog()
    {
        QTemporaryDir dir;
        const GridExportTable t = smallTable();
        QString title, proposed, preselected;
        QStringList filters;
        bool ran = false;
        whenModal([&](QWidget *w) {
            QFileDialog *dlg = exportDialog(w);
            QVERIFY(dlg);
            title = dlg->windowTitle();
            filters = dlg->nameFilters();
            preselected = dlg->selectedNameFilter();
            if (auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = edit->text();
            dlg->selectNameFilter(ExportFilterList().at(3));
            typeName(dlg, dir.filePath(QStringLiteral("list")));
            static_cast<QDialog *>(dlg)->accept();
        }, &ran);
        ExportFormat format = ExportFormat::Htm;   // the format used last time
        QVERIFY(ExportGrid(nullptr, t, &format, dir.path()));
        QVERIFY(ran);
        QCOMPARE(title, QStringLiteral("请录入导出文件名"));
        QCOMPARE(filters, ExportFilterList());
        QCOMPARE(preselected, ExportFilterList().at(2));
        QCOMPARE(proposed, QStringLiteral("file1"));
        QCOMPARE(format, ExportFormat::Txt);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("list.txt"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("list"))));
        QCOMPARE(m_msgs.texts(Messages::Kind::Info), QStringList{QStringLiteral("文件导出成功!")});

        // Cancelling writes nothing and says nothing.
        m_msgs.clear();
        whenModal([&](QWidget *w) {
            QFileDialog *dlg = exportDialog(w);
            QVERIFY(dlg);
            typeName(dlg, dir.filePath(QStringLiteral("other")));
            dlg->reject();
        }, &ran);
        QVERIFY(!ExportGrid(nullptr, t, &format, dir.path()));
        QCOMPARE(format, ExportFormat::Txt);
        QVERIFY(m_msgs.entries.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.txt")});

        // A file that cannot be written (here in a folder that does not exist) is
        // reported as an error, not as success.
        whenModal([&](QWidget *w) {
            QFileDialog *dlg = exportDialog(w);
            QVERIFY(dlg);
            dlg->selectNameFilter(ExportFilterList().at(0));
            typeName(dlg, dir.filePath(QStringLiteral("missing/out")));
            static_cast<QDialog *>(dlg)->accept();
        }, &ran);
        QVERIFY(!ExportGrid(nullptr, t, &format, dir.path()));
        QCOMPARE(format, ExportFormat::Xls);
        QCOMPARE(m_msgs.texts(Messages::Kind::Info), QStringList());
        QCOMPARE(m_msgs.texts(Messages::Kind::Error).size(), 1);
    }

    void startsInDocumentsThenTheLastFolder()
    {
        const QString documents = m_home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        const QString elsewhere = m_home.filePath(QStringLiteral("导出"));
        QVERIFY(QDir().mkpath(elsewhere));
        const GridExportTable t = smallTable();
        ExportFormat format = ExportFormat::Txt;

        // First export: the documents folder, not the program's working folder.
        QString started;
        bool ran = false;
        auto exportTo = [&](const QString &folder) {
            whenModal([&started, folder](QWidget *w) {
                QFileDialog *dlg = exportDialog(w);
                QVERIFY(dlg);
                started = dlg->directory().absolutePath();
                typeName(dlg, folder + QStringLiteral("/list"));
                static_cast<QDialog *>(dlg)->accept();
            }, &ran);
            return ExportGrid(nullptr, t, &format);
        };
        QVERIFY(exportTo(elsewhere));
        QCOMPARE(started, documents);
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/list.txt")));

        // The next export starts where the last one wrote; the folder is kept in the
        // screen-settings file, so it holds after a restart too.
        QVERIFY(exportTo(documents));
        QCOMPARE(started, elsewhere);
        QCOMPARE(ExportStartFolder(), documents);

        // A remembered folder that is gone falls back to the documents folder.
        QVERIFY(exportTo(elsewhere));
        QVERIFY(QDir(elsewhere).removeRecursively());
        QCOMPARE(ExportStartFolder(), documents);
    }

private:
    QTemporaryDir m_home;
    RecordingMessages m_msgs;
};

QTEST_MAIN(TestExportDialog)
#include "test_export_dialog.moc"
