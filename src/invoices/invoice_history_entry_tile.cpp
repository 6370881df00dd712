/*
 * Turns one invoice history entry into a row with an event icon and a text card. The constructor
 * reads the entry's JSON, settles the paid and dunning flags, and builds child widgets whose title
 * and description pass through the link matcher to become clickable text. paintEvent later draws
 * the card's background and the line towards the next entry from the geometry the layout gave
 * those children. Clicks on links and on the related document's button end in the same callback,
 * which may be empty.
 */
#include "invoices/invoice_history_entry_tile.h"

#include "activity/activity_icons.h"
#include "core/json_readers.h"
#include "invoices/invoice_history_rules.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/linked_text_view.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kTitleInk{0x08, 0x13, 0x31};
const QColor kDunningInk{0x5F, 0x4A, 0x18};
const QColor kDescriptionInk{0x46, 0x53, 0x6F};
const QColor kDunningFill{0xFF, 0xF5, 0xDF};
// fromRgba reads the value as AARRGGBB, so the leading 47 is the alpha: 71 of 255, about 28
// percent opaque.
const QColor kAmberEdge = QColor::fromRgba(0x47C29A45);

Icon eventIcon(const QJsonObject &entry)
{
    // The switch has no default label, so a compiler can warn when a new event kind gets no case
    // here. The kind "other" leaves the switch and takes the history icon below.
    switch (invoiceHistoryEvent(entry)) {
    case InvoiceHistoryEvent::paid:
        return IconKind::checkCircle;
    case InvoiceHistoryEvent::created:
        return ActivityIcon::pageAdd;
    case InvoiceHistoryEvent::updated:
        return ActivityIcon::notePen;
    case InvoiceHistoryEvent::statusChanged:
        return AreaIcon::flag;
    case InvoiceHistoryEvent::locked:
        return ActivityIcon::lockClosed;
    case InvoiceHistoryEvent::unlocked:
        return ActivityIcon::lockOpen;
    case InvoiceHistoryEvent::emailSent:
        return IconKind::send;
    case InvoiceHistoryEvent::emailDeliveryUpdated:
        return ActivityIcon::mailCheck;
    case InvoiceHistoryEvent::paymentStatusChanged:
        return AreaIcon::banknote;
    case InvoiceHistoryEvent::dunningSent:
        return ActivityIcon::bellAlert;
    case InvoiceHistoryEvent::creditNoteCreated:
        return IconKind::receipt;
    case InvoiceHistoryEvent::other:
        break;
    }
    return ActivityIcon::history;
}

struct TileLook
{
    QColor fill;
    QColor icon;
    // Invalid, as a default QColor is, for tones that have no edge of their own.
    QColor border;
};

// Success, warning and muted have fixed colours. Every other tone takes the theme's primary pair,
// looked up through the context widget, with the light tone as fill and the dark one as icon.
TileLook tileLook(StatusTone tone, const QWidget *context)
{
    switch (tone) {
    case StatusTone::success:
        return {colors::successTint, colors::successInk, QColor()};
    case StatusTone::warning:
        return {QColor::fromRgba(0x1FC29A45), colors::warningIcon, kAmberEdge};
    case StatusTone::muted:
        return {QColor(0xEE, 0xF2, 0xF8), colors::caption, QColor()};
    default:
        break;
    }
    const PrimaryTones tones = themePrimaryTones(context);
    return {tones.light, tones.dark, QColor()};
}

QFont fontOf(double size, int weight)
{
    return kitFont(size, weight);
}

} // namespace

LinkedTextView *invoiceHistoryLinkedText(const QString &text, const InvoiceHistoryLinkMatcher &matcher,
                                         const OpenInvoiceHistoryLink &onOpen, const QFont &font,
                                         const QColor &color, QWidget *parent)
{
    auto *view = new LinkedTextView(parent);
    view->setTextFont(font);
    view->setTextColor(color);
    view->setLinkColor(colors::primary);
    QList<LinkedTextRun> runs;
    // Holds a target for linked runs only, so the activated index counts links and not runs: in
    // plain, link, plain, link the second link is targets[1].
    QList<InvoiceHistoryLink> targets;
    for (const InvoiceHistoryTextRun &run : matcher.runs(text)) {
        runs.append({run.text, run.link.has_value()});
        if (run.link)
            targets.append(*run.link);
    }
    view->setRuns(runs);
    // The lambda keeps its own copies of the targets and the callback, because the matcher and the
    // arguments may be gone when the click comes. With the view as context object, the connection
    // ends with the view.
    QObject::connect(view, &LinkedTextView::linkActivated, view, [targets, onOpen](int index) {
        if (index >= 0 && index < targets.size() && onOpen)
            onOpen(targets[index]);
    });
    return view;
}

