// The offer editor below 600 logical pixels: cards over the same fields and state as the
// desktop form, the lines as rows that open the full-page line editor, and the steps after
// saving in a card of their own.

#include "offers/offer_editor_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/customer_record_texts.h"
#include "documents/document_amount_texts.h"
#include "documents/document_amounts_block.h"
#include "documents/document_customer_linking.h"
#include "documents/document_date_offset_pills.h"
#include "documents/document_draft_record.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_handset_view.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_steps_card.h"
#include "documents/document_handset_parts.h"
#include "documents/document_line_editor_page.h"
#include "documents/document_line_list.h"
#include "documents/document_line_list_row.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/document_recipient_summary.h"
#include "documents/document_relative_date_pills.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_validation.h"
#include "documents/line_editor_icons.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "documents/service_template_picker.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_style.h"
#include "kit/date_input_arithmetic.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/relative_date_quick_select.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "offers/offer_editor_draft.h"
#include "offers/offer_editor_lines.h"
#include "offers/offer_editor_rules.h"
#include "offers/offer_line_list.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace torvana {

// What the phone frame keeps between two rebuilds, so that a field keeps its focus while the
// person types: the cards stay, only their marks and the parts that show data are replaced.
class OfferEditorHandsetView : public DocumentEditorHandsetView
{
public:
    using DocumentEditorHandsetView::DocumentEditorHandsetView;

    // Either the offset pills of a new offer or the button group of a stored one. These are
    // QPointers because Qt deletes the widgets along with their card; a refresh then finds null
    // instead of a dangling pointer.
    QPointer<QWidget> validityPills;
    // Filled for a stored offer only, and empty for a new one.
    QList<QPointer<QPushButton>> validityButtons;
    QPointer<AppSegmented> binding;
    // The host around the hint, not the hint itself, so that its top margin disappears with it.
    QPointer<QWidget> addressMissing;
    // Null for a stored offer, whose card has no wizard tile.
    QPointer<QWidget> wizardTile;
};

namespace {

const QChar kOfferHandsetSep(0x1f);

// A line as the draft store keeps it, for the test whether it holds anything typed.
QJsonObject offerHandsetLineMap(const InvoiceLineDraft &line)
{
    // The fixed position 1 fits because onlyBlankLine asks only when the list holds a single line.
    return documentLineDraftPayload(line, 1);
}

// The entry to the offer wizard: a light-blue tile with a wand badge, title, line and chevron.
class OfferWizardEntryTile : public QAbstractButton
{
public:
    // Builds the tile from child widgets in a row, while the button itself paints the background.
    // Without a handler the tile starts disabled.
    explicit OfferWizardEntryTile(std::function<void()> onTap, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("offer-wizard-open"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        // The button has no text of its own, so a screen reader depends on this name. It repeats
        // the two labels below and has to change with them.
        setAccessibleName(QStringLiteral(
            "Angebots-Assistent: Positionen und Schlusstext in fünf Schritten zusammenstellen"));
        // Read before the handler is moved into the connection, since a moved-from std::function
        // is left in an unspecified state.
        setEnabled(bool(onTap));
        if (onTap)
            connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] { tap(); });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto *badge = new IconView(Icon(LineEditorIcon::sparkle), 20, colors::primary, this);
        badge->setFixedSize(40, 40);
        // Child widgets would otherwise take the mouse events; this way a press on the icon, the
        // texts or the chevron reaches the button underneath.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge);
        // Kept because paintEvent needs the badge's place to draw the circle behind it.
        m_badge = badge;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new TextLabel(QStringLiteral("Angebots-Assistent"), this);
        title->setTextFont(15, 700);
        title->setTextColor(colors::ink);
        auto *line = new TextLabel(
            QStringLiteral("Positionen und Schlusstext in fünf Schritten zusammenstellen"), this);
        line->setTextColor(colors::muted);
        // Wrapping makes the tile's height depend on its width, which is why heightForWidth is
        // overridden below.
        line->setWrapping(true);
        for (QWidget *text : {static_cast<QWidget *>(title), static_cast<QWidget *>(line)}) {
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(text);
        }
        row->addLayout(texts, 1);
        auto *chevron = new IconView(Icon(IconKind::chevronRight), 20, colors::muted, this);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
    }

