/*
 * Shows one invoice line as a foldable card whose fields write straight into a draft shared with
 * the owner. Each field callback stores its text in the draft and emits edited(); those that
 * affect the title or the amounts also call changed(), which redraws the header and pills and then
 * informs the owner. In the other direction, setOptions() brings new callbacks and settings, while
 * reload() copies the draft's texts back into the fields. The constructor builds all widgets first
 * and then runs both, since they rely on the fields, pills and chips being there.
 */
#include "documents/invoice_line_editor.h"

#include "core/formatting.h"
#include "documents/document_choice_pill.h"
#include "documents/invoice_line_units.h"
#include "documents/invoice_line_validation.h"
#include "documents/invoice_unit_field.h"
#include "documents/line_editor_icons.h"
#include "documents/small_business_tax_field.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/decimal_text_field.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/list_square_icon_button.h"
#include "kit/plain_tooltip.h"
#include "kit/relative_date_quick_select.h"
#include "kit/responsive_field_pair.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace torvana {

namespace {

struct HourPreset
{
    const char *label;
    double hours;
};

// The order is also the order of the chips: refreshPresets() pairs chip i with entry i. Hours are
// fractions, so 45 minutes is 0.75.
constexpr HourPreset kHourPresets[] = {{"15 Min.", 0.25}, {"30 Min.", 0.5}, {"45 Min.", 0.75}, {"1 Std.", 1}};

// Builds an empty pill and hands its label back through the pointer, because the text is set later
// by refreshAmounts(). The label is a child of the pill and must not be deleted separately.
Card *makeAmountPill(bool emphasised, QWidget *parent, TextLabel **label)
{
    auto *pill = new Card(parent);
    pill->setElevated(false);
    pill->setRadius(14);
    pill->setFill(emphasised ? colors::lightTint : colors::tile);
    pill->setBorder(emphasised ? colors::tintBorder : colors::line);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 5, 10, 5);
    *label = new TextLabel(QString(), pill);
    (*label)->setTextFont(13, emphasised ? 700 : 600);
    (*label)->setTextColor(emphasised ? colors::primary : colors::muted);
    (*label)->setWrapping(false);
    (*label)->setMaxLines(1);
    row->addWidget(*label);
    return pill;
}

} // namespace

