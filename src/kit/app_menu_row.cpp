/*
 * Builds a clickable row whose looks are settled in the constructor from its options, and paints
 * only what lies under its content. The presence of a tap callback decides whether the row is
 * enabled, which cursor it has and which colours it gets. Later changes come through
 * setRoundedCorners and setBackground, which store values for the next paintEvent. Height follows
 * width through the inner layout, with a floor of 60.
 */
#include "kit/app_menu_row.h"

#include "kit/icon_tile.h"
#include "kit/rounded_path.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kDisabledIcon(0x66, 0x70, 0x85);

} // namespace

// The callback is moved out of the options here, so the body has to test m_onTap and not
// options.onTap.
AppMenuRow::AppMenuRow(Icon icon, const QString &title, Options options, QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(options.onTap)), m_destructive(options.destructive)
{
    setObjectName(options.key.isEmpty() ? QStringLiteral("app-menu-row") : options.key);
    setAccessibleName(options.subtitle.trimmed().isEmpty() ? title
                                                           : title + QStringLiteral(", ") + options.subtitle);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A disabled button emits no clicked signal on a press, and paintEvent gives it no highlight.
    // Qt disables its child widgets along with it.
    setEnabled(bool(m_onTap));
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const PrimaryTones tones = themePrimaryTones(this);
    QColor iconColor = tones.dark;
    QColor tileFill = tones.light;
    QColor titleColor = colors::ink;
    // The missing callback is tested first, so a destructive row without one is grey and not red,
    // though isDestructive still returns true.
    if (!m_onTap) {
        iconColor = kDisabledIcon;
        tileFill = colors::tile;
        titleColor = colors::muted;
    } else if (m_destructive) {
        iconColor = colors::destructiveRed;
        tileFill = colors::destructiveTint;
        titleColor = colors::destructiveRed;
    }

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(14, 10, 10, 10);
    m_row->setSpacing(0);
    m_icon = new IconTile(icon, 36, 20, iconColor, this);
    m_icon->setRadius(12);
    m_icon->setFill(tileFill);
    // The row's own accessible name already covers its content, so the tile carries none.
    m_icon->setAccessibleName(QString());
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_row->addSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("app-menu-row-title"));
    m_title->setTextFont(15, 700);
    m_title->setTextColor(titleColor);
    m_title->setLineHeight(1.25);
    texts->addWidget(m_title);
    if (!options.subtitle.trimmed().isEmpty()) {
        m_subtitle = new TextLabel(options.subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("app-menu-row-subtitle"));
        m_subtitle->setTextFont(13, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setLineHeight(1.3);
        texts->addWidget(m_subtitle);
    }
    auto *textBox = new QWidget(this);
    // Installing the layout moves the labels from the row to the text box, which then takes all
    // the spare width through its stretch of 1.
    textBox->setLayout(texts);
    texts->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(textBox, 1, Qt::AlignVCenter);

    if (options.trailing) {
        m_row->addSpacing(8);
        // The row becomes the Qt parent of the trailing view and deletes it along with itself.
        options.trailing->setParent(this);
        m_row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    if (options.chevron) {
        auto *chevron = new IconTile(IconKind::chevronRight, 24, 20, colors::muted, this);
        chevron->setObjectName(QStringLiteral("app-menu-row-chevron"));
        m_chevron = chevron;
        m_row->addSpacing(4);
        m_row->addWidget(chevron, 0, Qt::AlignVCenter);
    } else {
        // Stands in for the chevron's space: content then ends 8 + 10 = 18 pixels from the right
        // edge, against 4 + 24 + 10 = 38 with a chevron.
        m_row->addSpacing(8);
    }

    // The labels only show; the row takes every press.
    for (QWidget *child : findChildren<QWidget *>()) {
        // The trailing view and everything inside it keep their mouse events, so a control placed
        // there can be operated without tapping the row. This has to run after all children are
        // added, as later ones would not be marked.
        const bool inTrailing =
            options.trailing && (child == options.trailing || options.trailing->isAncestorOf(child));
        if (!inTrailing)
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            // Calls a copy, so the function outlives a callback that deletes the row.
            const auto callback = m_onTap;
            callback();
        }
    });
}

// The radius counts only for the ends switched on: true, false, 12 rounds the top two corners by
// 12 and leaves the bottom square.
void AppMenuRow::setRoundedCorners(bool top, bool bottom, double radius)
{
    m_roundTop = top;
    m_roundBottom = bottom;
    m_radius = radius;
    update();
}

void AppMenuRow::setBackground(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    update();
}

QSize AppMenuRow::sizeHint() const
{
    const QSize hint = m_row->sizeHint();
    return {hint.width(), std::max(60, hint.height())};
}

QSize AppMenuRow::minimumSizeHint() const
{
    // The height at the natural width: layouts that know the real width ask heightForWidth.
    return {m_row->minimumSize().width(), heightForWidth(sizeHint().width())};
}

int AppMenuRow::heightForWidth(int width) const
{
    // Content 44 high gives a row of 60; content 78 high gives 78.
    return std::max(60, m_row->totalHeightForWidth(width));
}

void AppMenuRow::paintEvent(QPaintEvent *)
{
    const bool highlighted =
        isEnabled() &&
        (underMouse() || isDown() || (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)));
    // With neither a highlight nor a background nothing is drawn, and whatever lies behind the row
    // shows through.
    if (!highlighted && !m_background.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Both fills share this path, so a marked row and its highlight have the same corners. The
    // background goes first because the highlight is translucent and has to tint it.
    const QPainterPath path = roundedBoxPath(box, m_roundTop ? m_radius : 0, m_roundBottom ? m_radius : 0);
    if (m_background.isValid())
        painter.fillPath(path, m_background);
    if (highlighted)
        painter.fillPath(path, withAlpha(colors::ink, isDown() ? 18 : 8));
}

} // namespace torvana
