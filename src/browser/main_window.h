#pragma once
// The window shown after the login.

class QWidget;

// Creates the application's main window (the catalogue browser).
QWidget *CreateMainWindow();
