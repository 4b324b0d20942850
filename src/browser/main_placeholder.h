#pragma once
// The window shown after the login while the catalogue browser is not built in.

#include <QMainWindow>

class QWidget;

// Creates the application's main window.
QWidget *CreateMainWindow();
