#pragma once

#include <QColor>

class QWidget;

namespace torvana {

class Card;

// A flat kit card (no shadow) in the fill and border given, around whatever layout it is
// given: the boxes of the account page and the deletion dialog.
Card *accountOutlineBox(QColor fill, QColor border, int radius, QWidget *parent = nullptr);

} // namespace torvana