InvoiceHistoryEntryTile::InvoiceHistoryEntryTile(const QJsonObject &entry, bool isLast,
                                                 const QString &companyName,
                                                 const InvoiceHistoryLinkMatcher &matcher,
                                                 OpenInvoiceHistoryLink onOpenLink, QWidget *parent)
    : QWidget(parent), m_paid(isPaidInvoiceHistoryEntry(entry)),
      m_dunning(isDunningInvoiceHistoryEntry(entry)), m_isLast(isLast)
{
    setObjectName(QStringLiteral("invoice-history-entry"));
    auto *row = new QHBoxLayout(this);
    // The last entry needs no gap below it. In the others this margin is part of the widget, so
    // paintEvent can draw the joining line through it.
    row->setContentsMargins(0, 0, 0, isLast ? 0 : 12);
    row->setSpacing(12);

    const TileLook look = tileLook(invoiceHistoryEventTone(entry), this);
    auto *tile = new IconTile(eventIcon(entry), 36, 20, look.icon, this);
    tile->setObjectName(QStringLiteral("invoice-history-event-icon"));
    tile->setRadius(10);
    tile->setFill(look.fill);
    tile->setBorder(look.border);
    auto *iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addWidget(tile);
    // Takes up the spare height so that the icon stays at the top beside a tall card.
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);
    m_iconTile = tile;

    // The card is a plain container for the layout. Its fill and border are drawn by the tile's
    // own paintEvent, which is why the pointer is kept.
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("invoice-history-card"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    row->addWidget(m_card, 1);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    if (m_paid) {
        auto *badge = new StatusBadge(QStringLiteral("Bezahlt"), colors::green, m_card);
        badge->setObjectName(QStringLiteral("invoice-history-paid-badge"));
        titleRow->addWidget(badge, 0, Qt::AlignTop);
    }
    // Company references are cleaned out before the matcher runs, so links are searched in the
    // text that is really shown.
    const QString title = cleanInvoiceHistoryCompanyReferences(text(entry, "title"), companyName);
    LinkedTextView *titleView = invoiceHistoryLinkedText(title, matcher, onOpenLink, fontOf(15, 700),
                                                         m_dunning ? kDunningInk : kTitleInk, m_card);
    titleView->setObjectName(QStringLiteral("invoice-history-title"));
    titleRow->addWidget(titleView, 1);
    column->addLayout(titleRow);

    QString author = text(entry, "changedByName").trimmed();
    // A name made of blanks counts as missing after trimming, and the e-mail address takes its
    // place.
    if (author.isEmpty())
        author = text(entry, "changedByEmail").trimmed();
    QStringList meta;
    // Empty parts are dropped before joining, so the separator stands only between two present
    // values. With neither time nor author the whole line is left out.
    for (const QString &part : {invoiceHistoryTime(entry), author}) {
        if (!part.isEmpty())
            meta.append(part);
    }
    if (!meta.isEmpty()) {
        auto *metaLabel = new TextLabel(meta.join(QStringLiteral(" · ")), m_card);
        metaLabel->setObjectName(QStringLiteral("invoice-history-meta"));
        metaLabel->setTextFont(13, 400);
        metaLabel->setTextColor(m_dunning ? kDunningInk : colors::muted);
        metaLabel->setWrapping(true);
        column->addSpacing(2);
        column->addWidget(metaLabel);
    }

    const QString description = cleanInvoiceHistoryCompanyReferences(text(entry, "description"), companyName);
    if (!description.isEmpty()) {
        // Paid is tested before dunning, in the same order as in cardFill and paintEvent, so an
        // entry with both flags gets matching ink, fill and border.
        const QColor ink = m_paid ? colors::green : m_dunning ? kDunningInk : kDescriptionInk;
        LinkedTextView *descriptionView = invoiceHistoryLinkedText(
            description, matcher, onOpenLink, fontOf(14, m_paid ? 700 : 400), ink, m_card);
        descriptionView->setObjectName(QStringLiteral("invoice-history-description"));
        column->addSpacing(4);
        column->addWidget(descriptionView);
    }

    const qint64 relatedId = asInt(entry.value(QLatin1String("relatedInvoiceId")));
    const QString relatedNumber = text(entry, "relatedInvoiceNumber").trimmed();
    // The button needs both a positive id to open and a number to show; one without the other
    // produces nothing.
    if (relatedId > 0 && !relatedNumber.isEmpty()) {
        QPushButton *related = createButton(QStringLiteral("Verknüpfter Beleg: ") + relatedNumber,
                                            ButtonVariant::text, IconKind::receipt, m_card);
        related->setObjectName(QStringLiteral("invoice-history-related"));
        related->setMinimumSize(48, 48);
        // Built directly from the entry instead of through the matcher, so the button works even
        // if the number appears in neither title nor description.
        const InvoiceHistoryLink link{relatedNumber, EntityActivityKind::invoice, relatedId};
        connect(related, &QPushButton::clicked, this, [onOpenLink, link] {
            if (onOpenLink)
                onOpenLink(link);
        });
        column->addSpacing(4);
        column->addWidget(related, 0, Qt::AlignLeft);
    }
}

QColor InvoiceHistoryEntryTile::cardFill() const
{
    if (m_paid)
        return withAlpha(colors::green, 16);
    if (m_dunning)
        return kDunningFill;
    return colors::white;
}

void InvoiceHistoryEntryTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_paid ? colors::green : m_dunning ? kAmberEdge : colors::line;
    // The card is a direct child, so its geometry is already in this widget's coordinates. The
    // half pixel inset puts the one pixel pen inside the edge: for a card starting at x 48 the
    // stroke is centred on 48.5 and covers 48 to 49.
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(cardFill());
    painter.drawRoundedRect(card, 12, 12);
    if (!m_isLast) {
        // The line that joins this entry's icon to the next one of the day.
        const QRect tile = m_iconTile->geometry();
        const double x = tile.center().x() + 0.5;
        painter.setPen(QPen(colors::line, 2, Qt::SolidLine, Qt::RoundCap));
        // QRect::bottom() is top plus height minus one. For an icon at y 0 with height 36 it gives
        // 35, so the line starts at 40, and in an entry 120 high it ends at 119, below the card.
        painter.drawLine(QPointF(x, tile.bottom() + 5), QPointF(x, height() - 1));
    }
}

} // namespace torvana
