/*
 * Supplies the image for each tool-bar action. With a style, the seven kinds that have a fitting
 * standard pixmap come from that style; every other kind, and every kind when no style is given,
 * is painted into a 32×32 transparent pixmap. drawn() renders one shape per kind with antialiasing
 * and a common dark-blue 2-px pen.
 */
#include "forms/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QtMath>

namespace {

QIcon drawn(ToolIcon kind)
{
    QPixmap pm(32, 32);
    // Transparent fill so only the painted shape shows on any tool-bar background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(50, 70, 110), 2);
    p.setPen(pen);
    switch (kind) {
    case ToolIcon::Print:
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(9, 4, 14, 9);
        p.setBrush(QColor(120, 140, 180));
        p.drawRoundedRect(4, 12, 24, 11, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 19, 14, 9);
        break;
    case ToolIcon::Export: {
        p.setBrush(QColor(240, 244, 250));
        p.drawRect(5, 4, 16, 24);
        QPainterPath arrow;
        arrow.moveTo(14, 16);
        arrow.lineTo(27, 16);
        arrow.moveTo(22, 11);
        arrow.lineTo(27, 16);
        arrow.lineTo(22, 21);
        p.setPen(QPen(QColor(30, 130, 60), 3));
        p.drawPath(arrow);
        break;
    }
    case ToolIcon::Set: {
        p.setBrush(QColor(150, 160, 180));
        // Eight spokes at 45° steps (i·π/4), each from radius 8 to 13 around the centre (16,16).
        // The radius-9 disc drawn next covers their inner ends, leaving teeth only outside it.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 8 * qCos(a), 16 + 8 * qSin(a)), QPointF(16 + 13 * qCos(a), 16 + 13 * qSin(a)));
        }
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    }
    case ToolIcon::Query:
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(QColor(50, 70, 110), 4));
        p.drawLine(19, 19, 27, 27);
        break;
    case ToolIcon::Custom:
    case ToolIcon::Menu:
    // Custom, Menu and any kind with no shape of its own get a rounded square. This includes Add
    // through Help when ToolIconFor is called without a style.
    default:
        p.setBrush(QColor(200, 210, 230));
        p.drawRoundedRect(5, 5, 22, 22, 4, 4);
        break;
    }
    return QIcon(pm);
}

}

QIcon ToolIconFor(ToolIcon kind, const QStyle *style)
{
    // A null style means every kind is drawn, even those that have a standard icon below.
    if (!style)
        return drawn(kind);
    switch (kind) {
    case ToolIcon::Add: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case ToolIcon::Edit: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ToolIcon::Delete: return style->standardIcon(QStyle::SP_TrashIcon);
    case ToolIcon::Save: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ToolIcon::Undo: return style->standardIcon(QStyle::SP_ArrowBack);
    case ToolIcon::Close: return style->standardIcon(QStyle::SP_DialogCloseButton);
    case ToolIcon::Help: return style->standardIcon(QStyle::SP_DialogHelpButton);
    default: return drawn(kind);
    }
}
