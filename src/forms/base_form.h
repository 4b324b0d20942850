#pragma once
// Base of every window: the common look (宋体 13 px, black on the face colour,
// centred on the screen) and the create/show/close hooks of the screens.

#include <QDialog>

class Tfrm_base_form : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_base_form(QWidget *parent = nullptr);

    // Paints the window background.
    void setWindowColour(const QColor &c);

protected:
    // Descendants call the base version first. FormCreate runs once, from the end of
    // the most derived constructor (call it there); FormShow on every showing.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}
    // A close request goes through only when this returns true.
    virtual bool FormCloseQuery() { return true; }

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    bool m_centred = false;
};
