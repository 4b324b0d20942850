// Program entry: one running instance, the data module, the login, the main window.

#include "access/access_actions.h"
#include "access/base_conn.h"
#include "access/sys_login.h"
#include "attachments/attachments_actions.h"
#include "attachments/bin_store.h"
#include "borrowing/borrowing_actions.h"
#include "browser/V_A_main.h"
#include "common/base_dm.h"
#include "common/base_var.h"
#include "common/messages.h"
#include "forms/message_boxes.h"
#include "records/records_actions.h"
#include "reports/statistics_actions.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    // With no X11 display, Wayland display or chosen Qt platform, prints a message and exits with
    // code 2 instead of creating QApplication without a display.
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
    // tryLock(0) does not wait; a second instance shows a message and exits with 0.
    if (!lock.tryLock(0)) {
        messages().stop(QStringLiteral("提示"), kAppTitle + QStringLiteral("已运行！"));
        return 0;
    }

    InstallMessageBoxes();
    InstallAccessScreens();

    // The data module lives for all of main. When it needs a server address it asks through the
    // connection dialog, and a failed create ends the program with 0.
    Tfrm_base_dm dm(QCoreApplication::applicationDirPath());
    dm.askServerAddress = [](QString &serverText) { return Tfrm_base_conn::Execute(serverText); };
    if (!dm.create())
        return 0;
    // Network edition: the attachment store connects to its FTP server.
    BinStore::instance().connectAtStartUp();

    int rc = 0;
    {
        Tfrm_sys_login login;
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    auto main = std::make_unique<Tfrm_V_A_main>();
    // Action groups are installed into the main window's context before it is shown.
    InstallRecordActions(main->context());
    InstallAttachmentActions(main->context());
    InstallBorrowingActions(main->context());
    InstallStatisticsActions(main->context());
    main->setWindowState(main->windowState() | Qt::WindowMaximized);
    main->show();
    rc = app.exec();
    return rc;
}
