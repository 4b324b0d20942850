#pragma once
// Every message box of the program goes through one replaceable object, so that
// tests can record the texts and answer the confirmations.

#include <QString>
#include <QStringList>

class Messages
{
public:
    enum class Kind { Info, Warning, Error, Confirm, Stop };

    // The base object has no window to show: it writes the texts to the error output
    // and answers confirmations with OK. The program installs message boxes as the
    // default (forms/message_boxes.h).
    virtual ~Messages() = default;
    virtual void info(const QString &text);
    virtual void warning(const QString &text);
    virtual void error(const QString &text);
    // OK/Cancel question; true means OK.
    virtual bool confirm(const QString &text);
    // Stop box captioned with the application title.
    virtual void stop(const QString &title, const QString &text);
};

// The object in use; never null.
Messages &messages();
// Installs a replacement (not owned); nullptr restores the default.
void setMessages(Messages *m);
// Sets the default (not owned); nullptr restores the base object.
void setDefaultMessages(Messages *m);

// A Messages object that shows nothing: it remembers every text and answers
// confirmations from a queue (OK when the queue is empty, unless told otherwise).
class RecordingMessages : public Messages
{
public:
    struct Entry { Kind kind; QString title; QString text; };

    void info(const QString &text) override { add(Kind::Info, QString(), text); }
    void warning(const QString &text) override { add(Kind::Warning, QString(), text); }
    void error(const QString &text) override { add(Kind::Error, QString(), text); }
    void stop(const QString &title, const QString &text) override { add(Kind::Stop, title, text); }
    bool confirm(const QString &text) override;

    QList<Entry> entries;
    QList<bool> answers;          // consumed front first
    bool defaultAnswer = true;

    QStringList texts() const;
    QStringList texts(Kind kind) const;
    QString last() const { return entries.isEmpty() ? QString() : entries.last().text; }
    void clear() { entries.clear(); answers.clear(); }

private:
    void add(Kind kind, const QString &title, const QString &text) { entries.append({kind, title, text}); }
};
