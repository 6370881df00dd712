/*
 * Supplies the look the start pages share: tone colours, page padding, headings, arrow links and
 * empty states. A tone function returns background, border and foreground as one set, and a tone
 * tile paints itself from the set it was given. The other widgets are composed of kit labels,
 * buttons and icon tiles parented to them, so Qt deletes those parts along with the widget.
 */
#include "dashboard/start_page_elements.h"

#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

// The values read AARRGGBB. Each tone takes one base colour at a low alpha for the background and
// at a higher alpha for the border, with an opaque foreground. For error that is 0x1A, 26 of 255
// or about 10 %, then 0x42, 66 of 255 or about 26 %.
StartTone startTone(DashboardTaskTone tone)
{
    switch (tone) {
    case DashboardTaskTone::error:
        return {QColor::fromRgba(0x1AB43E3A), QColor::fromRgba(0x42B43E3A), QColor::fromRgba(0xFF923432)};
    case DashboardTaskTone::warning:
        return {QColor::fromRgba(0x1FC29A45), QColor::fromRgba(0x47C29A45), QColor::fromRgba(0xFF5F4A18)};
    case DashboardTaskTone::primary:
        return {QColor::fromRgba(0x14083F78), QColor::fromRgba(0x38083F78), QColor::fromRgba(0xFF083F78)};
    case DashboardTaskTone::neutral:
        // Leaving the switch makes the slate set below the answer for neutral and for a value
        // outside the enum, so every path returns a tone.
        break;
    }
    return {QColor::fromRgba(0x120F2334), QColor::fromRgba(0x2E0F2334), QColor::fromRgba(0xFF17324D)};
}

StartTone startSuccessTone()
{
    return {QColor::fromRgba(0x1A2D6A5B), QColor::fromRgba(0x3D2D6A5B), QColor::fromRgba(0xFF1F5C4C)};
}

QMargins startPagePadding(AppViewportClass viewport)
{
    if (viewport == AppViewportClass::desktop)
        return adaptivePagePadding(viewport);
    return QMargins(16, 16, 16, 24);
}

double startTextScale()
{
    return DisplaySettings::instance().textScale();
}

StartToneTile::StartToneTile(Icon icon, StartTone tone, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_tone(std::move(tone))
{
    setObjectName(QStringLiteral("start-tone-tile"));
    setFixedSize(40, 40);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void StartToneTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset lets the 1 wide outline run along pixel centres, from 0.5 to 39.5, so
    // the whole stroke stays inside the 40 x 40 widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_tone.border, 1));
    painter.setBrush(m_tone.background);
    painter.drawRoundedRect(box, 12, 12);
    // 9 + 22 + 9 = 40 centres the icon, so these numbers depend on the fixed size set in the
    // constructor.
    paintIcon(painter, m_icon, QRectF(9, 9, 22, 22), m_tone.foreground);
}

OverviewHeading::OverviewHeading(const QString &text, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(text, this))
{
    setObjectName(QStringLiteral("overview-heading"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_label->setTextFont(17, 700);
    m_label->setTextColor(colors::ink);
    m_label->setLineHeight(1.25);
    m_label->setWrapping(true);
    m_label->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_label);
}

StartArrowLink::StartArrowLink(const QString &label, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("start-arrow-link"));
    const PrimaryTones tones = themePrimaryTones(this);
    QPushButton *button = createButton(label, ButtonVariant::text, IconKind::arrowForward, this);
    button->setObjectName(QStringLiteral("start-arrow-link-button"));
    // Sets the arrow in the same dark shade that the style sheet below gives the label.
    button->setIcon(kitIcon(IconKind::arrowForward, tones.dark));
    button->setIconSize(QSize(20, 20));
    // The arrow follows the label.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setMinimumSize(48, 48);
    button->setAccessibleName(label);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; font-size: 14px;"
                                         " padding: 8px 4px; }")
                              .arg(tones.dark.name()));
    // The lambda owns the callback, and the link as context object ends the connection when it is
    // destroyed. Calling an empty std::function would throw, so a link without a handler does
    // nothing on a click.
    connect(button, &QPushButton::clicked, this, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
    m_button = button;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button, 0, Qt::AlignLeft);
    // The stretch takes the spare width, which leaves the button at the left.
    row->addStretch(1);
}

QString StartArrowLink::text() const
{
    return m_button->text();
}

StartEmptyState::StartEmptyState(Icon icon, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, this)), m_message(new TextLabel(message, this))
{
    setObjectName(QStringLiteral("start-empty-state"));
    const PrimaryTones tones = themePrimaryTones(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 40, 16, 40);
    // Without automatic spacing only the explicit gaps count: 16 between badge and title, 4
    // between title and message.
    column->setSpacing(0);

    auto *badge = new IconTile(icon, 56, 28, tones.dark, this);
    badge->setObjectName(QStringLiteral("start-empty-icon"));
    badge->setRadius(-1);
    badge->setFill(tones.light);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    m_title->setObjectName(QStringLiteral("start-empty-title"));
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.25);
    m_title->setWrapping(true);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_title);
    column->addSpacing(4);

    m_message->setObjectName(QStringLiteral("start-empty-message"));
    m_message->setTextFont(14, 400);
    m_message->setTextColor(colors::muted);
    m_message->setLineHeight(1.45);
    m_message->setWrapping(true);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
}

} // namespace torvana