// The draft must not be null, as it is read while the fields are built. It is shared rather than
// copied, so the owner sees each keystroke without asking the editor, but has to call reload()
// after changing the draft itself.
InvoiceLineEditor::InvoiceLineEditor(std::shared_ptr<InvoiceLineDraft> draft, int index,
                                     InvoiceLineEditorOptions options, QWidget *parent)
    : QWidget(parent), m_draft(std::move(draft)), m_index(index), m_options(std::move(options))
{
    setObjectName(QStringLiteral("invoice-line-editor"));
    // On narrow windows only the first card starts open, so a long invoice stays readable.
    m_expanded = isDesktopLayout(parent ? parent : this) || index == 0;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new Card(this);
    card->setElevated(false);
    card->setRadius(14);
    card->setFill(colors::white);
    card->setBorder(colors::line);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    // Header: badge, title and subtitle; a tap folds the card.
    auto *header = new Card(card);
    header->setObjectName(QStringLiteral("invoice-line-editor-header"));
    header->setElevated(false);
    header->setFill(Qt::transparent);
    header->setBorder(Qt::transparent, 0);
    header->setOnTap([this] { setExpanded(!m_expanded); });
    // Kept so that setExpanded() can update the accessible name together with the fold state.
    m_header = header;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    m_badge = new TextLabel(QString(), header);
    m_badge->setObjectName(QStringLiteral("invoice-line-badge"));
    m_badge->setTextFont(15, 700);
    m_badge->setTextColor(colors::primary);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(36, 36);
    m_badge->setAutoFillBackground(false);
    m_badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(colors::lightTint.name()));
    headerRow->addWidget(m_badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new TextLabel(QString(), header);
    m_title->setObjectName(QStringLiteral("invoice-line-title"));
    m_title->setTextFont(15, 700);
    m_title->setTextColor(colors::ink);
    m_title->setMaxLines(2);
    texts->addWidget(m_title);
    m_subtitle = new TextLabel(QString(), header);
    m_subtitle->setObjectName(QStringLiteral("invoice-line-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setMaxLines(2);
    texts->addWidget(m_subtitle);
    headerRow->addLayout(texts, 1);
    m_chevron = new IconView(IconKind::chevronDown, 22, colors::muted, header);
    headerRow->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addWidget(header);

    m_body = new QWidget(card);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 4, 0, 0);
    m_bodyColumn->setSpacing(6);
    column->addWidget(m_body);

    // 1. Amount pills and the line's actions.
    m_actionRow = new QWidget(m_body);
    auto *actionRow = new QHBoxLayout(m_actionRow);
    actionRow->setContentsMargins(0, 0, 0, 4);
    actionRow->setSpacing(4);
    auto *pills = new QWidget(m_actionRow);
    auto *pillFlow = new FlowLayout(6, 6, pills);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    // The order net, tax, gross is fixed by refreshAmounts(), which fills the pills by index; the
    // last one, gross, is emphasised.
    for (int i = 0; i < 3; ++i)
        pillFlow->addWidget(makeAmountPill(i == 2, pills, &m_pills[i]));
    actionRow->addWidget(pills, 1, Qt::AlignVCenter);
    m_bodyColumn->addWidget(m_actionRow);

    // 2. The template row sits here when the owner offers templates (built in buildActions).
    // 3. Service code.
    AppTextFieldOptions code;
    code.label = QStringLiteral("Leistungscode");
    code.validator = validateLineServiceCode;
    code.key = QStringLiteral("invoice-line-service-code");
    // Neither the header nor the amounts show the service code, so changed() is not needed here
    // and the owner's onChanged is not called.
    code.onChanged = [this](const QString &text) {
        m_draft->serviceCodeController = text;
        emit edited();
    };
    m_serviceCode = new AppTextField(code, m_body);
    m_bodyColumn->addWidget(m_serviceCode);

    // 4. Description.
    AppTextFieldOptions description;
    description.label = QStringLiteral("Beschreibung");
    description.required = true;
    description.validator = validateLineDescription;
    description.key = QStringLiteral("invoice-line-description");
    // The description doubles as the card's title, so changed() has to run to keep the header in
    // step while typing.
    description.onChanged = [this](const QString &text) {
        m_draft->descriptionController = text;
        emit edited();
        changed();
    };
    m_description = new AppTextField(description, m_body);
    m_bodyColumn->addWidget(m_description);

    // 5. Details with the improvement button.
    auto *detailsHead = new QHBoxLayout();
    detailsHead->setContentsMargins(0, 0, 0, 0);
    auto *detailsLabel = new TextLabel(QStringLiteral("Details"), m_body);
    detailsLabel->setTextFont(13, 600);
    detailsLabel->setTextColor(colors::caption);
    detailsHead->addWidget(detailsLabel, 1, Qt::AlignVCenter);
    m_improve = createButton(QStringLiteral("KI"), ButtonVariant::text, std::nullopt, m_body);
    m_improve->setObjectName(QStringLiteral("invoice-line-improve"));
    m_improve->setToolTip(plainToolTip(QStringLiteral("Details mit KI verbessern")));
    m_improve->setIcon(kitIcon(Icon(LineEditorIcon::sparkle), colors::primary));
    m_improveBusy = new ButtonBusyState(m_improve);
    m_improveBusy->setIdleIcon(kitIcon(Icon(LineEditorIcon::sparkle), colors::primary));
    // The options are looked up on each click instead of being captured, because setOptions() can
    // replace them. Clicks during a running improvement are ignored, so it is not started twice.
    connect(m_improve, &QPushButton::clicked, this, [this] {
        if (m_options.onImproveDetails && !m_options.improvingDetails)
            m_options.onImproveDetails();
    });
    detailsHead->addWidget(m_improve, 0, Qt::AlignVCenter);
    m_bodyColumn->addLayout(detailsHead);
    AppTextFieldOptions details;
    details.maxLines = 2;
    details.keyboardType = FieldKeyboardType::multiline;
    details.hint = QStringLiteral("Zusatzdetails optional");
    details.validator = validateLineServiceDetails;
    details.key = QStringLiteral("invoice-line-service-details");
    // As with the service code, details appear nowhere outside their field, so storing the text
    // and emitting edited() is enough.
    details.onChanged = [this](const QString &text) {
        m_draft->serviceDetailsController = text;
        emit edited();
    };
    m_details = new AppTextField(details, m_body);
    m_bodyColumn->addWidget(m_details);

    // 6. Service date with "Heute" and "Gestern".
    AppTextFieldOptions date;
    date.label = QStringLiteral("Leistungsdatum");
    date.keyboardType = FieldKeyboardType::datetime;
    date.hint = QStringLiteral("TT.MM.JJJJ");
    date.validator = [](const QString &text) { return validateDateInput(text, false); };
    date.key = QStringLiteral("invoice-line-service-date");
    date.onChanged = [this](const QString &text) {
        m_draft->serviceDateController = text;
        emit edited();
    };
    m_serviceDate = new AppTextField(date, m_body);
    m_bodyColumn->addWidget(m_serviceDate);
    // The quick selection works on the date field's own line edit and reports the chosen text,
    // which is stored in the draft here directly.
    auto *quick = new RelativeDateQuickSelect(
        m_serviceDate->lineEdit(), QStringLiteral("Leistungsdatum"),
        [this](const QString &text) {
            m_draft->serviceDateController = text;
            emit edited();
            changed();
        },
        QString(), m_body);
    m_bodyColumn->addWidget(quick);

    // 7. Quantity and price.
    DecimalTextFieldOptions quantity;
    quantity.label = QStringLiteral("Menge");
    quantity.minFractionDigits = 0;
    quantity.maxFractionDigits = 4;
    quantity.step = 1;
    quantity.minimum = 0;
    quantity.key = QStringLiteral("invoice-line-quantity");
    quantity.validator = validateLineQuantity;
    // Callbacks that arrive while m_loading is set are dropped: the text then comes from the
    // draft, not from the user, and must not be reported as an edit.
    quantity.onChanged = [this](const QString &text) {
        if (m_loading)
            return;
        m_draft->quantityController = text;
        emit edited();
        changed();
    };
    m_quantity = new DecimalTextField(quantity, m_body);
    DecimalTextFieldOptions price;
    price.label = QStringLiteral("Preis");
    price.minFractionDigits = 2;
    price.maxFractionDigits = 4;
    price.key = QStringLiteral("invoice-line-unit-price");
    price.validator = validateLineUnitPrice;
    price.onChanged = [this](const QString &text) {
        if (m_loading)
            return;
        m_draft->unitPriceController = text;
        emit edited();
        changed();
    };
    m_unitPrice = new DecimalTextField(price, m_body);
    m_bodyColumn->addWidget(new ResponsiveFieldPair(m_quantity, m_unitPrice, m_body));

    // 8. Hour presets.
    m_presets = new QWidget(m_body);
    m_presets->setObjectName(QStringLiteral("invoice-line-hour-presets"));
    m_presets->setAccessibleName(QStringLiteral("Zeit"));
    auto *presetFlow = new FlowLayout(8, 8, m_presets);
    presetFlow->setContentsMargins(0, 0, 0, 6);
    for (const HourPreset &preset : kHourPresets) {
        const double hours = preset.hours;
        auto *chip = new DocumentChoicePill(
            QString::fromUtf8(preset.label), false,
            [this, hours] {
                // The draft is set first because it formats the number; the field then shows that
                // very text, such as 0,25 for a quarter of an hour. With m_loading set around
                // setText(), the quantity callback stays out of it, and the edit is reported once
                // below.
                m_draft->setQuantity(hours);
                m_loading = true;
                m_quantity->setText(m_draft->quantityController);
                m_loading = false;
                emit edited();
                changed();
            },
            false, m_presets);
        m_presetChips.append(chip);
        presetFlow->addWidget(chip);
    }
    m_bodyColumn->addWidget(m_presets);

    // 9. Tax rate and unit.
    buildTaxAndUnit();

    // Must come after buildTaxAndUnit(), since it uses m_unit. That call has just recorded the
    // small business setting, so the tax field is not built a second time here.
    setOptions(index, m_options);
    reload();
    // Runs last because the header's accessible name is made from the title, which
    // refreshAmounts() has filled by now.
    setExpanded(m_expanded);
}

// Builds the last row of the card, in the constructor and again whenever the small business
// setting flips. Only the tax side is made anew; the unit field is created once and moves into the
// new pair, so its state survives. The row is appended at the end of the column, which is right
// only as long as nothing is placed below it.
void InvoiceLineEditor::buildTaxAndUnit()
{
    if (m_taxPair) {
        // Deletion waits for the event loop, so the old pair still exists while m_unit is handed
        // to the new one below. Hiding it keeps both rows from showing in the meantime.
        m_taxPair->deleteLater();
        m_taxPair->hide();
    }
    // Both are cleared first, since only one is created below. A null m_taxRate is how reload()
    // and taxRateEdit() recognise the small business form.
    m_smallBusinessTax = nullptr;
    m_taxRate = nullptr;
    // Remembers which form is on screen, so setOptions() rebuilds the row only when the setting
    // really differs.
    m_builtSmallBusiness = m_options.smallBusiness;
    QWidget *tax = nullptr;
    if (m_options.smallBusiness) {
        m_smallBusinessTax = createSmallBusinessTaxField(m_body);
        tax = m_smallBusinessTax;
    } else {
        DecimalTextFieldOptions rate;
        rate.label = QStringLiteral("USt. %");
        rate.minFractionDigits = 0;
        rate.maxFractionDigits = 2;
        rate.key = QStringLiteral("invoice-line-tax-rate");
        rate.validator = validateLineTaxRate;
        rate.onChanged = [this](const QString &text) {
            if (m_loading)
                return;
            m_draft->taxRateController = text;
            emit edited();
            changed();
        };
        m_taxRate = new DecimalTextField(rate, m_body);
        // The draft kept its rate text while the fixed small business field was shown, so the
        // earlier rate reappears here.
        m_taxRate->setText(m_draft->taxRateController);
        tax = m_taxRate;
    }
    if (!m_unit) {
        InvoiceUnitFieldOptions unit;
        unit.unitType = m_draft->unitType;
        unit.customUnitName = m_draft->customUnitNameController;
        unit.customUnitNames = m_options.customUnitNames;
        // Unit code and custom name are stored together, so the draft never pairs a new unit with
        // the name of the previous one.
        unit.onSelected = [this](const InvoiceUnitSelection &selection) {
            m_draft->unitType = selection.unitType;
            m_draft->customUnitNameController = selection.customUnitName;
            m_unit->setValues(m_draft->unitType, m_draft->customUnitNameController,
                              m_options.customUnitNames);
            refreshPresets();
            emit edited();
            changed();
        };
        m_unit = new InvoiceUnitField(unit, m_body);
    }
    auto *pair = new ResponsiveFieldPair(tax, m_unit, m_body);
    m_taxPair = pair;
    m_bodyColumn->addWidget(pair);
}

// Brings the buttons and the template row in line with the callbacks in m_options; an empty
// callback means that the action is not offered. It runs on each setOptions(), so it has to cope
// with buttons that already exist.
void InvoiceLineEditor::buildActions()
{
    // Buttons are kept while their action stays, since a press may be running the very
    // action that leads here; one whose action went away is removed after the press.
    auto *row = static_cast<QHBoxLayout *>(m_actionRow->layout());
    // Index 0 of the row is the block of amount pills, so buttons start at 1.
    int place = 1;
    // Handles one button: without an action it is removed, an existing one gets the new action, a
    // missing one is inserted. Only present buttons advance the place, so without onMoveUp the
    // down button sits at 1 and duplicate at 2. If moving up is offered later, its button is
    // inserted at 1 and pushes the others along. The button is passed by reference to the member,
    // which is set or cleared here.
    auto keep = [&](ListSquareIconButton *&button, const std::function<void()> &action, Icon icon,
                    const QString &tooltip, const QString &key, const QColor &color) {
        if (!action) {
            if (button) {
                row->removeWidget(button);
                // The button lives on until the event loop deletes it, so it has to be hidden to
                // disappear at once.
                button->hide();
                button->deleteLater();
                button = nullptr;
            }
            return;
        }
        if (button) {
            button->setOnPressed(action);
        } else {
            // The icon is captured by value because the painter outlives this call.
            auto painter = [icon](QPainter &p, const QRectF &rect, const QColor &shown) {
                paintIcon(p, icon, rect, shown);
            };
            button = new ListSquareIconButton(painter, tooltip, action, color, key, m_actionRow);
            row->insertWidget(place, button, 0, Qt::AlignVCenter);
        }
        ++place;
    };
    keep(m_moveUp, m_options.onMoveUp, Icon(LineEditorIcon::arrowUp), QStringLiteral("Nach oben"),
         QStringLiteral("invoice-line-move-up"), colors::muted);
    keep(m_moveDown, m_options.onMoveDown, Icon(LineEditorIcon::arrowDown), QStringLiteral("Nach unten"),
         QStringLiteral("invoice-line-move-down"), colors::muted);
    keep(m_duplicate, m_options.onDuplicate, Icon(LineEditorIcon::copy),
         QStringLiteral("Position duplizieren"), QStringLiteral("invoice-line-duplicate"), colors::muted);
    keep(m_delete, m_options.onDelete, Icon(IconKind::deleteBin), QStringLiteral("Position löschen"),
         QStringLiteral("invoice-line-delete"), colors::destructiveRed);

    // The row is built once and kept while templates are offered. Place 1 puts it directly below
    // the amount and action row, above the service code.
    if (m_options.onPickTemplate && !m_templateRow) {
        auto *templateRow = new Card(m_body);
        templateRow->setObjectName(QStringLiteral("invoice-line-pick-template"));
        templateRow->setElevated(false);
        templateRow->setRadius(12);
        templateRow->setFill(colors::lightTint);
        templateRow->setBorder(colors::tintBorder);
        templateRow->setMinimumHeight(48);
        templateRow->setAccessibleName(QStringLiteral("Aus Vorlage auswählen"));
        auto *templateLine = new QHBoxLayout(templateRow);
        templateLine->setContentsMargins(12, 8, 10, 8);
        templateLine->setSpacing(10);
        templateLine->addWidget(new IconView(Icon(LineEditorIcon::list), 20, colors::primary, templateRow));
        auto *label = new TextLabel(QStringLiteral("Aus Vorlage auswählen"), templateRow);
        label->setTextFont(14, 600);
        label->setTextColor(colors::primary);
        templateLine->addWidget(label, 1);
        templateLine->addWidget(new IconView(IconKind::chevronRight, 20, colors::primary, templateRow));
        m_bodyColumn->insertWidget(1, templateRow);
        m_templateRow = templateRow;
    } else if (!m_options.onPickTemplate && m_templateRow) {
        delete m_templateRow;
        m_templateRow = nullptr;
    }
    // The tap reads m_options when it happens, so it uses the current callback. The cast holds
    // because m_templateRow is assigned only the Card built above.
    if (m_templateRow)
        static_cast<Card *>(m_templateRow)->setOnTap([this] {
            if (m_options.onPickTemplate)
                m_options.onPickTemplate();
        });
}

// Takes over a new position and new settings, for instance after lines were moved or an
// improvement started. Apart from the unit field and a rebuilt tax field, the inputs are left
// alone, so text being typed is not disturbed; changed draft texts need reload().
void InvoiceLineEditor::setOptions(int index, InvoiceLineEditorOptions options)
{
    m_index = index;
    // Compared before options is moved from in the next step.
    const bool smallBusinessChanged = options.smallBusiness != m_builtSmallBusiness;
    m_options = std::move(options);
    buildActions();
    // The rebuild reads m_options, so it has to follow the assignment above.
    if (smallBusinessChanged)
        buildTaxAndUnit();
    m_unit->setValues(m_draft->unitType, m_draft->customUnitNameController, m_options.customUnitNames);
    m_improve->setVisible(bool(m_options.onImproveDetails));
    m_improveBusy->setBusy(m_options.improvingDetails);
    m_improve->setText(m_options.improvingDetails ? QStringLiteral("KI arbeitet") : QStringLiteral("KI"));
    // The index counts from 0 and the badge from 1, so the first line shows 1.
    m_badge->setText(QString::number(index + 1));
    refreshAmounts();
}

// Copies the draft into the fields; call it after the draft was changed from outside, such as by
// applying a template. Nothing is read back from the fields, so the draft wins.
void InvoiceLineEditor::reload()
{
    // While this is set, the quantity, price and tax callbacks return early, so half-filled fields
    // do not trigger calculations or owner callbacks. It must be reset before leaving, or later
    // typing in those fields would be ignored.
    m_loading = true;
    m_serviceCode->setText(m_draft->serviceCodeController);
    m_description->setText(m_draft->descriptionController);
    m_details->setText(m_draft->serviceDetailsController);
    m_serviceDate->setText(m_draft->serviceDateController);
    m_quantity->setText(m_draft->quantityController);
    m_unitPrice->setText(m_draft->unitPriceController);
    // There is no editable rate field in the small business form.
    if (m_taxRate)
        m_taxRate->setText(m_draft->taxRateController);
    m_unit->setValues(m_draft->unitType, m_draft->customUnitNameController, m_options.customUnitNames);
    m_loading = false;
    refreshAmounts();
}

// Recomputes all derived texts from the draft, never from the fields, so it also works while the
// card is folded. With a normalized quantity of 2, a price of 50 and a rate of 20, the pills show
// 100, 20 and 120; for a small business they show 100, 0 and 100.
void InvoiceLineEditor::refreshAmounts()
{
    const QString description = m_draft->descriptionController.trimmed();
    // Without a description the title falls back to the line's number, such as Position 3 for
    // index 2.
    m_title->setText(description.isEmpty() ? QStringLiteral("Position %1").arg(m_index + 1) : description);
    const InvoiceLineAmounts amounts = m_draft->amounts(m_options.smallBusiness);
    // The amounts are calculated from the normalized quantity too, so the subtitle shows the
    // quantity that the gross amount rests on.
    const double quantity = m_draft->normalizedQuantity();
    DecimalFormat format;
    format.maxFractionDigits = 4;
    m_subtitle->setText(
        formatMoney(amounts.gross, m_options.currency) + QStringLiteral(" · ") +
        formatDecimal(quantity, format) + QLatin1Char(' ') +
        invoiceLineUnitLabelForQuantity(m_draft->unitType, quantity, m_draft->customUnitNameController));
    m_pills[0]->setText(QStringLiteral("Netto ") + formatMoney(amounts.net, m_options.currency));
    m_pills[1]->setText(QStringLiteral("USt. ") + formatMoney(amounts.tax, m_options.currency));
    m_pills[2]->setText(QStringLiteral("Brutto ") + formatMoney(amounts.gross, m_options.currency));
    refreshPresets();
}

void InvoiceLineEditor::refreshPresets()
{
    // The presets are hours, so they are hidden for any other unit.
    m_presets->setVisible(m_draft->unitType == QLatin1String("HOUR"));
    const double quantity = m_draft->quantity();
    // The tolerance absorbs rounding in the parsed number. The presets lie at least 0.25 apart, so
    // at most one chip is checked; an empty or unreadable quantity reads as 0 and checks none.
    for (int i = 0; i < m_presetChips.size(); ++i)
        m_presetChips.at(i)->setChecked(std::abs(quantity - kHourPresets[i].hours) < 0.0001);
}

// The editor's own display is refreshed before the owner is called, so the owner finds title and
// pills up to date. The callback is optional.
void InvoiceLineEditor::changed()
{
    refreshAmounts();
    if (m_options.onChanged)
        m_options.onChanged();
}

void InvoiceLineEditor::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // Only the body is hidden; the header stays visible and tappable, and hidden fields keep their
    // contents.
    m_body->setVisible(expanded);
    static_cast<IconView *>(m_chevron)->setIcon(expanded ? IconKind::chevronUp : IconKind::chevronDown);
    // The fold state is spoken as part of the name, since the chevron shows it only visually.
    m_header->setAccessibleName(m_title->text() +
                                (expanded ? QStringLiteral(", geöffnet") : QStringLiteral(", geschlossen")));
}

