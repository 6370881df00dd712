/*
 * Builds the cards and texts that the detail pages of both document kinds fill in. Each builder
 * parents its widgets to the given parent, derives their object names from the keys and returns
 * the layout that the page goes on filling. No builder adds its result to a layout of the parent,
 * so the caller has to place it.
 */
#include "documents/document_detail_views.h"

#include "kit/card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

TextLabel *documentDetailText(const QString &value, double size, int weight, const QColor &color, QWidget *parent,
                              const QString &key)
{
    auto *label = new TextLabel(value, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

DocumentSummaryCard documentSummaryCard(const QString &keyPrefix, const QColor &statusColor, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(keyPrefix + QStringLiteral("-summary-card"));
    auto *column = new QVBoxLayout(card);
    const QMargins padding = adaptiveCardPadding(card);
    // The top margin is zero so that the status strip touches the card's upper edge. The top
    // padding follows as spacing below the strip, which leaves the content as far from the strip
    // as the padding asks.
    column->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
    column->setSpacing(0);
    auto *strip = new QWidget(card);
    strip->setObjectName(keyPrefix + QStringLiteral("-status-bar"));
    strip->setFixedHeight(4);
    strip->setStyleSheet(QStringLiteral("background: %1; border-bottom-left-radius: 2px; "
                                        "border-bottom-right-radius: 2px;")
                             .arg(statusColor.name()));
    column->addWidget(strip);
    column->addSpacing(padding.top());
    return {card, column};
}

DocumentAmountPanel documentAmountPanel(const QString &key, const QString &keyPrefix, const QString &caption,
                                        const QString &gross, bool wrapGross, QWidget *parent)
{
    auto *box = new Card(parent);
    box->setObjectName(key);
    // The panel sits inside another card's content, so it is set apart by tint and border and not
    // by elevation.
    box->setElevated(false);
    box->setFill(withAlpha(colors::primary, 18));
    // The border uses the fill's colour at a higher alpha, 40 against 18, so that the edge stands
    // out from the tint.
    box->setBorder(withAlpha(colors::primary, 40));
    box->setRadius(14);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    column->addWidget(documentDetailText(caption, 12, 700, colors::darkTone, box));
    TextLabel *amount =
        documentDetailText(gross, 30, 700, colors::ink, box, keyPrefix + QStringLiteral("-gross-amount"));
    // documentDetailText has already switched wrapping on. The wrapping case therefore only limits
    // the lines, while the other has to switch it off again.
    if (wrapGross)
        amount->setMaxLines(2);
    else
        amount->setWrapping(false);
    column->addWidget(amount);
    return {box, column};
}

QGridLayout *documentFactsGrid(const QString &keyPrefix, int spacing, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(keyPrefix + QStringLiteral("-facts"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Equal stretch divides the width evenly, and a column without a tile still takes its share.
    for (int c = 0; c < 4; ++c)
        layout->setColumnStretch(c, 1);
    return layout;
}

DocumentHandsetStatusCard documentHandsetStatusCard(const QString &keyPrefix, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(keyPrefix + QStringLiteral("-status-card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // Created without a parent on purpose: addLayout below hands the row to the column, which owns
    // it from then on.
    auto *pills = new QHBoxLayout();
    pills->setSpacing(6);
    column->addLayout(pills);
    return {card, column, pills};
}

} // namespace torvana
