// The invoice editor below 600 logical pixels: section cards over the same fields and state
// as the desktop form, the lines as rows that open the full-page line editor, and the less
// frequent workflow steps in a card of their own.

#include "invoices/invoice_editor_page.h"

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
class InvoiceEditorHandsetView : public QObject
{
public:
    using QObject::QObject;

    QPointer<DocumentEditorHandsetLayout> frame;
    bool active = false;
    // The desktop widgets shown in the handset cards.
    DocumentHandsetLender lender;

    QPointer<DocumentEditorCard> recipient;
    QPointer<DocumentEditorCard> basis;
    QPointer<DocumentEditorCard> positions;
    QPointer<DocumentEditorCard> notes;
    QPointer<QWidget> steps;
    bool noCompany = false;

    QPointer<QWidget> recipientHead;
    QPointer<QWidget> recipientToggle;
    QPointer<QWidget> recipientFields;
    QPointer<QWidget> datePills;
    QPointer<QWidget> offsetPills;
    QPointer<QWidget> lineRows;
    QPointer<QWidget> amounts;
    QPointer<QPushButton> addLine;
    QPointer<QPushButton> addTemplateLine;

    // What each replaceable part shows now; it is rebuilt only when this changes.
    QString headShown;
    QString toggleShown;
    QString rowsShown;
    QString amountsShown;
    QString stepsShown;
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

QCoro::Task<std::optional<QString>> noImprovement()
{
    co_return std::nullopt;
}

} // namespace

// --- Frames ---

DocumentEditorHandsetLayout *InvoiceEditorPage::handsetLayout() const
{
    return m_handset ? m_handset->frame.data() : nullptr;
}

bool InvoiceEditorPage::showsHandsetLayout() const
{
    return m_handset && m_handset->active;
}

DocumentEditorFrame *InvoiceEditorPage::activeFrame() const
{
    if (showsHandsetLayout() && m_handset->frame)
        return m_handset->frame;
    return m_layout;
}

QString InvoiceEditorPage::editorTitle() const
{
    if (m_recurringMode)
        return m_editingRecurringTemplate ? QStringLiteral("Rechnungsvorlage bearbeiten")
                                          : QStringLiteral("Wiederkehrende Rechnung erstellen");
    return m_invoice ? QStringLiteral("Rechnung bearbeiten") : QStringLiteral("Rechnung erstellen");
}

bool InvoiceEditorPage::useHandsetLayout()
{
    if (!m_handset) {
        m_handset = new InvoiceEditorHandsetView(this);
        // A window that crosses 600 pixels switches the frame; the state stays.
        new ViewportTracker(this, [this] { redraw(); });
    }
    // Before the page stands in a window its width says nothing.
    const bool handset = (parentWidget() || isVisible()) && isDocumentEditorHandset(this);
    if (!handset) {
        if (m_handset->active)
            leaveHandsetLayout();
        return false;
    }
    if (!m_handset->frame) {
        m_handset->frame = new DocumentEditorHandsetLayout(this);
        QWidget::layout()->addWidget(m_handset->frame);
    }
    if (!m_handset->active) {
        m_handset->active = true;
        m_layout->hide();
        m_handset->frame->show();
        // The phone shows its own quick picks under the invoice date.
        if (m_invoiceDate->quickSelect())
            m_invoiceDate->quickSelect()->hide();
    }
    return true;
}

void InvoiceEditorPage::leaveHandsetLayout()
{
    InvoiceEditorHandsetView &view = *m_handset;
    view.lender.returnAll();
    if (m_invoiceDate->quickSelect())
        m_invoiceDate->quickSelect()->show();
    // The emptied cards stay hidden in the phone frame until its next build replaces them.
    view.recipient = nullptr;
    view.basis = nullptr;
    view.positions = nullptr;
    view.notes = nullptr;
    view.active = false;
    if (view.frame)
        view.frame->hide();
    m_layout->show();
}

QWidget *InvoiceEditorPage::lendToHandset(QWidget *widget)
{
    return m_handset->lender.lend(widget);
}

// --- The page ---

