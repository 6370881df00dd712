/*
 * Edits one document line on a private draft and hands the outcome back through the navigator.
 * Field callbacks write their text into the draft and call refresh(), which updates the presets,
 * the sums and the button states; a picked template or hour preset goes into the draft first and
 * then into the fields. finish() closes with an action and the draft, while closing without a
 * result means no change. The page's coroutines suspend at dialogs and callbacks, so after
 * resuming they check that the page still exists; m_asking, m_improving and m_closing gate what
 * may start meanwhile.
 */
#include "documents/document_line_editor_page.h"

#include "core/formatting.h"
#include "documents/document_amount_texts.h"
#include "documents/document_amounts_block.h"
#include "documents/document_choice_pill.h"
#include "documents/document_editor_card.h"
#include "documents/document_field_pair.h"
#include "documents/document_hour_preset_pills.h"
#include "documents/document_relative_date_pills.h"
#include "documents/invoice_line_validation.h"
#include "documents/invoice_unit_field.h"
#include "documents/line_editor_icons.h"
#include "documents/small_business_tax_field.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/decimal_text_field.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/on_screen_keyboard.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kCardGap = 16;

// A blank code counts as euro. Other codes are shown trimmed and in capitals, so " chf " becomes
// "CHF".
QString currencySymbol(const QString &currency)
{
    const QString code = currency.trimmed().toUpper();
    return code.isEmpty() || code == QLatin1String("EUR") ? QStringLiteral("€") : code;
}

} // namespace

DocumentLineEditorPage::DocumentLineEditorPage(DocumentLineEditorInputs inputs, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("document-line-editor-page"));
    // A full twin of the caller's line, its id included; the caller's line stays untouched.
    const int position = int(m_in.line.positionController.toInt());
    // The line's own position text wins if it reads as a number above zero; empty or unreadable
    // text gives 0 and falls back to the position passed in.
    m_draft = m_in.line.duplicate(position > 0 ? position : m_in.position);
    m_draft.id = m_in.line.id;
    // isDirty() compares against this snapshot, so it has to be taken after the draft is complete
    // and before a field can write to it.
    m_initialValues = currentValues();

    // The guard routes a close request through requestClose() and gets its leave question answered
    // by confirmLeave(), so unsaved changes are asked about on both ways.
    auto *guard = new PageCloseGuard(this, [this] { requestClose(); });
    guard->setLeaveQuestion([this] { return confirmLeave(); });

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::pageBackground);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PageTopBar(m_in.isNew ? QStringLiteral("Neue Position")
                                          : QStringLiteral("Position ") + QString::number(m_in.position),
                               m_in.subtitle, this);
    m_closeButton = bar->addCloseButton(this);
    column->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("document-line-editor-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Created without a parent, since setWidget() below hands it to the scroll area.
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(m_body);
    // The handset page padding; the four hour presets then share one row on a phone.
    bodyColumn->setContentsMargins(12, 12, 12, 18);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(buildServiceCard());
    bodyColumn->addSpacing(kCardGap);
    bodyColumn->addWidget(buildPriceCard());
    if (m_in.canMoveUp || m_in.canDuplicate) {
        bodyColumn->addSpacing(kCardGap);
        bodyColumn->addWidget(buildLineActions());
    }
    bodyColumn->addStretch();
    m_scroll->setWidget(m_body);
    column->addWidget(m_scroll, 1);

    column->addWidget(buildBottomBar());
    // The bar makes room while the on-screen keyboard is open. The signal reports changes only, so
    // the state at opening is applied by hand right after.
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this,
            [this] { m_bottomBar->setVisible(!OnScreenKeyboard::instance().isOpen()); });
    m_bottomBar->setVisible(!OnScreenKeyboard::instance().isOpen());

    // Both calls touch widgets from the cards and the bottom bar, so they must come after all of
    // these are built.
    reloadFields();
    refresh();
    // The zero timer runs once control is back in the event loop, after the constructor has
    // returned. With the page as its context, the call is dropped if the page is destroyed first.
    if (m_in.initialFocus)
        QTimer::singleShot(0, this, [this] { focusInitialField(); });
}

