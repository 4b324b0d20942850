#pragma once
// Reversible scrambling of short secrets kept in the settings table (the FTP password).

#include <QString>

extern const char kScrambleKey[88];  // 87 printable characters and the terminator

QString ScrambleText(const QString &s);
QString UnscrambleText(const QString &s);
