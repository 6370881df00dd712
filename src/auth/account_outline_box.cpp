/*
 * Makes a new card, turns its shadow off and sets its fill, border and radius from the arguments.
 */
#include "auth/account_outline_box.h"

#include "kit/card.h"

namespace torvana {

Card *accountOutlineBox(QColor fill, QColor border, int radius, QWidget *parent)
{
    auto *box = new Card(parent);
    box->setElevated(false);
    box->setFill(fill);
    box->setBorder(border);
    box->setRadius(radius);
    return box;
}

} // namespace torvana