void InvoiceEditorPage::buildHandsetEditor(const InvoiceTotals &totals,
                                           const QList<DocumentReviewIssue> &issues)
{
    InvoiceEditorHandsetView &view = *m_handset;
    const bool noCompany = !m_controller.selectedCompanyId().has_value();
    if (!view.recipient || view.noCompany != noCompany)
        view.recipient = handsetRecipientCard();
    if (!view.basis)
        view.basis = handsetBasisCard();
    if (!view.positions)
        view.positions = handsetPositionsCard();
    if (!view.notes)
        view.notes = handsetNotesCard();

    const bool recipient = isRecipientComplete();
    const bool basics = isInvoiceSectionComplete();
    const bool positions = isPositionsSectionComplete();
    view.recipient->setStatus(handsetCardStatus(recipient));
    view.basis->setStatus(handsetCardStatus(basics));
    view.positions->setStatus(handsetCardStatus(positions));
    refreshHandsetRecipient();
    refreshHandsetPositions(totals);
    for (QWidget *pills : {view.datePills.data(), view.offsetPills.data()}) {
        if (pills)
            pills->setEnabled(!m_busy);
    }

    // The frequent steps stay in the bottom bar, the others go into their own card.
    QList<DocumentEditorWorkflowCommand> bar;
    QList<DocumentEditorWorkflowCommand> further;
    const QList<DocumentEditorWorkflowCommand> commands = workflowCommands();
    for (const DocumentEditorWorkflowCommand &command : commands)
        (isDocumentHandsetBarCommand(command) ? bar : further).append(command);

    DocumentEditorLayoutContent content = frameContent(totals, basics, recipient, positions);
    content.subtitle = handsetSubtitle();
    content.sections = {view.recipient, view.basis, view.positions, view.notes};
    if (QWidget *steps = handsetStepsCard(further))
        content.sections << steps;
    content.totalLabel = QStringLiteral("Gesamtbetrag");
    content.commands = bar;
    content.issues = issues;
    view.frame->setContent(std::move(content));
}

QString InvoiceEditorPage::handsetSubtitle() const
{
    QString first;
    const QString number = m_invoiceNumber->text().trimmed();
    if (m_recurringMode)
        first = QStringLiteral("Vorlage");
    else if (m_invoice && !number.isEmpty())
        first = number;
    else
        first = invoiceEditorStatusLabel(documentStatus());
    const QString name = displayCustomerName();
    return name.isEmpty() ? first : first + QStringLiteral(" · ") + name;
}

DocumentEditorCardStatus InvoiceEditorPage::handsetCardStatus(bool complete) const
{
    if (complete)
        return DocumentEditorCardStatus::complete;
    return m_showValidation ? DocumentEditorCardStatus::error : DocumentEditorCardStatus::none;
}

// --- Recipient ---

DocumentEditorCard *InvoiceEditorPage::handsetRecipientCard()
{
    InvoiceEditorHandsetView &view = *m_handset;
    view.noCompany = !m_controller.selectedCompanyId().has_value();
    QList<QWidget *> children;
    if (view.noCompany) {
        auto *box = new InfoBox(IconKind::warning, QStringLiteral("Kein Unternehmen aktiv"),
                                QStringLiteral("Bitte zuerst ein Unternehmen auswählen oder anlegen."));
        box->setObjectName(QStringLiteral("invoice-no-company"));
        auto *spaced = documentHandsetHost(QMargins(0, 0, 0, 12));
        spaced->layout()->addWidget(box);
        children << spaced;
    }
    view.recipientHead = documentHandsetHost(QMargins());
    children << view.recipientHead;
    view.recipientToggle = documentHandsetHost(QMargins(16, 0, 16, 0));
    view.recipientFields =
        documentHandsetHost(QMargins(16, 12, 16, 16), QStringLiteral("invoice-recipient-fields"));
    view.recipientFields->layout()->addWidget(lendToHandset(m_recipientFields));
    view.headShown.clear();
    view.toggleShown.clear();
    auto *card = new DocumentEditorCard(QStringLiteral("Empfänger"), false, DocumentEditorCardStatus::none,
                                        children, {view.recipientToggle, view.recipientFields});
    card->setObjectName(QStringLiteral("invoice-recipient-card"));
    return card;
}

