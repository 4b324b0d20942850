#pragma once
// The appearance dialog of a browse screen: a colour theme, the grid's colours, fonts,
// title height and style, row numbers, the sum row, and the window and control colours
// the screen hands to its dialogs.

#include <QPushButton>
#include <functional>

#include "forms/base_form.h"
#include "forms/colour_holder.h"
#include "forms/grid/db_grid.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// Everything the dialog edits, apart from the widgets.
struct UiSettings
{
    QColor titleColour;
    QColor oddColour;
    QColor evenColour;
    QColor sumColour;
    QColor selectedColour;   // edtColorS
    QColor windowColour;     // edtColorbg1
    QColor controlColour;    // edtColorbg2
    QFont titleFont;
    QFont font;
    bool flat = true;
    int titleHeight = 25;
    bool rowNumbers = false;
    bool sumRow = false;
    bool title3D = true;
};

// The themes in the order of the drop-down: "经典", "蓝色", "绿色", "紫色", "橙色", "灰色".
const QStringList &UiThemeNames();
// Overwrites the items a theme presets (colours, both fonts, flat style, 3D titles);
// face and window are the system's button-face and window colours. False for an
// index outside the list.
bool ApplyUiTheme(int theme, UiSettings &s, const QColor &face, const QColor &window);
// The same with the application's face and window colours.
bool ApplyUiTheme(int theme, UiSettings &s);
// The themes' font: 宋体 of 13 pixels.
QFont UiThemeFont();
// A font as the dialog shows it: family + "_" + size in points ("宋体_10").
QString FontDisplayText(const QFont &f);

// Reading and writing a screen's appearance.
UiSettings ReadUiSettings(const DbGrid *grid, const ColourHolder &selected, const ColourHolder &window,
                          const ColourHolder &control);
void WriteUiSettings(const UiSettings &s, DbGrid *grid, ColourHolder &selected, ColourHolder &window,
                     ColourHolder &control);

// A button that shows a colour as its background and opens a colour chooser.
class ColourSelector : public QPushButton
{
    Q_OBJECT

public:
    explicit ColourSelector(QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &c);

    // The chooser (the platform's colour dialog by default); returns an invalid colour
    // when the user cancels.
    static std::function<QColor(const QColor &current, QWidget *parent)> chooser;

signals:
    void colourChanged(const QColor &c);

private:
    void choose();
    QColor m_colour;
};

// A button that shows a font as "name_size" and opens a font chooser.
class FontSelector : public QPushButton
{
    Q_OBJECT

public:
    explicit FontSelector(QWidget *parent = nullptr);
    QFont selectedFont() const { return m_font; }
    void setSelectedFont(const QFont &f);

    // The chooser (the platform's font dialog by default); false when cancelled.
    static std::function<bool(QFont &font, QWidget *parent)> chooser;

private:
    void choose();
    QFont m_font;
};

class Tfrm_sys_uiset : public Tfrm_base_form
{
    Q_OBJECT

public:
    Tfrm_sys_uiset(DbGrid *grid, ColourHolder &selected, ColourHolder &window, ColourHolder &control,
                   QWidget *parent = nullptr);

    // Opens the dialog modally over a browse screen; true when "确定" changed the screen.
    static bool Execute(DbGrid *grid, ColourHolder &selected, ColourHolder &window, ColourHolder &control,
                        QWidget *parent = nullptr);

    ColourSelector *dbdlgColorTT, *dbdlgColorTO, *dbdlgColorTE, *dbdlgColorTS, *dbdlgColorTSum,
        *dbdlgColorbg1, *dbdlgColorbg2;
    FontSelector *dbdlgFontTT, *dbdlgFontTC;
    QCheckBox *chkT, *chkTno, *chkTsum, *chkT3D;
    QSpinBox *dbspHeight;
    QComboBox *dbcb1;
    QPushButton *btn1, *btn2;

    // The controls as settings and back.
    UiSettings controlValues() const;
    void setControlValues(const UiSettings &s);

public slots:
    void dbcb1Change(int index);
    void btn1Click();
    void btn2Click();

private:
    DbGrid *m_grid;
    ColourHolder &m_selected;
    ColourHolder &m_window;
    ColourHolder &m_control;
    UiSettings m_loaded;
};
