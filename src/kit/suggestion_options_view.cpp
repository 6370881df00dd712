/*
 * Shows options as a card below or above a line edit and lets the user choose while the focus
 * stays in the line edit. SuggestionPopup builds a new SuggestionOptionsView for each list, adds
 * it as an overlay and works out its place; its event filter on the input turns Up, Down, Enter
 * and Escape into actions on the list. A click on a row and Enter both end in the view's choose(),
 * which leads to the chosen signal. The list's own widgets refuse focus, since a click that took
 * it from the input would close the pop-up.
 */
#include "kit/suggestion_options_view.h"

#include "kit/theme_tokens.h"
#include "platform/overlay_host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kHighlight(0xF5, 0xF8, 0xFF);
constexpr int kCardRadius = 12;
constexpr int kListPadding = 4;
// Above modal layers, so that a field inside a dialog or sheet shows its completions.
constexpr int kPopupLevel = OverlayHost::ModalLevel + 50;
// Between the field and the card, and between the card and the window's edge.
constexpr int kSuggestionFieldGap = 4;
constexpr int kSuggestionWindowEdge = 8;

// One option: its builder's content, padded, tinted while highlighted, chosen on a click.
class OptionRow : public QWidget
{
public:
    OptionRow(QWidget *content, std::function<void()> onClicked, QWidget *parent)
        : QWidget(parent), m_onClicked(std::move(onClicked))
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(44);
        auto *row = new QVBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->addWidget(content);
        content->setParent(this);
        content->setFocusPolicy(Qt::NoFocus);
        // Mouse events pass through the content to the row, so that a click anywhere in the row
        // reaches mouseReleaseEvent().
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setHighlighted(bool on)
    {
        if (m_highlighted == on)
            return;
        m_highlighted = on;
        // Also kept as a property, which can be read through a plain QWidget pointer such as
        // optionAt() returns.
        setProperty("highlighted", on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_highlighted)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), kHighlight);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press dragged off the row before the release chooses nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The callback may delete the pop-up and this row with it.
            const auto callback = m_onClicked;
            callback();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClicked;
    bool m_highlighted = false;
};

} // namespace

