/*
 * Holds one content widget in a scroll area whose height follows the content and its horizontal
 * bar, and turns wheel movement into sideways scrolling.
 */
#include "kit/sideways_scroll_row.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace torvana {

SidewaysScrollRow::SidewaysScrollRow(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWidget(content);
    // QScrollArea::setWidget() turns the background fill on, so it can be switched off only after
    // that call.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->installEventFilter(this);
    fitHeight();
}

void SidewaysScrollRow::fitHeight()
{
    QScrollBar *bar = horizontalScrollBar();
    const int content = widget() ? widget()->sizeHint().height() : 0;
    setFixedHeight(content + (bar->isVisibleTo(this) ? bar->sizeHint().height() : 0));
}

bool SidewaysScrollRow::eventFilter(QObject *watched, QEvent *event)
{
    // The bar comes and goes with the available width, and the fixed height has to follow or the
    // bar would cover part of the row.
    if (watched == horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitHeight();
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScrollRow::wheelEvent(QWheelEvent *event)
{
    // A plain wheel turns up and down; here that means left and right.
    const QPoint delta = event->angleDelta();
    // The stronger axis wins. A usual notch down of -120 moves the row 60 to the right. The bar
    // clamps its value, so an unchanged value means the end is reached and the event is left for
    // the parent.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - steps / 2);
    if (bar->value() != before)
        event->accept();
    else
        event->ignore();
}

} // namespace torvana
