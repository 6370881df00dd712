/*
 * Lays out and paints the small widgets of the offer screens: an action bar, two kinds of note, an
 * offer line and a total. Constructors build the child widgets once. The bar and the total
 * additionally choose between a horizontal and a vertical arrangement on each resize and remember
 * the current one, so that the layout changes only when the choice does. Buttons handed in are
 * reparented and so belong to the widget from then on.
 */
#include "offers/offer_handset_controls.h"

#include "kit/document_title_amount.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace torvana {

namespace {

// Compared with the width after division by the text scale, not with raw pixels.
constexpr int kOfferBarStackBelow = 330;

// The platform's text scale, at least 1: smaller text never widens the room.
double offerControlsTextScale()
{
    // A scale of 0.8 therefore counts as 1.
    return std::max(1.0, DisplaySettings::instance().textScale());
}

// Wrapping is on by default here; callers with short values that must stay on one line turn it off
// afterwards.
TextLabel *offerControlText(const QString &value, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(value, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

} // namespace

// ---------------------------------------------------------------- OfferActionBar

OfferActionBar::OfferActionBar(QWidget *primary, QWidget *secondary, std::optional<int> maxWidth,
                               QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(0);
    m_inner = new QWidget(this);
    if (maxWidth)
        m_inner->setMaximumWidth(*maxWidth);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, m_inner);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    // The secondary button may be null and is then skipped. The height is only ever raised: a
    // button with a minimum of 40 gets 48, one with 56 keeps 56.
    for (QWidget *button : {m_primary, m_secondary})
        if (button) {
            button->setParent(m_inner);
            button->setMinimumHeight(std::max(48, button->minimumHeight()));
        }
    // The stretches have factor 0 and the inner widget 1, so the inner widget takes the width
    // first and only what exceeds its maximum goes to the two sides.
    outer->addStretch(0);
    outer->addWidget(m_inner, 1);
    outer->addStretch(0);
    place();
}

bool OfferActionBar::stacksAt(int width) const
{
    // At a text scale of 1.3, a width of 400 counts as about 307 and stacks, while at scale 1 it
    // stays side by side. Exactly 330 does not stack, and neither does a bar without a secondary
    // button.
    return m_secondary && width / offerControlsTextScale() < kOfferBarStackBelow;
}

void OfferActionBar::place()
{
    // The 32 are the left and right margins of 16 each, used while the inner widget has no width
    // of its own.
    const int width = m_inner->width() > 0 ? m_inner->width() : std::max(0, this->width() - 32);
    const bool stacked = stacksAt(width);
    // Spares a rebuild on resizes that keep the arrangement. The count check lets the first call
    // through, when m_stacked already equals the result but the row is still empty.
    if (stacked == m_stacked && m_row->count() > 0)
        return;
    m_stacked = stacked;
    // takeAt hands over the layout item, which must be deleted here. The buttons themselves are
    // not deleted; they remain children of m_inner and are added again below.
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    if (!m_secondary) {
        m_row->addWidget(m_primary, 1);
        return;
    }
    if (stacked) {
        m_row->setDirection(QBoxLayout::TopToBottom);
        m_row->addWidget(m_primary);
        // Undoes the limits of the side by side arrangement. Without a reset of both policy and
        // maximum width, the stacked secondary button would stay as narrow as before.
        m_secondary->setSizePolicy(QSizePolicy::Preferred, m_secondary->sizePolicy().verticalPolicy());
        m_row->addWidget(m_secondary);
        m_secondary->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_row->setDirection(QBoxLayout::LeftToRight);
        // The secondary takes what it needs (at most half), the primary the rest.
        m_secondary->setSizePolicy(QSizePolicy::Maximum, m_secondary->sizePolicy().verticalPolicy());
        // The secondary stands on the left here, whereas the stacked arrangement puts the primary
        // first, on top.
        m_row->addWidget(m_secondary, 0);
        m_row->addWidget(m_primary, 1);
    }
}

void OfferActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    // Comes after place because it depends on the new m_stacked. An inner width of 400 caps the
    // secondary at 200, and the lower bound of 1 keeps a very narrow bar from setting 0.
    if (m_secondary && !m_stacked)
        m_secondary->setMaximumWidth(std::max(1, m_inner->width() / 2));
}

void OfferActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    // Painted after the white fill, which would otherwise cover this line.
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

// ---------------------------------------------------------------- OfferInlineNote