bool InvoiceEditorPage::recipientFieldsVisible()
{
    if (m_handsetRecipientFieldsVisible)
        return *m_handsetRecipientFieldsVisible;
    // Decided once the start-up values are in, so that the fields do not fold away while
    // the person completes them.
    const bool visible = !isRecipientComplete();
    if (m_draftSavingEnabled && !m_loadingSource)
        m_handsetRecipientFieldsVisible = visible;
    return visible;
}

void InvoiceEditorPage::refreshHandsetRecipient()
{
    InvoiceEditorHandsetView &view = *m_handset;
    QString name = displayCustomerName();
    if (name.isEmpty() && m_linkedCustomer)
        name = documentCustomerName(*m_linkedCustomer);

    QStringList lines;
    if (!name.isEmpty()) {
        if (m_linkedCustomer) {
            const QString person = documentCustomerPersonName(*m_linkedCustomer, name);
            if (!person.isEmpty())
                lines << QStringLiteral("Ansprechpartner: ") + person;
        }
        QStringList address;
        const QString place =
            (m_postalCode->text().trimmed() + QLatin1Char(' ') + m_city->text().trimmed()).trimmed();
        for (const QString &part : {m_address->text().trimmed(), place}) {
            if (!part.isEmpty())
                address << part;
        }
        lines << address.join(QStringLiteral(", ")) << m_email->text().trimmed();
    }
    const QString actionLabel = m_linkedCustomer ? QStringLiteral("Ändern") : QStringLiteral("Kunde wählen");
    const QString head = name.isEmpty() ? QStringLiteral("grid")
                                        : QStringList{name, lines.join(kSep), actionLabel,
                                                      m_busy ? QStringLiteral("busy") : QString()}
                                              .join(kSep);
    if (head != view.headShown) {
        view.headShown = head;
        QWidget *shown = nullptr;
        if (name.isEmpty()) {
            QPushButton *pick =
                documentCustomerButton(QStringLiteral("Kunde wählen"), LineEditorIcon::personSearch,
                                       QStringLiteral("invoice-pick-customer"));
            QPushButton *create =
                documentCustomerButton(QStringLiteral("Kunde anlegen"), LineEditorIcon::personAdd,
                                       QStringLiteral("invoice-create-customer"));
            connect(pick, &QPushButton::clicked, this, [this] { pickCustomer(); });
            connect(create, &QPushButton::clicked, this, [this] { createCustomer(); });
            shown = new DocumentCustomerActionGrid(pick, create);
        } else {
            std::function<void()> change;
            if (!m_busy)
                change = [this] { pickCustomer(); };
            shown = new DocumentRecipientSummary(name, lines, actionLabel, std::move(change));
        }
        replaceDocumentHandsetContent(view.recipientHead, shown);
    }

    const bool open = recipientFieldsVisible();
    const QString title = name.isEmpty() ? QStringLiteral("Empfängerdaten eingeben")
                                         : QStringLiteral("Empfängerdaten anpassen");
    const QString toggle = title + (open ? QStringLiteral("+") : QStringLiteral("-"));
    if (toggle != view.toggleShown) {
        view.toggleShown = toggle;
        auto *row = new DocumentEditorExpandRow(title, QStringLiteral("Anrede, Name, Adresse, E-Mail, UID"),
                                                open, [this](bool expanded) {
                                                    m_handsetRecipientFieldsVisible = expanded;
                                                    redraw();
                                                });
        row->setObjectName(QStringLiteral("invoice-recipient-fields-toggle"));
        replaceDocumentHandsetContent(view.recipientToggle, row);
    }
    view.recipientFields->setVisible(open);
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
    auto *datePills = new DocumentRelativeDatePills(
        m_invoiceDate->lineEdit(), QStringLiteral("Rechnungsdatum"),
        [this](const QString &text) { onInvoiceDateInput(text); }, true);
    datePills->setObjectName(QStringLiteral("invoice-date-quick-select"));
    view.datePills = datePills;
    column->addWidget(datePills);
    column->addSpacing(8);
    column->addWidget(lendToHandset(m_dueDate));
    QList<int> offsets{0, 14, 30, defaultDueDays()};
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
    if (m_recurringMode && m_placeholderPanel)
        children << lendToHandset(m_placeholderPanel);

    view.lineRows = documentHandsetHost(QMargins(16, 12, 16, 12));
    auto *buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(16, 12, 16, 12);
    buttonColumn->setSpacing(8);
    view.addLine =
        createButton(QStringLiteral("Position hinzufügen"), ButtonVariant::filled, IconKind::add, buttons);
    view.addLine->setObjectName(QStringLiteral("invoice-add-line"));
    view.addLine->setMinimumHeight(48);
    connect(view.addLine, &QPushButton::clicked, this, [this] { openHandsetLineEditor(std::nullopt); });
    view.addTemplateLine =
        createButton(QStringLiteral("Aus Vorlage einfügen"), ButtonVariant::outlined, std::nullopt, buttons);
    view.addTemplateLine->setObjectName(QStringLiteral("invoice-add-template-line"));
    view.addTemplateLine->setIcon(kitIcon(Icon(LineEditorIcon::list), colors::primary));
    view.addTemplateLine->setMinimumHeight(48);
    connect(view.addTemplateLine, &QPushButton::clicked, this, [this] { m_lineList->addTemplateLine(); });
    buttonColumn->addWidget(view.addLine);
    buttonColumn->addWidget(view.addTemplateLine);
    view.amounts = documentHandsetHost(QMargins(16, 12, 16, 16), QStringLiteral("invoice-handset-amounts"));
    view.rowsShown.clear();
    view.amountsShown.clear();
    auto *card = new DocumentEditorCard(QStringLiteral("Positionen"), false, DocumentEditorCardStatus::none,
                                        children, {view.lineRows, buttons, view.amounts});
    card->setObjectName(QStringLiteral("invoice-positions-card"));
    return card;
}

