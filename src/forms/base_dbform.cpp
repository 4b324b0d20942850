/*
 * Adds to the base form a general-purpose query Qry and four per-control key handlers, all carried
 * out in one event filter on this window. Each handler keeps its controls in its own set; watch
 * installs the filter and removes a control from every set once that control is destroyed. The
 * destructor cuts those destroyed connections first.
 */
#include "forms/base_dbform.h"

#include <QKeyEvent>

Tfrm_base_dbform::Tfrm_base_dbform(QWidget *parent)
    : Tfrm_base_form(parent), Qry(new Query(this))
{
}

Tfrm_base_dbform::~Tfrm_base_dbform()
{
    // The watched controls are usually children, destroyed after this part of the
    // window: they must not reach the sets below any more.
    QSet<QObject *> all = m_keyP;
    // Collects all watched controls once, so each one is disconnected a single time even when it
    // is bound to several handlers.
    all.unite(m_keyD).unite(m_int).unite(m_float);
    for (QObject *o : std::as_const(all))
        disconnect(o, nullptr, this, nullptr);
}

void Tfrm_base_dbform::watch(QWidget *w)
{
    // Removing before installing keeps one filter per control when it is bound to more than one
    // handler.
    w->removeEventFilter(this);
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this](QObject *o) {
        m_keyP.remove(o);
        m_keyD.remove(o);
        m_int.remove(o);
        m_float.remove(o);
    });
}

bool Tfrm_base_dbform::AcceptsIntegerKey(int key, const QString &text)
{
    if (key == Qt::Key_Backspace)
        return true;
    // Accepts exactly one character from "0" to "9"; "12" as one text or any letter is refused.
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

bool Tfrm_base_dbform::AcceptsFloatKey(int key, const QString &text)
{
    return AcceptsIntegerKey(key, text) || text == QLatin1String(".");
}

bool Tfrm_base_dbform::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return Tfrm_base_form::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const int key = k->key();
    // Control, Alt and Meta combinations pass every filter, so shortcuts such as Ctrl+C still
    // reach the control.
    const bool plainKey = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_keyP.contains(o) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        focusNextChild();
        return true;
    }
    // Only printable text is checked, so arrow, delete and other editing keys always get through.
    if (plainKey && !k->text().isEmpty() && k->text()[0].isPrint()) {
        // Returning true swallows the key, and the control never sees it.
        if (m_int.contains(o) && !AcceptsIntegerKey(key, k->text()))
            return true;
        if (m_float.contains(o) && !AcceptsFloatKey(key, k->text()))
            return true;
    }
    // KeyD: arrows stay with the control; nothing to redirect in this toolkit.
    return Tfrm_base_form::eventFilter(o, e);
}
