// The invoice editor below 600 logical pixels: section cards over the same fields and state
// as the desktop form, the lines as rows that open the full-page line editor, and the less
// frequent workflow steps in a card of their own.

#include "invoices/invoice_editor_page.h"

#include "documents/document_editor_handset_view.h"
#include "documents/document_line_list.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "documents/document_amount_texts.h"
#include "documents/document_amounts_block.h"
#include "documents/document_date_offset_pills.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_steps_card.h"
#include "documents/document_handset_parts.h"
#include "documents/document_line_editor_page.h"
#include "documents/document_line_list_row.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_summary.h"
#include "documents/document_relative_date_pills.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_validation.h"
#include "documents/line_editor_icons.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "documents/service_template_picker.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_editor_draft.h"
#include "invoices/invoice_editor_rules.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/relative_date_quick_select.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace torvana {

// What the phone frame keeps between two rebuilds, so that a field keeps its focus while the
// person types: the cards stay, only their marks and the parts that show data are replaced.
class InvoiceEditorHandsetView : public DocumentEditorHandsetView
{
public:
    using DocumentEditorHandsetView::DocumentEditorHandsetView;

    // Set when the basic data card is built and emptied by Qt when the pills are deleted, so it
    // has to be tested before use.
    QPointer<QWidget> offsetPills;
};

namespace {

const QChar kSep(0x1f);

// The placeholders a recurring invoice's descriptions may take: (token, name).
QList<QPair<QString, QString>> recurringPlaceholders()
{
    return {{QStringLiteral("{monat}"), QStringLiteral("Monat")},
            {QStringLiteral("{woche}"), QStringLiteral("Kalenderwoche")},
            {QStringLiteral("{jahr}"), QStringLiteral("Jahr")},
            {QStringLiteral("{datum}"), QStringLiteral("Datum")}};
}

// A line as the draft store keeps it, for the test whether it holds anything typed.
QJsonObject draftLineMap(const InvoiceLineDraft &line)
{
    // Texts go in as typed, while quantity, price and rate are the parsed numbers. The keys have
    // to match those the content test reads; a field missing here would let a line with typed
    // input pass as blank.
    return QJsonObject{{QStringLiteral("serviceCode"), line.serviceCodeController},
                       {QStringLiteral("description"), line.descriptionController},
                       {QStringLiteral("serviceDetails"), line.serviceDetailsController},
                       {QStringLiteral("serviceDate"), line.serviceDateController},
                       {QStringLiteral("customUnitName"), line.customUnitNameController},
                       {QStringLiteral("quantity"), line.quantity()},
                       {QStringLiteral("unitType"), line.unitType},
                       {QStringLiteral("unitPrice"), line.unitPrice()},
                       {QStringLiteral("taxRatePercent"), line.taxRate()}};
}

} // namespace

// --- Frames ---

QString InvoiceEditorPage::editorTitle() const
{
    // Recurring mode is asked first, so a template is never titled like an ordinary invoice, even
    // when a saved document is open.
    if (m_recurringMode)
        return m_editingRecurringTemplate ? QStringLiteral("Rechnungsvorlage bearbeiten")
                                          : QStringLiteral("Wiederkehrende Rechnung erstellen");
    return m_state.document ? QStringLiteral("Rechnung bearbeiten") : QStringLiteral("Rechnung erstellen");
}

bool InvoiceEditorPage::useHandsetLayout()
{
    // The callback creates the view and stores it in m_handset in one step. The card builders and
    // lendToHandset use that pointer untested, so they may run only after it is set.
    return followHandsetLayout(m_invoiceDate->quickSelect(),
                               [this] { return m_handset = new InvoiceEditorHandsetView(this); });
}

QWidget *InvoiceEditorPage::lendToHandset(QWidget *widget)
{
    // Lends the desktop form's own widget instead of making a second one, so both layouts edit the
    // same text and no input has to be carried over when the width changes.
    return m_handset->lender.lend(widget);
}

// --- The page ---

