/*
 * Provides the appearance dialog of a browse screen, its two button widgets, and the helpers that
 * move settings between a DbGrid, three ColourHolders and a UiSettings value. ReadUiSettings takes
 * a snapshot when the dialog is built, and setControlValues copies it into the controls. A theme
 * chosen in dbcb1 is laid over controlValues() by ApplyUiTheme and written back into the controls.
 * Only btn1Click writes anything back, through WriteUiSettings, so cancelling leaves the grid and
 * holders untouched. ColourSelector and FontSelector open their dialogs through replaceable static
 * choosers, so the dialogs can be swapped without changing the buttons.
 */
#include "forms/sys_uiset.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One theme row. An invalid QColor in title, rows or window means "take the system colour that
// ApplyUiTheme is given", and the comment on each of those fields names which one.
struct ThemePreset
{
    const char *name;
    QColor title;      // invalid: the face colour
    QColor rows;       // odd, even, sum row and control; invalid: the window colour
    QColor selected;
    QColor window;     // invalid: the face colour
    bool title3D;
};

// Index order is the drop-down order, because UiThemeNames builds its list from this array and
// dbcb1Change passes the combo index straight to ApplyUiTheme.
const ThemePreset kThemes[] = {
    {"经典", QColor(), QColor(), QColor(85, 100, 139), QColor(), true},
    {"蓝色", QColor(), QColor(), QColor(85, 100, 139), QColor(220, 226, 241), true},
    {"绿色", QColor(), QColor(235, 244, 216), QColor(155, 187, 89), QColor(214, 226, 186), false},
    {"紫色", QColor(249, 237, 252), QColor(253, 246, 255), QColor(119, 77, 125), QColor(249, 237, 252), false},
    {"橙色", QColor(), QColor(255, 251, 244), QColor(255, 176, 58), QColor(255, 242, 222), false},
    {"灰色", QColor(), QColor(242, 242, 242), QColor(156, 156, 156), QColor(213, 213, 213), false},
};

// Right-aligned label for column 0 of the dialog's grid layout, so each caption sits against its
// control.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}

const QStringList &UiThemeNames()
{
    // Built once on first call and kept for the process; callers get a reference to the same list.
    static const QStringList names = [] {
        QStringList l;
        for (const ThemePreset &t : kThemes)
            l << QString::fromUtf8(t.name);
        return l;
    }();
    return names;
}

QFont UiThemeFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    return f;
}

QString FontDisplayText(const QFont &f)
{
    // pointSize() is -1 for a font set by pixel size, as UiThemeFont's is. It is converted at 96
    // dpi: 13 px × 72 / 96 = 9.75, rounded to 10, giving "宋体_10".
    int size = f.pointSize();
    if (size <= 0)
        size = qRound(f.pixelSize() * 72.0 / 96.0);
    return f.family() + QStringLiteral("_") + QString::number(size);
}

bool ApplyUiTheme(int theme, UiSettings &s, const QColor &face, const QColor &window)
{
    // Rejects -1, which dbcb1 reports when nothing is chosen, and any index past the array,
    // leaving s untouched.
    if (theme < 0 || theme >= int(std::size(kThemes)))
        return false;
    const ThemePreset &t = kThemes[theme];
    // One colour fills odd, even, sum and control. Example: "绿色" uses (235,244,216) for all four,
    // while "经典" has no rows colour and so uses the window argument for all four.
    const QColor rows = t.rows.isValid() ? t.rows : window;
    s.titleColour = t.title.isValid() ? t.title : face;
    s.oddColour = rows;
    s.evenColour = rows;
    s.sumColour = rows;
    s.controlColour = rows;
    s.selectedColour = t.selected;
    s.windowColour = t.window.isValid() ? t.window : face;
    // Only colours, fonts, flat and title3D are preset; titleHeight, rowNumbers and sumRow keep
    // whatever s already held.
    s.title3D = t.title3D;
    s.titleFont = UiThemeFont();
    s.font = UiThemeFont();
    s.flat = true;
    return true;
}

bool ApplyUiTheme(int theme, UiSettings &s)
{
    // The application palette's Button colour serves as the face colour and Base as the window
    // colour.
    const QPalette p = QApplication::palette();
    return ApplyUiTheme(theme, s, p.color(QPalette::Button), p.color(QPalette::Base));
}

UiSettings ReadUiSettings(const DbGrid *grid, const ColourHolder &selected, const ColourHolder &window,
                          const ColourHolder &control)
{
    // Sum colour maps to the grid's footer colour. The selected, window and control colours come
    // from the holders, not from the grid appearance.
    const GridAppearance a = grid->appearance();
    UiSettings s;
    s.titleColour = a.titleColour;
    s.oddColour = a.oddColour;
    s.evenColour = a.evenColour;
    s.sumColour = a.footerColour;
    s.selectedColour = selected.colour;
    s.windowColour = window.colour;
    s.controlColour = control.colour;
    s.titleFont = a.titleFont;
    s.font = a.font;
    s.flat = a.flat;
    s.titleHeight = a.titleHeight;
    s.rowNumbers = a.rowNumbers;
    s.sumRow = a.sumRow;
    s.title3D = a.title3D;
    return s;
}

