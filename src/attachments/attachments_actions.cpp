// The attachment list of the current record and the actions on it, and the deletion of
// records with their attachments.

#include "attachments/attachments_actions.h"

#include "attachments/V_A_binbatch.h"
#include "attachments/bin_list.h"
#include "attachments/bin_store.h"
#include "attachments/bin_text.h"
#include "attachments/record_delete.h"
#include "attachments/sys_binviewpic.h"
#include "attachments/sys_ftpset.h"
#include "attachments/sys_scan.h"
#include "common/base_func.h"
#include "common/base_var.h"
#include "common/dataset.h"
#include "forms/browser_context.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One object per browser, parented to it, so it lives as long as the browser does. Every action
// handler, the menu hook and the list signals call into it. Each call reads the browser's current
// category at that moment, so a handler acts on whichever category is shown when it runs.
class AttachmentArea : public QObject
{
public:
    explicit AttachmentArea(BrowserContext &b)
        : QObject(&b)
        , b(b)
    {
    }

    // A reference that stays valid because this object is the browser's child.
    BrowserContext &b;
    // Shared by the list fill, the single attachment delete and both record deletions; each use
    // opens its own statement on it.
    Query Qry;             // the list's statements
    // Panel1 and PBar1 are created together on the first upload and reused after that.
    QFrame *Panel1 = nullptr;
    QProgressBar *PBar1 = nullptr;

    const Category &category() const { return b.currentCategory(); }
    // The root of the stored files for the current category, read from the application settings on
    // each call.
    QString folder() const { return App().category(category()).attachRoot; }
    QListWidget *list() { return b.attachmentList(category()); }

    // The current record's key, 0 when the list on screen has none.
    qint64 currentKey()
    {
        Query *q = b.records();
        if (!b.recordListOnScreen() || q->isEmpty() || q->recNo() < 0)
            return 0;
        // When the records carry no AIID column, the key is 0 rather than an error; callers pass 0
        // on as the owner.
        const int c = q->fieldIndex(QStringLiteral("AIID"));
        return c < 0 ? 0 : q->value(q->recNo(), c).toLongLong();
    }

    QListWidgetItem *selected()
    {
        // The lists are set to single selection in InstallAttachmentActions, so the first selected
        // item is the only one.
        const QList<QListWidgetItem *> items = list()->selectedItems();
        return items.isEmpty() ? nullptr : items.first();
    }

    void tellWhy(const QString &why)
    {
        // An empty reason, or a window without a status bar, shows nothing; otherwise the reason
        // stays for 15 seconds.
        if (!why.isEmpty())
            if (QStatusBar *s = b.statusBar())
                s->showMessage(why, 15000);
    }

    void BinListFillCurrent()
    {
        BinListFill(list(), Qry, category().binTable(), currentKey());
        // Pictures kept beside the program show what they hold in the large icons.
        QAction *large = b.action(QStringLiteral("actBinIcoB"));
        // Thumbnails are requested only for the folder backend with the large-icon action checked;
        // lists from other backends keep plain icons.
        if (BinStore::instance().backend() == BinStore::Backend::Folder && large && large->isChecked())
            RequestThumbnails(list(), folder());
    }

    void refreshIfShown()
    {
        // Runs on record changes; while the lists are hidden no statement is run.
        if (b.attachmentListsShown())
            BinListFillCurrent();
    }

    void displayOn()
    {
        if (b.attachmentListsShown())
            return;
        // Turns the lists on through their own display action, so the same path runs as when the
        // user toggles it.
        if (QAction *a = b.action(QStringLiteral("actBinSetDisplay")))
            a->trigger();
    }