void InvoiceEditorPage::buildHandsetEditor(const InvoiceTotals &totals,
                                           const QList<DocumentReviewIssue> &issues)
{
    // The cards are handed over as builders, so the frame can keep cards it already has. Whatever
    // changes with the data belongs in refresh and not in a builder, or it would stay as it was
    // when the card was made.
    DocumentEditorHandsetCards cards;
    cards.recipientFirst = true;
    cards.recipient = [this] { return handsetRecipientCard(); };
    cards.basis = [this] { return handsetBasisCard(); };
    cards.positions = [this] { return handsetPositionsCard(); };
    cards.notes = [this] { return handsetNotesCard(); };
    cards.recipientComplete = isRecipientComplete();
    cards.basisComplete = isInvoiceSectionComplete();
    cards.positionsComplete = isPositionsSectionComplete();
    // Holds the totals by reference, so it may run only while this method is still running and
    // must not be kept for later.
    cards.refresh = [this, &totals] {
        refreshHandsetRecipient();
        refreshHandsetPositions(totals);
        for (QWidget *pills : {m_handset->datePills.data(), m_handset->offsetPills.data()}) {
            // Either pointer is null while the basic data card does not exist. The pills are
            // locked while the page is busy, so no date changes during a running step.
            if (pills)
                pills->setEnabled(!m_state.busy);
        }
    };
    cards.stepsKey = QStringLiteral("invoice-further-steps");
    // Takes the same three results as the cards, so the frame and the card marks cannot disagree.
    DocumentEditorLayoutContent content =
        frameContent(totals, cards.basisComplete, cards.recipientComplete, cards.positionsComplete);
    content.subtitle = handsetSubtitle();
    content.totalLabel = QStringLiteral("Gesamtbetrag");
    content.issues = issues;
    showHandsetFrame(cards, std::move(content), workflowCommands());
}

QString InvoiceEditorPage::handsetSubtitle() const
{
    // A saved invoice 2025-014 for a customer named Muster reads "2025-014 · Muster". Before the
    // first save the status label stands in place of the number, even when one is typed.
    QString first;
    const QString number = m_invoiceNumber->text().trimmed();
    if (m_recurringMode)
        first = QStringLiteral("Vorlage");
    else if (m_state.document && !number.isEmpty())
        first = number;
    else
        first = invoiceEditorStatusLabel(documentStatus());
    const QString name = displayCustomerName();
    return name.isEmpty() ? first : first + QStringLiteral(" · ") + name;
}

// --- Recipient ---

DocumentEditorCard *InvoiceEditorPage::handsetRecipientCard()
{
    return m_handset->recipientCard(!m_controller.selectedCompanyId().has_value(), {}, m_recipientFields,
                                    QStringLiteral("invoice"));
}

bool InvoiceEditorPage::recipientFieldsVisible()
{
    return showsRecipientFields(isRecipientComplete());
}

void InvoiceEditorPage::refreshHandsetRecipient()
{
    QString name = displayCustomerName();
    // The name in the form comes first; the linked customer's name stands in only when the form
    // shows none.
    if (name.isEmpty() && m_linkedCustomer)
        name = documentCustomerName(*m_linkedCustomer);

    QStringList lines;
    // Without a name the head gets no lines at all, even if an address or e-mail is already filled
    // in.
    if (!name.isEmpty()) {
        if (m_linkedCustomer) {
            const QString person = documentCustomerPersonName(*m_linkedCustomer, name);
            if (!person.isEmpty())
                lines << QStringLiteral("Ansprechpartner: ") + person;
        }
        QStringList address;
        // The outer trim removes the space that is left over when one half is blank: a postal code
        // of 1010 without a city gives "1010", and two blank fields give an empty text that the
        // loop below skips.
        const QString place =
            (m_postalCode->text().trimmed() + QLatin1Char(' ') + m_city->text().trimmed()).trimmed();
        for (const QString &part : {m_address->text().trimmed(), place}) {
            if (!part.isEmpty())
                address << part;
        }
        // Street and place are joined as in "Hauptplatz 1, 1010 Wien". Address and e-mail are
        // added even when empty, so the list may hold empty entries.
        lines << address.join(QStringLiteral(", ")) << m_email->text().trimmed();
    }
    DocumentEditorHandsetView::RecipientHead head;
    head.name = name;
    head.lines = lines;
    head.pickKey = QStringLiteral("invoice-pick-customer");
    head.createKey = QStringLiteral("invoice-create-customer");
    refreshHandsetRecipientHead(head, recipientFieldsVisible(),
                                QStringLiteral("Anrede, Name, Adresse, E-Mail, UID"),
                                QStringLiteral("invoice-recipient-fields-toggle"));
}

