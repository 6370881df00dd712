/*
 * Draws one invoice as a card: a head with number, customer, amount and status, a row of facts,
 * and a footer and delivery line that appear only when they have something to say. The constructor
 * builds all the widgets from the JSON, with the help of functions that turn the invoice into
 * words and colours and decide whether it can be marked as paid. Opening and marking as paid are
 * left to the two callbacks; nothing here changes the invoice. The status colour is kept in
 * m_statusColor, because paintEvent() needs it again for the stripe at the left edge.
 */
#include "invoices/invoice_list_card.h"

#include "core/formatting.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"
#include "invoices/invoice_list_rules.h"
#include "kit/button_style.h"
#include "kit/flow_layout.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Red stands for an overdue payment, a due hint of tone error and a bounced mail, amber for a part
// payment and a due hint of tone warning. Grey is the due icon without such a hint, blue the
// remaining payment and delivery states.
const QColor kError(0xD1, 0x1F, 0x35);
const QColor kWarning(0xB4, 0x53, 0x09);
const QColor kNeutral(0x5D, 0x69, 0x85);
const QColor kBlue(0x14, 0x63, 0xFF);

// Only this exact type makes a credit note, so a document without a type is treated as an ordinary
// invoice.
bool isCreditNote(const QJsonObject &invoice)
{
    return asString(invoice.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE");
}

QString amountText(const QJsonObject &invoice)
{
    QString currency = asString(invoice.value(QStringLiteral("currency")));
    // An invoice that names no currency is shown in euros.
    return formatMoney(invoice.value(QStringLiteral("grossAmount")),
                       currency.isEmpty() ? QStringLiteral("EUR") : currency);
}

QColor paymentColor(const QJsonObject &invoice)
{
    const QString status = asString(invoice.value(QStringLiteral("paymentStatus")));
    if (status == QLatin1String("PAID"))
        return colors::green;
    if (status == QLatin1String("OVERDUE"))
        return kError;
    if (status == QLatin1String("PARTIALLY_PAID"))
        return kWarning;
    // Whatever else the status says, or no status at all, is blue.
    return kBlue;
}

// A bold chip in the colour on a light tint of it.
QWidget *statusChip(const QString &label, const QColor &color)
{
    // Made without a parent: the layout that takes the chip in gives it one, so a chip that is
    // never added to a layout would leak.
    auto *chip = new QWidget;
    chip->setObjectName(QStringLiteral("invoice-status-chip"));
    chip->setMaximumWidth(240);
    chip->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the chip, so the label inside doesn't get a border of its own. The same
    // colour serves twice, with alpha 28 of 255 (about 11 %) for the fill and 45 (about 18 %) for
    // the border: kBlue gives rgba(20,99,255,28).
    chip->setStyleSheet(
        QStringLiteral("#invoice-status-chip { background: rgba(%1,%2,%3,28); border: 1px solid "
                       "rgba(%1,%2,%3,45); border-radius: 8px; }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    auto *text = new TextLabel(label, chip);
    text->setTextFont(11, 700);
    text->setTextColor(color);
    text->setMaxLines(1);
    row->addWidget(text);
    return chip;
}

// An icon with one line of text beside it. label may be null; otherwise it receives the text
// label, which still belongs to the pill and dies with it. Like the chip, the pill gets its parent
// from the layout it is added to.
QWidget *factPill(const QColor &iconColor, Icon icon, const QString &text, const QColor &textColor,
                  TextLabel **label)
{
    auto *pill = new QWidget;
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconView(icon, 16, iconColor, pill));
    auto *shown = new TextLabel(text, pill);
    shown->setTextFont(13, 600);
    shown->setTextColor(textColor);
    shown->setMaxLines(1);
    row->addWidget(shown);
    row->addStretch(1);
    if (label)
        *label = shown;
    return pill;
}

} // namespace

QString invoiceListPaymentText(const QJsonObject &invoice)
{
    // Being overdue goes before the stored status, so an invoice stored as partly paid reads
    // "Überfällig" once it is overdue.
    if (isOverdueInvoice(invoice))
        return QStringLiteral("Überfällig");
    const QJsonValue value = invoice.value(QStringLiteral("paymentStatus"));
    if (isAbsent(value))
        return QStringLiteral("-");
    const QString status = asString(value);
    const QString word = invoicePaymentWord(status);
    // A status without a word of its own is shown as its raw code rather than hidden.
    return word.isEmpty() ? status : word;
}

// A paid invoice is refused before anything else is asked. Otherwise documentAllows() decides; it
// is handed true unless the effective status is DRAFT or CANCELLED.
bool canMarkInvoicePaid(const QJsonObject &invoice)
{
    if (asString(invoice.value(QStringLiteral("paymentStatus"))) == QLatin1String("PAID"))
        return false;
    const QString effective = documentEffectiveStatus(invoice);
    return documentAllows(invoice, QStringLiteral("UPDATE_PAYMENT_STATUS"),
                          effective != QLatin1String("DRAFT") && effective != QLatin1String("CANCELLED"));
}

QString invoiceListDueLabel(const QJsonObject &invoice)
{
    // A credit note shows its invoice date in this place, and no hint.
    if (isCreditNote(invoice))
        return formatDate(asString(invoice.value(QStringLiteral("invoiceDate"))));
    const QString due = asString(invoice.value(QStringLiteral("dueDate")));
    // A due date of nothing but blanks counts as none.
    if (due.trimmed().isEmpty())
        return QStringLiteral("Ohne Fälligkeit");
    QString label = formatDate(due);
    // The hint follows the date after a dot, as in "05.03.2025 · " and then the hint's text;
    // without a hint the date stands alone.
    if (const std::optional<InvoiceDueHint> hint = invoiceListDueHint(invoice))
        label += QStringLiteral(" · ") + hint->text;
    return label;
}

// Either callback may be empty for the mark-paid button's part: the click handler checks
// onMarkPaid before calling it. m_payment and m_markPaid are assigned only when their widgets are
// made.
InvoiceListCard::InvoiceListCard(const QJsonObject &invoice, std::function<void()> onOpen,
                                 std::function<void()> onMarkPaid, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("invoice-card-%1").arg(asInt(invoice.value(QStringLiteral("id")))));
    setOnTap(std::move(onOpen));
    const bool credit = isCreditNote(invoice);
    const QString statusLabel = invoiceStatusLabel(invoice);
    // Set before the head is built, since icon tile and status chip take it from here and
    // paintEvent() reuses it for the stripe.
    m_statusColor = statusToneColor(invoiceStatusTone(invoice));
    const QString lifecycle = documentContract(invoice).lifecycleStatus;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 16, 14);
    column->setSpacing(10);

    // Head: icon tile, number and customer, amount and status.
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *tile = new IconTile(credit ? Icon(IconKind::document) : Icon(IconKind::receipt), 40, 22,
                              m_statusColor, this);
    tile->setStyleSheet(QString());
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_number = new TextLabel(
        asString(invoice.value(QStringLiteral("invoiceNumber")), QStringLiteral("Rechnung")), this);
    // The fallback above is for a missing number; one that is present but empty is caught here, so
    // the card has a title either way. The customer's name is treated the same.
    if (m_number->text().isEmpty())
        m_number->setText(QStringLiteral("Rechnung"));
    m_number->setTextFont(16, 700);
    m_number->setTextColor(colors::ink);
    m_number->setMaxLines(1);
    auto *customer =
        new TextLabel(asString(invoice.value(QStringLiteral("customerName")), QStringLiteral("Kunde")), this);
    if (customer->text().isEmpty())
        customer->setText(QStringLiteral("Kunde"));
    customer->setTextFont(14, 400);
    customer->setTextColor(colors::muted);
    customer->setMaxLines(1);
    titles->addWidget(m_number);
    titles->addWidget(customer);
    // The stretch gives the titles the spare width and so keeps amount and status at the right
    // edge.
    head->addLayout(titles, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    auto *amount = new TextLabel(amountText(invoice), this);
    amount->setObjectName(QStringLiteral("invoice-card-amount"));
    amount->setTextFont(17, 700);
    amount->setTextColor(colors::ink);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(amount, 0, Qt::AlignRight);
    right->addWidget(statusChip(statusLabel, m_statusColor), 0, Qt::AlignRight);
    head->addLayout(right);
    // Only now do the parentless widgets in the head, such as the status chip, become children of
    // the card: column is installed on it, and addLayout() passes that parent down.
    column->addLayout(head);

    // Facts: due and, when it says more than the status, payment.
    auto *facts = new QWidget(this);
    facts->setObjectName(QStringLiteral("invoice-card-facts"));
    facts->setAttribute(Qt::WA_StyledBackground, true);
    facts->setStyleSheet(QStringLiteral("#invoice-card-facts { background: #F5F8FF; border-radius: 10px; }"));
    auto *factRow = new QHBoxLayout(facts);
    factRow->setContentsMargins(10, 8, 10, 8);
    factRow->setSpacing(16);
    const std::optional<InvoiceDueHint> hint = invoiceListDueHint(invoice);
    // Icon and text differ only without a hint of tone error or warning; such a hint gives both
    // the same colour.
    QColor dueIcon = kNeutral;
    QColor dueText = colors::ink;
    if (hint && hint->tone == InvoiceDueHintTone::error)
        dueIcon = dueText = kError;
    else if (hint && hint->tone == InvoiceDueHintTone::warning)
        dueIcon = dueText = kWarning;
    factRow->addWidget(factPill(dueIcon, credit ? Icon(IconKind::checkCircle) : Icon(IconKind::calendar),
                                invoiceListDueLabel(invoice), dueText, &m_due));
    const QString paymentText = invoiceListPaymentText(invoice);
    // Left out for drafts, cancelled invoices and credit notes, and when it would repeat the
    // status chip: if both read "Überfällig", only the chip stays.
    if (lifecycle != QLatin1String("DRAFT") && lifecycle != QLatin1String("CANCELLED") && !credit &&
        paymentText != statusLabel)
        factRow->addWidget(
            factPill(paymentColor(invoice), IconKind::euro, paymentText, colors::ink, &m_payment));
    factRow->addStretch(1);
    column->addWidget(facts);

    // Footer: part payment, delivery, "Bezahlt setzen".
    const QString paymentStatus = asString(invoice.value(QStringLiteral("paymentStatus")));
    const QJsonObject delivery = asMap(invoice.value(QStringLiteral("latestEmailDelivery")));
    const QColor deliveryColor =
        asString(delivery.value(QStringLiteral("status"))) == QLatin1String("BOUNCED") ? kError : kBlue;
    // Collected first, so that a footer is made only when there is something to put into it.
    QList<QWidget *> footerItems;
    // Once the invoice is overdue the part payment chip goes, as the payment text then says
    // "Überfällig".
    if (paymentStatus == QLatin1String("PARTIALLY_PAID") && !isOverdueInvoice(invoice))
        footerItems.append(statusChip(QStringLiteral("Teilzahlung"), kWarning));
    if (!delivery.isEmpty()) {
        QString label = asString(delivery.value(QStringLiteral("statusLabel")));
        // A delivery without a label still gets a chip, with the plain word "E-Mail"; only the
        // status BOUNCED turns it red.
        footerItems.append(statusChip(label.isEmpty() ? QStringLiteral("E-Mail") : label, deliveryColor));
    }
    if (canMarkInvoicePaid(invoice)) {
        m_markPaid =
            createButton(QStringLiteral("Bezahlt setzen"), ButtonVariant::text, IconKind::checkCircle);
        m_markPaid->setObjectName(QStringLiteral("invoice-mark-paid"));
        m_markPaid->setMinimumHeight(48);
        // The callback is copied into the handler, because the constructor's parameter is gone by
        // the time of a click. Calling an empty std::function would throw, hence the check.
        connect(m_markPaid, &QPushButton::clicked, this, [onMarkPaid] {
            if (onMarkPaid)
                onMarkPaid();
        });
        footerItems.append(m_markPaid);
    }
    if (!footerItems.isEmpty()) {
        auto *footer = new QWidget(this);
        auto *flow = new FlowLayout(6, 6, footer);
        flow->setContentsMargins(0, 0, 0, 0);
        // The layout makes the footer the parent of each item, which ends their time without an
        // owner.
        for (QWidget *item : footerItems)
            flow->addWidget(item);
        column->addWidget(footer);
    }
    if (!delivery.isEmpty()) {
        QString line = asString(delivery.value(QStringLiteral("recipientEmail")));
        // Without a recipient the line falls back to the delivery's label, the same text as on its
        // chip.
        if (line.isEmpty())
            line = asString(delivery.value(QStringLiteral("statusLabel")));
        auto *deliveryLine = new QWidget(this);
        auto *row = new QHBoxLayout(deliveryLine);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new IconView(IconKind::mail, 16, deliveryColor, deliveryLine));
        auto *text = new TextLabel(line, deliveryLine);
        text->setTextFont(13, 700);
        text->setTextColor(colors::ink);
        text->setMaxLines(1);
        row->addWidget(text, 1);
        column->addWidget(deliveryLine);
    }
}

// Paints the card first and the status stripe over it; the child widgets are drawn later and so
// lie on top of both.
void InvoiceListCard::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = surfaceRect();
    QPainterPath clip;
    clip.addRoundedRect(surface, radius(), radius());
    // The stripe is a plain rectangle 4 pixels wide; without the clip its square corners would
    // stick out of the card's rounded ones.
    painter.setClipPath(clip);
    painter.fillRect(QRectF(surface.left(), surface.top(), 4, surface.height()),
                     withAlpha(m_statusColor, 190));
}

} // namespace torvana