// The editable values as they stand in the draft, compared as text: "1" and "1,0" count as
// different. The id and the position are left out, as they are not edited here. A new editable
// field must be added, or its changes would be discarded without a question.
QStringList DocumentLineEditorPage::currentValues() const
{
    return {m_draft.serviceCodeController,    m_draft.descriptionController,
            m_draft.serviceDetailsController, m_draft.serviceDateController,
            m_draft.quantityController,       m_draft.unitPriceController,
            m_draft.taxRateController,        m_draft.unitType,
            m_draft.customUnitNameController};
}

bool DocumentLineEditorPage::isDirty() const
{
    return currentValues() != m_initialValues;
}

QWidget *DocumentLineEditorPage::buildServiceCard()
{
    QList<QWidget *> children;
    // Without a callback there is no tile, and the card starts with the description.
    if (m_in.onPickTemplate) {
        auto *tile = new Card;
        tile->setObjectName(QStringLiteral("line-editor-template"));
        tile->setElevated(false);
        tile->setRadius(12);
        tile->setFill(colors::lightTint);
        tile->setBorder(colors::primary);
        tile->setMinimumHeight(48);
        tile->setAccessibleName(QStringLiteral("Aus Vorlage auswählen"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 10, 8);
        row->setSpacing(10);
        row->addWidget(new IconView(Icon(LineEditorIcon::list), 20, colors::primary, tile));
        auto *label = new TextLabel(QStringLiteral("Aus Vorlage auswählen"), tile);
        label->setTextFont(14, 600);
        label->setTextColor(colors::primary);
        row->addWidget(label, 1);
        row->addWidget(new IconView(IconKind::chevronRight, 20, colors::primary, tile));
        tile->setOnTap([this] { pickTemplate(); });
        m_templateTile = tile;
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, 16);
        holderColumn->addWidget(tile);
        children.append(holder);
    }

    AppTextFieldOptions description;
    description.label = QStringLiteral("Beschreibung");
    description.required = true;
    description.capitalization = FieldCapitalization::sentences;
    description.validator = validateLineDescription;
    description.key = QStringLiteral("line-editor-description");
    // The draft follows every reported change, so finish() can hand it over without collecting the
    // field texts again.
    description.onChanged = [this](const QString &text) {
        m_draft.descriptionController = text;
        refresh();
    };
    m_description = new AppTextField(description);
    children.append(m_description);

    if (!m_in.descriptionPlaceholders.isEmpty()) {
        auto *group = new QWidget;
        group->setObjectName(QStringLiteral("line-editor-placeholders"));
        group->setAccessibleName(QStringLiteral("Platzhalter einfügen"));
        auto *flow = new FlowLayout(8, 8, group);
        flow->setContentsMargins(0, 0, 0, 10);
        for (const auto &[token, name] : m_in.descriptionPlaceholders) {
            // A copy for the pill's callback, which runs long after this loop; token itself only
            // refers into the list.
            const QString inserted = token;
            auto *pill = new DocumentChoicePill(
                token, false, [this, inserted] { insertPlaceholder(inserted); }, false, group);
            pill->setObjectName(QStringLiteral("line-editor-placeholder-") + name);
            flow->addWidget(pill);
        }
        children.append(group);
    }

    AppTextFieldOptions details;
    details.label = QStringLiteral("Details (optional)");
    details.maxLines = 3;
    details.keyboardType = FieldKeyboardType::multiline;
    details.capitalization = FieldCapitalization::sentences;
    details.validator = validateLineServiceDetails;
    details.key = QStringLiteral("line-editor-details");
    details.onChanged = [this](const QString &text) {
        m_draft.serviceDetailsController = text;
        refresh();
    };
    m_details = new AppTextField(details);
    if (QPlainTextEdit *edit = m_details->textEdit()) {
        // Three lines at first, growing to six with the text.
        const int chrome = edit->height() - 3 * edit->fontMetrics().lineSpacing();
        connect(edit, &QPlainTextEdit::textChanged, edit, [edit, chrome] {
            // The document of a QPlainTextEdit gives its height in lines, not pixels. With the 26
            // from above, five lines make 26 + 5 * 18 = 116; from the sixth line on the height
            // stays at 134 and the text scrolls.
            const int lines = std::clamp(int(edit->document()->size().height()), 3, 6);
            edit->setFixedHeight(chrome + lines * edit->fontMetrics().lineSpacing());
        });
    }
    children.append(m_details);

    if (m_in.onImproveDetails) {
        auto *holder = new QWidget;
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 8, 0, 0);
        m_improve =
            createButton(QStringLiteral("Mit KI verbessern"), ButtonVariant::outlined, std::nullopt, holder);
        m_improve->setObjectName(QStringLiteral("line-editor-ai"));
        m_improve->setMinimumHeight(48);
        const QIcon sparkle = kitIcon(Icon(LineEditorIcon::sparkle), colors::primary);
        m_improve->setIcon(sparkle);
        m_improveBusy = new ButtonBusyState(m_improve);
        m_improveBusy->setIdleIcon(sparkle);
        connect(m_improve, &QPushButton::clicked, this, [this] { improveDetails(); });
        row->addWidget(m_improve);
        row->addStretch();
        children.append(holder);
    }

    auto *codeHolder = new QWidget;
    auto *codeColumn = new QVBoxLayout(codeHolder);
    codeColumn->setContentsMargins(0, 16, 0, 0);
    AppTextFieldOptions code;
    code.label = QStringLiteral("Leistungscode (optional)");
    code.validator = validateLineServiceCode;
    code.key = QStringLiteral("line-editor-service-code");
    code.onChanged = [this](const QString &text) {
        m_draft.serviceCodeController = text;
        refresh();
    };
    m_serviceCode = new AppTextField(code, codeHolder);
    codeColumn->addWidget(m_serviceCode);
    children.append(codeHolder);

    return new DocumentEditorCard(QStringLiteral("Leistung"), false, DocumentEditorCardStatus::none,
                                  children);
}

