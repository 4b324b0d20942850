#pragma once
// Record maintenance in the main window: entry, edit, batch edit, the code lists, the
// quick-entry texts and the field set-up.

class BrowserContext;

void InstallRecordActions(BrowserContext &browser);
