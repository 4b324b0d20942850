#pragma once
// The screen-settings file pemo120.ini of the program folder: one section per screen
// (and per category copy of a screen). Deleting the file gives every screen the look
// of its design again, so readers fall back to the design value for a missing key.

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>

class QAction;
class QSettings;

// Path of pemo120.ini (the program folder's, or the working folder's before start-up).
QString ScreenSettingsPath();
// The file opened for reading and writing (ini format, UTF-8).
std::unique_ptr<QSettings> OpenScreenSettings();

// Colours and fonts as text in the file.
QString ColourSetting(const QColor &c);
QColor ColourFromSetting(const QString &text, const QColor &fallback = QColor());
QString FontSetting(const QFont &f);
QFont FontFromSetting(const QString &text, const QFont &fallback);

// Check marks of actions under the current group of s, keyed by the action's objectName.
void SaveCheckMark(QSettings &s, const QAction *action);
void RestoreCheckMark(QSettings &s, QAction *action);
