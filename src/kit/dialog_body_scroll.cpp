/*
 * Puts a dialog's body into a frameless, transparent scroll area and returns that area.
 */
#include "kit/dialog_body_scroll.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace torvana {

QScrollArea *createDialogBodyScroll(QWidget *body, const QMargins &margins, const QString &objectName,
                                    QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    column->addWidget(body);
    // The resizable holder grows to the height of the viewport; the stretch takes the surplus, so
    // a short body is not pulled apart.
    column->addStretch();
    // The scroll area takes ownership of the holder, and with it the body. Qt wants the holder's
    // layout in place before this call.
    scroll->setWidget(holder);
    return scroll;
}

} // namespace torvana
