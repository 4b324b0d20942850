#pragma once
// The main window's attachment actions (the attachment list, add, delete, open, save
// as, batch add, FTP settings) and record deletion, which takes the attachments along.

class BrowserContext;

void InstallAttachmentActions(BrowserContext &browser);
