/*
 * Fills a dialog's whole rectangle with a borderless, antialiased white rounded shape, reading the
 * corner radius from the current theme at each paint.
 */
#include "kit/dialog_surface.h"

#include "kit/theme_tokens.h"

#include <QPainter>
#include <QWidget>

namespace torvana {

void paintDialogSurface(QWidget *dialog)
{
    QPainter painter(dialog);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::white);
    const double radius = currentRadii().dialog;
    painter.drawRoundedRect(QRectF(dialog->rect()), radius, radius);
}

} // namespace torvana
