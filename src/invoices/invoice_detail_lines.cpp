/*
 * Builds the lines part of the invoice detail page in two layouts: a section of tiles with totals,
 * and a handset card of rows without them. Both read the lines through sortedInvoiceLines and
 * share the texts, the amounts and the line controls. The index handed to the controls is the
 * line's place in that sorted list, not its stored position. The widgets show the invoice they
 * were built from and are not refreshed here, so a changed invoice or changed control flags need a
 * new build.
 */
#include "invoices/invoice_detail_lines.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_amount_texts.h"
#include "documents/document_detail_lines.h"
#include "documents/document_detail_views.h"
#include "documents/document_editor_icons.h"
#include "documents/document_line_tile.h"
#include "documents/document_totals_summary.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_units.h"
#include "invoices/invoice_detail_actions.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/document_info_card.h"
#include "kit/document_title_amount.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The fallback is the one invoiceRequestFromLineDrafts uses, so an invoice without a currency is
// shown in the currency a save would write.
QString currencyOf(const QJsonObject &invoice)
{
    return asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR"));
}

int positionOf(const QJsonObject &line, int index)
{
    // The stored position wins even if it leaves gaps; only a line without one is counted from its
    // index, so the third line shows 3. The number is for display and does not identify the line.
    const QJsonValue position = line.value(QLatin1String("position"));
    return isAbsent(position) ? index + 1 : int(asInt(position));
}

InfoBox *noLinesNote(QWidget *parent)
{
    auto *note = new InfoBox(IconKind::info, QStringLiteral("Keine Positionen"),
                             QStringLiteral("Füge eine Position hinzu, bevor die Rechnung finalisiert wird."),
                             nullptr, parent);
    note->setObjectName(QStringLiteral("invoice-no-lines"));
    return note;
}

InfoBox *unsavedNote(QWidget *parent)
{
    auto *note = new InfoBox(IconKind::warning, QStringLiteral("Nicht gespeichert"),
                             QStringLiteral("Die Positionen zeigen Änderungen, die noch nicht gespeichert "
                                            "wurden. Die nächste Änderung speichert sie mit."),
                             nullptr, parent);
    note->setObjectName(QStringLiteral("invoice-lines-unsaved"));
    return note;
}

QPushButton *addLineButton(const InvoiceLineControls &controls, QWidget *parent)
{
    QPushButton *button =
        createButton(QStringLiteral("Position hinzufügen"), ButtonVariant::outlined, IconKind::add, parent);
    button->setObjectName(QStringLiteral("invoice-add-line"));
    auto *busy = new ButtonBusyState(button);
    busy->setIdleIcon(kitIcon(IconKind::add, colors::primary));
    busy->setBusy(controls.saving);
    busy->setAvailable(!controls.changing);
    // The callback is copied because controls is only a reference and may be gone by the time the
    // button is clicked.
    const std::function<void()> add = controls.add;
    QObject::connect(button, &QPushButton::clicked, button, [add] {
        // Calling an empty std::function throws, so a button without a handler does nothing
        // instead.
        if (add)
            add();
    });
    return button;
}