QWidget *DocumentLineEditorPage::buildPriceCard()
{
    QList<QWidget *> children;

    DecimalTextFieldOptions quantity;
    quantity.label = QStringLiteral("Menge");
    quantity.minFractionDigits = 0;
    quantity.maxFractionDigits = 4;
    quantity.step = 1;
    quantity.minimum = 0;
    quantity.validator = validateLineQuantity;
    quantity.key = QStringLiteral("invoice-line-quantity");
    quantity.onChanged = [this](const QString &text) {
        m_draft.quantityController = text;
        refresh();
    };
    m_quantity = new DecimalTextField(quantity);

    InvoiceUnitFieldOptions unit;
    unit.unitType = m_draft.unitType;
    unit.customUnitName = m_draft.customUnitNameController;
    unit.customUnitNames = m_in.customUnitNames;
    unit.label = QStringLiteral("Einheit");
    unit.onSelected = [this](const InvoiceUnitSelection &selection) {
        m_draft.unitType = selection.unitType;
        m_draft.customUnitNameController = selection.customUnitName;
        // The selection goes through the draft and back into the field, so both show the same
        // unit. m_unit is read through the page when a unit is picked, by which time the
        // assignment below has happened.
        m_unit->setValues(m_draft.unitType, m_draft.customUnitNameController, m_in.customUnitNames);
        refresh();
    };
    m_unit = new InvoiceUnitField(unit);
    children.append(new DocumentFieldPair(m_quantity, m_unit, 300));

    // refresh() shows and hides this box instead of the pills, so the 14 pixels below them
    // disappear too when the unit is not hours.
    m_presetBox = new QWidget;
    auto *presetColumn = new QVBoxLayout(m_presetBox);
    presetColumn->setContentsMargins(0, 0, 0, 14);
    m_presets = new DocumentHourPresetPills(
        [this](double hours) {
            // The draft takes the hours as a number first; the field then shows the draft's
            // quantity text, so the two cannot differ in formatting.
            m_draft.setQuantity(hours);
            m_quantity->setText(m_draft.quantityController);
            refresh();
        },
        m_presetBox);
    presetColumn->addWidget(m_presets);
    children.append(m_presetBox);

    DecimalTextFieldOptions price;
    price.label = QStringLiteral("Einzelpreis netto");
    price.minFractionDigits = 2;
    price.maxFractionDigits = 4;
    price.suffix = currencySymbol(m_in.currency);
    price.validator = validateLineUnitPrice;
    price.key = QStringLiteral("invoice-line-unit-price");
    price.onChanged = [this](const QString &text) {
        m_draft.unitPriceController = text;
        refresh();
    };
    m_unitPrice = new DecimalTextField(price);
    QWidget *tax = nullptr;
    // A small business gets a fixed field in place of the rate. m_taxRate then stays unset, which
    // is why reloadFields() and focusInitialField() test it before use.
    if (m_in.smallBusiness) {
        tax = createSmallBusinessTaxField();
    } else {
        DecimalTextFieldOptions rate;
        rate.label = QStringLiteral("USt.");
        rate.minFractionDigits = 0;
        rate.maxFractionDigits = 2;
        rate.suffix = QStringLiteral("%");
        rate.validator = validateLineTaxRate;
        rate.key = QStringLiteral("invoice-line-tax-rate");
        rate.onChanged = [this](const QString &text) {
            m_draft.taxRateController = text;
            refresh();
        };
        m_taxRate = new DecimalTextField(rate);
        tax = m_taxRate;
    }
    children.append(new DocumentFieldPair(m_unitPrice, tax, 300));

    AustrianDateFieldOptions date;
    date.label = QStringLiteral("Leistungsdatum");
    date.required = false;
    date.key = QStringLiteral("line-editor-service-date");
    date.onChanged = [this](const QString &text) {
        m_draft.serviceDateController = text;
        refresh();
    };
    m_serviceDate = new AustrianDateField(date);
    children.append(m_serviceDate);
    // The pills work on the line edit of the date field above, so that field must exist first.
    // Their callback writes the draft itself and does not rely on the field reporting a text set
    // from code.
    children.append(new DocumentRelativeDatePills(
        m_serviceDate->lineEdit(), QStringLiteral("Leistungsdatum"),
        [this](const QString &text) {
            m_serviceDate->setText(text);
            m_draft.serviceDateController = text;
            refresh();
        },
        true));

    // Left empty here; refreshAmounts() fills it and replaces its content after each change.
    m_amountsHolder = new QWidget;
    m_amountsHolder->setObjectName(QStringLiteral("line-editor-amounts"));
    auto *amountsColumn = new QVBoxLayout(m_amountsHolder);
    amountsColumn->setContentsMargins(0, 0, 0, 0);
    return new DocumentEditorCard(QStringLiteral("Menge und Preis"), false, DocumentEditorCardStatus::none,
                                  children, {m_amountsHolder});
}

