/*
 * Turns the JSON of one invoice or credit note into finished cards: a single summary card for the
 * wide layout, and separate status, facts and totals cards for handsets. The wide card and the
 * handset cards draw on the same small helpers for money, due date, payment and delivery wording,
 * so a change there shows in both layouts. Whether the invoice is tax-free, and what opens its
 * recurring series, is decided by the caller and passed in. Nothing is remembered between calls: a
 * card shows the invoice as it was when built, so changed data needs a new card.
 */
#include "invoices/invoice_detail_views.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_amount_texts.h"
#include "documents/document_contract.h"
#include "documents/document_detail_views.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_status_rules.h"
#include "documents/pdf_files.h"
#include "invoices/invoice_detail_actions.h"
#include "invoices/invoice_detail_icons.h"
#include "kit/area_glyphs.h"
#include "kit/card.h"
#include "kit/detail_hero_header.h"
#include "kit/detail_info_tile.h"
#include "kit/document_info_card.h"
#include "kit/document_info_card_link.h"
#include "kit/document_info_row.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/shell_icons.h"
#include "kit/status_badge.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

namespace torvana {

namespace {

// Used on the handset status card for the error icon, an error due text and delivery trouble. The
// wide summary card uses colors::red in the same places.
const QColor handsetRed{0xB8, 0x12, 0x24};

QString currencyOf(const QJsonObject &invoice)
{
    // Without a usable currency the amounts are formatted as euros.
    return asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR"));
}

// Hands the raw JSON value to formatMoney, so how a number, a string or a missing amount is read
// is settled there for all cards. The key must be the exact field name on the invoice.
QString money(const QJsonObject &invoice, const char *key)
{
    return formatMoney(invoice.value(QLatin1String(key)), currencyOf(invoice));
}

// Compares exact status codes. OPEN, an empty status and any code not listed here all end in the
// primary colour.
QColor paymentColor(const QJsonObject &invoice)
{
    const QString status = text(invoice, "paymentStatus");
    if (status == QLatin1String("PAID"))
        return colors::green;
    if (status == QLatin1String("OVERDUE"))
        return colors::red;
    if (status == QLatin1String("PARTIALLY_PAID"))
        return colors::amber;
    return colors::primary;
}

// The neutral tone leaves the switch through its break and shares the muted colour with any tone
// that has no case here.
QColor hintColor(InvoiceDueHintTone tone)
{
    switch (tone) {
    case InvoiceDueHintTone::error:
        return colors::red;
    case InvoiceDueHintTone::warning:
        return colors::amber;
    case InvoiceDueHintTone::neutral:
        break;
    }
    return colors::muted;
}

// Trims before testing, so a due date made up of blanks counts as none and formatDate never gets
// an empty string.
QString dueDateText(const QJsonObject &invoice)
{
    const QString due = text(invoice, "dueDate").trimmed();
    return due.isEmpty() ? QStringLiteral("Ohne Fälligkeit") : formatDate(due);
}

// The delivery line with the trouble label in red when the last delivery went wrong.
QWidget *deliveryLine(const QJsonObject &invoice, const QColor &troubleColor, QWidget *parent)
{
    // Returns null when there is no delivery text, so callers must check before adding the result
    // to a layout.
    const QJsonObject delivery = asMap(invoice.value(QLatin1String("latestEmailDelivery")));
    const QString sentText = invoiceDeliveryText(delivery);
    if (sentText.isEmpty())
        return nullptr;
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        documentDetailText(sentText, 13, 500, colors::muted, row, QStringLiteral("invoice-delivery-line")));
    // The trouble label needs both a failed delivery and a status label that is not blank. With
    // trouble but no label, the line shows just the muted delivery text.
    const QString trouble = text(delivery, "statusLabel").trimmed();
    if (invoiceDeliveryTrouble(delivery) && !trouble.isEmpty()) {
        TextLabel *troubleLabel = documentDetailText(QStringLiteral("· ") + trouble, 13, 700, troubleColor, row,
                                                  QStringLiteral("invoice-delivery-trouble"));
        troubleLabel->setWrapping(false);
        layout->addWidget(troubleLabel, 0, Qt::AlignTop);
    }
    // Takes up the spare width, so the trouble label stays right behind the delivery text instead
    // of drifting to the far edge.
    layout->addStretch(1);
    return row;
}

// A fact tile with the due hint under its value.
QWidget *dueTile(Icon icon, const QString &caption, const QString &value, const QColor &color,
                 const InvoiceDueHint &hint, QWidget *parent)
{
    // Stands in for DetailInfoTile when there is a hint to show. The icon takes the colour passed
    // in, while the hint line is coloured by its own tone: a neutral hint is muted under an amber
    // icon, an error is red in both.
    auto *tile = new Card(parent);
    tile->setElevated(false);
    tile->setFill(colors::tile);
    tile->setBorder(colors::line);
    tile->setRadius(12);
    tile->setMinimumHeight(62);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new IconTile(icon, 36, 20, color, tile), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    TextLabel *head = documentDetailText(caption, 12, 700, colors::muted, tile);
    head->setWrapping(false);
    head->setMaxLines(1);
    column->addWidget(head);
    TextLabel *body = documentDetailText(value, 15, 700, colors::ink, tile);
    body->setWrapping(false);
    body->setMaxLines(1);
    column->addWidget(body);
    TextLabel *note =
        documentDetailText(hint.text, 12, 700, hintColor(hint.tone), tile, QStringLiteral("invoice-due-hint"));
    // The hint may run to two lines, while caption and value are held to one each.
    note->setMaxLines(2);
    column->addWidget(note);
    row->addLayout(column, 1);
    return tile;
}

QWidget *amountBox(const QJsonObject &invoice, bool taxFree, QWidget *parent)
{
    // The panel comes back with the gross amount already in it. The divider and the net and tax
    // row are appended to its column, so they appear below that amount.
    const DocumentAmountPanel panel =
        documentAmountPanel(QStringLiteral("invoice-amount-box"), QStringLiteral("invoice"),
                            QStringLiteral("Rechnungsbetrag"), money(invoice, "grossAmount"), false, parent);
    Card *box = panel.card;
    QVBoxLayout *column = panel.column;
    column->addWidget(new HorizontalDivider(1, box));
    auto *row = new QHBoxLayout();
    row->setSpacing(16);
    // Captures the box pointer by value, so each part gets the box as its parent before it is
    // placed in the row.
    const auto item = [box](const QString &caption, const QString &value, const QString &key) {
        auto *part = new QWidget(box);
        auto *partColumn = new QVBoxLayout(part);
        partColumn->setContentsMargins(0, 0, 0, 0);
        partColumn->setSpacing(2);
        partColumn->addWidget(documentDetailText(caption, 12, 500, colors::muted, part));
        partColumn->addWidget(documentDetailText(value, 15, 700, colors::ink, part, key));
        return part;
    };
    row->addWidget(
        item(QStringLiteral("Netto"), money(invoice, "netAmount"), QStringLiteral("invoice-net-amount")), 1);
    // A plain QWidget draws no background of its own. Auto-fill together with the Window role of
    // the palette is what makes this one-pixel line visible, and both are needed.
    auto *rule = new QWidget(box);
    rule->setFixedWidth(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, colors::line);
    rule->setPalette(palette);
    row->addWidget(rule);
    // Same stretch as the net part, so the line sits in the middle. A tax-free invoice shows a
    // word here instead of a zero amount.
    row->addWidget(item(QStringLiteral("USt."),
                        taxFree ? QStringLiteral("entfällt") : money(invoice, "taxAmount"),
                        QStringLiteral("invoice-tax-amount")),
                   1);
    column->addLayout(row);
    return box;
}

// With customer C, salutation S and person P the result is "C · S P"; without a salutation it is
// "C · P". If the person name is blank the salutation is dropped too, leaving just "C".
QString personSubtitle(const QJsonObject &invoice)
{
    QString subtitle = asString(invoice.value(QLatin1String("customerName")), QStringLiteral("Kunde"));
    QStringList person;
    const QString salutation = customerGenderLabel(invoice.value(QLatin1String("customerGender")));
    const QString name = text(invoice, "customerPersonName").trimmed();
    if (!name.isEmpty()) {
        // A dash is the label for no salutation and would otherwise end up in front of the name.
        if (salutation != QLatin1String("-"))
            person.append(salutation);
        person.append(name);
        subtitle += QStringLiteral(" · ") + person.join(QLatin1Char(' '));
    }
    return subtitle;
}

} // namespace

