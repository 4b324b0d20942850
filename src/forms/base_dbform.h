#pragma once
// Base of the windows that work on the database: a general-purpose query on the
// shared connection and the key handlers of data entry.

#include <QSet>

#include "common/dataset.h"
#include "forms/base_form.h"

class Tfrm_base_dbform : public Tfrm_base_form
{
    Q_OBJECT

public:
    explicit Tfrm_base_dbform(QWidget *parent = nullptr);
    ~Tfrm_base_dbform() override;

    Query *Qry;

    // Binds a key handler to a control:
    // KeyP: Enter moves to the next control in tab order and is swallowed.
    // KeyD: up and down arrows stay with the control.
    // KeyPressCheckInteger: only "0".."9" and backspace get through.
    // KeyPressCheckFloat: only digits, "." and backspace get through.
    void KeyP(QWidget *w) { m_keyP.insert(w); watch(w); }
    void KeyD(QWidget *w) { m_keyD.insert(w); watch(w); }
    void KeyPressCheckInteger(QWidget *w) { m_int.insert(w); watch(w); }
    void KeyPressCheckFloat(QWidget *w) { m_float.insert(w); watch(w); }

    // The filters as plain rules: whether a typed text may reach the control.
    static bool AcceptsIntegerKey(int key, const QString &text);
    static bool AcceptsFloatKey(int key, const QString &text);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void watch(QWidget *w);
    QSet<QObject *> m_keyP, m_keyD, m_int, m_float;
};
