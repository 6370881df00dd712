#include "kit/snack_messenger.h"

#include "kit/snack_bar.h"
#include "kit/viewport.h"
#include "platform/modal_layer.h"
#include "platform/overlay_host.h"

#include <QWidget>

namespace torvana {

namespace {

std::chrono::milliseconds configuredDuration{4000};

constexpr int kMaximumWidth = 560;

QRect snackPlacement(const QRect &area, QWidget *bar)
{
    const bool desktop = viewportClassForWidth(area.width()) == AppViewportClass::desktop;
    const int side = desktop ? 24 : 12;
    const int bottom = desktop ? 24 : 12;
    const int width = std::max(0, std::min(area.width() - 2 * side, kMaximumWidth));
    const int height = bar->heightForWidth(width);
    const QRect atBottom(area.x() + (area.width() - width) / 2, area.bottom() + 1 - bottom - height, width,
                         height);
    // Over an open dialog or sheet whose card reaches down to it, the snack moves to the top of the
    // window: at worst it covers the card's heading, never the buttons at its end.
    const ModalLayer *layer = ModalLayer::topmostOf(bar);
    const QRect card = layer ? layer->contentRect() : QRect();
    if (!card.isValid() || !card.intersects(atBottom))
        return atBottom;
    return atBottom.translated(0, area.top() + bottom - atBottom.top());
}

} // namespace

SnackMessenger::SnackMessenger(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("snack-messenger"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackMessenger::hideCurrent);
}

SnackMessenger *SnackMessenger::of(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    if (auto *messenger = window->findChild<SnackMessenger *>(QString(), Qt::FindDirectChildrenOnly))
        return messenger;
    return new SnackMessenger(window);
}

std::chrono::milliseconds SnackMessenger::displayDuration()
{
    return configuredDuration;
}

void SnackMessenger::setDisplayDuration(std::chrono::milliseconds duration)
{
    configuredDuration = duration;
}

SnackBar *SnackMessenger::currentBar() const
{
    return m_bar;
}

QList<AppNotice> SnackMessenger::waiting() const
{
    return QList<AppNotice>(m_waiting.begin(), m_waiting.end());
}

void SnackMessenger::show(const AppNotice &notice)
{
    m_waiting.push_back(notice);
    if (!m_current)
        showNext();
}

void SnackMessenger::showNext()
{
    if (m_waiting.empty())
        return;
    m_current = m_waiting.front();
    m_waiting.pop_front();
    auto *bar = new SnackBar(*m_current);
    m_bar = bar;
    OverlayHost::of(m_window)->addOverlay(bar, OverlayHost::SnackLevel, snackPlacement);
    bar->show();
    m_timer.start(configuredDuration);
    emit noticeShown(*m_current);
}

void SnackMessenger::hideCurrent()
{
    if (!m_current)
        return;
    const AppNotice shown = *m_current;
    m_current.reset();
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_bar = nullptr;
    emit noticeHidden(shown);
    showNext();
}

} // namespace torvana