// One line of the handset card: the position, description and amount, then the summary,
// the date and details, and the controls.
QWidget *handsetLineRow(const QJsonObject &line, int index, int count, const QString &currency, bool taxFree,
                        bool smallBusiness, const InvoiceLineControls &controls)
{
    auto *row = new QWidget();
    // Named by index, since two lines may share a stored position and would then share a name.
    row->setObjectName(QStringLiteral("invoice-line-") + QString::number(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto *badge = documentDetailText(QString::number(positionOf(line, index)), 13, 700, colors::darkTone, row);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(colors::lightTint.name()));
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(3);
    auto *head = new DocumentTitleAmount(text(line, "description").trimmed(),
                                         formatMoney(storedLineAmounts(line, smallBusiness).gross, currency),
                                         std::nullopt, row);
    head->setObjectName(QStringLiteral("invoice-line-head"));
    column->addWidget(head);
    column->addWidget(
        documentDetailText(invoiceLineSummary(line, currency, taxFree), 13, 500, colors::muted, row));
    // An empty detail gets no label, which would otherwise leave a blank row and its spacing.
    const QString detail = invoiceLineDetail(line);
    if (!detail.isEmpty())
        column->addWidget(documentDetailText(detail, 13, 500, colors::muted, row));
    if (controls.editable)
        column->addWidget(invoiceLineActions(index, count, controls, row), 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

QString invoiceLineSummary(const QJsonObject &line, const QString &currency, bool taxFree)
{
    const double quantity = asDouble(line.value(QLatin1String("quantity")));
    QString unitType = text(line, "unitType").trimmed();
    // The default is set before the label lookup and passed on below, so the unit label and the
    // summary work from the same type.
    if (unitType.isEmpty())
        unitType = QStringLiteral("HOUR");
    const QString unit = invoiceLineUnitLabelForQuantity(unitType, quantity, text(line, "customUnitName"));
    return documentLineSummary(currency, taxFree, line.value(QLatin1String("taxRatePercent")), unit,
                               line.value(QLatin1String("unitPrice")), unitType, quantity);
}

QString invoiceLineDetail(const QJsonObject &line)
{
    QStringList parts;
    const QString date = text(line, "serviceDate").trimmed();
    if (!date.isEmpty())
        parts.append(formatDate(date));
    const QString details = text(line, "serviceDetails").trimmed();
    if (!details.isEmpty())
        parts.append(details);
    // Joining the parts that exist leaves no stray separator when only the date or only the
    // details are present.
    return parts.join(QStringLiteral(" · "));
}

// Translates the invoice's controls for the action row shared by the documents. It does not look
// at the editable flag; both callers check it before they ask for the row.
QWidget *invoiceLineActions(int index, int count, const InvoiceLineControls &controls, QWidget *parent)
{
    DocumentLineActions actions;
    actions.saving = controls.saving;
    actions.changing = controls.changing;
    actions.move = controls.move;
    actions.edit = controls.edit;
    return documentLineActionRow(QStringLiteral("invoice"), index, count, actions, parent);
}

// The unsaved note comes first, then the tiles, the totals and the add button. Editing controls
// appear only when the controls say so; the lock itself is not examined here.
QWidget *invoiceLinesSection(const QJsonObject &invoice, bool taxFree, bool smallBusiness,
                             const InvoiceLineControls &controls, QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Positionen"), {}, parent);
    card->setObjectName(QStringLiteral("invoice-lines"));
    card->contentLayout()->setSpacing(8);
    if (controls.unsaved)
        card->addWidget(unsavedNote(card));
    const QList<QJsonObject> lines = sortedInvoiceLines(invoice);
    // An invoice without lines ends here, with the note in place of tiles and totals. The add
    // button is still offered, as it is the way to a first line.
    if (lines.isEmpty()) {
        card->addWidget(noLinesNote(card));
        if (controls.editable)
            card->contentLayout()->addWidget(addLineButton(controls, card), 0, Qt::AlignLeft);
        return card;
    }
    const QString currency = currencyOf(invoice);
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject &line = lines.at(i);
        DocumentLineTile::Content content;
        content.position = positionOf(line, i);
        content.title = text(line, "description").trimmed();
        content.subtitle = invoiceLineDetail(line);
        content.amount = formatMoney(storedLineAmounts(line, smallBusiness).gross, currency);
        content.summary = invoiceLineSummary(line, currency, taxFree);
        // Created without a parent because the tile that receives it through the content does not
        // exist yet.
        if (controls.editable)
            content.actions.append(invoiceLineActions(i, int(lines.size()), controls, nullptr));
        auto *tile = new DocumentLineTile(content, card);
        tile->setObjectName(QStringLiteral("invoice-line-") + QString::number(i));
        card->addWidget(tile);
    }
    DocumentTotalsSummary::Values values;
    // The totals are read from the invoice, not summed from the tiles. Unsaved drafts must
    // therefore come in through invoiceWithLineDrafts, which replaces the lines and all three
    // totals together.
    values.net = asDouble(invoice.value(QLatin1String("netAmount")));
    values.tax = asDouble(invoice.value(QLatin1String("taxAmount")));
    values.gross = asDouble(invoice.value(QLatin1String("grossAmount")));
    values.currency = currency;
    values.lineTaxRates = invoiceLineTaxRates(invoice);
    values.smallBusiness = smallBusiness;
    auto *totals = new DocumentTotalsSummary(values, card);
    totals->setObjectName(QStringLiteral("invoice-totals"));
    card->addWidget(totals);
    if (controls.editable)
        card->contentLayout()->addWidget(addLineButton(controls, card), 0, Qt::AlignLeft);
    return card;
}

// Takes over the unlock button: it goes into the locked note or is deleted, so the caller must not
// use the pointer after the call unless it knows the invoice is locked. A null button is accepted.
// Rows are collected first, without a parent, because the card takes the finished list in its
// constructor.
QWidget *invoiceHandsetLinesCard(const QJsonObject &invoice, bool taxFree, bool smallBusiness,
                                 const InvoiceLineControls &controls, QPushButton *unlock, QWidget *parent)
{
    const QList<QJsonObject> lines = sortedInvoiceLines(invoice);
    QList<QWidget *> rows;
    if (isInvoiceLocked(invoice)) {
        auto *note = new InfoBox(DocumentEditorIcon::lock, QStringLiteral("Rechnung gesperrt"),
                                 lockedInvoiceText(invoice), unlock);
        note->setObjectName(QStringLiteral("invoice-locked-note"));
        rows.append(note);
    } else if (unlock) {
        // Nothing would show or own the button on an invoice that is not locked, so leaving it
        // alone would leak it.
        delete unlock;
    }
    if (controls.unsaved)
        rows.append(unsavedNote(nullptr));
    if (lines.isEmpty())
        rows.append(noLinesNote(nullptr));
    const QString currency = currencyOf(invoice);
    for (int i = 0; i < lines.size(); ++i) {
        // Divides lines from each other and from a note above them, but puts no divider at the
        // very top. Two lines alone give line, divider, line; with the unsaved note they give
        // note, divider, line, divider, line.
        if (i > 0 || !rows.isEmpty())
            rows.append(new HorizontalDivider(1));
        rows.append(
            handsetLineRow(lines.at(i), i, int(lines.size()), currency, taxFree, smallBusiness, controls));
    }
    if (controls.editable) {
        QPushButton *add = addLineButton(controls, nullptr);
        add->setMinimumHeight(48);
        // Stretches the button across the card, unlike the section's, which is aligned left at its
        // own width.
        add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rows.append(add);
    }
    // Only exactly one line takes the singular, so an empty invoice reads "0 Positionen".
    auto *count =
        new TextLabel(lines.size() == 1 ? QStringLiteral("1 Position")
                                        : QString::number(lines.size()) + QStringLiteral(" Positionen"));
    count->setTextFont(13, 600);
    count->setTextColor(colors::muted);
    auto *card = new DocumentInfoCard(QStringLiteral("Positionen"), count, rows, 8, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("invoice-lines"));
    return card;
}

} // namespace torvana
