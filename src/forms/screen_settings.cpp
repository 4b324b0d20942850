/*
 * Locates the screen-settings ini file and converts colours, fonts and action check marks to and
 * from its text values; each reader returns a fallback when the stored value is missing or
 * unreadable.
 */
#include "forms/screen_settings.h"

#include "common/base_var.h"

#include <QAction>
#include <QDir>
#include <QSettings>

QString ScreenSettingsPath()
{
    // An explicit settingsPath wins; otherwise the program folder is used, or the working folder
    // while that is still empty.
    if (!App().settingsPath.isEmpty())
        return App().settingsPath;
    const QString folder = App().programFolder.isEmpty() ? QDir::currentPath() : App().programFolder;
    return folder + QStringLiteral("/pemo120.ini");
}

std::unique_ptr<QSettings> OpenScreenSettings()
{
    return std::make_unique<QSettings>(ScreenSettingsPath(), QSettings::IniFormat);
}

QString ColourSetting(const QColor &c)
{
    // Invalid colours are stored as an empty string, which ColourFromSetting turns back into the
    // fallback.
    return c.isValid() ? c.name(QColor::HexRgb) : QString();
}

QColor ColourFromSetting(const QString &text, const QColor &fallback)
{
    const QColor c(text.trimmed());
    return c.isValid() ? c : fallback;
}

QString FontSetting(const QFont &f)
{
    return f.toString();
}

QFont FontFromSetting(const QString &text, const QFont &fallback)
{
    QFont f;
    // Empty or unparsable text returns the fallback.
    if (text.isEmpty() || !f.fromString(text))
        return fallback;
    return f;
}

void SaveCheckMark(QSettings &s, const QAction *action)
{
    if (action && !action->objectName().isEmpty())
        s.setValue(action->objectName() + QStringLiteral(".Checked"), action->isChecked());
}

void RestoreCheckMark(QSettings &s, QAction *action)
{
    if (!action || action->objectName().isEmpty())
        return;
    const QString key = action->objectName() + QStringLiteral(".Checked");
    // A missing key leaves the action's current check state untouched.
    if (s.contains(key))
        action->setChecked(s.value(key).toBool());
}