SuggestionOptionsView::SuggestionOptionsView(int count, const ItemBuilder &itemBuilder,
                                             SelectionCallback onSelected, int minimumWidth, QWidget *parent)
    : QWidget(parent), m_onSelected(std::move(onSelected)), m_minimumWidth(minimumWidth)
{
    setObjectName(QStringLiteral("suggestion-options"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *frame = new QVBoxLayout(this);
    // This margin belongs to the shadow, so the widget is larger than the card by shadowMargin on
    // each side.
    frame->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("suggestion-options-scroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list and its viewport stay transparent because this widget paints the white card with
    // its round corners beneath them.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    frame->addWidget(m_scroll);

    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, kListPadding, 0, kListPadding);
    column->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        // Each row is built now, once per index, so the builder need not outlive the constructor.
        auto *row = new OptionRow(
            itemBuilder(i, m_list), [this, i] { choose(i); }, m_list);
        row->setObjectName(QStringLiteral("suggestion-option-%1").arg(i));
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    m_scroll->setWidget(m_list);
    // The first option starts highlighted, so Enter chooses it without an arrow key.
    setHighlighted(0);
}

void SuggestionOptionsView::moveHighlight(int delta)
{
    // Stops at both ends and does not wrap. The inner max keeps the upper bound from falling to -1
    // for an empty list, which std::clamp does not allow.
    setHighlighted(std::clamp(m_highlighted + delta, 0, std::max(0, count() - 1)));
}

void SuggestionOptionsView::setHighlighted(int index)
{
    if (m_rows.isEmpty())
        return;
    m_highlighted = std::clamp(index, 0, count() - 1);
    for (int i = 0; i < count(); ++i)
        static_cast<OptionRow *>(m_rows.at(i))->setHighlighted(i == m_highlighted);
    m_scroll->ensureWidgetVisible(m_rows.at(m_highlighted), 0, 0);
}

void SuggestionOptionsView::choose(int index)
{
    if (index < 0 || index >= count() || !m_onSelected)
        return;
    // The copy outlives the view, should the receiver destroy it during the call.
    const auto callback = m_onSelected;
    callback(index);
}

QWidget *SuggestionOptionsView::optionAt(int index) const
{
    return index >= 0 && index < count() ? m_rows.at(index) : nullptr;
}

int SuggestionOptionsView::cardWidth(int windowWidth, int fieldWidth) const
{
    // Leaves 16 pixels at each side, as placement() does. The card follows the field's width up to
    // 420: with no minimum, in a window 1000 wide, a 600-pixel field gets a card of 420 and a
    // 300-pixel field one of 300.
    const int room = windowWidth - 32;
    const int lower = std::min(m_minimumWidth, room);
    const int upper = std::max(m_minimumWidth, std::min(room, 420));
    // lower never exceeds the minimum and upper never falls below it, so the bounds of the clamp
    // stay in order.
    return std::clamp(fieldWidth, std::max(0, lower), std::max(0, upper));
}

int SuggestionOptionsView::cardHeight() const
{
    return std::min(maxHeight, m_list->sizeHint().height() + 2 * m_scroll->frameWidth());
}

void SuggestionOptionsView::resizeEvent(QResizeEvent *event)
{
    // Options that fit show no scroll bar, even for the moment before they were styled; the
    // card may be lower than its options where the window has less room.
    const int room = std::min(maxHeight, height() - 2 * shadowMargin - 2 * m_scroll->frameWidth());
    const bool fits = m_list->sizeHint().height() <= room;
    m_scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QWidget::resizeEvent(event);
}

void SuggestionOptionsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    // A soft shadow under the card, fading outwards and lying lower than it is wide.
    for (int i = shadowMargin; i > 0; --i) {
        QColor shade = colors::ink;
        // The layers go from the outermost inwards and overlap, so the shade builds up towards the
        // card: alpha is 2 at the outermost layer and rises by 1 with each step.
        shade.setAlpha(int(4 + 2 * (shadowMargin - i)) / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        // At i = 10 a layer reaches 6 pixels beyond the card at the sides, 3 above and 10 below.
        // As i never exceeds shadowMargin, the shadow stays inside the widget.
        painter.drawRoundedRect(card.adjusted(-i * 0.6, -i * 0.3, i * 0.6, i), kCardRadius + i * 0.5,
                                kCardRadius + i * 0.5);
    }
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(colors::white);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

SuggestionPopup::SuggestionPopup(QLineEdit *input, int minimumWidth, QObject *parent)
    : QObject(parent), m_input(input), m_minimumWidth(minimumWidth)
{
    m_input->installEventFilter(this);
}

SuggestionPopup::~SuggestionPopup()
{
    // The view's callback and the placement function hold this pointer, so the view must not be
    // left open.
    close();
}

void SuggestionPopup::show(int count, const SuggestionOptionsView::ItemBuilder &itemBuilder)
{
    // Each call replaces the open list, so the highlight goes back to the first option; a count of
    // zero just closes it.
    close();
    if (count <= 0)
        return;
    auto *view = new SuggestionOptionsView(
        count, itemBuilder, [this](int index) { emit chosen(index); }, m_minimumWidth);
    m_view = view;
    OverlayHost::of(m_input)->addOverlay(
        view, kPopupLevel, [this](const QRect &area, QWidget *overlay) { return placement(area, overlay); });
    view->show();
    // The options know their height only once shown and styled.
    OverlayHost::of(m_input)->relayout(view);
}

void SuggestionPopup::close()
{
    if (m_view) {
        // Hidden now, deleted later: a click on one of its options may be what closes it.
        SuggestionOptionsView *view = m_view;
        // Cleared first, so that a close() called again while the view hides finds nothing to do.
        m_view = nullptr;
        view->hide();
        view->deleteLater();
    }
}

QRect SuggestionPopup::placement(const QRect &area, QWidget *overlay) const
{
    auto *view = static_cast<SuggestionOptionsView *>(overlay);
    QWidget *window = overlay->parentWidget();
    // Positions are in the coordinates of the overlay's parent, which mapTo() needs to be an
    // ancestor of the input.
    const QPoint fieldTop = m_input->mapTo(window, QPoint(0, 0));
    const int width = view->cardWidth(area.width(), m_input->width());
    const int wanted = view->cardHeight();
    const int margin = SuggestionOptionsView::shadowMargin;
    // Under the field, starting at its start, kept inside the window; where the window ends
    // too soon below the field, above it when there is more room there. Either way the card
    // is no taller than the room, and its options scroll.
    const int x = std::max(16, std::min(fieldTop.x(), area.width() - 16 - width));
    const int belowTop = fieldTop.y() + m_input->height() + kSuggestionFieldGap;
    // QRect::bottom() is the last row inside, hence the + 1. In an area 600 high, a 48-pixel input
    // at y = 500 gives belowTop 552 and 40 pixels of room; above there are 488, so a card of 200
    // goes there, at y = 296.
    const int roomBelow = area.bottom() + 1 - kSuggestionWindowEdge - belowTop;
    const int aboveBottom = fieldTop.y() - kSuggestionFieldGap;
    const int roomAbove = aboveBottom - (area.top() + kSuggestionWindowEdge);
    const bool above = wanted > roomBelow && roomAbove > roomBelow;
    const int height = std::max(0, std::min(wanted, above ? roomAbove : roomBelow));
    const int y = above ? aboveBottom - height : belowTop;
    // The shadow's margin is added around the card, so that the card itself and not its shadow
    // lines up with the field.
    return QRect(x - margin, y - margin, width + 2 * margin, height + 2 * margin);
}

bool SuggestionPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_view) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A key handled here returns true and does not reach the line edit; other keys go on
            // to it, so typing continues while the list is open.
            switch (key->key()) {
            case Qt::Key_Up:
                m_view->moveHighlight(-1);
                return true;
            case Qt::Key_Down:
                m_view->moveHighlight(1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_view->choose(m_view->highlighted());
                return true;
            case Qt::Key_Escape:
                close();
                return true;
            default:
                break;
            }
        }
        break;
    case QEvent::FocusOut: {
        // Switching windows or opening a menu keeps the list; losing focus in another way closes
        // it.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            close();
        break;
    }
    // The list is an overlay and no child of the input, so it would not vanish with the input by
    // itself.
    case QEvent::Hide:
        close();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_view)
            OverlayHost::of(m_input)->relayout(m_view);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace torvana
