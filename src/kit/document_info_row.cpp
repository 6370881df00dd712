/*
 * Shows a label with a value under a thin rule, either side by side or stacked. place() computes
 * both rectangles and the total height for a width; height queries and resizing both use it, so
 * the reported and the applied layout agree. The value is a text label or a widget supplied by the
 * caller, and shownValue() hides that difference from the geometry code. With a tap callback the
 * whole row acts as a link, with a minimum content height in place of padding and its own hover
 * and focus painting.
 */
#include "kit/document_info_row.h"

#include "kit/accessible_button.h"
#include "kit/document_title_amount.h"
#include "kit/link_activation.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kRule = 1;
constexpr int kInfoRowPadding = 10;   // above and below the texts of a plain row
constexpr int kStackGap = 2;          // between label and value when stacked
constexpr int kInfoRowBesideGap = 16; // between label and value side by side
constexpr int kLinkHeight = 48;       // the tap target replaces the padding
constexpr double kLinkRadius = 6;

} // namespace

DocumentInfoRow::DocumentInfoRow(const QString &label, const QString &value, QWidget *parent)
    : DocumentInfoRow(label, value, Options(), parent)
{
}

DocumentInfoRow::DocumentInfoRow(const QString &label, const QString &value, Options options, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_onTap(std::move(options.onTap))
{
    m_label->setTextFont(14, 400);
    m_label->setTextColor(colors::muted);
    m_label->setWrapping(true);
    if (options.valuePart) {
        m_valuePart = options.valuePart;
        m_valuePart->setParent(this);
    } else {
        m_value = new TextLabel(value, this);
        // The family's default figures are of equal width, so amounts line up.
        m_value->setTextFont(14, 600);
        m_value->setTextColor(m_onTap ? themePrimaryTones(this).dark : colors::ink);
        m_value->setWrapping(true);
        // Plain values can be selected for copying; in a link, dragging over the text would
        // compete with the tap.
        if (!m_onTap)
            m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    if (m_onTap) {
        installKitAccessibility();
        setProperty("kitLink", true);
        // Assistive technology gets the caller's announcement for the row, not a text assembled
        // from label and value.
        setAccessibleName(options.announcement);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // The row answers taps as a whole.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_value->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString DocumentInfoRow::label() const
{
    return m_label->text();
}

QString DocumentInfoRow::value() const
{
    return m_value ? m_value->text() : QString();
}

QWidget *DocumentInfoRow::shownValue() const
{
    return m_valuePart ? m_valuePart : static_cast<QWidget *>(m_value);
}

// A supplied value widget is stacked at every width; text values stack only when the width counts
// as narrow.
bool DocumentInfoRow::isNarrowAt(int width) const
{
    return m_valuePart != nullptr || documentCardIsNarrow(width);
}

// The label takes its natural width up to half the row, so a long one wraps instead of squeezing
// out the value. At width 300, a label wanting 200 gets 150, which leaves 300 - 150 - 16 = 134 for
// the value.
int DocumentInfoRow::labelWidthFor(int width) const
{
    return std::max(1, std::min(m_label->sizeHint().width(), width / 2));
}

// Supplied widgets need not support height-for-width, so their preferred height is the fallback.
static int heightOf(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

DocumentInfoRow::Placement DocumentInfoRow::place(int width) const
{
    Placement p;
    const QWidget *value = shownValue();
    // Clamping to 1 keeps the measurements valid before the row has been given a width.
    const int w = std::max(1, width);
    const int pad = isLink() ? 0 : kInfoRowPadding;
    if (isNarrowAt(w)) {
        const int labelHeight = heightOf(m_label, w);
        const int valueHeight = heightOf(value, w);
        int content = labelHeight + kStackGap + valueHeight;
        int top = kRule + pad;
        // A short link is centred in its tap target. Texts of 18 and 18 make 18 + 2 + 18 = 38, so
        // the top moves from 1 to 6 and the row becomes 1 + 48 = 49 high. Taller content keeps its
        // own height.
        if (isLink() && content < kLinkHeight) {
            top += (kLinkHeight - content) / 2;
            content = kLinkHeight;
        }
        p.label = QRect(0, top, w, labelHeight);
        p.value = QRect(0, top + labelHeight + kStackGap, w, valueHeight);
        p.height = kRule + pad + std::max(content, labelHeight + kStackGap + valueHeight) + pad;
        return p;
    }
    const int labelWidth = labelWidthFor(w);
    const int valueWidth = std::max(1, w - labelWidth - kInfoRowBesideGap);
    const int labelHeight = heightOf(m_label, labelWidth);
    const int valueHeight = heightOf(value, valueWidth);
    // The taller text sets the height, with 48 as the floor for a link. In a plain row, heights of
    // 18 and 36 give 36; with the rule and both paddings the row is 1 + 10 + 36 + 10 = 57.
    const int content = std::max({labelHeight, valueHeight, isLink() ? kLinkHeight : 0});
    const int top = kRule + pad;
    // A link centres both texts in its tap target; plain rows align their first lines.
    const int labelTop = isLink() ? top + (content - labelHeight) / 2 : top;
    const int valueTop = isLink() ? top + (content - valueHeight) / 2 : top;
    p.label = QRect(0, labelTop, labelWidth, labelHeight);
    p.value = QRect(w - valueWidth, valueTop, valueWidth, valueHeight);
    p.height = top + content + pad;
    return p;
}

QSize DocumentInfoRow::sizeHint() const
{
    const int width =
        std::max(320, m_label->sizeHint().width() + kInfoRowBesideGap + shownValue()->sizeHint().width());
    // The height is taken at the hinted width, so the pair is consistent even if that width makes
    // the texts stack.
    return {width, heightForWidth(width)};
}

QSize DocumentInfoRow::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

int DocumentInfoRow::heightForWidth(int width) const
{
    return place(width).height;
}

void DocumentInfoRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Placement p = place(width());
    m_label->setGeometry(p.label);
    shownValue()->setGeometry(p.value);
    if (m_value) {
        const bool narrow = isNarrowAt(width());
        // Side by side, the value's box fills the rest of the line, so right alignment is what
        // brings the text to the row's edge. A supplied widget is left to align its own contents.
        m_value->setAlignment(narrow ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
    }
    // The height follows the width: let the parent layout ask again.
    if (p.height != height())
        updateGeometry();
}

void DocumentInfoRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kRule), colors::line);
    if (!isLink())
        return;
    const bool hovered = underMouse();
    const bool focused = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!hovered && !focused)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The highlight starts below the rule, so the tint does not cover the dividing line.
    shape.addRoundedRect(QRectF(rect().adjusted(0, kRule, 0, 0)), kLinkRadius, kLinkRadius);
    // When the row is both hovered and focused, the hover tint wins and the outline below still
    // marks the focus.
    painter.fillPath(shape, withAlpha(themePrimaryTones(this).primary, hovered ? 18 : 12));
    if (focused) {
        painter.setPen(QPen(themePrimaryTones(this).primary, 1.5));
        painter.drawPath(shape);
    }
}

void DocumentInfoRow::tap()
{
    runLinkTap(this, m_onTap);
}

void DocumentInfoRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A row without a callback passes the event on, as does a release that does not count as an
    // activation.
    if (isLink() && isLinkActivation(this, event)) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DocumentInfoRow::keyPressEvent(QKeyEvent *event)
{
    if (isLink() && isLinkActivation(event)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DocumentInfoRow::focusInEvent(QFocusEvent *event)
{
    // The focus outline depends on hasFocus(), so gaining and losing focus each need a repaint.
    update();
    QWidget::focusInEvent(event);
}

void DocumentInfoRow::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool DocumentInfoRow::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QWidget::event(event);
}

} // namespace torvana