// --- Basic data ---

DocumentEditorCard *InvoiceEditorPage::handsetBasisCard()
{
    InvoiceEditorHandsetView &view = *m_handset;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The number control is the field's row (or the read-only box of a recurring template).
    column->addWidget(lendToHandset(m_invoiceNumber->parentWidget()));
    column->addWidget(lendToHandset(m_invoiceDate));
    // A picked date is handed to onInvoiceDateInput as text, so the work tied to a new invoice
    // date is done there and is not repeated here.
    auto *datePills = new DocumentRelativeDatePills(
        m_invoiceDate->lineEdit(), QStringLiteral("Rechnungsdatum"),
        [this](const QString &text) { onInvoiceDateInput(text); }, true);
    datePills->setObjectName(QStringLiteral("invoice-date-quick-select"));
    // Remembered so that the refresh in buildHandsetEditor can lock and unlock the pills without
    // building the card again.
    view.datePills = datePills;
    column->addWidget(datePills);
    column->addSpacing(8);
    column->addWidget(lendToHandset(m_dueDate));
    // The default term is added as it is, unsorted and perhaps twice: 10 days give 0, 14, 30, 10,
    // and 14 days give 0, 14, 30, 14. The list is fixed once the card is built.
    QList<int> offsets{0, 14, 30, defaultDueDays()};
    // The pills work on the two date fields directly, so the callback ignores the chosen number of
    // days and only redraws.
    auto *offsetPills = new DocumentDateOffsetPills(
        QStringLiteral("Zahlungsziel"), m_invoiceDate->lineEdit(), m_dueDate->lineEdit(), offsets,
        QStringLiteral("Sofort"), [this](int) { redraw(); }, true);
    offsetPills->setObjectName(QStringLiteral("invoice-payment-term-quick-select"));
    view.offsetPills = offsetPills;
    column->addWidget(offsetPills);
    column->addSpacing(8);
    column->addWidget(
        new InfoBox(IconKind::info, QStringLiteral("Zahlungsstatus im Detail ändern"),
                    QStringLiteral("Speichere und finalisiere die Rechnung. Danach kannst du sie im "
                                   "Rechnungsdetail als bezahlt oder offen markieren.")));
    // Built without a status; whether the section is complete reaches the frame through
    // basisComplete in buildHandsetEditor.
    auto *card = new DocumentEditorCard(QStringLiteral("Basisdaten"), false, DocumentEditorCardStatus::none,
                                        {content});
    card->setObjectName(QStringLiteral("invoice-basis-card"));
    return card;
}

// --- Lines ---

// The rows and amounts inside are filled by refreshHandsetPositions.
DocumentEditorCard *InvoiceEditorPage::handsetPositionsCard()
{
    InvoiceEditorHandsetView &view = *m_handset;
    QList<QWidget *> children;
    // The panel is the desktop form's own widget and is shown only for templates, the one mode in
    // which the line editor offers placeholders.
    if (m_recurringMode && m_placeholderPanel)
        children << lendToHandset(m_placeholderPanel);

    // Opening the line editor without an index means a new line, while a tap on a row passes its
    // index in refreshHandsetPositions. Both end up in openHandsetLineEditor.
    return view.positionsCard(
        children, QStringLiteral("invoice"), ButtonVariant::filled,
        [this] { openHandsetLineEditor(std::nullopt); }, [this] { m_lineList->addTemplateLine(); });
}

bool InvoiceEditorPage::onlyBlankLine() const
{
    // The count is tested first, so first() is never called on an empty list. Two blank lines do
    // not count as untouched, because the user must have added one of them.
    return m_lineList->count() == 1 &&
           !invoiceDraftLineHasContent(draftLineMap(*m_lineList->lines().first()), defaultTaxRate());
}

