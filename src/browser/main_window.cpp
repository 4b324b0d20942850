/*
 * Creates the catalogue browser window and opens it maximized; the caller owns it.
 */
#include "browser/main_window.h"

#include "browser/V_A_main.h"

QWidget *CreateMainWindow()
{
    auto *w = new Tfrm_V_A_main;
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return w;
}