QWidget *DocumentLineEditorPage::buildLineActions()
{
    m_lineActions = new QWidget;
    m_lineActions->setObjectName(QStringLiteral("line-editor-actions"));
    if (m_in.canMoveUp) {
        m_moveUp =
            createButton(QStringLiteral("Nach oben"), ButtonVariant::outlined, std::nullopt, m_lineActions);
        m_moveUp->setObjectName(QStringLiteral("line-editor-move-up"));
        m_moveUp->setIcon(kitIcon(Icon(LineEditorIcon::arrowUp), colors::primary));
        m_moveUp->setMinimumHeight(48);
        connect(m_moveUp, &QPushButton::clicked, this, [this] { finish(DocumentLineEditAction::moveUp); });
    }
    if (m_in.canDuplicate) {
        m_duplicate =
            createButton(QStringLiteral("Duplizieren"), ButtonVariant::outlined, std::nullopt, m_lineActions);
        m_duplicate->setObjectName(QStringLiteral("line-editor-duplicate"));
        m_duplicate->setIcon(kitIcon(Icon(LineEditorIcon::copy), colors::primary));
        m_duplicate->setMinimumHeight(48);
        connect(m_duplicate, &QPushButton::clicked, this,
                [this] { finish(DocumentLineEditAction::duplicate); });
    }
    // The layout starts empty and becomes the row's own through the parent argument;
    // arrangeLineActions() puts the buttons in.
    new QBoxLayout(QBoxLayout::LeftToRight, m_lineActions);
    // The page may not have its final width yet during construction. resizeEvent() arranges the
    // row again once it does.
    arrangeLineActions();
    return m_lineActions;
}

