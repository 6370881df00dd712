#include "kit/live_announcer.h"

#include <QAccessible>

namespace torvana {

LiveAnnouncer::LiveAnnouncer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("live-announcer"));
    setProperty("liveRegion", true);
    // Shown but one pixel and clear: hidden widgets drop out of the accessibility tree.
    setFixedSize(1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LiveAnnouncer::announce(const QString &text)
{
    if (text.isEmpty())
        return;
    // A repeat would not change the name, and an unchanged name is not read out.
    if (accessibleName() == text)
        setAccessibleName(QString());
    setAccessibleName(text); // sends the name change
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    emit announced(text);
}

} // namespace torvana
