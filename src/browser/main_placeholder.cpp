/*
 * Builds a plain main window that shows only the system title, centred, at a fixed starting size.
 */
#include "browser/main_placeholder.h"

#include "app/base_var.h"

#include <QLabel>

QWidget *CreateMainWindow()
{
    auto *w = new QMainWindow;
    w->setObjectName(QStringLiteral("frm_V_A_main"));
    w->setWindowTitle(App().sysTitle);
    auto *label = new QLabel(App().sysTitle, w);
    label->setAlignment(Qt::AlignCenter);
    w->setCentralWidget(label);
    w->resize(1024, 700);
    return w;
}