    // The line wraps: the tile takes the width it is given and grows in height.
    QSize sizeHint() const override { return QSize(240, heightForWidth(240)); }
    QSize minimumSizeHint() const override { return QSize(160, 64); }
    bool hasHeightForWidth() const override { return true; }
    // The layout's answer includes its margins, and 64 is the lower limit: a need of 58 gives 64,
    // a need of 82 gives 82. The limit also covers the -1 of a layout that has no height for
    // width.
    int heightForWidth(int width) const override { return std::max(64, layout()->heightForWidth(width)); }

protected:
    // QAbstractButton leaves all painting to its subclass. Qt paints the children after their
    // parent, so the wand and the texts end up on top of the fill and the circle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(0xE8, 0xF0, 0xFF);
        // Disabled is tested before pressed, so a tile that is switched off shows grey in either
        // case. darker(104) divides the colour's brightness by 1.04, a change of about four
        // percent.
        if (!isEnabled())
            fill = QColor(0xF2, 0xF4, 0xF7);
        else if (isDown())
            fill = fill.darker(104);
        QPainterPath path;
        // The half-pixel inset keeps the smoothed edge inside the widget; the focus ring further
        // down reuses the same path.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::white);
        // The badge's fixed size of 40 by 40 is what makes this ellipse a circle.
        painter.drawEllipse(m_badge->geometry());
        if (hasFocus()) {
            painter.setPen(QPen(colors::primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }

private:
    QWidget *m_badge = nullptr;
};

} // namespace

// --- Frames ---

bool OfferEditorPage::useHandsetLayout()
{
    // The factory stores the new view in m_handset as well as returning it, so the shared layout
    // code and this page work on the same object. The handset methods below use m_handset without
    // a null test and therefore need this call first.
    return followHandsetLayout(m_offerDate->quickSelect(),
                               [this] { return m_handset = new OfferEditorHandsetView(this); });
}

// --- The page ---

void OfferEditorPage::buildHandsetEditor(const InvoiceTotals &sums)
{
    // The cards are passed as functions instead of finished widgets, so that the shared frame can
    // build them when it needs them and otherwise run only the refresh.
    DocumentEditorHandsetCards cards;
    cards.basis = [this] { return handsetBasisCard(); };
    cards.recipient = [this] { return handsetRecipientCard(); };
    cards.positions = [this] { return handsetPositionsCard(); };
    cards.notes = [this] { return handsetNotesCard(); };
    cards.basisComplete = isOfferSectionComplete();
    cards.recipientComplete = isCustomerSectionComplete();
    cards.positionsComplete = isPositionsSectionComplete();
    // `sums` is captured by reference, so the refresh has to run before this method returns and
    // must not be kept for later.
    cards.refresh = [this, &sums] {
        refreshHandsetBasis();
        refreshHandsetRecipient();
        refreshHandsetPositions(sums);
    };
    cards.stepsKey = QStringLiteral("offer-further-steps");
    // The frame gets the same three completeness results as the cards, so their marks and the
    // frame's facts cannot disagree within one build.
    DocumentEditorFrameFacts facts = frameFacts(sums, cards.basisComplete, cards.recipientComplete,
                                                cards.positionsComplete, m_actions->conflictBanner());
    facts.title = isPersisted() ? QStringLiteral("Angebot bearbeiten") : QStringLiteral("Angebot erstellen");
    DocumentEditorLayoutContent content = m_actions->frameContent(facts, m_discard);
    content.subtitle = handsetSubtitle();
    content.totalLabel = QStringLiteral("Angebotssumme");
    showHandsetFrame(cards, std::move(content), workflowCommands());
}

// A stored offer shows its number, while a new one, or a stored one without a number, shows the
// status label. Number "17" with the customer "Tischlerei" gives "17 · Tischlerei"; without a
// customer name the separator is left out too.
QString OfferEditorPage::handsetSubtitle() const
{
    QString first;
    const QString number = m_state.document
                               ? asString(m_state.document->value(QStringLiteral("offerNumber"))).trimmed()
                               : QString();
    if (isPersisted() && !number.isEmpty())
        first = number;
    else
        first = offerEditorStatusLabel(documentStatus());
    const QString name = displayCustomerName();
    return name.isEmpty() ? first : first + QStringLiteral(" · ") + name;
}

// --- Basic data ---

DocumentEditorCard *OfferEditorPage::handsetBasisCard()
{
    OfferEditorHandsetView &view = *m_handset;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The date fields are the page's own and are only lent to this card. Text and connections
    // therefore survive a change of layout, and createDraftPayload reads the same fields in either
    // one.
    column->addWidget(view.lender.lend(m_offerDate));
    auto *datePills = new DocumentRelativeDatePills(
        m_offerDate->lineEdit(), QStringLiteral("Angebotsdatum"), [this](const QString &) { redraw(); },
        true);
    datePills->setObjectName(QStringLiteral("offer-date-quick-select"));
    view.datePills = datePills;
    column->addWidget(datePills);
    column->addSpacing(8);
    column->addWidget(view.lender.lend(m_validUntil));

    // Drops the buttons of an earlier build, so that refreshHandsetBasis does not go through
    // entries of a card that is gone.
    view.validityButtons.clear();
    // A new offer chooses among offsets of 14, 30 and 60 days or the same day. A stored offer gets
    // one and two weeks, counted from the offer date.
    if (!isPersisted()) {
        auto *pills = new DocumentDateOffsetPills(
            QStringLiteral("Gültigkeit"), m_offerDate->lineEdit(), m_validUntil->lineEdit(), {14, 30, 60},
            QStringLiteral("Sofort"), [this](int) { redraw(); }, true);
        pills->setObjectName(QStringLiteral("offer-validity-quick-select"));
        view.validityPills = pills;
        column->addWidget(pills);
    } else {
        auto *group = new QWidget;
        auto *groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(6);
        auto *label = new TextLabel(QStringLiteral("Gültigkeit"), group);
        label->setTextFont(13, 600);
        label->setTextColor(colors::caption);
        groupColumn->addWidget(label);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // The number of days is tied to the label here and to the object name that
        // refreshHandsetBasis reads back, so a further duration needs a change in both places.
        for (int days : {7, 14}) {
            auto *button =
                createButton(days == 7 ? QStringLiteral("In 1 Woche") : QStringLiteral("In 2 Wochen"),
                             ButtonVariant::outlined, std::nullopt, group);
            button->setObjectName(QStringLiteral("offer-valid-until-plus-%1").arg(days));
            // A click toggles the mark by itself, but the next refresh sets it again from the two
            // dates, so the mark shows what the dates say and not which button was pressed last.
            button->setCheckable(true);
            button->setMinimumHeight(40);
            connect(button, &QPushButton::clicked, this, [this, days] { setValidUntilAfterOfferDate(days); });
            row->addWidget(button);
            view.validityButtons << button;
        }
        row->addStretch(1);
        groupColumn->addLayout(row);
        view.validityPills = group;
        column->addWidget(group);
    }
    column->addSpacing(8);

    auto *bindingLabel = new TextLabel(QStringLiteral("Verbindlichkeit"), content);
    bindingLabel->setTextFont(13, 600);
    bindingLabel->setTextColor(colors::caption);
    column->addWidget(bindingLabel);
    const AppSegmented::Options options{{QStringLiteral("NON_BINDING"), QStringLiteral("Unverbindlich")},
                                        {QStringLiteral("BINDING"), QStringLiteral("Verbindlich")}};
    // Any value other than "BINDING" is shown as non-binding; showing it that way leaves
    // m_bindingType as it is until the user picks a segment.
    auto *binding = new AppSegmented(
        options,
        m_bindingType == QLatin1String("BINDING") ? QStringLiteral("BINDING") : QStringLiteral("NON_BINDING"),
        [this](const QVariant &value) {
            m_bindingType = value.toString() == QLatin1String("BINDING") ? QStringLiteral("BINDING")
                                                                         : QStringLiteral("NON_BINDING");
            // The choice passes through no text field, so the draft save is scheduled by hand,
            // after m_bindingType holds the new value.
            scheduleDraftSave();
            redraw();
        },
        QStringLiteral("Verbindlichkeit"), content);
    binding->setObjectName(QStringLiteral("offer-binding-type"));
    view.binding = binding;
    column->addWidget(binding);
    // The currency field is optional, and its gap is added only together with it.
    if (m_currencyInput) {
        column->addSpacing(8);
        column->addWidget(view.lender.lend(m_currencyInput));
    }
    auto *card = new DocumentEditorCard(QStringLiteral("Basisdaten"), false, DocumentEditorCardStatus::none,
                                        {content});
    card->setObjectName(QStringLiteral("offer-basis-card"));
    return card;
}

void OfferEditorPage::refreshHandsetBasis()
{
    OfferEditorHandsetView &view = *m_handset;
    // The pills are tested for null because this refresh also runs when the card has been rebuilt
    // or its widgets are gone.
    if (view.datePills)
        view.datePills->setEnabled(!m_state.busy);
    if (view.validityPills)
        view.validityPills->setEnabled(!m_state.busy);
    const std::optional<QDate> offerDate = parseFlexibleDate(m_offerDate->text());
    const std::optional<QDate> validUntil = parseFlexibleDate(m_validUntil->text());
    for (const QPointer<QPushButton> &button : std::as_const(view.validityButtons)) {
        if (!button)
            continue;
        // The days come from the object name: "offer-valid-until-plus-7" ends in "-7" and gives 7,
        // every other name gives 14.
        const int days = button->objectName().endsWith(QStringLiteral("-7")) ? 7 : 14;
        // With a validity seven days after the offer date the one-week button is marked, with ten
        // days neither is. daysTo is signed, so a validity before the offer date marks nothing,
        // and neither does a date that cannot be read.
        button->setChecked(offerDate && validUntil && offerDate->daysTo(*validUntil) == days);
    }
    // The binding type can change without a tap, for example when applyCreateDraftPayload fills
    // the form, so the control is brought into line on each refresh.
    if (view.binding) {
        view.binding->setCurrent(m_bindingType == QLatin1String("BINDING") ? QStringLiteral("BINDING")
                                                                           : QStringLiteral("NON_BINDING"));
        view.binding->setEnabled(!m_state.busy);
    }
}

// --- Recipient ---

DocumentEditorCard *OfferEditorPage::handsetRecipientCard()
{
    OfferEditorHandsetView &view = *m_handset;
    auto *missing = new InfoBox(
        IconKind::warning, QStringLiteral("Adresse fehlt"),
        QStringLiteral(
            "Ergänze die Adresse im Kundenstamm, damit das Angebot eine vollständige Anschrift enthält."));
    missing->setObjectName(QStringLiteral("offer-handset-address-missing"));
    // The 12 pixel gap above the hint belongs to this host, so hiding the host leaves no empty
    // strip in the card.
    auto *missingHost = documentHandsetHost(QMargins(0, 12, 0, 0));
    missingHost->layout()->addWidget(missing);
    view.addressMissing = missingHost;
    return view.recipientCard(!m_controller.selectedCompanyId().has_value(), {missingHost},
                              m_recipientForm->fieldsBox(), QStringLiteral("offer"));
}

bool OfferEditorPage::recipientFieldsVisible()
{
    return showsRecipientFields(isCustomerSectionComplete());
}

// Puts together the short summary above the recipient fields: contact person, address and e-mail,
// each only where there is something to show. Without a display name the summary stays without
// lines.
void OfferEditorPage::refreshHandsetRecipient()
{
    OfferEditorHandsetView &view = *m_handset;
    const QString name = displayCustomerName();
    QStringList lines;
    if (!name.isEmpty()) {
        const DocumentRecipientDraft typed = m_recipientForm->draft();
        QString person;
        QString address;
        // A structured recipient is read from the typed fields, otherwise the linked customer's
        // record supplies person and address. With neither, only the typed e-mail is left.
        if (m_structuredRecipient) {
            // The contact person gets a line only beside a business name; without one, the typed
            // person is not listed separately.
            if (!typed.businessName.trimmed().isEmpty()) {
                QStringList parts;
                for (const QString &part :
                     {typed.titlePrefix, typed.firstName, typed.lastName, typed.titleSuffix}) {
                    if (!part.trimmed().isEmpty())
                        parts << part.trimmed();
                }
                person = parts.join(QLatin1Char(' '));
            }
            QStringList place;
            // The outer trimmed() removes the joining blank when one half is missing: the postal
            // code "8010" without a city gives "8010", and a city alone has no blank in front.
            const QString city =
                (typed.postalCode.trimmed() + QLatin1Char(' ') + typed.city.trimmed()).trimmed();
            for (const QString &part : {typed.addressLine.trimmed(), city}) {
                if (!part.isEmpty())
                    place << part;
            }
            // Street and city are joined only where both exist, so a missing one leaves no stray
            // comma.
            address = place.join(QStringLiteral(", "));
        } else if (m_linkedCustomer) {
            person = documentCustomerPersonName(*m_linkedCustomer, name);
            address = documentCustomerAddress(*m_linkedCustomer);
        }
        if (!person.isEmpty())
            lines << QStringLiteral("Ansprechpartner: ") + person;
        // Empty entries are appended without a test and removed together in the next step. That
        // works for null and empty texts alike, because QString treats the two as equal when
        // comparing.
        lines << address << typed.email.trimmed();
        lines.removeAll(QString());
    }
    // The hint tells the user to complete the customer record, so it appears only when the
    // recipient comes from such a record. The link is tested before it is dereferenced.
    view.addressMissing->setVisible(!m_structuredRecipient && m_linkedCustomer &&
                                    !hasCompleteAddress(*m_linkedCustomer));
    DocumentEditorHandsetView::RecipientHead head;
    head.name = name;
    head.lines = lines;
    head.buttonsFollowBusy = true;
    head.summaryKey = QStringLiteral("offer-handset-recipient-summary");
    head.pickKey = QStringLiteral("offer-handset-pick-customer");
    head.createKey = QStringLiteral("offer-handset-create-customer");
    refreshHandsetRecipientHead(head, recipientFieldsVisible(),
                                QStringLiteral("Anrede, Name, Adresse, E-Mail"),
                                QStringLiteral("offer-recipient-fields-toggle"));
    // The phone shows every field of the recipient; the desktop's summary card is not here.
    m_recipientForm->fieldsBox()->setVisible(true);
}

// --- Lines ---

DocumentEditorCard *OfferEditorPage::handsetPositionsCard()
{
    OfferEditorHandsetView &view = *m_handset;
    QList<QWidget *> children;
    // The wizard is offered for a new offer only. When its tile is on the card the button for
    // adding a line is outlined; without the tile that button is filled.
    const bool wizard = !isPersisted();
    if (wizard) {
        // The tile presses the line list's own wizard button, so the wizard opens the same way in
        // both layouts. Without such a button a tap does nothing, and Qt ignores click() on a
        // disabled one.
        auto *tile = new OfferWizardEntryTile([this] {
            if (QPushButton *button = m_lineList->wizardButton())
                button->click();
        });
        view.wizardTile = tile;
        children << tile;
    }
    // An empty index asks openHandsetLineEditor for a new line, whereas the rows pass the index of
    // their own line.
    return view.positionsCard(
        children, QStringLiteral("offer"), wizard ? ButtonVariant::outlined : ButtonVariant::filled,
        [this] { openHandsetLineEditor(std::nullopt); }, [this] { m_lineList->lines()->addTemplateLine(); });
}

bool OfferEditorPage::onlyBlankLine() const
{
    const DocumentLineList *lines = m_lineList->lines();
    // The count is tested first, so first() is not called on an empty list. One untouched line
    // gives true; two untouched lines, or one with a typed description, give false.
    return lines->count() == 1 &&
           !offerDraftLineHasContent(offerHandsetLineMap(*lines->lines().first()), defaultLineTaxRate());
}

bool OfferEditorPage::handsetShowsLines() const
{
    // The untouched first line of a new offer reads as "no lines yet".
    return !onlyBlankLine();
}

void OfferEditorPage::refreshHandsetPositions(const InvoiceTotals &sums)
{
    // The text mentions the assistant only for a new offer, matching the condition for the wizard
    // tile in handsetPositionsCard.
    const QString emptyText =
        isPersisted()
            ? QStringLiteral("Noch keine Positionen. Füge eine Leistung hinzu oder übernimm eine Vorlage.")
            : QStringLiteral("Noch keine Positionen. Nutze den Assistenten, füge eine Leistung hinzu oder "
                             "übernimm eine Vorlage.");
    refreshHandsetLines(m_lineList->lines(), handsetShowsLines(), isPositionsSectionComplete(),
                        smallBusiness(), sums, QStringLiteral("offer"), emptyText,
                        [this](int index) { openHandsetLineEditor(index); });
    // The tile is missing for a stored offer, hence the test. While the page is busy it is
    // disabled, so no wizard can be started in the middle of a save.
    if (m_handset->wizardTile)
        m_handset->wizardTile->setEnabled(!m_state.busy);
}

// --- Notes and further steps ---

DocumentEditorCard *OfferEditorPage::handsetNotesCard()
{
    // The card edits m_notes, the controller whose markup createDraftPayload stores, so the
    // closing text needs no copying between the layouts.
    DocumentHandsetNotesTexts texts;
    texts.key = QStringLiteral("offer-handset-closing-text");
    texts.helperText = QStringLiteral("Erscheint am Ende des Angebots. Leer lassen für den Standardtext.");
    texts.title = QStringLiteral("Hinweis auf dem Angebot");
    texts.cardKey = QStringLiteral("offer-notes-card");
    return documentHandsetNotesCard(m_notes, texts, [this] { redraw(); });
}

// --- The line page ---

QCoro::Task<void> OfferEditorPage::openHandsetLineEditor(std::optional<int> index)
{
    // Describes the edit to the shared line page: which list and line, how a new line is made,
    // what the steps on that page do and what follows when it closes. The description is moved
    // into the task, which goes on after this method has returned.
    DocumentEditorHandsetLineEdit edit;
    DocumentLineList *list = m_lineList->lines();
    edit.list = list;
    edit.index = index;
    // Passed as a function so that the answer reflects the list at the moment of asking, as it can
    // change while the line page is open.
    edit.onlyBlankLine = [this] { return onlyBlankLine(); };
    edit.newLine = [this](int position) { return newOfferLine(position, m_lineList->defaultTaxRate()); };
    const QString number = m_state.document
                               ? asString(m_state.document->value(QStringLiteral("offerNumber"))).trimmed()
                               : QString();
    // An offer that is not stored, or has no number yet, is headed "Angebotsentwurf"; the customer
    // name follows after a dot where there is one.
    edit.subtitle = isPersisted() && !number.isEmpty() ? number : QStringLiteral("Angebotsentwurf");
    if (const QString name = displayCustomerName(); !name.isEmpty())
        edit.subtitle += QStringLiteral(" · ") + name;
    edit.smallBusiness = smallBusiness();
    // `now` is the line's place when the step is taken, not the index the page was opened with: a
    // line opened at 2 and moved up once is at 1 for the next step.
    edit.steps.moveUp = [list](int now) { list->moveLine(now, now - 1); };
    edit.steps.duplicate = [list](int now) { list->duplicateLine(now); };
    // Goes through removeHandsetLine rather than straight to the list, so that removing the last
    // line brings a fresh one and the draft is saved.
    edit.steps.remove = [this](int now) { removeHandsetLine(now); };
    edit.steps.edited = [this] { redraw(); };
    edit.done = [this](DocumentHandsetLineOutcome outcome) {
        // Only a changed or added line schedules a save here; a removal has already done so in
        // removeHandsetLine.
        if (outcome == DocumentHandsetLineOutcome::edited || outcome == DocumentHandsetLineOutcome::added)
            scheduleDraftSave();
        // An added line needs a new row in the card. Changes to an existing line are redrawn
        // through the `edited` step instead.
        if (outcome == DocumentHandsetLineOutcome::added)
            redraw();
    };
    return editHandsetLine(std::move(edit));
}

void OfferEditorPage::removeHandsetLine(int index)
{
    // The offer never ends up without a line: a fresh one takes the last one's place.
    m_lineList->lines()->removeOrRenewLine(index);
    // The save and the redraw belong to the removal itself, because the `done` handler of the line
    // page acts on edited and added lines only.
    scheduleDraftSave();
    redraw();
}

} // namespace torvana
