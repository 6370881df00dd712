/*
 * Draws a service template as a card with name, price, detail line and unit phrase, plus an
 * optional actions button. The constructor turns the JSON into label texts; the positions come
 * from arrange() alone. That method runs in two modes: heightForWidth() and sizeHint() use it to
 * measure, resizeEvent() to place the children. Both modes share the same arithmetic, so the
 * height promised to the parent layout matches what is drawn.
 */
#include "company/service_template_tile.h"

#include "company/catalogue_rules.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/document_title_amount.h"
#include "kit/icons.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QRegularExpression>
#include <QToolButton>

namespace torvana {

namespace {

constexpr int kTilePaddingX = 16;
constexpr int kTilePaddingY = 14;
constexpr int kTileMinHeight = 72;
constexpr int kTileActionsSize = 40;
constexpr int kTileGap = 12;

// Changes the label only when needed: a change asks the layout again.
void tileTextMode(TextLabel *label, bool wrap, int lines)
{
    if (label->wordWrap() != wrap)
        label->setWrapping(wrap);
    if (label->maxLines() != lines)
        label->setMaxLines(lines);
}

} // namespace

// Reads all texts once at construction, so the editor's preview makes a new tile for each change.
// A blank name becomes "Leistung" on the card, in the button's label and in the accessible name.
ServiceTemplateTile::ServiceTemplateTile(const QJsonObject &serviceTemplate, std::function<void()> onTap,
                                         std::function<void()> onActions, bool showActions, QWidget *parent)
    : Card(parent)
{
    setElevated(false);
    const QString trimmedName = asString(serviceTemplate.value(QStringLiteral("name"))).trimmed();
    const QString name = trimmedName.isEmpty() ? QStringLiteral("Leistung") : trimmedName;
    const QString price = formatMoney(serviceTemplate.value(QStringLiteral("unitPrice")));
    const QString phrase = ServiceTemplateCatalogue::unitPhrase(serviceTemplate);
    const QString detail = detailLine(serviceTemplate);

    m_name = new TextLabel(name, this);
    m_name->setObjectName(QStringLiteral("service-template-tile-name"));
    m_name->setTextFont(15, 700);
    m_name->setTextColor(colors::ink);
    m_name->setWrapping(true);
    m_name->setMaxLines(2);
    m_price = new TextLabel(price, this);
    m_price->setObjectName(QStringLiteral("service-template-tile-price"));
    m_price->setTextFont(15, 700);
    m_price->setTextColor(colors::ink);
    m_price->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_price->setWrapping(false);
    m_detail = new TextLabel(detail, this);
    m_detail->setObjectName(QStringLiteral("service-template-tile-detail"));
    m_detail->setTextFont(13, 400);
    m_detail->setTextColor(colors::muted);
    // An empty detail is hidden here, and arrange() skips it by testing the text.
    m_detail->setVisible(!detail.isEmpty());
    m_phrase = new TextLabel(phrase, this);
    m_phrase->setObjectName(QStringLiteral("service-template-tile-unit"));
    m_phrase->setTextFont(13, 600);
    m_phrase->setTextColor(colors::muted);
    m_phrase->setWrapping(false);
    m_phrase->setMaxLines(1);
    m_phrase->setAlignment(Qt::AlignRight | Qt::AlignTop);

    if (showActions) {
        m_actions = new QToolButton(this);
        // The id keeps the buttons of several tiles apart by object name.
        m_actions->setObjectName(QStringLiteral("service-template-actions-") +
                                 QString::number(asInt(serviceTemplate.value(QStringLiteral("id")))));
        const QString label = QStringLiteral("Aktionen für ") + name;
        m_actions->setToolTip(plainToolTip(label));
        m_actions->setAccessibleName(label);
        m_actions->setIcon(kitIcon(IconKind::moreHorizontal, colors::muted));
        m_actions->setIconSize(QSize(22, 22));
        m_actions->setFixedSize(kTileActionsSize, kTileActionsSize);
        m_actions->setAutoRaise(true);
        m_actions->setCursor(Qt::PointingHandCursor);
        connect(m_actions, &QToolButton::clicked, this, [onActions] {
            // Calling an empty std::function throws, so a tile may show the button without a
            // callback.
            if (onActions)
                onActions();
        });
    }
    if (onTap)
        setOnTap(std::move(onTap));

    // Gives the whole card one spoken text in reading order, with the detail last and only when
    // there is one.
    QStringList spoken = {name, price, phrase};
    if (!detail.isEmpty())
        spoken.append(detail);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // The height follows from the width, so the parent layout must ask heightForWidth() and may
    // not stretch the card.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Joins code and description, leaving out empty parts so no stray separator appears. Line breaks
// in the description become single spaces: "A1" and "Beratung\nvor Ort" give "A1 · Beratung vor
// Ort".
QString ServiceTemplateTile::detailLine(const QJsonObject &serviceTemplate)
{
    QStringList parts;
    const QString code = asString(serviceTemplate.value(QStringLiteral("serviceCode"))).trimmed();
    const QString description = asString(serviceTemplate.value(QStringLiteral("description"))).simplified();
    for (const QString &part : {code, description}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

bool ServiceTemplateTile::isNarrowAt(int width) const
{
    return documentCardIsNarrow(width);
}

// Computes the height for a width and, with apply set, also places the children. A narrow card
// stacks all texts; a wide one has name and price on the first line, detail and unit phrase on the
// second.
int ServiceTemplateTile::arrange(int width, bool apply)
{
    const QRect surface = surfaceRect().isValid() && apply ? surfaceRect() : QRect(0, 0, width, 0);
    const int left = surface.left() + kTilePaddingX;
    const int actionsWidth = m_actions ? kTileActionsSize + 4 : 0;
    // The button takes 44 with its gap, so a width of 360 leaves 284 for text, or 328 without a
    // button. The floor of 40 keeps the widths usable on a tiny card.
    const int textWidth = std::max(40, width - 2 * kTilePaddingX - actionsWidth);
    int y = kTilePaddingY;
    const bool hasDetail = !m_detail->text().isEmpty();
    if (isNarrowAt(width)) {
        // Set when measuring too, because the label's height depends on its wrapping mode.
        tileTextMode(m_detail, true, 2);
        QList<TextLabel *> stack = {m_name, m_price};
        if (hasDetail)
            stack.append(m_detail);
        stack.append(m_phrase);
        if (apply) {
            m_price->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_phrase->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        for (int i = 0; i < stack.size(); ++i) {
            if (i > 0)
                y += 2;
            const int height = stack.at(i)->heightForWidth(textWidth);
            if (apply)
                stack.at(i)->setGeometry(left, surface.top() + y, textWidth, height);
            y += height;
        }
    } else {
        tileTextMode(m_detail, false, 1);
        // The price gets its natural width but at most half the line. With 600 for text and a
        // price of 80, the name has 600 - 80 - 12 = 508.
        const int priceWidth = std::min(m_price->sizeHint().width(), textWidth / 2);
        const int nameWidth = textWidth - priceWidth - kTileGap;
        const int nameHeight = m_name->heightForWidth(nameWidth);
        const int priceHeight = m_price->sizeHint().height();
        if (apply) {
            m_price->setAlignment(Qt::AlignRight | Qt::AlignTop);
            m_phrase->setAlignment(Qt::AlignRight | Qt::AlignTop);
            m_name->setGeometry(left, surface.top() + y, nameWidth, nameHeight);
            m_price->setGeometry(left + textWidth - priceWidth, surface.top() + y, priceWidth, priceHeight);
        }
        // The taller of the two decides, so a name on two lines pushes the second line down.
        y += std::max(nameHeight, priceHeight) + 4;
        // The unit phrase takes at most 40 % of the line.
        const int phraseWidth = std::min(m_phrase->sizeHint().width(), int(textWidth * 0.4));
        // With 600 for text the phrase takes at most 240, which leaves the detail at least 348.
        const int detailWidth = textWidth - phraseWidth - kTileGap;
        const int lineHeight = std::max(m_detail->sizeHint().height(), m_phrase->sizeHint().height());
        if (apply) {
            if (hasDetail)
                m_detail->setGeometry(left, surface.top() + y, detailWidth, lineHeight);
            m_phrase->setGeometry(left + textWidth - phraseWidth, surface.top() + y, phraseWidth, lineHeight);
        }
        y += lineHeight;
    }
    y += kTilePaddingY;
    // Short content keeps the minimum height and stays at the top, with the spare room below it.
    const int height = std::max(kTileMinHeight, y);
    // Placed last because centring needs the final height: on a card of 72 the button starts at
    // 16. It ends 8 before the right edge, half the normal padding.
    if (apply && m_actions)
        m_actions->move(surface.left() + width - kTilePaddingX / 2 - kTileActionsSize,
                        surface.top() + (height - kTileActionsSize) / 2);
    return height;
}

QSize ServiceTemplateTile::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QSize ServiceTemplateTile::minimumSizeHint() const
{
    return QSize(120, kTileMinHeight);
}

int ServiceTemplateTile::heightForWidth(int width) const
{
    // The cast is needed because arrange() also places children. With apply false it moves
    // nothing, though it may switch the detail label's wrapping.
    return const_cast<ServiceTemplateTile *>(this)->arrange(width, false);
}

void ServiceTemplateTile::resizeEvent(QResizeEvent *event)
{
    // Card handles the resize first, before arrange() asks it for surfaceRect().
    Card::resizeEvent(event);
    arrange(width(), true);
}

} // namespace torvana
