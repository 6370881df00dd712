/*
 * Paints and wires a row of equal-width tabs with an optional create button in the middle. The bar
 * keeps two lists: the tabs by position, and the controls in bar order, from which the layout is
 * filled. A click passes the tab's position to the callback, and setShownPosition marks one tab as
 * selected. Each tab paints its pill and colours from its selection progress, so they can blend
 * between the two states.
 */
#include "shell/mobile_bottom_navigation.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "shell/shell_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace torvana {

namespace {

// Text in the bar grows with the user's setting only this far, so labels keep fitting.
constexpr double kMaxTextScale = 1.1;

// The square "new" button in the middle of the bar.
class CreateButton : public QAbstractButton
{
public:
    explicit CreateButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("shell-create"));
        setToolTip(QStringLiteral("Neu erstellen"));
        setAccessibleName(QStringLiteral("Neu erstellen"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        painter.setPen(showsFocusRing(this) ? QPen(tones.dark, 2) : QPen(Qt::NoPen));
        painter.setBrush(isDown() ? tones.dark : tones.primary);
        // Half of the 2 px focus ring lies outside the path, so the inset of 1 px keeps it inside
        // the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        paintIcon(painter, IconKind::add, QRectF(14, 14, 24, 24), colors::white);
    }
};

} // namespace

MobileNavItem::MobileNavItem(const ShellDestination &destination, QWidget *parent)
    : ShellNavItem(destination, parent)
{
}

QFont MobileNavItem::labelFont() const
{
    const double scale = std::min(DisplaySettings::instance().textScale(), kMaxTextScale);
    QFont font = kitFont(11.5 * scale, 700, false);
    // Long labels shrink until they fit the item's share of the bar.
    const int room = std::max(1, width() - 4);
    // In an item 72 px wide the room is 68 px: a 12 px label measuring 85 px becomes 12 * 68 / 85
    // = 9.6, rounded down to 9. At 7 px it stops shrinking, even if the label is still too wide.
    const int natural = QFontMetrics(font).horizontalAdvance(destination().label());
    if (natural > room && font.pixelSize() > 7)
        font.setPixelSize(std::max(7, int(std::floor(font.pixelSize() * double(room) / natural))));
    return font;
}

QSize MobileNavItem::sizeHint() const
{
    return {72, 58};
}

QSize MobileNavItem::minimumSizeHint() const
{
    return {40, 58};
}

void MobileNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    const double t = selectionProgress();

    const QRectF pill((width() - 56) / 2.0, 5, 56, 28);
    painter.setPen(showsFocusRing(this) ? QPen(tones.primary, 1.5) : QPen(Qt::NoPen));
    // Selection shows as the pill's opacity: 0 at the start, 128 halfway, 255 when done.
    painter.setBrush(withAlpha(tones.light, int(std::lround(255 * t))));
    painter.drawRoundedRect(pill, 14, 14);

    const QColor content = blend(colors::muted, tones.dark, t);
    const QRectF iconRect(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
    // The icon's form switches at once with the checked state, while the colours follow the
    // progress.
    paintIcon(painter, destination().icon.withForm(isChecked() ? IconForm::filled : IconForm::outlined),
              iconRect, content);

    painter.setPen(content);
    painter.setFont(labelFont());
    painter.drawText(QRectF(0, pill.bottom() + 3, width(), height() - pill.bottom() - 3),
                     Qt::AlignHCenter | Qt::AlignTop, destination().label());
}

MobileBottomNavigation::MobileBottomNavigation(const QList<ShellDestination> &destinations,
                                               std::function<void(int)> onSelect,
                                               std::function<void()> onCreate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shell-bottom-navigation"));
    setAccessibleName(QStringLiteral("Hauptnavigation"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 7, 6, 4);
    row->setSpacing(2);
    for (int position = 0; position < destinations.size(); ++position) {
        auto *item = new MobileNavItem(destinations.at(position), this);
        // The lambda holds its own copies of callback and position, as the constructor's arguments
        // are gone when a click comes.
        connect(item, &QAbstractButton::clicked, this, [onSelect, position] { onSelect(position); });
        m_items.append(item);
        m_controls.append(item);
    }
    if (onCreate) {
        auto *create = new CreateButton(this);
        connect(create, &QAbstractButton::clicked, this, [onCreate] { onCreate(); });
        // With four destinations the button goes to index 2, two tabs on each side; with five to
        // index 3, three before it and two after.
        m_controls.insert((destinations.size() + 1) / 2, create);
    }
    // The layout is filled once the list is complete, so the order is decided in one place. Tabs
    // share the free width by equal stretch; the button keeps its fixed size.
    for (QWidget *control : std::as_const(m_controls)) {
        if (qobject_cast<MobileNavItem *>(control))
            row->addWidget(control, 1);
        else
            row->addWidget(control, 0, Qt::AlignCenter);
    }
}

void MobileBottomNavigation::setShownPosition(int position)
{
    // A position outside the list, such as -1, leaves no tab selected.
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setSelected(i == position);
}

void MobileBottomNavigation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
