#pragma once
// The full text of attachments: the text layer of a PDF, or what OCR (Tesseract, Chinese
// and English) reads in a scanned picture, kept per attachment in X_BINTEXT so that
// searches find records by the words on their scans.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "common/category.h"

// Extensions whose text can be read (lower case, with the dot).
bool HasReadableText(const QString &ext);

// The text of one file; empty when it holds none. error says why reading failed.
QString ReadAttachmentText(const QString &path, const QString &ext, QString *error = nullptr);

struct BinTextRun
{
    int read = 0;
    int failed = 0;
};

// Reads the texts still missing in a category: picture and PDF attachments without a
// row in its text table. progress(done, total) after each.
BinTextRun ReadMissingTexts(const Category &category, const std::function<void(int, int)> &progress = nullptr);

// Reads the texts of newly stored attachments in the background, one file at a time on a
// worker thread, so that the window never waits for OCR. The text is written when no
// transaction of the window's is open. A database without the text tables is left alone.
class BinTextReader : public QObject
{
    Q_OBJECT

public:
    static BinTextReader &instance();
    // Queues the category's picture and PDF attachments that have no text yet.
    void readMissing(const Category &category);
    bool busy() const { return m_busy || !m_queue.isEmpty(); }

signals:
    void idle();

private:
    struct Job
    {
        Category category;
        qint64 iid = 0;
        QString ext;
    };
    void next();
    void finish(const Job &job, const QString &temp, const QString &text, bool ok);
    QList<Job> m_queue;
    bool m_busy = false;
    bool m_disabled = false;
};
