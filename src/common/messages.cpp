/*
 * Chooses the process-wide message object and gives the base behaviour: an installed replacement
 * takes precedence over the default, which takes precedence over a static base instance. The base
 * writes each text to standard error behind a fixed caption per kind, and the recording subclass
 * keeps entries and answers confirmations from a queue.
 */
#include "common/messages.h"

#include <cstdio>

namespace {
Messages g_baseMessages;
Messages *g_default = nullptr;
Messages *g_messages = nullptr;

void writeOut(const QString &caption, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}
}

// Only pointers are kept, so an installed object must outlive every call made while it is
// installed.
Messages &messages()
{
    if (g_messages)
        return *g_messages;
    return g_default ? *g_default : g_baseMessages;
}

void setMessages(Messages *m)
{
    g_messages = m;
}

void setDefaultMessages(Messages *m)
{
    g_default = m;
}

void Messages::info(const QString &text)
{
    writeOut(QStringLiteral("提示"), text);
}

void Messages::warning(const QString &text)
{
    writeOut(QStringLiteral("警告"), text);
}

void Messages::error(const QString &text)
{
    writeOut(QStringLiteral("错误"), text);
}

void Messages::stop(const QString &title, const QString &text)
{
    writeOut(title, text);
}

bool Messages::confirm(const QString &text)
{
    writeOut(QStringLiteral("确认"), text);
    return true;
}

bool RecordingMessages::confirm(const QString &text)
{
    add(Kind::Confirm, QString(), text);
    // With answers {false}, the first confirmation returns false and later ones return
    // defaultAnswer.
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
