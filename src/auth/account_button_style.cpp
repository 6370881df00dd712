/*
 * Gives account buttons their look: a factory function picks the kind, kit variant and colours,
 * styleSheet() turns them into rules, and applyTo() puts variant, size, sheet and icon on the
 * button. A tonal button also gets a TonalFollower, a child object that watches for palette
 * changes and works out the tones again from the button's current theme. applyTo() deletes an
 * earlier follower before it adds one, so they do not pile up.
 */
#include "auth/account_button_style.h"

#include "auth/account_tones.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>

namespace torvana {

namespace {

constexpr int kMinimumHeight = 48;
const QString kFollowerName = QStringLiteral("account-tonal-follower");

// Style sheets read #AARRGGBB, so translucent colours keep their alpha.
QString sheetColor(const QColor &color)
{
    // Pure red at alpha 14 becomes #0eff0000; the default name format would give #ff0000 and lose
    // the alpha.
    return color.name(QColor::HexArgb);
}

// Re-dresses a tonal button when the theme's primary colour changes, so that it never
// keeps the tones of a company that is no longer selected.
class TonalFollower : public QObject
{
public:
    // The button is also the parent, so the follower is destroyed with it and needs no other
    // owner.
    TonalFollower(QPushButton *button, std::optional<Icon> icon)
        : QObject(button), m_target(button), m_button(button), m_icon(std::move(icon))
    {
        button->installEventFilter(this);
    }

    void apply()
    {
        if (!m_button)
            return;
        // Worked out anew from the button itself, so the colours passed to applyTo() are not kept
        // here.
        const AccountButtonStyle style = accountTonalButtonStyle(m_button);
        const QString sheet = style.styleSheet();
        // Setting the same sheet again would only trigger another round of events.
        if (m_button->styleSheet() != sheet)
            m_button->setStyleSheet(sheet);
        // The stored colour starts out invalid, so the first call draws the icon; later calls
        // redraw it only for a new tone.
        if (m_icon && style.foreground != m_iconColor) {
            m_iconColor = style.foreground;
            m_button->setIcon(kitIcon(*m_icon, m_iconColor));
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as a plain object: while the button is destroyed it is no longer one.
        if (watched == m_target && event->type() == QEvent::PaletteChange)
            apply();
        // False lets the button handle the event as well; the follower only listens.
        return false;
    }

private:
    // Kept for comparing addresses and never dereferenced, unlike m_button, which becomes null
    // when the button goes.
    const QObject *m_target;
    QPointer<QPushButton> m_button;
    std::optional<Icon> m_icon;
    QColor m_iconColor;
};

} // namespace

QString AccountButtonStyle::styleSheet() const
{
    switch (kind) {
    case Kind::outlined:
        return {};
    case Kind::dangerOutlined:
        // Hover and pressed tint the ground with the text colour at alpha 14 and 28. The focus
        // border is that colour darkened by a factor of 1.6, which takes a brightness of 240 to
        // 150.
        return QStringLiteral("QPushButton { color: %1; border-color: %1; background-color: %2; }"
                              "QPushButton:hover { background-color: %3; }"
                              "QPushButton:pressed { background-color: %4; }"
                              "QPushButton:focus { border-color: %5; }"
                              "QPushButton:disabled { color: %6; border-color: %7; background-color: %2; }")
            .arg(sheetColor(foreground), sheetColor(background), sheetColor(withAlpha(foreground, 14)),
                 sheetColor(withAlpha(foreground, 28)), sheetColor(foreground.darker(160)),
                 sheetColor(withAlpha(foreground, opacityAlpha(0.58))),
                 sheetColor(withAlpha(border, opacityAlpha(0.32))));
    case Kind::tonal:
        // The border takes the colour of the ground in each state but focus, where it takes the
        // text colour and so becomes visible.
        return QStringLiteral("QPushButton { color: %1; border-color: %2; background-color: %2; }"
                              "QPushButton:hover { background-color: %3; border-color: %3; }"
                              "QPushButton:pressed { background-color: %4; border-color: %4; }"
                              "QPushButton:focus { border-color: %1; }"
                              "QPushButton:disabled { color: %5; border-color: %6; background-color: %6; }")
            .arg(sheetColor(foreground), sheetColor(background),
                 sheetColor(blend(background, foreground, 0.08)),
                 sheetColor(blend(background, foreground, 0.16)), sheetColor(colors::hint),
                 sheetColor(colors::line));
    }
    return {};
}

void AccountButtonStyle::applyTo(QPushButton *button, std::optional<Icon> icon) const
{
    if (!button)
        return;
    setButtonVariant(button, variant);
    button->setMinimumHeight(kMinimumHeight);
    // Only the horizontal policy changes; the vertical one stays as the button had it.
    QSizePolicy policy = button->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    button->setSizePolicy(policy);
    // An outlined style gives an empty sheet, which clears the rules of an earlier look.
    const QString sheet = styleSheet();
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
    if (icon) {
        // An outlined style leaves its foreground invalid, so its icon is drawn in ink.
        const QColor color = foreground.isValid() ? foreground : colors::ink;
        button->setIcon(kitIcon(*icon, color));
        button->setIconSize(QSize(18, 18));
    }
    // A restyled button drops the follower of an earlier tonal look.
    delete button->findChild<QObject *>(kFollowerName, Qt::FindDirectChildrenOnly);
    if (kind == Kind::tonal) {
        // TonalFollower has no Q_OBJECT macro, so the lookup above finds it by this name as a
        // plain QObject.
        auto *follower = new TonalFollower(button, icon);
        follower->setObjectName(kFollowerName);
        follower->apply();
    }
}

AccountButtonStyle accountOutlinedButtonStyle()
{
    AccountButtonStyle style;
    style.kind = AccountButtonStyle::Kind::outlined;
    style.variant = ButtonVariant::outlined;
    return style;
}

AccountButtonStyle accountDangerOutlinedButtonStyle()
{
    AccountButtonStyle style;
    style.kind = AccountButtonStyle::Kind::dangerOutlined;
    style.variant = ButtonVariant::outlined;
    style.foreground = colors::destructiveRed;
    style.border = colors::destructiveRed;
    style.background = colors::white;
    return style;
}

AccountButtonStyle accountTonalButtonStyle(const QWidget *context)
{
    const PrimaryTones tones = themePrimaryTones(context);
    AccountButtonStyle style;
    style.kind = AccountButtonStyle::Kind::tonal;
    style.variant = ButtonVariant::filled;
    style.foreground = tones.dark;
    style.background = tones.light;
    style.border = tones.light;
    return style;
}

} // namespace torvana