    void showProgress(int count)
    {
        // The frame is built lazily as a child of the main window. Each call then resets the bar
        // to the range 0..count and centres the frame: a 1000x600 window and a 360x70 frame give
        // position (320, 265).
        if (!Panel1) {
            Panel1 = new QFrame(b.window());
            Panel1->setObjectName(QStringLiteral("Panel1"));
            Panel1->setFrameShape(QFrame::Panel);
            Panel1->setFrameShadow(QFrame::Raised);
            Panel1->setAutoFillBackground(true);
            auto *l = new QVBoxLayout(Panel1);
            l->addWidget(new QLabel(QStringLiteral("正在上传附件,请稍等......"), Panel1));
            PBar1 = new QProgressBar(Panel1);
            PBar1->setObjectName(QStringLiteral("PBar1"));
            l->addWidget(PBar1);
            Panel1->resize(360, 70);
        }
        PBar1->setRange(0, count);
        PBar1->setValue(0);
        const QSize w = b.window()->size();
        Panel1->move((w.width() - Panel1->width()) / 2, (w.height() - Panel1->height()) / 2);
        Panel1->show();
        Panel1->raise();
        Panel1->repaint();
        // Lets the frame paint before the upload loop starts; user input stays queued meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // ---- attachments

    void actBinAddExecute()
    {
        // An attachment needs a record to hang on. With the list hidden nothing happens; with no
        // records the user is told.
        if (!b.recordListOnScreen())
            return;
        if (b.records()->isEmpty()) {
            ShowInfo(QStringLiteral("附件是关联在文件上的，请先增加文件！"));
            return;
        }
        BinStore &store = BinStore::instance();
        store.BinCheckFtp();
        // The list is shown and filled before the dialog opens, so the current attachments are
        // visible while choosing.
        displayOn();
        BinListFillCurrent();
        QFileDialog odlg1(b.window(), QStringLiteral("请选择导入文件"));
        odlg1.setObjectName(QStringLiteral("odlg1"));
        odlg1.setFileMode(QFileDialog::ExistingFiles);
        odlg1.setNameFilters(BinFileFilters());
        if (odlg1.exec() != QDialog::Accepted)
            return;
        const QStringList files = odlg1.selectedFiles();
        const QString table = category().binTable();
        const QString dir = folder();
        showProgress(int(files.size()));
        // Rows are committed in groups between beginBatch and endBatch. A file reported as added
        // inside the loop can still be lost if its group fails to commit.
        store.beginBatch();
        for (int i = 0; i < files.size(); ++i) {
            // Repaints between files without taking clicks or keys.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QFileInfo fi(files.at(i));
            const QString name = fi.fileName();
            // Empty when the name has no suffix, otherwise the suffix with its dot: "scan.PDF"
            // gives ".PDF".
            const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
            // Each success refills the list, so the new attachment shows at once.
            if (store.BinAdd(table, dir, currentKey(), name, ext, BinStore::Content::file(fi.filePath()))) {
                BinListFillCurrent();
            } else {
                tellWhy(store.lastError());
                ShowInfo(QStringLiteral("增加") + name + QStringLiteral("附件失败!"));
            }
            PBar1->setValue(i + 1);
        }
        // endBatch returns the names whose group failed to commit. These were counted as added in
        // the loop, so each gets its own failure message and the list is refilled.
        const QStringList lost = store.endBatch();
        for (const QString &name : lost)
            ShowInfo(QStringLiteral("增加") + name + QStringLiteral("附件失败!"));
        if (!lost.isEmpty()) {
            tellWhy(store.lastError());
            BinListFillCurrent();
        }
        Panel1->hide();
        BinTextReader::instance().readMissing(category());
    }

    void actBinScanExecute()
    {
        if (!b.recordListOnScreen())
            return;
        if (b.records()->isEmpty()) {
            ShowInfo(QStringLiteral("附件是关联在文件上的，请先增加文件！"));
            return;
        }
        displayOn();
        BinStore::instance().BinCheckFtp();
        {
            Tfrm_sys_scan dlg(category().binTable(), currentKey(), folder(), b.window());
            dlg.setWindowColour(b.windowColour());
            dlg.exec();
        }
        BinListFillCurrent();
        BinTextReader::instance().readMissing(category());
    }

    void actBinDelExecute()
    {
        QListWidgetItem *item = selected();
        if (!item)
            return;
        const QString caption = item->text();
        const qint64 iid = BinItemIid(item);
        if (!AskConfirm(QStringLiteral("确定要删除'") + caption + QStringLiteral("'附件吗?")))
            return;
        BinStore &store = BinStore::instance();
        store.BinCheckFtp();
        // Without a connection the file could not follow the row: nothing is removed.
        if (store.backend() == BinStore::Backend::Ftp && !store.ftp().isConnected()) {
            tellWhy(store.ftp().lastError());
            ShowInfo(QStringLiteral("删除'") + caption + QStringLiteral("'附件失败!"));
            return;
        }
        const QString table = category().binTable();
        // The row goes in its own transaction. On a database error nothing is removed, and the
        // stored file stays as well.
        try {
            Transaction t;
            ExecSql(Qry, QStringLiteral("delete from ") + table + QStringLiteral(" where iid=") + QString::number(iid));
            t.commit();
        } catch (const DbError &) {
            ShowInfo(QStringLiteral("删除'") + caption + QStringLiteral("'附件失败!"));
            return;
        }
        // The file goes once its row is gone for good.
        if (!store.removeFiles(folder(), {iid}).isEmpty())
            tellWhy(store.lastError());
        BinListFillCurrent();
    }

    // Whether the stored file is there; false after telling the user (or reconnecting
    // silently when the server did not answer).
    bool storedFileThere(qint64 iid, const QString &missingText)
    {
        BinStore &store = BinStore::instance();
        try {
            if (store.BinFileExists(folder(), iid))
                return true;
            ShowError(missingText);
        } catch (const FtpError &e) {
            // On an FTP error the reason goes to the status bar and a reconnect is attempted for
            // the next action; this call still returns false.
            tellWhy(e.message);
            store.FtpConnect();
        }
        return false;
    }

    void actBinOpenExecute()
    {
        QListWidgetItem *item = selected();
        if (!item)
            return;
        const QString caption = item->text();
        const qint64 iid = BinItemIid(item);
        BinStore &store = BinStore::instance();
        store.BinCheckFtp();
        if (!storedFileThere(iid, QStringLiteral("'") + caption + QStringLiteral("'附件在附件目录不存在!")))
            return;
        // Pictures, scans and PDF documents open in the program's own viewer (any
        // letter case of the extension); everything else in the desktop's program.
        if (IsViewerFile(caption)) {
            // The viewer gets the table, record, iid and folder, and reads the file itself.
            ShowPictureViewer(category().binTable(), currentKey(), iid, folder(), b.window());
            return;
        }
        try {
            // Only the name: a stored name can never point outside the temporary folder.
            const QString p = TempFolderPath() + QFileInfo(caption).fileName();
            // Attachments with the same caption share this temporary path; any earlier copy is
            // removed before fetching.
            QFile::remove(p);
            store.BinFetchFile(folder(), iid, p);
            QDesktopServices::openUrl(QUrl::fromLocalFile(p));
        } catch (const FtpError &e) {
            tellWhy(e.message);
            ShowInfo(QStringLiteral("打开'") + caption + QStringLiteral("'附件失败!"));
        } catch (const std::runtime_error &e) {
            tellWhy(QString::fromStdString(e.what()));
            ShowInfo(QStringLiteral("打开'") + caption + QStringLiteral("'附件失败!"));
        }
    }

    void actBinSaveExecute()
    {
        QListWidgetItem *item = selected();
        if (!item)
            return;
        const QString caption = item->text();
        const qint64 iid = BinItemIid(item);
        BinStore &store = BinStore::instance();
        store.BinCheckFtp();
        if (!storedFileThere(iid, QStringLiteral("'") + caption + QStringLiteral("'附件在附件文件夹不存在!")))
            return;
        QFileDialog sdDlg1(b.window(), QStringLiteral("请选择下载文件"));
        sdDlg1.setObjectName(QStringLiteral("sdDlg1"));
        sdDlg1.setAcceptMode(QFileDialog::AcceptSave);
        sdDlg1.setNameFilters(BinFileFilters());
        sdDlg1.selectFile(caption);
        // Cancelling, or an empty choice, ends here without writing anything.
        if (sdDlg1.exec() != QDialog::Accepted || sdDlg1.selectedFiles().isEmpty())
            return;
        try {
            store.BinFetchFile(folder(), iid, sdDlg1.selectedFiles().first());
            ShowInfo(QStringLiteral("另存'") + caption + QStringLiteral("'附件成功!"));
        } catch (const FtpError &e) {
            tellWhy(e.message);
            ShowInfo(QStringLiteral("另存'") + caption + QStringLiteral("'附件失败!"));
        } catch (const std::runtime_error &e) {
            tellWhy(QString::fromStdString(e.what()));
            ShowInfo(QStringLiteral("另存'") + caption + QStringLiteral("'附件失败!"));
        }
    }

    void actBinAddBatchExecute()
    {
        BinStore::instance().BinCheckFtp();
        ShowBatchAttach(b.windowColour(), b.window());
        // The batch dialog attaches to category "01" whatever category is shown, so that is the
        // category passed here.
        BinTextReader::instance().readMissing(*CategoryByCode(QStringLiteral("01")));
    }

    void actSetFtpExecute() { ShowFtpSettings(b.windowColour(), b.window()); }

    // The attachment menu: delete, open and save as need a chosen attachment.
    void pmBinPopup()
    {
        // Each of the three actions is enabled only when an attachment is chosen and the action is
        // visible, so actions hidden from the user also stay disabled.
        const bool chosen = selected() != nullptr;
        for (const char *name : {"actBinDel", "actBinOpen", "actBinSave"})
            if (QAction *a = b.action(QString::fromLatin1(name)))
                a->setEnabled(chosen && a->isVisible());
    }

    // ---- records

    // Removes the files of deleted attachment rows; what the server kept is left to
    // "ruvo-admin check".
    void removeFilesAfterCommit(const QString &dir, const QList<qint64> &iids)
    {
        BinStore &store = BinStore::instance();
        // Keeps the window painting while the store removes files one by one; user input stays
        // queued.
        store.whileWaiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        const QStringList left = store.removeFiles(dir, iids);
        if (!left.isEmpty())
            tellWhy(QStringLiteral("有%1个附件文件未能删除：%2").arg(left.size()).arg(store.lastError()));
    }

    // The FTP store must answer before records go: their files could not follow.
    bool storeReady()
    {
        BinStore &store = BinStore::instance();
        // Only an FTP store that is not connected needs attention. One connection attempt is made,
        // and its result decides.
        if (store.backend() != BinStore::Backend::Ftp || store.ftp().isConnected())
            return true;
        store.BinCheckFtp();
        return store.ftp().isConnected();
    }

    void actDelExecute()
    {
        Query *q = b.records();
        if (!b.recordListOnScreen() || q->isEmpty())
            return;
        if (!AskConfirm(QStringLiteral("删除后将不能再恢复，确认要删除吗？")))
            return;
        if (!storeReady())
            return;
        const Category c = category();
        const QString dir = folder();
        QList<qint64> iids;
        try {
            Transaction t;
            // Attachment rows and the record go in one transaction. The returned iids are kept so
            // that files are removed only after the commit; a rollback therefore never leaves rows
            // whose files are gone.
            iids = DeleteAttachmentRows(Qry, c, {currentKey()});
            try {
                q->deleteCurrent();
            } catch (const DbError &e) {
                ShowError(SqlErrorText(e));
                // Rethrown so the transaction is not committed and the attachment rows come back
                // together with the record.
                throw;
            }
            t.commit();
        } catch (const DbError &) {
            return;   // shown; every row is back
        }
        removeFilesAfterCommit(dir, iids);
    }

    void actBatchDelExecute()
    {
        Query *q = b.records();
        if (!b.recordListOnScreen() || q->isEmpty())
            return;
        if (!AskConfirm(QStringLiteral("批量删除后将不能再恢复，确认要批量删除表格中现显示的所有行吗？")))
            return;
        if (!storeReady())
            return;
        // Exactly the records the list holds, by their keys: never the list's condition
        // again, which could take records another desk added since.
        q->fetchAll();
        const int col = q->fieldIndex(QStringLiteral("AIID"));
        if (col < 0)
            return;
        QList<qint64> keys;
        keys.reserve(q->recordCount());
        for (int r = 0; r < q->recordCount(); ++r)
            keys << q->value(r, col).toLongLong();
        q->first();
        const Category c = category();
        const QString dir = folder();
        QList<qint64> iids;
        try {
            Transaction t;
            iids = DeleteAttachmentRows(Qry, c, keys);
            // Attachment rows are deleted before record rows, inside one transaction, so both
            // commit or neither does.
            DeleteRecordRows(Qry, c, keys);
            t.commit();
        } catch (const DbError &) {
            return;   // shown by ExecSql; every row is back
        }
        // The list is read again: the deleted records are gone from it.
        OpenQuery(*q, q->sql());
        removeFilesAfterCommit(dir, iids);
    }
};

} // namespace