bool InvoiceEditorPage::onlyBlankLine() const
{
    return m_lineList->count() == 1 &&
           !invoiceDraftLineHasContent(draftLineMap(*m_lineList->lines().first()), defaultTaxRate());
}

bool InvoiceEditorPage::handsetShowsLines() const
{
    // The untouched first line of a new invoice reads as "no lines yet".
    return !onlyBlankLine();
}

std::optional<QString> InvoiceEditorPage::handsetLineIssue(const InvoiceLineDraft &line) const
{
    if (!m_showValidation || line.isValid(smallBusiness()))
        return std::nullopt;
    if (validateLineDescription(line.descriptionController))
        return QStringLiteral("Leistung fehlt");
    return QStringLiteral("Angaben prüfen");
}

QWidget *InvoiceEditorPage::handsetLineRow(int index)
{
    const InvoiceLineDraft &line = *m_lineList->lines().at(index);
    DocumentLineListRow::Content content;
    content.position = index + 1;
    content.description = line.descriptionController;
    content.quantityLabel =
        documentLineQuantityLabel(m_currency, line.customUnitNameController, line.unitType,
                                  line.normalizedQuantity(), QJsonValue(line.unitPrice()));
    content.netAmount = formatMoney(line.amounts(smallBusiness()).net, m_currency);
    content.issue = handsetLineIssue(line);
    std::function<void()> onTap;
    if (!m_busy)
        onTap = [this, index] { openHandsetLineEditor(index); };
    auto *row = new DocumentLineListRow(content, std::move(onTap));
    row->setObjectName(QStringLiteral("invoice-line-row-") + QString::number(index));
    return row;
}

