/*
 * Draws the kinds of business as selectable cards and lays them out in one or two columns. The
 * container makes a card for each option and owns the selection: a click is handed to the
 * callback, and the marked card changes when setSelectedId is called. A card measures its wrapped
 * texts for a given width, and paints with the same measurements, so the height it asks for fits
 * what it draws. Resizing the container picks the number of columns, and the grid is rebuilt only
 * when that number changes.
 */
#include "company/company_business_type_cards.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace torvana {

namespace {

constexpr int kBusinessCardPadding = 12;
constexpr int kBusinessCardTile = 36;
constexpr int kBusinessCardGap = 12;
constexpr int kBusinessCardCheck = 20;
// Container width from which two columns are used: 559 gives one, 560 gives two.
constexpr int kBusinessCardsTwoColumns = 560;
const QColor kBusinessCardSelectedFill{0xEA, 0xF1, 0xFF};

Icon businessTypeCardIcon(const QString &id)
{
    if (id == QLatin1String("og") || id == QLatin1String("kg"))
        return Icon(IconKind::document);
    if (id == QLatin1String("verein") || id == QLatin1String("sonstiges"))
        return Icon(IconKind::receipt);
    if (id == QLatin1String("ag"))
        return Icon(IconKind::euro);
    return Icon(IconKind::business);
}

QFont businessCardTitleFont()
{
    return kitFont(15, 700);
}

QFont businessCardSubtitleFont()
{
    return kitFont(13, 400);
}

} // namespace

