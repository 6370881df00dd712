/*
 * Paints a check box with a wrapping text label whose whole area can be clicked. The checked state
 * is controlled from outside: a click only reports the wanted value through the callback, and the
 * tick moves when the caller answers with setValue(). The callback also decides whether the
 * control is enabled. Height depends on width, because the label wraps beside the fixed box area.
 */
#include "auth/auth_consent_checkbox.h"

#include "auth/auth_palette.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {
constexpr int kBoxArea = 40; // the check box's own tap area
constexpr int kGap = 4;
constexpr int kTextInset = kBoxArea + kGap;
constexpr int kTextPadding = 8;
constexpr int kMinHeight = 48;
constexpr int kConsentRadius = 10;
constexpr double kBoxSize = 18;
} // namespace

AuthConsentCheckbox::AuthConsentCheckbox(bool value, const QString &label,
                                         std::function<void(bool)> onChanged, QWidget *parent)
    : QCheckBox(parent), m_label(new TextLabel(label, this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    m_label->setTextFont(15, 400);
    m_label->setTextColor(authColors::ink);
    // Clicks on the text fall through to the check box instead of stopping at the label.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without this flag layouts would not ask heightForWidth(), and wrapped text could be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setChecked(value);
    setOnChanged(std::move(onChanged));
}

void AuthConsentCheckbox::setValue(bool value)
{
    setChecked(value);
}

void AuthConsentCheckbox::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    // An empty callback disables the control, so a later setEnabled() by the caller lasts only
    // until the next call here.
    setEnabled(bool(m_onChanged));
}

// Qt calls this on activation, and the base version would toggle the state itself.
void AuthConsentCheckbox::nextCheckState()
{
    // The value belongs to the caller: report the wish, change nothing here.
    if (m_onChanged)
        m_onChanged(!isChecked());
}

// Widens the clickable area from the style's indicator and text to the full widget.
bool AuthConsentCheckbox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

int AuthConsentCheckbox::heightForWidth(int width) const
{
    // A label 20 high needs 36 with padding and is raised to 48; one 40 high gives 56. The lower
    // bound of 1 keeps the label's width positive in very narrow layouts.
    const int text = m_label->heightForWidth(std::max(1, width - kTextInset)) + 2 * kTextPadding;
    return std::max(kMinHeight, text);
}

QSize AuthConsentCheckbox::sizeHint() const
{
    const int width = kTextInset + m_label->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize AuthConsentCheckbox::minimumSizeHint() const
{
    return {kTextInset + 40, kMinHeight};
}

void AuthConsentCheckbox::resizeEvent(QResizeEvent *event)
{
    QCheckBox::resizeEvent(event);
    const int textWidth = std::max(1, width() - kTextInset);
    const int textHeight = m_label->heightForWidth(textWidth);
    // Centres the label vertically: a text 20 high in a height of 48 starts at 14.
    m_label->setGeometry(kTextInset, (height() - textHeight) / 2, textWidth, textHeight);
}

void AuthConsentCheckbox::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QCheckBox::enterEvent(event);
}

void AuthConsentCheckbox::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QCheckBox::leaveEvent(event);
}

void AuthConsentCheckbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    if (isEnabled() && (isDown() || m_hovered || hasFocus())) {
        painter.setPen(Qt::NoPen);
        // Pressed outranks hover and focus, which share the fainter tint.
        painter.setBrush(withAlpha(tones.primary, isDown() ? 30 : 16));
        painter.drawRoundedRect(QRectF(rect()), kConsentRadius, kConsentRadius);
    }
    // Centred in the tap area, so the box starts at x = (40 - 18) / 2 = 11.
    const QRectF box((kBoxArea - kBoxSize) / 2, (height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    const QColor accent = isEnabled() ? tones.primary : authColors::disabledText;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(box, 3, 3);
        QPainterPath check;
        // The tick's points are offsets within the 18-pixel box, so a change to kBoxSize means
        // adjusting them too.
        check.moveTo(box.left() + 4, box.center().y() + 0.3);
        check.lineTo(box.left() + 7.5, box.center().y() + 3.6);
        check.lineTo(box.right() - 3.8, box.top() + 5.2);
        painter.setPen(QPen(colors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        painter.setPen(QPen(isEnabled() ? authColors::muted : authColors::disabledText, 2));
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 is half the pen width, so the outline's outer edge matches the filled box
        // and the size does not jump on toggling.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    m_label->setTextColor(isEnabled() ? authColors::ink : authColors::disabledText);
}

} // namespace torvana