// Builds the card from top to bottom, so the order of the statements is the order on screen. One
// status colour feeds the card, the hero icon and the badge, which keeps the three in step.
QWidget *invoiceSummaryCard(const QJsonObject &invoice, bool taxFree, QWidget *parent)
{
    const bool creditNote = isCreditNoteInvoice(invoice);
    const InvoiceHeaderStatus status = invoiceDetailHeaderStatus(invoice);
    const QColor statusColor = statusToneColor(status.tone);
    const auto [card, column] = documentSummaryCard(QStringLiteral("invoice"), statusColor, parent);
    // The two icons belong to different types, so each is wrapped in Icon to give both branches of
    // the condition a common type.
    auto *hero = new DetailHeroHeader(
        creditNote ? Icon(InvoiceDetailIcon::creditNote) : Icon(ShellIcon::receipt), statusColor,
        asString(invoice.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung")),
        personSubtitle(invoice), QString(), QColor(), card);
    hero->setObjectName(QStringLiteral("invoice-hero"));
    // The status sits beside the header; a status word never wraps.
    auto *badge = new StatusBadge(status.label, statusColor, card);
    badge->setObjectName(QStringLiteral("invoice-status-badge"));
    // Measures the label in the 12/700 kit font and adds 28 for the space around it: a label 60
    // wide gets a badge at least 88 wide.
    badge->setMinimumWidth(QFontMetrics(kitFont(12, 700)).horizontalAdvance(status.label) + 28);
    auto *head = new QHBoxLayout();
    head->setSpacing(12);
    head->addWidget(hero, 1);
    head->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(head);

    // The delivery line is built before the test because its null result helps decide whether this
    // block, including its leading gap, appears at all.
    const bool unlocked = isInvoiceUnlocked(invoice);
    QWidget *delivery = deliveryLine(invoice, colors::red, card);
    if (unlocked || delivery) {
        column->addSpacing(10);
        if (unlocked)
            column->addWidget(documentDetailText(QStringLiteral("Entsperrt"), 13, 700, colors::darkTone, card,
                                              QStringLiteral("invoice-unlocked")));
        if (delivery)
            column->addWidget(delivery);
    }
    column->addSpacing(16);
    column->addWidget(amountBox(invoice, taxFree, card));
    column->addSpacing(14);

    // The helper returns the layout, not the widget. The widget is fetched through parentWidget(),
    // serves as parent of the tiles and is what goes into the column further down.
    QGridLayout *gridLayout = documentFactsGrid(QStringLiteral("invoice"), 10, card);
    QWidget *grid = gridLayout->parentWidget();
    gridLayout->addWidget(
        new DetailInfoTile(IconKind::calendar,
                           creditNote ? QStringLiteral("Gutschriftsdatum") : QStringLiteral("Rechnungsdatum"),
                           formatDate(text(invoice, "invoiceDate")), colors::primary, {}, grid),
        0, 0);
    // An error hint turns the tile red. A warning, a neutral hint or no hint at all leaves it
    // amber.
    const std::optional<InvoiceDueHint> hint = invoiceDetailDueHint(invoice);
    const QString dueLabel = creditNote ? QStringLiteral("Ausgleich am") : QStringLiteral("Fällig am");
    const QColor dueColor = hint && hint->tone == InvoiceDueHintTone::error ? colors::red : colors::amber;
    if (hint)
        gridLayout->addWidget(
            dueTile(IconKind::schedule, dueLabel, dueDateText(invoice), dueColor, *hint, grid), 0, 1);
    else
        gridLayout->addWidget(
            new DetailInfoTile(IconKind::schedule, dueLabel, dueDateText(invoice), dueColor, {}, grid), 0, 1);
    gridLayout->addWidget(new DetailInfoTile(AreaIcon::banknote, QStringLiteral("Zahlung"),
                                             invoicePaymentLabel(invoice), paymentColor(invoice), {}, grid),
                          0, 2);
    column->addWidget(grid);

    // The gap is added inside the loop after the empty check, so a missing line leaves no blank
    // space behind.
    for (const QString &line : {documentLifecycleSummary(invoice, true), documentStoredPdfSummary(invoice)}) {
        if (line.isEmpty())
            continue;
        column->addSpacing(10);
        column->addWidget(documentDetailText(line, 12, 500, colors::muted, card));
    }
    return card;
}

// The pills run from sent to status to unlocked, followed by amount, due date and last delivery.
// The status pill is the one that is present in every case.
QWidget *invoiceHandsetStatusCard(const QJsonObject &invoice, QWidget *parent)
{
    const bool creditNote = isCreditNoteInvoice(invoice);
    const QString lifecycle = documentContract(invoice).lifecycleStatus;
    const InvoiceHeaderStatus status = invoiceDetailHeaderStatus(invoice);
    const auto [card, column, pills] = documentHandsetStatusCard(QStringLiteral("invoice"), parent);
    // A draft shows no sent pill, even when the invoice counts as sent.
    if (lifecycle != QLatin1String("DRAFT") && invoiceHasBeenSent(invoice))
        pills->addWidget(new StatusPill(QStringLiteral("Versendet"), accentPillTone(colors::primary), card));
    pills->addWidget(new StatusPill(status.label, status.tone, card));
    if (isInvoiceUnlocked(invoice))
        pills->addWidget(new StatusPill(QStringLiteral("Entsperrt"), accentPillTone(colors::primary), card));
    pills->addStretch(1);

    // The figure below is the gross amount in every case, so the caption calls it open just where
    // the whole sum is still due. With 40 of 100 paid the card shows 100, and PARTIALLY_PAID
    // therefore keeps the plain caption. Credit notes are settled first, whatever their payment
    // status.
    const QString payment = text(invoice, "paymentStatus");
    QString caption = QStringLiteral("Rechnungsbetrag");
    if (creditNote)
        caption = QStringLiteral("Gutschriftsbetrag");
    else if (lifecycle != QLatin1String("DRAFT") && lifecycle != QLatin1String("CANCELLED") &&
             (payment == QLatin1String("OPEN") || payment == QLatin1String("OVERDUE")))
        caption = QStringLiteral("Offener Betrag");
    column->addWidget(
        documentDetailText(caption, 13, 600, colors::muted, card, QStringLiteral("invoice-amount-caption")));
    TextLabel *gross = documentDetailText(money(invoice, "grossAmount"), 30, 700, colors::ink, card,
                                       QStringLiteral("invoice-gross-amount"));
    gross->setWrapping(false);
    column->addWidget(gross);
    column->addWidget(new HorizontalDivider(1, card));

    const std::optional<InvoiceDueHint> hint = invoiceDetailDueHint(invoice);
    const bool error = hint && hint->tone == InvoiceDueHintTone::error;
    const QString dueText = (creditNote ? QStringLiteral("Ausgleich am") : QStringLiteral("Fällig am")) +
                            QLatin1Char(' ') + dueDateText(invoice);
    // Without this choice an invoice that has no due date would read "Fällig am Ohne Fälligkeit",
    // because dueDateText returns its own phrase for that case.
    const QString plainDue =
        text(invoice, "dueDate").trimmed().isEmpty() ? QStringLiteral("Ohne Fälligkeit") : dueText;
    auto *due = new QHBoxLayout();
    due->setSpacing(10);
    due->addWidget(new IconView(error ? Icon(IconKind::warning) : Icon(IconKind::calendar), 20,
                                error ? handsetRed : colors::muted, card),
                   0, Qt::AlignTop);
    auto *dueColumn = new QVBoxLayout();
    dueColumn->setSpacing(2);
    // Not taken from hintColor: here an error uses the handset red, and a neutral hint keeps the
    // ink colour because it is the main line.
    QColor mainColor = colors::ink;
    if (hint && hint->tone == InvoiceDueHintTone::error)
        mainColor = handsetRed;
    else if (hint && hint->tone == InvoiceDueHintTone::warning)
        mainColor = colors::amber;
    // A hint takes the main line and pushes the date into the smaller one below. Without a hint
    // the date itself is the main line and the second is left out.
    dueColumn->addWidget(documentDetailText(hint ? hint->text : plainDue, 14, 600, mainColor, card,
                                         QStringLiteral("invoice-due-text")));
    if (hint)
        dueColumn->addWidget(documentDetailText(plainDue, 13, 500, colors::muted, card));
    due->addLayout(dueColumn, 1);
    column->addLayout(due);

    const QJsonObject delivery = asMap(invoice.value(QLatin1String("latestEmailDelivery")));
    // The same test deliveryLine makes, so the pointer added to the row below cannot be null. It
    // also keeps the icon from standing alone.
    if (!invoiceDeliveryText(delivery).isEmpty()) {
        auto *row = new QHBoxLayout();
        row->setSpacing(10);
        const bool trouble = invoiceDeliveryTrouble(delivery);
        row->addWidget(new IconView(trouble ? Icon(IconKind::errorOutline) : Icon(IconKind::mail), 20,
                                    trouble ? handsetRed : colors::muted, card),
                       0, Qt::AlignTop);
        row->addWidget(deliveryLine(invoice, handsetRed, card), 1);
        column->addLayout(row);
    }
    return card;
}

QWidget *invoiceHandsetFactsCard(const QJsonObject &invoice, std::function<void()> openSeries,
                                 QWidget *parent)
{
    const bool creditNote = isCreditNoteInvoice(invoice);
    // The rows are created without a parent and handed to the card in the order they should
    // appear.
    QList<QWidget *> rows;
    rows.append(new DocumentInfoRow(creditNote ? QStringLiteral("Gutschriftsdatum")
                                               : QStringLiteral("Rechnungsdatum"),
                                    formatDate(text(invoice, "invoiceDate"))));
    rows.append(new DocumentInfoRow(QStringLiteral("Zahlung"), invoicePaymentLabel(invoice)));
    const QString lifecycle = documentLifecycleSummary(invoice, true);
    if (!lifecycle.isEmpty())
        rows.append(new DocumentInfoRow(QStringLiteral("Stand"), lifecycle));
    const QString pdf = documentStoredPdfSummary(invoice);
    if (!pdf.isEmpty())
        rows.append(new DocumentInfoRow(QStringLiteral("PDF"), pdf));
    DocumentInfoCardLink *link = nullptr;
    // An empty function means there is no series to open, and the card is built without a link.
    // The callback is moved into the link, so it must not be used after this point.
    if (openSeries) {
        link = new DocumentInfoCardLink(invoiceRecurringLinkLabel(invoice), std::move(openSeries),
                                        Icon(AreaIcon::calendarRepeat));
        link->setObjectName(QStringLiteral("invoice-recurring-link"));
    }
    auto *card = new DocumentInfoCard(creditNote ? QStringLiteral("Gutschriftsdaten")
                                                 : QStringLiteral("Rechnungsdaten"),
                                      nullptr, rows, 8, link ? 0 : 16, link, parent);
    card->setObjectName(QStringLiteral("invoice-facts-card"));
    return card;
}

// A tax-free invoice gets a single tax row and no net row, unlike the wide card, which still shows
// the net amount.
QWidget *invoiceHandsetTotalsCard(const QJsonObject &invoice, bool taxFree, QWidget *parent)
{
    QList<QWidget *> rows;
    if (taxFree) {
        rows.append(new DocumentInfoRow(QStringLiteral("Umsatzsteuer"),
                                        QStringLiteral("entfällt (Kleinunternehmer)")));
    } else {
        rows.append(new DocumentInfoRow(QStringLiteral("Nettobetrag"), money(invoice, "netAmount")));
        // The label is made from the tax rates of the lines, but the amount is the one stored on
        // the invoice; nothing is added up here.
        rows.append(
            new DocumentInfoRow(documentTaxLabel(invoiceLineTaxRates(invoice)), money(invoice, "taxAmount")));
    }
    rows.append(new HorizontalDivider(1));
    // Built by hand so the total can have larger type than the rows above. The caption takes the
    // stretch, which pushes the amount to the right edge, and neither of them wraps.
    auto *total = new QWidget();
    auto *row = new QHBoxLayout(total);
    row->setContentsMargins(0, 0, 0, 0);
    TextLabel *caption = documentDetailText(QStringLiteral("Gesamtbetrag"), 15, 700, colors::ink, total);
    caption->setWrapping(false);
    row->addWidget(caption, 1);
    TextLabel *value = documentDetailText(money(invoice, "grossAmount"), 18, 700, colors::ink, total,
                                       QStringLiteral("invoice-total"));
    value->setWrapping(false);
    row->addWidget(value);
    rows.append(total);
    auto *card = new DocumentInfoCard(QStringLiteral("Summen"), nullptr, rows, 8, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("invoice-totals-card"));
    return card;
}

} // namespace torvana
