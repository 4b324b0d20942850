// Program entry: one running instance, the data module, the login, the main window.

#include "access/sys_login.h"
#include "app/base_dm.h"
#include "app/base_var.h"
#include "browser/main_window.h"
#include "common/messages.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "ruvo: no display found (DISPLAY is not set); start it on a desktop or under Xvfb.\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(kAppTitle);
    app.setApplicationName(kAppTitle);

    // One running instance per machine and title; a lock left by a crashed run is taken over.
    const QString lockName = QString::fromLatin1(
        QCryptographicHash::hash(kAppTitle.toUtf8(), QCryptographicHash::Md5).toHex());
    QLockFile lock(QDir::tempPath() + QStringLiteral("/ruvo-") + lockName + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        messages().stop(QStringLiteral("提示"), kAppTitle + QStringLiteral("已运行！"));
        return 0;
    }

    Tfrm_base_dm dm(QCoreApplication::applicationDirPath());
    if (!dm.create())
        return 0;

    int rc = 0;
    {
        Tfrm_sys_login login;
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    std::unique_ptr<QWidget> main(CreateMainWindow());
    main->show();
    rc = app.exec();
    return rc;
}
