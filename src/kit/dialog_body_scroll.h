#pragma once

#include <QMargins>
#include <QString>

class QScrollArea;
class QWidget;

namespace torvana {

// The scrolling body of a dialog: the body at the top with the margins around it, never
// scrolling sideways, and the dialog's own surface showing through.
QScrollArea *createDialogBodyScroll(QWidget *body, const QMargins &margins, const QString &objectName,
                                    QWidget *parent);

} // namespace torvana