void WriteUiSettings(const UiSettings &s, DbGrid *grid, ColourHolder &selected, ColourHolder &window,
                     ColourHolder &control)
{
    // Starts from the grid's current appearance, so any GridAppearance members that UiSettings
    // does not carry keep their values.
    GridAppearance a = grid->appearance();
    a.titleColour = s.titleColour;
    a.oddColour = s.oddColour;
    a.evenColour = s.evenColour;
    selected.colour = s.selectedColour;
    // The selected colour goes to both the holder and the grid, while the window and control
    // colours go only to their holders.
    a.selectedColour = s.selectedColour;
    control.colour = s.controlColour;
    window.colour = s.windowColour;
    a.titleFont = s.titleFont;
    a.font = s.font;
    a.flat = s.flat;
    a.titleHeight = s.titleHeight;
    a.footerColour = s.sumColour;
    a.sumRow = s.sumRow;
    a.rowNumbers = s.rowNumbers;
    a.title3D = s.title3D;
    grid->setAppearance(a);
}

// ---- selectors ----

std::function<QColor(const QColor &, QWidget *)> ColourSelector::chooser = [](const QColor &current, QWidget *parent) {
    // Returns an invalid QColor when the user cancels, which choose() treats as "no change".
    return QColorDialog::getColor(current, parent);
};

ColourSelector::ColourSelector(QWidget *parent)
    : QPushButton(parent)
{
    setMinimumWidth(120);
    connect(this, &QPushButton::clicked, this, &ColourSelector::choose);
}

void ColourSelector::setColour(const QColor &c)
{
    m_colour = c;
    // An invalid colour clears the style sheet, so the button falls back to its normal look.
    // colourChanged is emitted on every call, even when the colour is unchanged.
    setStyleSheet(c.isValid() ? QStringLiteral("background-color: %1;").arg(c.name()) : QString());
    emit colourChanged(c);
}

void ColourSelector::choose()
{
    // With the chooser emptied, nothing is opened and the colour stays as it was.
    const QColor c = chooser ? chooser(m_colour, this) : QColor();
    if (c.isValid())
        setColour(c);
}

std::function<bool(QFont &, QWidget *)> FontSelector::chooser = [](QFont &font, QWidget *parent) {
    bool ok = false;
    // font is overwritten only when the dialog was accepted, so a cancelled dialog leaves the
    // caller's font as it was.
    const QFont f = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = f;
    return ok;
};

FontSelector::FontSelector(QWidget *parent)
    : QPushButton(parent)
{
    setMinimumWidth(120);
    connect(this, &QPushButton::clicked, this, &FontSelector::choose);
}

void FontSelector::setSelectedFont(const QFont &f)
{
    m_font = f;
    setText(FontDisplayText(f));
}

void FontSelector::choose()
{
    // Works on a copy so a cancelled chooser cannot alter m_font.
    QFont f = m_font;
    if (chooser && chooser(f, this))
        setSelectedFont(f);
}

// ---- dialog ----

