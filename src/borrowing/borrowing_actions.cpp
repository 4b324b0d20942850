// The main window's lending actions, and the overdue note in its status bar: how many
// loans of all categories are due and still out; a click opens the reminders.

#include "borrowing/borrowing_actions.h"

#include "borrowing/V_A_borrow.h"
#include "borrowing/V_A_borrowadd.h"
#include "borrowing/V_A_borrowinfo.h"
#include "borrowing/V_A_borrowremind.h"
#include "borrowing/borrow_sql.h"
#include "common/base_var.h"
#include "common/base_func.h"
#include "common/dataset.h"
#include "forms/browser_context.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>

namespace {

// The category of the first overdue loans (the current category when it has some).
const Category *overdueCategory(const Category &current)
{
    // The current category is tried first, then the others in Categories() order, and the first
    // one with a nonzero overdue count wins. For example, if the current category 02 has none and
    // 01 has 3, 01 is returned.
    Query q;
    const QDateTime now = QDateTime::currentDateTime();
    QList<const Category *> order{&current};
    for (const Category &c : Categories())
        if (c.index != current.index)
            order << &c;
    for (const Category *c : order)
        if (OpenQuery(q, borrowing::OverdueCountStatement(*c, now, App().dbMode)) && q.number(0, 0) > 0)
            return c;
    // Null when no category has overdue loans; the click then opens no reminders, but the note is
    // still recounted.
    return nullptr;
}

bool recordInHand(BrowserContext &b)
{
    // The list must be the current category's, as the grid on screen shows it.
    return b.recordListOnScreen() && b.records() && b.records()->isActive() && !b.records()->isEmpty();
}

qint64 currentRecordKey(BrowserContext &b)
{
    // Reads AIID of the list's current row. Callers check recordInHand first, so the list is open
    // and not empty.
    return b.records()->fieldByName(QStringLiteral("AIID")).asInteger();
}

} // namespace

void RefreshOverdueNote(QLabel *note)
{
    if (!note)
        return;
    Query q;
    const QDateTime now = QDateTime::currentDateTime();
    // The counts of all categories are summed. A category whose query fails adds nothing.
    qint64 n = 0;
    for (const Category &c : Categories())
        if (OpenQuery(q, borrowing::OverdueCountStatement(c, now, App().dbMode)))
            n += qint64(q.number(0, 0));
    // The raw count is also kept as the label's "overdue" property, where other code can read it
    // without parsing the text.
    note->setProperty("overdue", n);
    // The text is a link with href "remind", so linkActivated fires on a click. With a count of
    // zero the note is emptied and hidden.
    note->setText(n > 0 ? QStringLiteral("<a href=\"remind\">有%1件借出的文件已到期未还</a>").arg(n) : QString());
    note->setVisible(n > 0);
}

void InstallBorrowingActions(BrowserContext &browser)
{
    BrowserContext *b = &browser;
    QLabel *note = nullptr;
    // Without a status bar no note is made. note stays null, and the RefreshOverdueNote calls in
    // the handlers below then return at once.
    if (QStatusBar *bar = browser.statusBar()) {
        note = new QLabel(bar);
        note->setObjectName(QStringLiteral("lblOverdue"));
        note->setTextFormat(Qt::RichText);
        note->setToolTip(QStringLiteral("查看借阅提醒"));
        bar->addPermanentWidget(note);
        // b is the context object, so the connection goes away together with the browser.
        QObject::connect(note, &QLabel::linkActivated, b, [b, note] {
            if (const Category *c = overdueCategory(b->currentCategory()))
                Tfrm_V_A_borrowremind::ShowRemind(*c, b->windowColour(), b->controlColour(), b->window());
            // The note is recounted after ShowRemind returns, so that it follows any change made
            // meanwhile.
            RefreshOverdueNote(note);
        });
        RefreshOverdueNote(note);
    }

    // An action the browser does not have is skipped silently. Each action that is found is
    // connected and marked available, which still leaves its right to decide whether it is
    // enabled.
    auto connectAction = [b](const char *name, std::function<void()> handler) {
        QAction *a = b->action(QString::fromLatin1(name));
        if (!a)
            return;
        QObject::connect(a, &QAction::triggered, b, handler);
        b->setActionAvailable(a, true);
    };
    connectAction("actBorrowOut", [b, note] {
        if (!recordInHand(*b))
            return;
        // The record list is passed along, so LendRecord can post the lent mark through it and the
        // grid shows the mark at once.
        Tfrm_V_A_borrowadd::ShowAdd(b->currentCategory(), currentRecordKey(*b), b->records(), b->windowColour(),
                                    b->controlColour(), b->window());
        RefreshOverdueNote(note);
    });
    connectAction("actBorrowIn", [b, note] {
        Tfrm_V_A_borrow::ShowBorrow(b->currentCategory(), b->window());
        // The record query runs again after the register, because returns there change the
        // records' lent marks.
        b->runRecordQuery();
        RefreshOverdueNote(note);
    });
    connectAction("actBorrowInfo", [b] {
        if (!recordInHand(*b))
            return;
        Tfrm_V_A_borrowinfo::ShowHistory(b->currentCategory(), currentRecordKey(*b), b->windowColour(),
                                         b->controlColour(), b->window());
    });
    connectAction("actBorrowRemind", [b] {
        Tfrm_V_A_borrowremind::ShowRemind(b->currentCategory(), b->windowColour(), b->controlColour(), b->window());
    });
}
