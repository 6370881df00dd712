#include "platform/modal_layer.h"

#include "platform/overlay_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace torvana {

namespace {

// Room kept free around a centred dialog.
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
constexpr int kDialogMinWidth = 280;

int heightFor(QWidget *content, int width)
{
    if (content->hasHeightForWidth())
        return content->heightForWidth(width);
    if (content->layout() && content->layout()->hasHeightForWidth())
        return content->layout()->totalHeightForWidth(width);
    return content->sizeHint().height();
}

// Whether Tab may stop at the widget inside the container.
bool takesTabFocus(QWidget *w, QWidget *container)
{
    return container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           w->isEnabled() && w->isVisibleTo(container) && !w->focusProxy();
}

// Moves the focus to the first widget inside the container that takes it from the keyboard.
void focusFirstIn(QWidget *container)
{
    for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (takesTabFocus(w, container)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    container->setFocus(Qt::PopupFocusReason);
}

// Return and Enter press the focused button of the content, as Space does, and as a person at
// the keyboard expects of every dialog and sheet. A button that takes them itself (an auto-default
// one) never lets them through to here; a switch or check box keeps them for its own.
bool pressFocusedModalButton(QWidget *content, const QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (!button || button->isCheckable() || !content->isAncestorOf(button) || !button->isEnabled() ||
        !button->isVisible())
        return false;
    button->click();
    return true;
}

} // namespace

ModalLayer::ModalLayer(QWidget *content, Placement placement)
    : m_content(content), m_placement(placement),
      m_maximumContentWidth(placement == Placement::Center ? 560 : 720)
{
    setObjectName(QStringLiteral("modal-layer"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    content->setParent(this);
    content->installEventFilter(this);
    m_contentGone = connect(content, &QObject::destroyed, this, [this] { close(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { keepFocusInside(now); });
}

ModalLayer::~ModalLayer()
{
    // The content dies with the layer's children, after this object is no ModalLayer any more.
    disconnect(m_contentGone);
    disconnect(m_focusWatch);
    if (m_content)
        m_content->removeEventFilter(this);
}

ModalLayer *ModalLayer::open(QWidget *context, QWidget *content, Placement placement)
{
    return openLayer(context, new ModalLayer(content, placement));
}

ModalLayer *ModalLayer::open(QWidget *context, QWidget *content, ContentPlacer placer)
{
    auto *layer = new ModalLayer(content, Placement::Custom);
    layer->m_placer = std::move(placer);
    return openLayer(context, layer);
}

ModalLayer *ModalLayer::openLayer(QWidget *context, ModalLayer *layer)
{
    QWidget *content = layer->m_content;
    // A dialog acts for the widget that opened it (a page, a card, another dialog) and
    // goes with it: a page left by a sign-out or a link leaves no dialog behind that
    // could still act for it. Queued, since the context is half destroyed when it says so.
    connect(context, &QObject::destroyed, layer, &ModalLayer::close, Qt::QueuedConnection);
    OverlayHost *host = OverlayHost::of(context);
    QWidget *window = host->hostWindow();
    layer->m_focusBefore = window->focusWidget();
    host->addOverlay(layer, OverlayHost::ModalLevel, OverlayHost::fill());
    // Placed before it is first shown: a dialog would otherwise centre itself as a window.
    layer->placeContent();
    layer->show();
    content->show();
    // Focus goes into the content: its own choice first, else its first focusable child.
    QWidget *inner = content->focusWidget();
    if (inner && content->isAncestorOf(inner))
        inner->setFocus(Qt::PopupFocusReason);
    else
        focusFirstIn(content);
    return layer;
}

ModalLayer *ModalLayer::topmostOf(QWidget *widget)
{
    if (!widget)
        return nullptr;
    auto *host = widget->window()->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (!host)
        return nullptr;
    const auto overlays = host->overlays();
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (auto *layer = qobject_cast<ModalLayer *>(*it); layer && !layer->m_closing)
            return layer;
    }
    return nullptr;
}

QRect ModalLayer::contentRect() const
{
    if (m_closing || !m_content || m_content->isHidden())
        return {};
    return m_content->geometry().translated(pos());
}

void ModalLayer::setMaximumContentWidth(int width)
{
    m_maximumContentWidth = width;
    placeContent();
}

void ModalLayer::placeContent()
{
    if (!m_content)
        return;
    const QRect area = rect();
    if (m_placer) {
        m_content->setGeometry(m_placer(area, m_content));
    } else if (m_placement == Placement::Center) {
        const int room = std::max(0, area.width() - 2 * kDialogInsetX);
        const int width =
            std::min({std::max(m_content->sizeHint().width(), kDialogMinWidth), m_maximumContentWidth,
                      std::max(room, std::min(kDialogMinWidth, area.width()))});
        const int height =
            std::min(heightFor(m_content, width), std::max(0, area.height() - 2 * kDialogInsetY));
        m_content->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                               width, height);
    } else {
        const int width = std::min(area.width(), m_maximumContentWidth);
        const int height = std::min(heightFor(m_content, width), int(area.height() * 0.92));
        m_content->setGeometry(area.x() + (area.width() - width) / 2, area.bottom() + 1 - height, width,
                               height);
    }
    // A snack above the layer keeps clear of the content's new place.
    if (QWidget *window = parentWidget())
        OverlayHost::of(window)->relayout();
}

void ModalLayer::close()
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    if (QWidget *window = parentWidget())
        OverlayHost::of(window)->relayout();
    // The keyboard goes back to where it was before the layer opened, unless that place went
    // or another dialog still open covers it: then into the dialog that stays (a preview closed
    // over the dialog that opened it). With no dialog left, the navigator gives it to its page.
    ModalLayer *below = topmostOf(this);
    QWidget *before = m_focusBefore;
    const bool beforeShown = before && before->isVisible() && before->isEnabled();
    if (below && below->m_content) {
        if (beforeShown && below->m_content->isAncestorOf(before))
            before->setFocus(Qt::PopupFocusReason);
        else
            focusFirstIn(below->m_content);
    } else if (beforeShown) {
        before->setFocus(Qt::PopupFocusReason);
    }
    deleteLater();
}

void ModalLayer::keepFocusInside(QWidget *now)
{
    if (!now && !m_closing) {
        // A content that rebuilt the part that held the focus leaves it nowhere, and Escape and
        // Tab would reach nothing: once the content had its turn to place it, it stays inside.
        QTimer::singleShot(0, this, [self = QPointer<ModalLayer>(this)] {
            if (self && !self->m_closing && self->m_content && !QApplication::focusWidget() &&
                QApplication::activeWindow() == self->window() && topmostOf(self) == self)
                self->m_content->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (m_closing || !now || !m_content || now->window() != window() || topmostOf(this) != this)
        return;
    if (m_content->isAncestorOf(now) || now == m_content)
        return;
    focusFirstIn(m_content);
}

bool ModalLayer::event(QEvent *event)
{
    // The content asks for a new place through updateGeometry(), which lands here.
    if (event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::event(event);
}

bool ModalLayer::focusNextPrevChild(bool next)
{
    if (!m_content)
        return true;
    QWidget *start = window()->focusWidget();
    if (!start || !m_content->isAncestorOf(start)) {
        focusFirstIn(m_content);
        return true;
    }
    // The window's focus chain is a ring: walking it from the focused widget and keeping
    // only the content's widgets wraps round at both ends of the content.
    for (QWidget *w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (takesTabFocus(w, m_content)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ink colour of the theme, so the scrim reads as a shade of the page.
    painter.fillRect(rect(), QColor(0x08, 0x13, 0x31, 0x73));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dismissible && m_content && !m_content->geometry().contains(event->position().toPoint()))
        emit dismissRequested();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_dismissible)
            emit dismissRequested();
        return;
    }
    // Keys the content left unhandled stop here instead of reaching the page below.
    event->accept();
}

void ModalLayer::resizeEvent(QResizeEvent *)
{
    placeContent();
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::KeyPress &&
            pressFocusedModalButton(m_content, static_cast<QKeyEvent *>(event)))
            return true;
        // Only an explicit hide ends the layer, not the window being hidden.
        if (event->type() == QEvent::Hide && m_content->isHidden() && !m_closing)
            close();
        else if (event->type() == QEvent::LayoutRequest)
            placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace torvana