// Chooses between one row and a stack for the line actions. With scaledWidth() leaving widths as
// they are, a 360 wide page has 336 available and sets the buttons side by side, while a 320 wide
// page has 296 and stacks them. The row is missing when the line can be neither moved up nor
// duplicated.
void DocumentLineEditorPage::arrangeLineActions()
{
    if (!m_lineActions)
        return;
    // The cast relies on buildLineActions() having installed a QBoxLayout; another layout type
    // there would break it.
    auto *layout = static_cast<QBoxLayout *>(m_lineActions->layout());
    // The row is as wide as the page less its side padding.
    const int available = width() - 24;
    // Side by side in equal widths while both fit at the current text size.
    const bool beside = DisplaySettings::instance().scaledWidth(available) >= 300;
    layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(beside ? 12 : 8);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {m_moveUp, m_duplicate}) {
        if (!button)
            continue;
        // Taking a button out first keeps it from being listed twice. On the first run it is not
        // in the layout yet and the removal does nothing.
        layout->removeWidget(button);
        layout->addWidget(button, 1);
    }
}

QWidget *DocumentLineEditorPage::buildBottomBar()
{
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("line-editor-bottom-bar"));
    m_bottomBar->setAutoFillBackground(true);
    QPalette palette = m_bottomBar->palette();
    palette.setColor(QPalette::Window, colors::white);
    m_bottomBar->setPalette(palette);
    // The selector names the bar itself, so the line is drawn on its top edge and not on the
    // buttons inside.
    m_bottomBar->setStyleSheet(QStringLiteral("QWidget#line-editor-bottom-bar { border-top: 1px solid %1; }")
                                   .arg(colors::line.name()));

    m_apply = createButton(QStringLiteral("Übernehmen"), ButtonVariant::filled, std::nullopt, m_bottomBar);
    m_apply->setObjectName(QStringLiteral("line-editor-apply"));
    m_apply->setMinimumHeight(48);
    connect(m_apply, &QPushButton::clicked, this, [this] { finish(DocumentLineEditAction::apply); });
    if (m_in.canDelete) {
        m_delete =
            createButton(QStringLiteral("Löschen"), ButtonVariant::outlined, std::nullopt, m_bottomBar);
        m_delete->setObjectName(QStringLiteral("line-editor-delete"));
        m_delete->setIcon(kitIcon(IconKind::deleteBin, colors::destructiveRed));
        m_delete->setMinimumHeight(48);
        m_delete->setStyleSheet(QStringLiteral(
            "QPushButton#line-editor-delete { color: #B81224; border-color: #B81224; }"
            "QPushButton#line-editor-delete:hover { background-color: #FFF1F2; }"
            "QPushButton#line-editor-delete:disabled { color: #B0B8C8; border-color: #DDE4EE; }"));
        connect(m_delete, &QPushButton::clicked, this, &DocumentLineEditorPage::requestDelete);
    }
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, m_bottomBar);
    layout->setContentsMargins(16, 12, 16, 16);
    // Must follow the layout's creation, since the buttons enter the bar only through this call.
    arrangeBottomBar();
    return m_bottomBar;
}

