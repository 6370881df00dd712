/*
 * Draws a full-width link row as one focusable button, with a wrapping label as its only child
 * widget. labelRect() is the shared geometry: it places the label and supplies the height reported
 * to layouts. The icon and chevron are painted directly, centred on the actual height. Mouse and
 * keyboard activation both end in tap(), while hover and focus changes only request a repaint.
 */
#include "kit/document_info_card_link.h"

#include "kit/accessible_button.h"
#include "kit/link_activation.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kMinHeight = 48;
constexpr int kSide = 16;
constexpr int kIcon = 20;
constexpr int kIconGap = 8;
constexpr int kChevron = 20;
constexpr int kVertical = 12;

} // namespace

DocumentInfoCardLink::DocumentInfoCardLink(const QString &label, std::function<void()> onTap,
                                           std::optional<Icon> icon, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_onTap(std::move(onTap)), m_icon(icon)
{
    installKitAccessibility();
    setProperty("kitButton", true);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    m_label->setTextFont(15, 700);
    m_label->setTextColor(themePrimaryTones(this).dark);
    m_label->setWrapping(true);
    // Without this the label would be the target of clicks on the text, and the row would miss
    // them.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label speaks for the whole button; the chevron is decoration.
    m_label->setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString DocumentInfoCardLink::label() const
{
    return m_label->text();
}

// Reserves the sides, the chevron and, if present, the icon. With an icon at width 320, the label
// starts at 16 + 20 + 8 = 44 and gets 320 - 44 - 8 - 20 - 16 = 232. A label 20 high is centred in
// the minimum of 48 at y = 14; one 40 high makes the row 64 and starts at 12.
QRect DocumentInfoCardLink::labelRect(int width) const
{
    const int left = kSide + (m_icon ? kIcon + kIconGap : 0);
    const int labelWidth = std::max(1, width - left - kIconGap - kChevron - kSide);
    const int labelHeight = m_label->heightForWidth(labelWidth);
    const int total = std::max(kMinHeight, labelHeight + 2 * kVertical);
    return {left, (total - labelHeight) / 2, labelWidth, labelHeight};
}

QSize DocumentInfoCardLink::sizeHint() const
{
    // This sum mirrors the subtraction in labelRect(), so at the hinted width the label gets
    // exactly its preferred width. Change both together.
    const int width =
        2 * kSide + (m_icon ? kIcon + kIconGap : 0) + m_label->sizeHint().width() + kIconGap + kChevron;
    return {width, heightForWidth(width)};
}

QSize DocumentInfoCardLink::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

int DocumentInfoCardLink::heightForWidth(int width) const
{
    return std::max(kMinHeight, labelRect(width).height() + 2 * kVertical);
}

void DocumentInfoCardLink::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(labelRect(width()));
}

void DocumentInfoCardLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PrimaryTones tones = themePrimaryTones(this);
    // The window attribute tells keyboard focus from focus gained by a click, so a clicked row
    // does not stay tinted.
    const bool focused = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // Focus takes the stronger tint even while the pointer is over the row.
    if (underMouse() || focused)
        painter.fillRect(rect(), withAlpha(tones.primary, focused ? 22 : 14));
    const double middle = height() / 2.0;
    if (m_icon)
        paintIcon(painter, *m_icon, QRectF(kSide, middle - kIcon / 2.0, kIcon, kIcon), tones.dark);
    paintIcon(painter, IconKind::chevronRight,
              QRectF(width() - kSide - kChevron, middle - kChevron / 2.0, kChevron, kChevron), tones.dark);
}

void DocumentInfoCardLink::tap()
{
    runLinkTap(this, m_onTap);
}

void DocumentInfoCardLink::mouseReleaseEvent(QMouseEvent *event)
{
    if (isLinkActivation(this, event)) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DocumentInfoCardLink::keyPressEvent(QKeyEvent *event)
{
    if (isLinkActivation(event)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DocumentInfoCardLink::event(QEvent *event)
{
    // Painting reads the hover and focus state directly, so each change needs a repaint. The hover
    // events arrive because the constructor sets WA_Hover.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave ||
        event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

} // namespace torvana
