/*
 * Shows the program's modal message boxes by implementing the Messages interface with a
 * QMessageBox over the active window. Each box has an OK button, plus a Cancel button only for
 * confirm, and both buttons get Chinese texts. InstallMessageBoxes registers one lasting instance
 * as the default.
 */
#include "forms/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

int showBox(QMessageBox::Icon icon, const QString &caption, const QString &text, bool question)
{
    // Only a question gets Cancel besides Ok, and a null active window leaves the box without a
    // parent.
    QMessageBox box(icon, caption, text, question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (question)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // The result is the standard button that closed the box.
    return box.exec();
}

}

void BoxMessages::info(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("提示"), text, false);
}

void BoxMessages::warning(const QString &text)
{
    showBox(QMessageBox::Warning, QStringLiteral("警告"), text, false);
}

void BoxMessages::error(const QString &text)
{
    showBox(QMessageBox::Critical, QStringLiteral("错误"), text, false);
}

void BoxMessages::stop(const QString &title, const QString &text)
{
    showBox(QMessageBox::Critical, title, text, false);
}

bool BoxMessages::confirm(const QString &text)
{
    // Any close other than Ok, including Cancel or Escape, counts as no.
    return showBox(QMessageBox::Question, QStringLiteral("确认"), text, true) == QMessageBox::Ok;
}

void InstallMessageBoxes()
{
    // Static, so the pointer handed to setDefaultMessages stays valid until the program ends.
    static BoxMessages boxes;
    setDefaultMessages(&boxes);
}