// Places the bar's buttons for the current size. Without a delete button, apply fills the row;
// otherwise both stand side by side, unless the page is narrow and the window is tall enough to
// spare a second row.
void DocumentLineEditorPage::arrangeBottomBar()
{
    auto *layout = static_cast<QBoxLayout *>(m_bottomBar->layout());
    // Both buttons leave the layout first because their order and stretch differ between the two
    // arrangements.
    layout->removeWidget(m_apply);
    if (m_delete)
        layout->removeWidget(m_delete);
    if (!m_delete) {
        layout->setDirection(QBoxLayout::LeftToRight);
        layout->addWidget(m_apply, 1);
        return;
    }
    const DisplaySettings &display = DisplaySettings::instance();
    const int windowHeight = window() ? window()->height() : height();
    // A window counts as low by its plain height or by its height after the text scale: 600 at
    // scale 1.0 is not low, but at scale 1.6 it is, as 600 / 1.6 = 375 is under 400.
    const bool low = windowHeight < 480 || windowHeight / display.textScale() < 400;
    // 32 is the bar's left and right margin together; the lower bound of 0 covers a page narrower
    // than that. With an unchanged scale, a 300 wide page leaves 268, under 280, and stacks the
    // buttons.
    const double inner = display.scaledWidth(std::max(0, width() - 32));
    if (!low && inner < 280) {
        layout->setDirection(QBoxLayout::TopToBottom);
        layout->setSpacing(8);
        // Stacked, apply comes first and so stands on top; in a row it stands on the right and
        // takes the remaining width.
        layout->addWidget(m_apply);
        layout->addWidget(m_delete);
    } else {
        layout->setDirection(QBoxLayout::LeftToRight);
        layout->setSpacing(12);
        layout->addWidget(m_delete);
        layout->addWidget(m_apply, 1);
    }
}

void DocumentLineEditorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeBottomBar();
    arrangeLineActions();
}

// Carries the whole draft into the fields, the reverse of their change callbacks. It does not
// touch the sums or the presets, so callers run refresh() afterwards.
void DocumentLineEditorPage::reloadFields()
{
    m_description->setText(m_draft.descriptionController);
    m_details->setText(m_draft.serviceDetailsController);
    m_serviceCode->setText(m_draft.serviceCodeController);
    m_quantity->setText(m_draft.quantityController);
    m_unit->setValues(m_draft.unitType, m_draft.customUnitNameController, m_in.customUnitNames);
    m_unitPrice->setText(m_draft.unitPriceController);
    if (m_taxRate)
        m_taxRate->setText(m_draft.taxRateController);
    m_serviceDate->setText(m_draft.serviceDateController);
}

// Brings everything derived from the draft and from m_improving up to date. It is called after
// each change and may be repeated freely, as it sets states outright instead of toggling them.
void DocumentLineEditorPage::refresh()
{
    m_presetBox->setVisible(m_draft.unitType == QLatin1String("HOUR"));
    m_presets->setQuantity(m_draft.quantity());
    refreshAmounts();
    if (m_improve) {
        m_improveBusy->setBusy(m_improving);
        m_improve->setText(m_improving ? QStringLiteral("KI arbeitet …")
                                       : QStringLiteral("Mit KI verbessern"));
    }
    // While the improvement runs, closing, applying and deleting are disabled; finish(),
    // runClose() and runDelete() also test m_improving, so a call from elsewhere has no effect
    // either.
    if (m_closeButton)
        m_closeButton->setEnabled(!m_improving);
    m_apply->setEnabled(!m_improving);
    if (m_delete)
        m_delete->setEnabled(!m_improving);
}

void DocumentLineEditorPage::refreshAmounts()
{
    const InvoiceLineAmounts amounts = m_draft.amounts(m_in.smallBusiness);
    QList<DocumentAmountRow> rows{{QStringLiteral("Netto"), formatMoney(amounts.net, m_in.currency)}};
    // The tax row stays in place for a small business but says that no tax applies, in place of a
    // rate and an amount.
    if (m_in.smallBusiness)
        rows.append({QStringLiteral("Umsatzsteuer"), QStringLiteral("entfällt (Kleinunternehmer)")});
    else
        rows.append(
            {QStringLiteral("USt. ") + formatDocumentTaxRate(m_draft.taxRate()) + QStringLiteral(" %"),
             formatMoney(amounts.tax, m_in.currency)});
    const DocumentAmountRow total{QStringLiteral("Brutto"), formatMoney(amounts.gross, m_in.currency)};
    QLayout *layout = m_amountsHolder->layout();
    // takeAt() hands the layout item to the caller, and deleting an item does not delete its
    // widget, so both are deleted here. Otherwise old blocks would pile up under the holder with
    // every keystroke.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new DocumentAmountsBlock(rows, total, QStringLiteral("Zeilensumme"), m_amountsHolder));
}

