#pragma once
// The user and password screens offered by every browse screen's settings menu.

// Fills the base windows' hooks for "用户设置" and "密码设置".
void InstallAccessScreens();
