/*
 * Runs the phone form of a document editor page beside its desktop form. follow and leave switch
 * between the two frames, and the input fields of the desktop are borrowed through lender while
 * the phone form is in use. The card builders create empty hosts, which the refresh methods then
 * fill, so a card has to be built before it is refreshed. Each refresh compares a text key of what
 * it would show with the key of what stands there and leaves matching widgets alone. The free
 * functions at the end make rows, cards and line editor inputs and apply the result of a line
 * edit.
 */
#include "documents/document_editor_handset_view.h"

#include "core/formatting.h"
#include "documents/document_amount_texts.h"
#include "documents/document_amounts_block.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_steps_card.h"
#include "documents/document_line_list.h"
#include "documents/document_line_list_row.h"
#include "documents/document_recipient_summary.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_validation.h"
#include "documents/line_editor_icons.h"
#include "documents/rich_notes_field.h"
#include "documents/service_template_picker.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QJsonValue>
#include <QPushButton>

namespace torvana {

namespace {

// A control character that hardly occurs in typed text. It keeps neighbouring values apart in the
// keys: without it "ab", "c" and "a", "bc" would look the same.
const QChar kHandsetViewSep(0x1f);

} // namespace

// Returns whether the phone frame is in charge. The switching work hangs on active, so repeated
// calls without a change of form leave both frames as they are. The page must have a layout, since
// the phone frame is added to it.
bool DocumentEditorHandsetView::follow(QWidget *page, QWidget *desktop, QWidget *dateQuickSelect)
{
    // Before the page stands in a window its width says nothing.
    const bool handset = (page->parentWidget() || page->isVisible()) && isDocumentEditorHandset(page);
    if (!handset) {
        if (active)
            leave(desktop, dateQuickSelect);
        return false;
    }
    // Created when first needed and kept from then on; leaving the phone form just hides it.
    if (!frame) {
        frame = new DocumentEditorHandsetLayout(page);
        page->layout()->addWidget(frame);
    }
    if (!active) {
        active = true;
        desktop->hide();
        frame->show();
        // The phone shows its own quick picks under the document date.
        if (dateQuickSelect)
            dateQuickSelect->hide();
    }
    return true;
}

void DocumentEditorHandsetView::leave(QWidget *desktop, QWidget *dateQuickSelect)
{
    // The borrowed fields go back first, so the desktop frame is complete when it is shown at the
    // end.
    lender.returnAll();
    if (dateQuickSelect)
        dateQuickSelect->show();
    // The emptied cards stay hidden in the phone frame until its next build replaces them.
    basis = nullptr;
    recipient = nullptr;
    positions = nullptr;
    notes = nullptr;
    // From here on frameOr answers with the desktop frame, although the phone frame still exists.
    active = false;
    if (frame)
        frame->hide();
    desktop->show();
}

DocumentEditorFrame *DocumentEditorHandsetView::frameOr(DocumentEditorFrame *desktop) const
{
    if (active && frame)
        return frame;
    return desktop;
}

DocumentEditorCard *DocumentEditorHandsetView::recipientCard(bool withoutCompany,
                                                             const QList<QWidget *> &extra, QWidget *fields,
                                                             const QString &prefix)
{
    noCompany = withoutCompany;
    QList<QWidget *> children;
    if (noCompany) {
        auto *box = new InfoBox(IconKind::warning, QStringLiteral("Kein Unternehmen aktiv"),
                                QStringLiteral("Bitte zuerst ein Unternehmen auswählen oder anlegen."));
        box->setObjectName(prefix + QStringLiteral("-no-company"));
        auto *spaced = documentHandsetHost(QMargins(0, 0, 0, 12));
        spaced->layout()->addWidget(box);
        children << spaced;
    }
    // Empty until refreshRecipientHead puts either the two customer buttons or the summary into
    // it.
    recipientHead = documentHandsetHost(QMargins());
    children << recipientHead << extra;
    recipientToggle = documentHandsetHost(QMargins(16, 0, 16, 0));
    recipientFields =
        documentHandsetHost(QMargins(16, 12, 16, 16), prefix + QStringLiteral("-recipient-fields"));
    // The fields belong to the desktop form and are not copied, so input made here is still there
    // after a switch back.
    recipientFields->layout()->addWidget(lender.lend(fields));
    // The hosts are new and empty. With the old keys left in place, the next refresh would find
    // nothing changed and leave them empty.
    headShown.clear();
    toggleShown.clear();
    auto *card = new DocumentEditorCard(QStringLiteral("Empfänger"), false, DocumentEditorCardStatus::none,
                                        children, {recipientToggle, recipientFields});
    card->setObjectName(prefix + QStringLiteral("-recipient-card"));
    return card;
}

void DocumentEditorHandsetView::refreshRecipientHead(const RecipientHead &head)
{
    const QString actionLabel = head.linked ? QStringLiteral("Ändern") : QStringLiteral("Kunde wählen");
    const QString busy = head.busy ? QStringLiteral("busy") : QString();
    // Without a name the key is "grid", or "gridbusy" when the buttons react to being busy;
    // otherwise busy changes nothing visible and stays out. With a name busy counts in any case,
    // as it decides whether the summary gets a handler. Handlers and object names are not part of
    // the key: a caller that passes new ones alone keeps the widgets with the earlier ones.
    const QString shownNow =
        head.name.isEmpty()
            ? QStringLiteral("grid") + (head.buttonsFollowBusy ? busy : QString())
            : QStringList{head.name, head.lines.join(kHandsetViewSep), actionLabel, busy}.join(
                  kHandsetViewSep);
    if (shownNow == headShown)
        return;
    headShown = shownNow;
    QWidget *shown = nullptr;
    if (head.name.isEmpty()) {
        QPushButton *pick = documentCustomerButton(QStringLiteral("Kunde wählen"),
                                                   LineEditorIcon::personSearch, head.pickKey);
        QPushButton *create = documentCustomerButton(QStringLiteral("Kunde anlegen"),
                                                     LineEditorIcon::personAdd, head.createKey);
        if (head.buttonsFollowBusy) {
            pick->setEnabled(!head.busy);
            create->setEnabled(!head.busy);
        }
        QObject::connect(pick, &QPushButton::clicked, this, head.onPick);
        QObject::connect(create, &QPushButton::clicked, this, head.onCreate);
        shown = new DocumentCustomerActionGrid(pick, create);
    } else {
        // Stays empty while busy, so the summary has nothing to call.
        std::function<void()> change;
        if (!head.busy)
            change = head.onPick;
        shown = new DocumentRecipientSummary(head.name, head.lines, actionLabel, std::move(change));
        if (!head.summaryKey.isEmpty())
            shown->setObjectName(head.summaryKey);
    }
    replaceDocumentHandsetContent(recipientHead, shown);
}

void DocumentEditorHandsetView::refreshRecipientToggle(bool named, bool open, const QString &fieldsLine,
                                                       const QString &key,
                                                       std::function<void(bool)> onExpanded)
{
    const QString title =
        named ? QStringLiteral("Empfängerdaten anpassen") : QStringLiteral("Empfängerdaten eingeben");
    // The key holds title and direction, for example "Empfängerdaten anpassen+" for a named
    // recipient with open fields. fieldsLine and onExpanded are taken over when the row is
    // rebuilt, not in between.
    const QString toggle = title + (open ? QStringLiteral("+") : QStringLiteral("-"));
    if (toggle != toggleShown) {
        toggleShown = toggle;
        auto *row = new DocumentEditorExpandRow(title, fieldsLine, open, std::move(onExpanded));
        row->setObjectName(key);
        replaceDocumentHandsetContent(recipientToggle, row);
    }
    // Set on every call, outside the key check: the host with the borrowed fields is never rebuilt
    // here, just shown or hidden.
    recipientFields->setVisible(open);
}

DocumentEditorCard *DocumentEditorHandsetView::positionsCard(const QList<QWidget *> &children,
                                                             const QString &prefix, ButtonVariant addVariant,
                                                             std::function<void()> onAdd,
                                                             std::function<void()> onTemplate)
{
    // Stays empty, like the amounts host below, until refreshPositions fills it.
    lineRows = documentHandsetHost(QMargins(16, 12, 16, 12));
    auto *buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(16, 12, 16, 12);
    buttonColumn->setSpacing(8);
    addLine = createButton(QStringLiteral("Position hinzufügen"), addVariant, IconKind::add, buttons);
    addLine->setObjectName(prefix + QStringLiteral("-add-line"));
    addLine->setMinimumHeight(48);
    QObject::connect(addLine, &QPushButton::clicked, this, std::move(onAdd));
    addTemplateLine =
        createButton(QStringLiteral("Aus Vorlage einfügen"), ButtonVariant::outlined, std::nullopt, buttons);
    addTemplateLine->setObjectName(prefix + QStringLiteral("-add-template-line"));
    // The list symbol is a LineEditorIcon, so createButton gets no icon above and it is set here.
    addTemplateLine->setIcon(kitIcon(Icon(LineEditorIcon::list), colors::primary));
    addTemplateLine->setMinimumHeight(48);
    QObject::connect(addTemplateLine, &QPushButton::clicked, this, std::move(onTemplate));
    buttonColumn->addWidget(addLine);
    buttonColumn->addWidget(addTemplateLine);
    amounts = documentHandsetHost(QMargins(16, 12, 16, 16), prefix + QStringLiteral("-handset-amounts"));
    // New hosts need empty keys here as well, or refreshPositions would skip filling them.
    rowsShown.clear();
    amountsShown.clear();
    auto *card = new DocumentEditorCard(QStringLiteral("Positionen"), false, DocumentEditorCardStatus::none,
                                        children, {lineRows, buttons, amounts});
    card->setObjectName(prefix + QStringLiteral("-positions-card"));
    return card;
}

void DocumentEditorHandsetView::refreshPositions(const Positions &p)
{
    const QList<std::shared_ptr<InvoiceLineDraft>> &lines = p.list->lines();
    // The key starts with four flags, where an unset one leaves an empty entry so that the places
    // stay fixed. Seven values follow for each line: two lines make 4 + 14 = 18 entries. Whatever
    // newly affects the look of a row has to be added here, or the rows will not follow it.
    QStringList rows{p.shows ? QStringLiteral("rows") : QStringLiteral("empty"),
                     p.missing ? QStringLiteral("missing") : QString(),
                     p.busy ? QStringLiteral("busy") : QString(),
                     p.checked ? QStringLiteral("checked") : QString()};
    // While no rows are shown, the values of the lines stay out of the key, so editing them does
    // not rebuild the notice.
    if (p.shows) {
        for (const auto &line : lines)
            rows << line->descriptionController << line->quantityController << line->unitPriceController
                 << line->taxRateController << line->unitType << line->customUnitNameController
                 << QString::number(int(line->isValid(p.smallBusiness)));
    }
    const QString rowsNow = rows.join(kHandsetViewSep) + p.currency;
    if (rowsNow != rowsShown) {
        rowsShown = rowsNow;
        QWidget *shown = nullptr;
        if (p.shows) {
            shown = new QWidget;
            shown->setObjectName(p.prefix + QStringLiteral("-line-rows"));
            auto *column = new QVBoxLayout(shown);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            // p.row is called just during a rebuild, and the column gives the returned row to
            // shown as its parent. Three lines get two dividers.
            for (int i = 0; i < p.list->count(); ++i) {
                if (i > 0)
                    column->addWidget(new HorizontalDivider(1, shown));
                column->addWidget(p.row(i));
            }
        } else {
            // A missing position outranks the caller's neutral text and is set in bold red.
            auto *text = new TextLabel(
                p.missing ? QStringLiteral("Bitte füge mindestens eine Position hinzu.") : p.emptyText);
            text->setObjectName(p.prefix + QStringLiteral("-lines-empty"));
            text->setTextFont(14, p.missing ? 600 : 400);
            text->setTextColor(p.missing ? colors::red : colors::muted);
            text->setWrapping(true);
            shown = text;
        }
        replaceDocumentHandsetContent(lineRows, shown);
    }

    // Hiding leaves the block and its key in place, so the same amounts reappear without a
    // rebuild.
    amounts->setVisible(p.shows);
    if (p.shows) {
        // One rate per line, repeats included: lines at 19, 19 and 7 pass on three entries. For a
        // small business the rate entered in a line is ignored and counts as 0.
        QList<double> rates;
        for (const auto &line : lines)
            rates << (p.smallBusiness ? 0.0 : line->taxRate());
        const QList<DocumentAmountRow> amountRows =
            documentTaxAmountRows(p.currency, rates, p.smallBusiness, p.totals.net, p.totals.tax);
        const DocumentAmountRow total{QStringLiteral("Gesamtbetrag"),
                                      formatMoney(p.totals.gross, p.currency)};
        // Compares the formatted texts, so a difference that does not show in them causes no
        // rebuild. The label of the total is constant and can stay out.
        QStringList shownAmounts{total.value};
        for (const DocumentAmountRow &row : amountRows)
            shownAmounts << row.label << row.value;
        const QString amountsNow = shownAmounts.join(kHandsetViewSep);
        if (amountsNow != amountsShown) {
            amountsShown = amountsNow;
            replaceDocumentHandsetContent(
                amounts, new DocumentAmountsBlock(amountRows, total, QStringLiteral("Summen")));
        }
    }
    // The buttons stand outside the replaced hosts and live as long as the card, so their state is
    // set on each refresh.
    addLine->setEnabled(!p.busy);
    addTemplateLine->setEnabled(!p.busy);
}

QWidget *DocumentEditorHandsetView::stepsCard(const QList<DocumentEditorWorkflowCommand> &commands,
                                              const QString &key)
{
    if (commands.isEmpty()) {
        // Clearing the key forces a new card the next time there are commands, because a key made
        // from at least one command is never empty.
        stepsShown.clear();
        return nullptr;
    }
    // Takes in the texts and states of the commands but not their handlers, so a change of handler
    // alone keeps the present card.
    QStringList shown;
    for (const DocumentEditorWorkflowCommand &command : commands)
        shown << documentWorkflowActionName(command.action) << command.shownLabel() << command.description
              << QString::number(int(command.isEnabled())) << QString::number(int(command.busy));
    const QString stepsNow = shown.join(kHandsetViewSep);
    // Handing back the same widget lets the frame keep it, since beginContent deletes just those
    // widgets the new content no longer names. A null steps leads to a new card even when the key
    // matches.
    if (steps && stepsNow == stepsShown)
        return steps;
    stepsShown = stepsNow;
    auto *card = new DocumentEditorStepsCard(QStringLiteral("Weitere Schritte"), commands);
    card->setObjectName(key);
    steps = card;
    return card;
}

DocumentEditorCardStatus documentHandsetCardStatus(bool complete, bool validationShown)
{
    // Completeness is shown at once, a gap only after validation has been shown; until then an
    // unfinished card stays neutral.
    if (complete)
        return DocumentEditorCardStatus::complete;
    return validationShown ? DocumentEditorCardStatus::error : DocumentEditorCardStatus::none;
}

void splitDocumentHandsetCommands(const QList<DocumentEditorWorkflowCommand> &commands,
                                  QList<DocumentEditorWorkflowCommand> &bar,
                                  QList<DocumentEditorWorkflowCommand> &further)
{
    // Appends without clearing, so callers pass empty lists. The order of the commands is kept in
    // both, which matters for the bar: its last command becomes the filled button.
    for (const DocumentEditorWorkflowCommand &command : commands)
        (isDocumentHandsetBarCommand(command) ? bar : further).append(command);
}

QWidget *documentHandsetLineRow(const InvoiceLineDraft &line, int index, const QString &currency,
                                bool smallBusiness, bool checked, std::function<void()> onTap,
                                const QString &key)
{
    DocumentLineListRow::Content content;
    // index counts from 0, the shown position from 1.
    content.position = index + 1;
    content.description = line.descriptionController;
    content.quantityLabel =
        documentLineQuantityLabel(currency, line.customUnitNameController, line.unitType,
                                  line.normalizedQuantity(), QJsonValue(line.unitPrice()));
    content.netAmount = formatMoney(line.amounts(smallBusiness).net, currency);
    // Nothing is flagged before the first check. A missing description outranks other errors: a
    // line that lacks both description and price reads "Leistung fehlt".
    if (checked && !line.isValid(smallBusiness)) {
        content.issue = validateLineDescription(line.descriptionController)
                            ? QStringLiteral("Leistung fehlt")
                            : QStringLiteral("Angaben prüfen");
    }
    auto *row = new DocumentLineListRow(content, std::move(onTap));
    row->setObjectName(key);
    return row;
}

DocumentEditorCard *documentHandsetNotesCard(RichNotesController *notes,
                                             const DocumentHandsetNotesTexts &texts,
                                             std::function<void()> onChanged)
{
    RichNotesFieldOptions options;
    options.label = QStringLiteral("Hinweistext");
    options.key = texts.key;
    options.hint = QStringLiteral("Vielen Dank für Ihr Vertrauen.");
    options.helperText = texts.helperText;
    options.minLines = 3;
    options.maxMarkupLength = 4000;
    // The markup passed in is dropped, as the text is held by notes. onChanged must be set,
    // because calling an empty std::function throws.
    options.onChanged = [changed = std::move(onChanged)](const QString &) { changed(); };
    auto *field = new RichNotesField(notes, options);
    auto *card = new DocumentEditorCard(texts.title, true, DocumentEditorCardStatus::none, {field});
    card->setObjectName(texts.cardKey);
    return card;
}

DocumentLineEditorInputs
documentHandsetLineInputs(const InvoiceLineDraft &line, int position, bool isNew, AppController &controller,
                          std::function<QCoro::Task<std::optional<QString>>(InvoiceLineDraft)> improve)
{
    DocumentLineEditorInputs inputs;
    // The editor works on a copy. The draft in the list stays untouched until
    // applyDocumentHandsetLineEdit writes the result back, so a cancelled edit needs no undoing.
    inputs.line = line;
    inputs.position = position;
    inputs.isNew = isNew;
    // Holds the address of the controller, which must therefore outlive these inputs.
    inputs.onPickTemplate = [on = &controller](QWidget *context) {
        return pickServiceTemplate(context, *on);
    };
    inputs.onImproveDetails = std::move(improve);
    // position counts from 1, so the second line is the first that can move up. A new line is not
    // in the list yet and can be neither moved, duplicated nor deleted.
    inputs.canMoveUp = !isNew && position > 1;
    inputs.canDuplicate = !isNew;
    inputs.canDelete = !isNew;
    return inputs;
}

DocumentHandsetLineOutcome applyDocumentHandsetLineEdit(DocumentLineList &list,
                                                        const std::shared_ptr<InvoiceLineDraft> &existing,
                                                        bool replaceBlank,
                                                        const DocumentLineEditResult &result,
                                                        const DocumentHandsetLineSteps &steps)
{
    if (existing) {
        // Looked up by pointer at this moment, because the list may have changed while the editor
        // was open. If the line is gone, the result is dropped.
        const int now = int(list.lines().indexOf(existing));
        if (now < 0)
            return DocumentHandsetLineOutcome::none;
        // Handled before the values are copied: what was typed into a line that is then deleted is
        // discarded.
        if (result.action == DocumentLineEditAction::deleteLine) {
            steps.remove(now);
            return DocumentHandsetLineOutcome::removed;
        }
        // Writes into the existing draft instead of exchanging it, so others that share the
        // pointer see the new values. This comes before the steps below, so a duplicate is made
        // from the edited line.
        existing->copyValuesFrom(result.line);
        // The list may have no editor widget for this line; if there is one, it has to read the
        // changed draft again.
        if (InvoiceLineEditor *editor = list.editor(now))
            editor->reload();
        switch (result.action) {
        case DocumentLineEditAction::moveUp:
            steps.moveUp(now);
            break;
        case DocumentLineEditAction::duplicate:
            steps.duplicate(now);
            break;
        // Any other action counts as a plain edit. Moving and duplicating do not call edited, so
        // their own steps have to do whatever an edit requires.
        default:
            steps.edited();
            break;
        }
        return DocumentHandsetLineOutcome::edited;
    }
    // The line never reached the list, so there is nothing to remove.
    if (result.action == DocumentLineEditAction::deleteLine)
        return DocumentHandsetLineOutcome::none;
    // Any remaining action adds the line, either through takeOver with a condition that accepts
    // every draft it is asked about, or at the end of the list.
    if (replaceBlank) {
        const QList<InvoiceLineDraft> taken{result.line};
        list.takeOver(taken, [](const InvoiceLineDraft &) { return true; });
    } else {
        list.appendLine(result.line);
    }
    return DocumentHandsetLineOutcome::added;
}

} // namespace torvana