void DocumentLineEditorPage::insertPlaceholder(const QString &token)
{
    QLineEdit *edit = m_description->lineEdit();
    // The token takes the place of a selection, else goes in at the cursor; the cursor
    // then stands right after it.
    edit->insert(token);
    // QLineEdit::insert() does not emit textEdited, which is kept for typing, so the draft is
    // written here whatever signal the field listens to.
    m_draft.descriptionController = edit->text();
    edit->setFocus(Qt::OtherFocusReason);
    refresh();
}

void DocumentLineEditorPage::focusInitialField()
{
    // The page may have begun to close between the constructor's timer and this call.
    if (!m_in.initialFocus || m_closing)
        return;
    QWidget *target = nullptr;
    switch (*m_in.initialFocus) {
    case DocumentLineField::description:
        target = m_description->lineEdit();
        break;
    case DocumentLineField::quantity:
        target = m_quantity->lineEdit();
        break;
    case DocumentLineField::unitPrice:
        target = m_unitPrice->lineEdit();
        break;
    case DocumentLineField::taxRate:
        // With the fixed small business field there is no rate to edit; the target stays null and
        // the focus is left where it is.
        target = m_taxRate ? m_taxRate->lineEdit() : nullptr;
        break;
    case DocumentLineField::serviceDate:
        target = m_serviceDate->lineEdit();
        break;
    }
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
        // The field may lie below the visible part, for instance the service date on a low window.
        m_scroll->ensureWidgetVisible(target);
    }
}

// Ends the editing with an action: commits the focused field, validates unless the line is being
// deleted, then closes with the draft. A second tap finds m_closing set and does nothing, so one
// result is sent.
void DocumentLineEditorPage::finish(DocumentLineEditAction action)
{
    if (m_closing || m_improving)
        return;
    // Leaving the field lets a number field write its text tidily into the line first.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Deletion skips the checks, so a half-filled line can be removed without first being made
    // valid.
    if (action != DocumentLineEditAction::deleteLine) {
        m_showErrors = true;
        if (!AppTextField::validateAll(m_body)) {
            snack(this, QStringLiteral("Bitte prüfe die markierten Felder."), FeedbackSeverity::warning);
            return;
        }
    }
    DocumentLineEditResult result;
    result.action = action;
    // The draft goes along for a deletion too; its id is that of the caller's line.
    result.line = m_draft;
    closeWith(QVariant::fromValue(result));
}

void DocumentLineEditorPage::closeWith(const QVariant &result)
{
    // Set before the page is removed: confirmLeave() answers yes at once when it is set, so a
    // leave question raised by the removal opens no dialog.
    m_closing = true;
    if (Navigator *navigator = Navigator::of(this))
        navigator->remove(this, result);
}

// A plain entry point for callers that cannot await; it starts the coroutine and returns at its
// first suspension.
void DocumentLineEditorPage::requestClose()
{
    runClose();
}

QCoro::Task<void> DocumentLineEditorPage::runClose()
{
    // The page can be destroyed while the dialog is open. The QPointer lives in the coroutine
    // frame and turns null then, so it can be tested without touching the page.
    QPointer self(this);
    if (m_improving || m_closing)
        co_return;
    const bool leave = co_await confirmLeave();
    // Checked again because the page may have begun to close during the wait.
    if (!self || !leave || m_closing)
        co_return;
    // An invalid QVariant stands for leaving without a result, which showDocumentLineEditor()
    // turns into an empty optional.
    closeWith(QVariant());
}

