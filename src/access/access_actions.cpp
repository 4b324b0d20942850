/*
 * Plugs the user and password screens into the shared screen hooks, so any screen can reach them
 * through Screens() without including their headers.
 */
#include "access/access_actions.h"

#include "access/sys_password.h"
#include "access/sys_user.h"
#include "forms/screen_hooks.h"

void InstallAccessScreens()
{
    Screens().userSetup = [](const QColor &window, const QColor &control, QWidget *parent) {
        ShowUserSetup(window, control, parent);
    };
    Screens().passwordSetup = [](const QColor &window, QWidget *parent) { ShowPasswordSetup(window, parent); };
}
