/*
 * Keeps characters in tooltip text from acting as markup, escaping only where Qt might see rich
 * text.
 */
#include "kit/plain_tooltip.h"

#include <QTextDocument>

namespace torvana {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace torvana