bool InvoiceEditorPage::handsetShowsLines() const
{
    // The untouched first line of a new invoice reads as "no lines yet".
    return !onlyBlankLine();
}

// Replaces rows and amounts on each refresh while the card around them stays. The hint for an
// empty list appears for the untouched first line as well, although the list itself holds that
// line.
void InvoiceEditorPage::refreshHandsetPositions(const InvoiceTotals &totals)
{
    refreshHandsetLines(
        m_lineList, handsetShowsLines(), isPositionsSectionComplete(), smallBusiness(), totals,
        QStringLiteral("invoice"),
        QStringLiteral("Noch keine Positionen. Füge eine Leistung hinzu oder übernimm eine Vorlage."),
        [this](int index) { openHandsetLineEditor(index); });
}

// --- Notes and further steps ---

DocumentEditorCard *InvoiceEditorPage::handsetNotesCard()
{
    // Uses the same notes controller that createDraftPayload reads, so text typed here goes into
    // the draft without a further step.
    DocumentHandsetNotesTexts texts;
    texts.key = QStringLiteral("invoice-closing-text");
    texts.helperText = QStringLiteral("Erscheint am Ende der Rechnung. Leer lassen für den Standardtext.");
    texts.title = QStringLiteral("Hinweis auf der Rechnung");
    texts.cardKey = QStringLiteral("invoice-notes-card");
    return documentHandsetNotesCard(m_notes, texts, [this] { redraw(); });
}

// --- The line page ---

QCoro::Task<void> InvoiceEditorPage::openHandsetLineEditor(std::optional<int> index,
                                                           std::optional<DocumentLineField> focus)
{
    DocumentEditorHandsetLineEdit edit;
    edit.list = m_lineList;
    edit.index = index;
    // Passed as a question and not as an answer, so that it is decided on the list as it is when
    // asked.
    edit.onlyBlankLine = [this] { return onlyBlankLine(); };
    // A new line starts with the default rate, which is also what invoiceDraftLineHasContent
    // compares with; another start rate could make an untouched line count as typed.
    edit.newLine = [this](int position) { return InvoiceLineDraft(position, defaultTaxRate()); };
    edit.subtitle = m_recurringMode ? QStringLiteral("Rechnungsvorlage") : QStringLiteral("Rechnungsentwurf");
    const QString name = displayCustomerName();
    if (!name.isEmpty())
        edit.subtitle += QStringLiteral(" · ") + name;
    edit.smallBusiness = smallBusiness();
    // The focus is captured by value because the editor page is set up after this call may have
    // returned. Placeholders are offered for templates only.
    edit.adjust = [this, focus](DocumentLineEditorInputs &inputs) {
        inputs.initialFocus = focus;
        if (m_recurringMode)
            inputs.descriptionPlaceholders = recurringPlaceholders();
    };
    // These steps get the line's index at the time of the tap. The index given at opening may be
    // out of date by then, since the line can be moved while its page is open.
    edit.steps.remove = [this](int now) { removeHandsetLine(now); };
    // Counts from 0, so the line at index 2 changes to index 1.
    edit.steps.moveUp = [this](int now) { moveLine(now, now - 1); };
    edit.steps.duplicate = [this](int now) { duplicateLine(now); };
    // The change is recorded before the redraw, so the frame is drawn from the new state.
    edit.steps.edited = [this] {
        fieldChanged();
        redraw();
    };
    // Only an edited or added line asks for a draft save here; a removal does so itself in
    // removeHandsetLine.
    edit.done = [this](DocumentHandsetLineOutcome outcome) {
        if (outcome == DocumentHandsetLineOutcome::edited || outcome == DocumentHandsetLineOutcome::added)
            scheduleDraftSave();
    };
    return editHandsetLine(std::move(edit));
}

void InvoiceEditorPage::removeHandsetLine(int index)
{
    // The invoice never ends up without a line: a fresh one takes the last one's place.
    m_lineList->removeOrRenewLine(index);
    // Needed here because the done callback of the line editor does not schedule a save for a
    // removal. scheduleDraftSave still decides whether this page keeps a draft at all.
    scheduleDraftSave();
}

} // namespace torvana
