#include "kit/snack_messenger.h"

#include "kit/snack_bar.h"
#include "kit/viewport.h"
#include "platform/modal_layer.h"
#include "platform/overlay_host.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace torvana {

namespace {

std::chrono::milliseconds configuredDuration{4000};

constexpr int kMaximumWidth = 560;

// Room kept between a snack and the buttons it keeps clear of.
constexpr int kSnackButtonGap = 12;

bool isInsideScrolledArea(const QWidget *widget, const QWidget *scope)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != scope;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(parent))
            return true;
    }
    return false;
}

// The top, in the window, of the buttons in `scope` that stay in place (an action bar at the
// foot of a page or a dialog, not a list's rows) and that a snack at `place` would cover; none
// when it covers none. Buttons of the window's overlays (another dialog, a pop-up, the snack
// itself) do not count.
std::optional<int> snackCoveredButtonsTop(QWidget *window, QWidget *scope, const QRect &place)
{
    const QList<QWidget *> overlays = OverlayHost::of(window)->overlays();
    const QRect band = place.adjusted(0, -kSnackButtonGap, 0, 0);
    std::optional<int> top;
    for (QAbstractButton *button : scope->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || isInsideScrolledArea(button, scope))
            continue;
        const QRect rect(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!rect.intersects(band))
            continue;
        const bool overlaid =
            std::any_of(overlays.begin(), overlays.end(), [scope, button](QWidget *overlay) {
                return overlay != scope && !overlay->isAncestorOf(scope) && overlay->isAncestorOf(button);
            });
        if (!overlaid)
            top = std::min(top.value_or(rect.top()), rect.top());
    }
    return top;
}

QRect snackPlacement(const QRect &area, QWidget *bar)
{
    const bool desktop = viewportClassForWidth(area.width()) == AppViewportClass::desktop;
    const int side = desktop ? 24 : 12;
    const int bottom = desktop ? 24 : 12;
    // Centred over `room`, its foot `bottom` above the room's foot.
    const auto footOf = [bar, side, bottom](const QRect &room) {
        const int width = std::max(0, std::min(room.width() - 2 * side, kMaximumWidth));
        const int height = bar->heightForWidth(width);
        return QRect(room.x() + (room.width() - width) / 2, room.bottom() + 1 - bottom - height, width,
                     height);
    };
    const QRect atBottom = footOf(area);
    // Over an open dialog or sheet whose card reaches down to it, the snack sits at the card's
    // foot, within it and above its buttons; on a page, above the buttons of its action bar.
    // Either way it covers neither those buttons nor the card's heading.
    QWidget *window = bar->parentWidget();
    const ModalLayer *layer = ModalLayer::topmostOf(bar);
    const QRect card = layer ? layer->contentRect() : QRect();
    const bool overCard = card.isValid() && card.intersects(atBottom);
    QWidget *scope = overCard ? layer->content() : window;
    if (!window || !scope)
        return atBottom;
    const QRect foot = overCard ? footOf(card) : atBottom;
    const std::optional<int> buttonsTop = snackCoveredButtonsTop(window, scope, foot);
    const QRect above =
        buttonsTop ? foot.translated(0, *buttonsTop - kSnackButtonGap - 1 - foot.bottom()) : foot;
    // Where that is too high (a card too short to hold it above its buttons), the window's top.
    const int highest = overCard ? card.top() + card.height() / 3 : area.top() + bottom;
    return above.top() >= highest ? above : atBottom.translated(0, area.top() + bottom - atBottom.top());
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

void SnackMessenger::showUnlessShown(const AppNotice &notice)
{
    if (m_current == notice || std::find(m_waiting.cbegin(), m_waiting.cend(), notice) != m_waiting.cend())
        return;
    show(notice);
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
