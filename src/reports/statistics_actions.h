#pragma once
// The main window's statistics action "统计".

class BrowserContext;

void InstallStatisticsActions(BrowserContext &browser);
