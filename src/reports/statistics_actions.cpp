/*
 * Connects the main window's actSum action, when it exists, to open the statistics screen for the
 * browser's current category, and makes the action available.
 */
#include "reports/statistics_actions.h"

#include "forms/browser_context.h"
#include "reports/V_A_sum.h"

#include <QAction>

void InstallStatisticsActions(BrowserContext &browser)
{
    BrowserContext *b = &browser;
    QAction *a = browser.action(QStringLiteral("actSum"));
    if (!a)
        return;
    QObject::connect(a, &QAction::triggered, b, [b] { Tfrm_V_A_sum::ShowSum(b->currentCategory(), b->window()); });
    browser.setActionAvailable(a, true);
}
