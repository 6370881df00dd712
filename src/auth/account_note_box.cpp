/*
 * Lays out a note's texts and button as child widgets and paints its frame and icon by hand. A
 * spacer item holds the icon's place in the layout, and painting reads that place back, so the two
 * cannot drift apart. The text colour is set once at construction, while ground, border and icon
 * colours are looked up again at each paint.
 */
#include "auth/account_note_box.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr double kRadius = 10;
constexpr int kIconSize = 20;

TextLabel *noteText(const QString &text, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(14, weight);
    label->setTextColor(color);
    label->setLineHeight(1.35);
    return label;
}

} // namespace

AccountNoteBox::AccountNoteBox(AccountNoteTone tone, const QString &title, const QString &text,
                               std::optional<AuthIconView::Kind> icon, QWidget *button, QWidget *parent)
    : QWidget(parent), m_tone(tone), m_icon(icon.value_or(accountNoteDefaultIcon(tone))),
      m_iconSlot(new QSpacerItem(kIconSize, kIconSize, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      m_button(button)
{
    setObjectName(QStringLiteral("account-note-box"));
    const AccountToneColors look = toneColors();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    // The icon only repeats what the text says: it is painted, not a control that
    // assistive technology would meet. Box layouts put no spacing beside a spacer item,
    // so the gap is spelled out.
    row->addSpacerItem(m_iconSlot);
    row->addSpacing(10);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        m_title = noteText(title, 700, look.text, this);
        m_title->setObjectName(QStringLiteral("account-note-title"));
        column->addWidget(m_title);
        column->addSpacing(2);
    }
    m_text = noteText(text, 400, look.text, this);
    m_text->setObjectName(QStringLiteral("account-note-text"));
    column->addWidget(m_text);
    if (m_button) {
        column->addSpacing(8);
        // Left alignment keeps the button at its own width instead of stretching it across the
        // column.
        column->addWidget(m_button, 0, Qt::AlignLeft);
    }
    // The column has no parent widget until it joins the row; at this point a button passed in
    // without a parent becomes a child of this box.
    row->addLayout(column, 1);
}

AccountToneColors AccountNoteBox::toneColors() const
{
    return accountNoteToneColors(m_tone, this);
}

QRect AccountNoteBox::iconRect() const
{
    // The row may stretch the slot to its full height, so only the top left corner is taken from
    // it. The icon stays square and level with the top of the text.
    return QRect(m_iconSlot->geometry().topLeft(), QSize(kIconSize, kIconSize));
}

void AccountNoteBox::paintEvent(QPaintEvent *)
{
    // Read at paint time: the info tone follows the theme's primary colour.
    const AccountToneColors look = toneColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(look.ground);
    // A one-pixel pen is centred on its path: moving the path in by 0.5 keeps the whole stroke
    // inside the widget, and radius 9.5 there gives 10 at the outer edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    if (const auto *kit = std::get_if<IconKind>(&m_icon))
        paintIcon(painter, *kit, iconRect(), look.icon);
    else
        paintAuthIcon(painter, std::get<AuthIcon>(m_icon), iconRect(), look.icon);
}

} // namespace torvana
