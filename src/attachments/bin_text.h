#pragma once
// The full text of attachments: the text layer of a PDF, or what OCR (Tesseract, Chinese
// and English) reads in a scanned picture, kept per attachment in X_BINTEXT so that
// searches find records by the words on their scans.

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