void InstallAttachmentActions(BrowserContext &browser)
{
    // One area per browser. It wires the store callbacks, the actions, the attachment menu and the
    // lists.
    auto *area = new AttachmentArea(browser);
    BinStore &store = BinStore::instance();
    // The store opens the FTP settings dialog through this callback.
    store.openFtpSettings = [area] { area->actSetFtpExecute(); };
    store.whileWaiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };

    // Each action name maps to one handler. The lambda below binds the member pointer, so one
    // connect line serves every entry.
    const std::pair<const char *, void (AttachmentArea::*)()> handlers[] = {
        {"actBinAdd", &AttachmentArea::actBinAddExecute},
        {"actBinScan", &AttachmentArea::actBinScanExecute},
        {"actBinDel", &AttachmentArea::actBinDelExecute},
        {"actBinAddBatch", &AttachmentArea::actBinAddBatchExecute},
        {"actBinOpen", &AttachmentArea::actBinOpenExecute},
        {"actBinSave", &AttachmentArea::actBinSaveExecute},
        {"actSetFtp", &AttachmentArea::actSetFtpExecute},
        {"actDel", &AttachmentArea::actDelExecute},
        {"actBatchDel", &AttachmentArea::actBatchDelExecute},
    };
    for (const auto &[name, handler] : handlers) {
        QAction *a = browser.action(QString::fromLatin1(name));
        // An action the browser does not have is skipped and is not made available.
        if (!a)
            continue;
        QObject::connect(a, &QAction::triggered, area, [area, h = handler] { (area->*h)(); });
        browser.setActionAvailable(a, true);
    }
    if (QMenu *pm = browser.menu(QStringLiteral("pmBin")))
        QObject::connect(pm, &QMenu::aboutToShow, area, [area] { area->pmBinPopup(); });
    for (const Category &c : Categories()) {
        QListWidget *lv = browser.attachmentList(c);
        if (!lv)
            continue;
        // Single selection makes selected() return the one clicked item.
        lv->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(lv, &QListWidget::itemDoubleClicked, area, [area](QListWidgetItem *item) {
            QAction *open = area->b.action(QStringLiteral("actBinOpen"));
            // A double click opens only when the open action is visible, so a user who lacks that
            // action cannot open by double click either.
            if (!open || !open->isVisible())
                return;
            item->setSelected(true);
            area->actBinOpenExecute();
        });
    }
    // Both a move to another record and a change of the record set refresh the list, but only when
    // it is shown.
    QObject::connect(&browser, &BrowserContext::currentRecordChanged, area, [area] { area->refreshIfShown(); });
    QObject::connect(&browser, &BrowserContext::recordsChanged, area, [area] { area->refreshIfShown(); });
}
