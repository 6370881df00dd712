#include "kit/live_announcer.h"

#include "kit/live_region.h"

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
    announceLiveRegion(this, text);
    emit announced(text);
}

} // namespace torvana
