/*
 * Gives every window its common look and routes show and close to the screen hooks: the first
 * showing centres it unless maximised, then FormShow runs; a close or done() needs FormCloseQuery
 * before FormClose.
 */
#include "forms/base_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

Tfrm_base_form::Tfrm_base_form(QWidget *parent)
    : QDialog(parent)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
}

void Tfrm_base_form::setWindowColour(const QColor &c)
{
    // An invalid colour keeps the current background.
    if (!c.isValid())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void Tfrm_base_form::showEvent(QShowEvent *e)
{
    // Centres only once, so later showings keep the user's placement.
    if (!m_centred && !isMaximized()) {
        m_centred = true;
        if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(e);
    FormShow();
}

void Tfrm_base_form::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrm_base_form::done(int r)
{
    // Returning early keeps the dialog open and exec() running.
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(r);
}
