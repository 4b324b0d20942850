#pragma once
// Images of the tool bar buttons: the style's standard icons where one fits, simple
// drawn ones otherwise.

#include <QIcon>

class QStyle;

enum class ToolIcon { Add, Edit, Delete, Save, Undo, Close, Query, Print, Export, Set, Help, Custom, Menu };

QIcon ToolIconFor(ToolIcon kind, const QStyle *style);
