/*
 * Shows a fixed-size modal about box whose picture is painted in code from the application title,
 * with selectable contact text beneath it. An event filter on the picture label turns a mouse
 * release there into closing the dialog.
 */
#include "forms/sys_about.h"

#include "common/base_var.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QPixmap aboutPicture(const QString &title)
{
    // A 400 x 180 picture: a diagonal blue gradient, six faint overlapping outlines stepped 10 px
    // right and 8 px down, the title centred at y 60 and the version line at y 110.
    QPixmap pm(400, 180);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, QColor(58, 86, 140));
    g.setColorAt(1, QColor(155, 187, 220));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    for (int i = 0; i < 6; ++i)
        p.drawRect(24 + i * 10, 30 + i * 8, 90, 110);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, pm.width(), 40), Qt::AlignCenter, title);
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 110, pm.width(), 24), Qt::AlignCenter, QStringLiteral("版本 12.0"));
    return pm;
}

}

Tfrm_sys_about::Tfrm_sys_about(QWidget *parent)
    : Tfrm_base_form(parent)
{
    setObjectName(QStringLiteral("frm_sys_about"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // An empty sysTitle falls back to kAppTitle.
    Image1->setPixmap(aboutPicture(App().sysTitle.isEmpty() ? kAppTitle : App().sysTitle));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    lblContact = new QLabel(this);
    lblContact->setObjectName(QStringLiteral("lblContact"));
    lblContact->setText(QStringLiteral("开发：Ruvo 档案软件工作室\n"
                                       "主页：https://ruvo.example.org\n"
                                       "邮箱：support@ruvo.example.org"));
    lblContact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Image1);
    v->addWidget(lblContact);
    // Fixed to the layout's size hint once both labels are in place, so the box cannot be resized.
    setFixedSize(sizeHint());
    FormCreate();
}

void Tfrm_sys_about::Execute(QWidget *parent)
{
    Tfrm_sys_about dlg(parent);
    dlg.exec();
}

bool Tfrm_sys_about::eventFilter(QObject *o, QEvent *e)
{
    // Returning true consumes the release, so the label does nothing further with it.
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return Tfrm_base_form::eventFilter(o, e);
}
