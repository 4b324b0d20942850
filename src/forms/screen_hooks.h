#pragma once
// Screens that the base windows offer but that belong to an area: the area fills the
// hook when the program installs it, and the base window calls it. Unfilled hooks do
// nothing.

#include <QColor>
#include <functional>

class QWidget;

struct ScreenHooks
{
    // "用户设置": the user list (window colour, control colour, parent).
    std::function<void(const QColor &, const QColor &, QWidget *)> userSetup;
    // "密码设置": the password change (window colour, parent).
    std::function<void(const QColor &, QWidget *)> passwordSetup;
};

ScreenHooks &Screens();