// Answers whether the page may be left. An unchanged or already closing page says yes without
// asking; a changed one says no while a dialog is open or the improvement runs, and otherwise
// leaves it to the user.
QCoro::Task<bool> DocumentLineEditorPage::confirmLeave()
{
    QPointer self(this);
    if (!isDirty() || m_closing)
        co_return true;
    if (m_asking || m_improving)
        co_return false;
    // runDelete() uses the same flag, so the discard and delete questions do not open on top of
    // each other.
    m_asking = true;
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiter bearbeiten");
    options.emphasizeCancel = true;
    options.tone = ConfirmDialogTone::warning;
    const QString confirm = QStringLiteral("Verwerfen");
    const QString message = QStringLiteral("Deine Änderungen an dieser Position werden nicht übernommen.");
    const QString title = QStringLiteral("Änderungen verwerfen?");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, title, options);
    if (!self)
        co_return false;
    // Reset only once the page is known to exist; the flag is a member, and writing it after
    // destruction would touch freed memory.
    m_asking = false;
    // An empty answer compares unequal to true, so only an explicit confirmation discards the
    // changes.
    co_return confirmed == true;
}

void DocumentLineEditorPage::requestDelete()
{
    runDelete();
}

QCoro::Task<void> DocumentLineEditorPage::runDelete()
{
    QPointer self(this);
    if (m_improving || m_closing || m_asking)
        co_return;
    m_asking = true;
    ConfirmDialogOptions options;
    options.confirmIcon = IconKind::deleteBin;
    options.tone = ConfirmDialogTone::danger;
    const QString confirm = QStringLiteral("Löschen");
    const QString message = QStringLiteral("Die Position wird aus dem Entwurf entfernt.");
    const QString title = QStringLiteral("Position löschen?");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, title, options);
    if (!self)
        co_return;
    m_asking = false;
    // finish() tests m_closing and m_improving again, which covers what happened while the dialog
    // was open.
    if (confirmed == true)
        finish(DocumentLineEditAction::deleteLine);
}

QCoro::Task<void> DocumentLineEditorPage::pickTemplate()
{
    QPointer self(this);
    if (!m_in.onPickTemplate || m_closing)
        co_return;
    std::optional<QJsonObject> picked;
    try {
        picked = co_await m_in.onPickTemplate(this);
    } catch (...) {
        // A failure is reported only if the page is still there to show it; the draft has not been
        // changed at this point.
        if (self)
            snack(this, std::current_exception());
        co_return;
    }
    if (!self || m_closing || !picked)
        co_return;
    // The template goes into the draft, and the fields are then reloaded as a whole, since it can
    // change several values at once. An empty pick has returned above and leaves everything as it
    // was.
    m_draft.applyServiceTemplate(*picked);
    reloadFields();
    refresh();
}

QCoro::Task<void> DocumentLineEditorPage::improveDetails()
{
    QPointer self(this);
    if (!m_in.onImproveDetails || m_improving || m_closing)
        co_return;
    // Set before the first suspension, so a second tap returns early; refresh() then shows the
    // busy state and locks the buttons.
    m_improving = true;
    refresh();
    // The request works on a copy, so typing during the wait does not alter what was passed in.
    const InvoiceLineDraft line = m_draft;
    std::optional<QString> improved;
    std::exception_ptr failure;
    try {
        improved = co_await m_in.onImproveDetails(line);
    } catch (...) {
        // Kept for later instead of being handled here, so success and failure share the path
        // below that clears m_improving and unlocks the buttons.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_improving = false;
    if (failure) {
        snack(this, failure);
    } else if (improved && !m_closing) {
        // Only the details are replaced; changes made to other fields during the wait stay in the
        // draft.
        m_draft.serviceDetailsController = *improved;
        m_details->setText(*improved);
        snack(this, QStringLiteral("Details wurden angepasst."), FeedbackSeverity::info);
    }
    refresh();
}

// Opens the editor above context and resumes when it is closed. The answer is empty if there is no
// navigator or the page closed without a result; otherwise it holds the action and the edited
// line, which the caller has to carry out.
QCoro::Task<std::optional<DocumentLineEditResult>> showDocumentLineEditor(QWidget *context,
                                                                          DocumentLineEditorInputs inputs)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto *page = new DocumentLineEditorPage(std::move(inputs));
    const QVariant result = co_await navigator->push(page);
    // Leaving the page yields an invalid variant; the type check also keeps a result of another
    // kind from being read as an edit.
    if (!result.isValid() || !result.canConvert<DocumentLineEditResult>())
        co_return std::nullopt;
    co_return result.value<DocumentLineEditResult>();
}

} // namespace torvana