Tfrm_sys_uiset::Tfrm_sys_uiset(DbGrid *grid, ColourHolder &selected, ColourHolder &window, ColourHolder &control,
                               QWidget *parent)
    : Tfrm_base_form(parent), m_grid(grid), m_selected(selected), m_window(window), m_control(control)
{
    setObjectName(QStringLiteral("frm_sys_uiset"));
    setWindowTitle(QStringLiteral("设置界面颜色与风格"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto colour = [this](const char *name) {
        auto *c = new ColourSelector(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto font = [this](const char *name) {
        auto *f = new FontSelector(this);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    dbcb1 = new QComboBox(this);
    dbcb1->setObjectName(QStringLiteral("dbcb1"));
    dbcb1->addItems(UiThemeNames());
    // Starts with no theme selected, so opening the dialog presets nothing.
    dbcb1->setCurrentIndex(-1);

    dbdlgColorTT = colour("dbdlgColorTT");
    dbdlgColorTO = colour("dbdlgColorTO");
    dbdlgColorTE = colour("dbdlgColorTE");
    dbdlgFontTT = font("dbdlgFontTT");
    dbdlgFontTC = font("dbdlgFontTC");
    chkT = check("chkT", QStringLiteral("表格平面风格"));
    dbspHeight = new QSpinBox(this);
    dbspHeight->setObjectName(QStringLiteral("dbspHeight"));
    dbspHeight->setRange(0, 80);
    dbdlgColorTS = colour("dbdlgColorTS");
    chkTno = check("chkTno", QStringLiteral("表格显示序号列"));
    chkTsum = check("chkTsum", QStringLiteral("表格显示求和行"));
    dbdlgColorTSum = colour("dbdlgColorTSum");
    chkT3D = check("chkT3D", QStringLiteral("表格标题3D风格"));
    dbdlgColorbg1 = colour("dbdlgColorbg1");
    dbdlgColorbg2 = colour("dbdlgColorbg2");

    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    btn2->setObjectName(QStringLiteral("btn2"));

    auto *grid_ = new QGridLayout;
    int row = 0;
    // Adds a caption and a widget as one row. Check boxes are added directly in column 1 without a
    // caption and advance row themselves.
    auto line = [&](const QString &text, QWidget *w) {
        grid_->addWidget(caption(text, this), row, 0);
        grid_->addWidget(w, row, 1);
        ++row;
    };
    line(QStringLiteral("选择界面主题"), dbcb1);
    line(QStringLiteral("表格标题颜色"), dbdlgColorTT);
    line(QStringLiteral("表格奇行颜色"), dbdlgColorTO);
    line(QStringLiteral("表格偶行颜色"), dbdlgColorTE);
    line(QStringLiteral("表格标题字体"), dbdlgFontTT);
    line(QStringLiteral("表格内容字体"), dbdlgFontTC);
    grid_->addWidget(chkT, row++, 1);
    line(QStringLiteral("表格标题高度"), dbspHeight);
    line(QStringLiteral("选中记录颜色"), dbdlgColorTS);
    grid_->addWidget(chkTno, row++, 1);
    grid_->addWidget(chkTsum, row++, 1);
    line(QStringLiteral("表格求和行颜色"), dbdlgColorTSum);
    grid_->addWidget(chkT3D, row++, 1);
    line(QStringLiteral("窗体背景颜色"), dbdlgColorbg1);
    line(QStringLiteral("窗体控件颜色"), dbdlgColorbg2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid_);
    v->addLayout(buttons);

    setWindowColour(window.colour);
    // The snapshot is loaded and shown before the signal connections below, so filling the
    // controls cannot trigger dbcb1Change.
    m_loaded = ReadUiSettings(grid, selected, window, control);
    setControlValues(m_loaded);

    connect(dbcb1, &QComboBox::currentIndexChanged, this, &Tfrm_sys_uiset::dbcb1Change);
    connect(btn1, &QPushButton::clicked, this, &Tfrm_sys_uiset::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &Tfrm_sys_uiset::btn2Click);
    FormCreate();
}

bool Tfrm_sys_uiset::Execute(DbGrid *grid, ColourHolder &selected, ColourHolder &window, ColourHolder &control,
                             QWidget *parent)
{
    // Built on the stack, so the dialog and its controls are gone when Execute returns. The result
    // is true only through accept(), which btn1Click calls.
    Tfrm_sys_uiset dlg(grid, selected, window, control, parent);
    return dlg.exec() == QDialog::Accepted;
}

UiSettings Tfrm_sys_uiset::controlValues() const
{
    UiSettings s = m_loaded;
    s.titleColour = dbdlgColorTT->colour();
    s.oddColour = dbdlgColorTO->colour();
    s.evenColour = dbdlgColorTE->colour();
    s.selectedColour = dbdlgColorTS->colour();
    s.controlColour = dbdlgColorbg2->colour();
    s.windowColour = dbdlgColorbg1->colour();
    s.titleFont = dbdlgFontTT->selectedFont();
    s.font = dbdlgFontTC->selectedFont();
    s.flat = chkT->isChecked();
    s.titleHeight = dbspHeight->text().toInt();
    s.sumColour = dbdlgColorTSum->colour();
    s.sumRow = chkTsum->isChecked();
    s.rowNumbers = chkTno->isChecked();
    s.title3D = chkT3D->isChecked();
    return s;
}

void Tfrm_sys_uiset::setControlValues(const UiSettings &s)
{
    dbdlgColorTT->setColour(s.titleColour);
    dbdlgColorTO->setColour(s.oddColour);
    dbdlgColorTE->setColour(s.evenColour);
    dbdlgFontTT->setSelectedFont(s.titleFont);
    dbdlgFontTC->setSelectedFont(s.font);
    chkT->setChecked(s.flat);
    dbspHeight->setValue(s.titleHeight);
    dbdlgColorTS->setColour(s.selectedColour);
    chkTno->setChecked(s.rowNumbers);
    chkTsum->setChecked(s.sumRow);
    dbdlgColorTSum->setColour(s.sumColour);
    chkT3D->setChecked(s.title3D);
    dbdlgColorbg1->setColour(s.windowColour);
    dbdlgColorbg2->setColour(s.controlColour);
}

// Starts from the current control values, so height, row numbers and sum row stay as the user left
// them when a theme is applied.
void Tfrm_sys_uiset::dbcb1Change(int index)
{
    UiSettings s = controlValues();
    if (ApplyUiTheme(index, s))
        setControlValues(s);
}

void Tfrm_sys_uiset::btn1Click()
{
    // Reads the controls once more, so every manual edit made after a theme was picked is
    // included.
    WriteUiSettings(controlValues(), m_grid, m_selected, m_window, m_control);
    accept();
}

void Tfrm_sys_uiset::btn2Click()
{
    reject();
}
