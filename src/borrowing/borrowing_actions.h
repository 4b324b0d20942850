#pragma once
// The main window's lending actions "借阅", "归还", "历史", "提醒", and the count of
// overdue loans in its status bar.

class BrowserContext;
class QLabel;

void InstallBorrowingActions(BrowserContext &browser);

// The status-bar note of overdue loans (objectName "lblOverdue"), counted again.
void RefreshOverdueNote(QLabel *note);