// Checks the fields inside the body even when the card is folded. A failure opens the card so that
// the error messages can be seen; success leaves the fold state as it is.
bool InvoiceLineEditor::validate()
{
    bool ok = AppTextField::validateAll(m_body);
    if (!ok && !m_expanded)
        setExpanded(true);
    return ok;
}

// This and the following accessors give out the inner edits, for example to set the focus. They
// remain owned by their fields, so callers must not delete them.
QLineEdit *InvoiceLineEditor::serviceCodeEdit() const
{
    return m_serviceCode->lineEdit();
}
QLineEdit *InvoiceLineEditor::descriptionEdit() const
{
    return m_description->lineEdit();
}
// Details are a multi-line field, so the edit is a QPlainTextEdit rather than a QLineEdit.
QPlainTextEdit *InvoiceLineEditor::serviceDetailsEdit() const
{
    return m_details->textEdit();
}
QLineEdit *InvoiceLineEditor::serviceDateEdit() const
{
    return m_serviceDate->lineEdit();
}
QLineEdit *InvoiceLineEditor::quantityEdit() const
{
    return m_quantity->lineEdit();
}
QLineEdit *InvoiceLineEditor::unitPriceEdit() const
{
    return m_unitPrice->lineEdit();
}
// Null for a small business, so callers have to check. The field is replaced when that setting
// flips, so the pointer should be fetched anew instead of stored.
QLineEdit *InvoiceLineEditor::taxRateEdit() const
{
    return m_taxRate ? m_taxRate->lineEdit() : nullptr;
}

} // namespace torvana