void InvoiceEditorPage::refreshHandsetPositions(const InvoiceTotals &totals)
{
    InvoiceEditorHandsetView &view = *m_handset;
    const bool shows = handsetShowsLines();
    const bool missing = m_showValidation && !isPositionsSectionComplete();

    QStringList rows{shows ? QStringLiteral("rows") : QStringLiteral("empty"),
                     missing ? QStringLiteral("missing") : QString(),
                     m_busy ? QStringLiteral("busy") : QString(),
                     m_showValidation ? QStringLiteral("checked") : QString()};
    if (shows) {
        const bool small = smallBusiness();
        for (const auto &line : m_lineList->lines())
            rows << line->descriptionController << line->quantityController << line->unitPriceController
                 << line->taxRateController << line->unitType << line->customUnitNameController
                 << QString::number(int(line->isValid(small)));
    }
    const QString rowsShown = rows.join(kSep) + m_currency;
    if (rowsShown != view.rowsShown) {
        view.rowsShown = rowsShown;
        QWidget *shown = nullptr;
        if (shows) {
            shown = new QWidget;
            shown->setObjectName(QStringLiteral("invoice-line-rows"));
            auto *column = new QVBoxLayout(shown);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            for (int i = 0; i < m_lineList->count(); ++i) {
                if (i > 0)
                    column->addWidget(new HorizontalDivider(1, shown));
                column->addWidget(handsetLineRow(i));
            }
        } else {
            auto *text = new TextLabel(missing ? QStringLiteral("Bitte füge mindestens eine Position hinzu.")
                                               : QStringLiteral("Noch keine Positionen. Füge eine Leistung "
                                                                "hinzu oder übernimm eine Vorlage."));
            text->setObjectName(QStringLiteral("invoice-lines-empty"));
            text->setTextFont(14, missing ? 600 : 400);
            text->setTextColor(missing ? colors::red : colors::muted);
            text->setWrapping(true);
            shown = text;
        }
        replaceDocumentHandsetContent(view.lineRows, shown);
    }

    view.amounts->setVisible(shows);
    if (shows) {
        const bool small = smallBusiness();
        QList<double> rates;
        for (const auto &line : m_lineList->lines())
            rates << (small ? 0.0 : line->taxRate());
        const QList<DocumentAmountRow> amountRows =
            documentTaxAmountRows(m_currency, rates, small, totals.net, totals.tax);
        const DocumentAmountRow total{QStringLiteral("Gesamtbetrag"), formatMoney(totals.gross, m_currency)};
        QStringList shownAmounts{total.value};
        for (const DocumentAmountRow &row : amountRows)
            shownAmounts << row.label << row.value;
        const QString amounts = shownAmounts.join(kSep);
        if (amounts != view.amountsShown) {
            view.amountsShown = amounts;
            replaceDocumentHandsetContent(
                view.amounts, new DocumentAmountsBlock(amountRows, total, QStringLiteral("Summen")));
        }
    }
    view.addLine->setEnabled(!m_busy);
    view.addTemplateLine->setEnabled(!m_busy);
}

// --- Notes and further steps ---

DocumentEditorCard *InvoiceEditorPage::handsetNotesCard()
{
    RichNotesFieldOptions options;
    options.label = QStringLiteral("Hinweistext");
    options.key = QStringLiteral("invoice-closing-text");
    options.hint = QStringLiteral("Vielen Dank für Ihr Vertrauen.");
    options.helperText = QStringLiteral("Erscheint am Ende der Rechnung. Leer lassen für den Standardtext.");
    options.minLines = 3;
    options.maxMarkupLength = 4000;
    options.onChanged = [this](const QString &) { redraw(); };
    // A second view of the same notes: what is typed here is what the desktop field shows.
    auto *field = new RichNotesField(m_notes, options);
    auto *card = new DocumentEditorCard(QStringLiteral("Hinweis auf der Rechnung"), true,
                                        DocumentEditorCardStatus::none, {field});
    card->setObjectName(QStringLiteral("invoice-notes-card"));
    return card;
}

QWidget *InvoiceEditorPage::handsetStepsCard(const QList<DocumentEditorWorkflowCommand> &commands)
{
    InvoiceEditorHandsetView &view = *m_handset;
    if (commands.isEmpty()) {
        view.stepsShown.clear();
        return nullptr;
    }
    QStringList shown;
    for (const DocumentEditorWorkflowCommand &command : commands)
        shown << documentWorkflowActionName(command.action) << command.shownLabel() << command.description
              << QString::number(int(command.isEnabled())) << QString::number(int(command.busy));
    const QString steps = shown.join(kSep);
    if (view.steps && steps == view.stepsShown)
        return view.steps;
    view.stepsShown = steps;
    auto *card = new DocumentEditorStepsCard(QStringLiteral("Weitere Schritte"), commands);
    card->setObjectName(QStringLiteral("invoice-further-steps"));
    view.steps = card;
    return card;
}