OfferInlineNote::OfferInlineNote(const QString &title, const QString &message, Icon icon, QPushButton *action,
                                 QWidget *parent)
    : QWidget(parent), m_action(action)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto *mark = new IconView(icon, 20, colors::primary, this);
    mark->setAccessibleName(QString());
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    // Without a title no label is created, m_title stays null for callers of titleLabel, and the
    // message takes the stronger ink colour.
    if (!title.isEmpty()) {
        m_title = offerControlText(title, 14, 700, colors::ink, this);
        m_title->setObjectName(QStringLiteral("offer-note-title"));
        column->addWidget(m_title);
    }
    m_message = offerControlText(message, 13, 400, title.isEmpty() ? colors::ink : colors::muted, this);
    m_message->setObjectName(QStringLiteral("offer-note-message"));
    column->addWidget(m_message);
    if (m_action) {
        m_action->setParent(this);
        column->addWidget(m_action, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void OfferInlineNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The one pixel pen is centred on the path, so half of it falls outside. With the inset of 0.5
    // a widget 100 wide has its path from 0.5 to 99.5 and its border from 0 to 100, with nothing
    // cut off.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, colors::tile);
    painter.setPen(QPen(colors::tintBorder, 1));
    painter.drawPath(path);
}

// ---------------------------------------------------------------- OfferDeadlineNote

OfferDeadlineNote::OfferDeadlineNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(new IconView(IconKind::schedule, 16, colors::warningIcon, this), 0, Qt::AlignTop);
    m_text = offerControlText(text, 13, 600, colors::warningInk, this);
    m_text->setObjectName(QStringLiteral("offer-deadline-note"));
    row->addWidget(m_text, 1);
}

// ---------------------------------------------------------------- OfferLineRow

OfferLineRow::OfferLineRow(int position, const QString &title, const QString &amount, const QString &summary,
                           const QString &subtitle, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 10);
    column->setSpacing(6);
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    auto *number = offerControlText(QString::number(position), 12, 700, colors::muted, this);
    number->setWrapping(false);
    number->setAccessibleName(QString());
    number->setObjectName(QStringLiteral("offer-line-position"));
    // The minimum width keeps the titles of neighbouring rows aligned while the numbers are
    // narrower than this.
    number->setMinimumWidth(18);
    row->addWidget(number, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(3);
    // A title of spaces alone also gets the placeholder.
    m_titleAmount = new DocumentTitleAmount(
        title.trimmed().isEmpty() ? QStringLiteral("Ohne Bezeichnung") : title, amount, std::nullopt, this);
    texts->addWidget(m_titleAmount);
    if (!subtitle.isEmpty()) {
        m_subtitle = offerControlText(subtitle, 13, 400, colors::muted, this);
        m_subtitle->setObjectName(QStringLiteral("offer-line-subtitle"));
        texts->addWidget(m_subtitle);
    }
    m_summary = offerControlText(summary, 13, 400, colors::muted, this);
    m_summary->setObjectName(QStringLiteral("offer-line-summary"));
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    column->addLayout(row);
    // The container exists only if there are buttons, so a row without them gets no extra spacing.
    // The stretch in front moves the buttons to the right edge.
    if (!actions.isEmpty()) {
        auto *buttons = new QWidget(this);
        buttons->setObjectName(QStringLiteral("offer-line-actions"));
        auto *line = new QHBoxLayout(buttons);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addStretch(1);
        for (QWidget *action : actions) {
            action->setParent(buttons);
            line->addWidget(action);
        }
        column->addWidget(buttons);
    }
}

void OfferLineRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rule lies within the top margin of 12 and so does not touch the content.
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

// ---------------------------------------------------------------- OfferTotalLine

OfferTotalLine::OfferTotalLine(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_label = offerControlText(label, 15, 700, colors::ink, this);
    m_label->setObjectName(QStringLiteral("offer-total-label"));
    m_value = offerControlText(value, 18, 700, colors::ink, this);
    m_value->setObjectName(QStringLiteral("offer-total-value"));
    m_value->setWrapping(false);
    m_row->addWidget(m_label, 1);
    m_row->addWidget(m_value, 0, Qt::AlignRight);
}

void OfferTotalLine::place()
{
    // Text widths, spacing and a reserve of 4 are added up. With a label of 120 and a value of 90
    // the need is 120 + 90 + 8 + 4 = 222, so the row stays on one line at 222 and wraps at 221. A
    // width of 0 never counts as too narrow.
    const int need = m_label->fontMetrics().horizontalAdvance(m_label->text()) +
                     m_value->fontMetrics().horizontalAdvance(m_value->text()) + m_row->spacing() + 4;
    const bool wrapped = width() > 0 && need > width();
    if (wrapped == m_wrapped)
        return;
    m_wrapped = wrapped;
    // Changing the direction is enough, since the label comes first in both arrangements; the
    // items need not be taken out and added again.
    m_row->setDirection(wrapped ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void OfferTotalLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This is the only call of place, so the arrangement is measured anew with each resize and
    // starts out as one line.
    place();
}

} // namespace torvana
