#include "common/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
Messages g_defaultMessages;
Messages *g_messages = nullptr;

void showBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}
}

Messages &messages()
{
    return g_messages ? *g_messages : g_defaultMessages;
}

void setMessages(Messages *m)
{
    g_messages = m;
}

void Messages::info(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("提示"), text);
}

void Messages::warning(const QString &text)
{
    showBox(QMessageBox::Warning, QStringLiteral("警告"), text);
}

void Messages::error(const QString &text)
{
    showBox(QMessageBox::Critical, QStringLiteral("错误"), text);
}

void Messages::stop(const QString &title, const QString &text)
{
    showBox(QMessageBox::Critical, title, text);
}

bool Messages::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.setButtonText(QMessageBox::Cancel, QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

bool RecordingMessages::confirm(const QString &text)
{
    add(Kind::Confirm, QString(), text);
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const Entry &e : entries)
        out << e.text;
    return out;
}

QStringList RecordingMessages::texts(Kind kind) const
{
    QStringList out;
    for (const Entry &e : entries)
        if (e.kind == kind)
            out << e.text;
    return out;
}
