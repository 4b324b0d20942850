#pragma once
// Reversible scrambling of short secrets kept in the settings table (the FTP password).

#include <QString>

extern const char kScrambleKey[];  // 87 printable characters

QString ScrambleText(const QString &s);
QString UnscrambleText(const QString &s);