CompanyBusinessTypeCard::CompanyBusinessTypeCard(const CompanyBusinessTypeOption &option, QWidget *parent)
    : QAbstractButton(parent), m_option(option)
{
    setObjectName(QStringLiteral("company-business-type-") + option.id);
    setCheckable(true);
    // The container sets the check on each card itself, so the buttons must not switch one another
    // off.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(option.title);
    setAccessibleDescription(option.subtitle);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Needed so that the layout asks heightForWidth: a narrow card wraps its texts into more lines
    // and has to grow.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CompanyBusinessTypeCard::setSelected(bool selected)
{
    // setSelectedId runs over all the cards, so those whose state stays the same skip the repaint.
    if (isChecked() == selected)
        return;
    setChecked(selected);
    update();
}

int CompanyBusinessTypeCard::textWidth(int width) const
{
    // What is left beside the paddings, the icon tile, the two gaps and the check. For a width of
    // 280 that is 280 - 24 - 36 - 24 - 20 = 176. The room for the check is kept on unselected
    // cards too, so selecting one does not wrap its text anew. The floor of 40 keeps the text
    // rectangle valid for tiny widths.
    return std::max(40, width - 2 * kBusinessCardPadding - kBusinessCardTile - 2 * kBusinessCardGap -
                            kBusinessCardCheck);
}

int CompanyBusinessTypeCard::heightForWidth(int width) const
{
    const int text = textWidth(width);
    const QFontMetrics title(businessCardTitleFont());
    const QFontMetrics subtitle(businessCardSubtitleFont());
    // The rectangle's height of 1000 is just ample room for measuring; the result is the height of
    // the wrapped lines.
    const int titleHeight =
        title.boundingRect(QRect(0, 0, text, 1000), Qt::TextWordWrap, m_option.title).height();
    const int subtitleHeight =
        subtitle.boundingRect(QRect(0, 0, text, 1000), Qt::TextWordWrap, m_option.subtitle).height();
    // The 2 is the gap between title and subtitle, as in paintEvent. Texts of 18 and 16 need 18 +
    // 2 + 16 + 24 = 60 and get the minimum of 64; texts of 18 and 32 get 76.
    return std::max(64, titleHeight + 2 + subtitleHeight + 2 * kBusinessCardPadding);
}

QSize CompanyBusinessTypeCard::sizeHint() const
{
    return QSize(280, heightForWidth(280));
}

QSize CompanyBusinessTypeCard::minimumSizeHint() const
{
    return QSize(160, 64);
}

void CompanyBusinessTypeCard::paintEvent(QPaintEvent *)
{
    const PrimaryTones tones = themePrimaryTones(this);
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = selected ? 1.5 : 1.0;
    // Moved in by half the pen's width, because the pen is centred on the outline and its outer
    // half would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(selected ? tones.primary : colors::fieldBorder, border));
    painter.setBrush(selected ? kBusinessCardSelectedFill : QColor(Qt::white));
    painter.drawRoundedRect(box, 12, 12);
    // The focus ring comes on top of the normal border, so a card can show focus and selection at
    // once.
    if (hasFocus()) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

    const QRectF tile(kBusinessCardPadding, (height() - kBusinessCardTile) / 2.0, kBusinessCardTile,
                      kBusinessCardTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? tones.primary : colors::lightTint);
    painter.drawRoundedRect(tile, 10, 10);
    paintIcon(painter, businessTypeCardIcon(m_option.id), tile.adjusted(8, 8, -8, -8),
              selected ? QColor(Qt::white) : tones.primary);

    const int left = kBusinessCardPadding + kBusinessCardTile + kBusinessCardGap;
    const int text = textWidth(width());
    const QFontMetrics titleMetrics(businessCardTitleFont());
    const QFontMetrics subtitleMetrics(businessCardSubtitleFont());
    // Must measure with the same fonts, width and flags as heightForWidth, or the texts would no
    // longer fit the height the card was given.
    const int titleHeight =
        titleMetrics.boundingRect(QRect(0, 0, text, 1000), Qt::TextWordWrap, m_option.title).height();
    const int subtitleHeight =
        subtitleMetrics.boundingRect(QRect(0, 0, text, 1000), Qt::TextWordWrap, m_option.subtitle).height();
    // Centres the two texts as one block: at a height of 76 with texts of 18 and 32 the title
    // starts at (76 - 18 - 2 - 32) / 2 = 12.
    const int top = (height() - titleHeight - 2 - subtitleHeight) / 2;
    painter.setFont(businessCardTitleFont());
    painter.setPen(colors::ink);
    painter.drawText(QRect(left, top, text, titleHeight), Qt::TextWordWrap, m_option.title);
    painter.setFont(businessCardSubtitleFont());
    painter.setPen(colors::muted);
    painter.drawText(QRect(left, top + titleHeight + 2, text, subtitleHeight), Qt::TextWordWrap,
                     m_option.subtitle);

    if (selected) {
        const QRectF check(width() - kBusinessCardPadding - kBusinessCardCheck,
                           (height() - kBusinessCardCheck) / 2.0, kBusinessCardCheck, kBusinessCardCheck);
        paintIcon(painter, Icon(IconKind::checkCircleFilled), check, tones.primary);
    }
}

CompanyBusinessTypeCards::CompanyBusinessTypeCards(
    const QString &selectedId, std::function<void(const CompanyBusinessTypeOption &)> onSelected,
    QWidget *parent)
    : QWidget(parent), m_selectedId(selectedId), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("company-business-types"));
    setAccessibleName(QStringLiteral("Unternehmensart auswählen"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    for (const CompanyBusinessTypeOption &option : companyBusinessTypeOptions()) {
        auto *card = new CompanyBusinessTypeCard(option, this);
        card->setSelected(option.id == selectedId);
        // A click on the card that is already chosen is reported as well; the callback has to cope
        // with the repetition.
        connect(card, &QAbstractButton::clicked, this, [card, onSelected] {
            // The card shows the selection it is given, not its own toggling.
            card->setChecked(!card->isChecked());
            if (onSelected)
                onSelected(card->option());
        });
        m_cards.append(card);
    }
    // m_columns starts at 0, so this first call gets past the early return and fills the grid.
    arrange(1);
}

void CompanyBusinessTypeCards::setSelectedId(const QString &id)
{
    // Does not call onSelected, so the owner can set the selection from inside that callback
    // without a loop. An id that no card has leaves every card unmarked.
    m_selectedId = id;
    for (CompanyBusinessTypeCard *card : m_cards)
        card->setSelected(card->option().id == id);
}

CompanyBusinessTypeCard *CompanyBusinessTypeCards::card(const QString &id) const
{
    for (CompanyBusinessTypeCard *card : m_cards) {
        if (card->option().id == id)
            return card;
    }
    // Callers must expect null for an id without a card.
    return nullptr;
}

void CompanyBusinessTypeCards::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Taking a card out of the grid does not delete it; it stays a child of this widget and is
    // placed again below.
    for (CompanyBusinessTypeCard *card : m_cards)
        m_grid->removeWidget(card);
    // Fills row by row: with two columns the card at index 3 goes to row 3 / 2 = 1, column 3 % 2 =
    // 1.
    for (int index = 0; index < m_cards.size(); ++index)
        m_grid->addWidget(m_cards[index], index / columns, index % columns);
    // The second column's stretch goes back to 0 for a single column, or the empty column would
    // still claim half of the width.
    for (int column = 0; column < 2; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}

void CompanyBusinessTypeCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= kBusinessCardsTwoColumns ? 2 : 1);
}

} // namespace torvana