// --- The line page ---

QCoro::Task<void> InvoiceEditorPage::openHandsetLineEditor(std::optional<int> index,
                                                           std::optional<DocumentLineField> focus)
{
    QPointer self(this);
    const std::optional<int> at = index;
    const std::optional<DocumentLineField> field = focus;
    if (at && (*at < 0 || *at >= m_lineList->count()))
        co_return;
    const bool isNew = !at.has_value();
    // Decided now: the first line of a new invoice is replaced only while it stays untouched.
    const bool replaceBlank = isNew && onlyBlankLine();
    const int position = !isNew ? *at + 1 : replaceBlank ? 1 : m_lineList->count() + 1;
    const std::shared_ptr<InvoiceLineDraft> existing = isNew ? nullptr : m_lineList->lines().at(*at);

    QString subtitle =
        m_recurringMode ? QStringLiteral("Rechnungsvorlage") : QStringLiteral("Rechnungsentwurf");
    const QString name = displayCustomerName();
    if (!name.isEmpty())
        subtitle += QStringLiteral(" · ") + name;

    DocumentLineEditorInputs inputs;
    inputs.line = existing ? *existing : InvoiceLineDraft(position, defaultTaxRate());
    inputs.position = position;
    inputs.subtitle = subtitle;
    inputs.currency = m_currency;
    inputs.isNew = isNew;
    inputs.smallBusiness = smallBusiness();
    inputs.customUnitNames = m_customUnitNames;
    inputs.onPickTemplate = [controller = &m_controller](QWidget *context) {
        return pickServiceTemplate(context, *controller);
    };
    inputs.onImproveDetails = [page = QPointer<InvoiceEditorPage>(this)](InvoiceLineDraft line) {
        if (!page)
            return noImprovement();
        return page->m_lineList->requestImprovedLineDetails(std::move(line));
    };
    inputs.canMoveUp = !isNew && *at > 0;
    inputs.canDuplicate = !isNew;
    inputs.canDelete = !isNew;
    inputs.initialFocus = field;
    if (m_recurringMode)
        inputs.descriptionPlaceholders = recurringPlaceholders();

    const std::optional<DocumentLineEditResult> result =
        co_await showDocumentLineEditor(this, std::move(inputs));
    if (!self || !result)
        co_return;

    if (existing) {
        // The page showed this line; it may have moved meanwhile, never to another line.
        const int now = int(m_lineList->lines().indexOf(existing));
        if (now < 0)
            co_return;
        if (result->action == DocumentLineEditAction::deleteLine) {
            removeHandsetLine(now);
            co_return;
        }
        existing->copyValuesFrom(result->line);
        if (InvoiceLineEditor *editor = m_lineList->editor(now))
            editor->reload();
        switch (result->action) {
        case DocumentLineEditAction::moveUp:
            moveLine(now, now - 1);
            break;
        case DocumentLineEditAction::duplicate:
            duplicateLine(now);
            break;
        default:
            fieldChanged();
            redraw();
            break;
        }
        scheduleDraftSave();
        co_return;
    }

    if (result->action == DocumentLineEditAction::deleteLine)
        co_return;
    if (replaceBlank && onlyBlankLine()) {
        const QList<InvoiceLineDraft> taken{result->line};
        m_lineList->takeOver(taken, [](const InvoiceLineDraft &) { return true; });
    } else {
        m_lineList->appendLine(result->line);
    }
    scheduleDraftSave();
}

void InvoiceEditorPage::removeHandsetLine(int index)
{
    // The invoice never ends up without a line: a fresh one takes the last one's place.
    m_lineList->removeOrRenewLine(index);
    scheduleDraftSave();
}

} // namespace torvana
