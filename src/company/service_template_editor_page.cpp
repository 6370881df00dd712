/*
 * Builds a form for one service template, shows its card live above the inputs and sends the
 * result to the service. The constructor fills the inputs from the given template or with
 * defaults; from then on each edit ends in refreshPreview(), which builds a new tile from
 * previewTemplate(). The unit in force lives in m_unitType, not in the drop-down, so preview,
 * validation and request agree even when the drop-down shows no entry. save() validates, builds
 * the request body, awaits the update or creation and then removes the page from its navigator
 * with the stored template as the result.
 */
#include "company/service_template_editor_page.h"

#include "company/catalogue_rules.h"
#include "company/company_api.h"
#include "company/service_template_tile.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "documents/document_editor_icons.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_combo_box.h"
#include "kit/app_group_label.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_bottom_action_bar.h"
#include "kit/tools_panel.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace torvana {

namespace {

constexpr int kEditorMaxWidth = 760;
// Measured at text scale 1. At scale 1.25 the pair needs 775 pixels of width to stand side by
// side.
constexpr int kPairSideBySideFrom = 620;

// The value is what a template stores in unitType and what m_unitType is compared with; the label
// is only what the user reads. Changing a value would stop stored templates from matching their
// entry.
struct EditorUnitEntry
{
    const char *value;
    const char *label;
};

const EditorUnitEntry kEditorUnits[] = {{"HOUR", "Stunde"},
                                        {"UNIT", "Einheit"},
                                        {"FLAT", "Pauschal"},
                                        {"PIECE", "Stück"},
                                        {"CUSTOM", "Freitext"}};

// Two inputs side by side at equal widths from 620 of room (scaled by the text size),
// else one under the other.
class EditorFieldPair : public QWidget
{
public:
    // Starts stacked; the first resize event picks the real direction. Equal stretch gives both
    // inputs the same width side by side, and top alignment keeps them level when one is taller
    // than the other.
    EditorFieldPair(QWidget *first, QWidget *second, QWidget *parent) : QWidget(parent)
    {
        m_box = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(0);
        first->setParent(this);
        second->setParent(this);
        m_box->addWidget(first, 1, Qt::AlignTop);
        m_box->addWidget(second, 1, Qt::AlignTop);
    }

    bool isSideBySide() const { return m_box->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Dividing by the text scale makes larger text stack sooner: 700 pixels at scale 1.2 count
        // as 583, which is below 620.
        const bool side = width() / DisplaySettings::instance().textScale() >= kPairSideBySideFrom;
        // Leaves the layout alone unless the threshold was crossed, since this runs on every
        // resize.
        if (side == isSideBySide())
            return;
        m_box->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_box->setSpacing(side ? 10 : 0);
    }

private:
    QBoxLayout *m_box;
};

// A labelled drop-down drawn like the form's text fields.
QWidget *editorUnitSelector(QComboBox *combo, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("service-template-unit"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    auto *label = new TextLabel(QStringLiteral("Einheit"), box);
    label->setTextFont(13, 600);
    label->setTextColor(colors::caption);
    label->setLineHeight(1.3);
    label->setContentsMargins(2, 0, 2, 6);
    column->addWidget(label);
    // The combo box is created without a parent, so this is where it gets an owner.
    combo->setParent(box);
    combo->setAccessibleName(QStringLiteral("Einheit"));
    combo->setFont(kitFont(14, 400));
    combo->setMinimumHeight(48);
    column->addWidget(combo);
    return box;
}

// Gives an empty string when there is no template, so the constructor can fill the inputs the same
// way for creating and editing.
QString editorTemplateText(const std::optional<QJsonObject> &serviceTemplate, const char *key)
{
    return serviceTemplate ? asString(serviceTemplate->value(QLatin1String(key))) : QString();
}

} // namespace

// The template is moved into m_template, so the body must read the member and not the parameter.
// The controller is kept by reference and must outlive the page.
ServiceTemplateEditorPage::ServiceTemplateEditorPage(AppController &controller,
                                                     std::optional<QJsonObject> serviceTemplate,
                                                     QWidget *parent)
    : QWidget(parent), m_controller(controller), m_template(std::move(serviceTemplate))
{
    setObjectName(QStringLiteral("service-template-editor-page"));
    const bool editing = m_template.has_value();
    setAccessibleName(editing ? QStringLiteral("Vorlage bearbeiten") : QStringLiteral("Vorlage anlegen"));
    if (m_template) {
        // A missing or null unit type counts as HOUR. Any other value is taken over as it stands,
        // even one that kEditorUnits does not list.
        const QJsonValue type = m_template->value(QStringLiteral("unitType"));
        m_unitType = type.isUndefined() || type.isNull() ? QStringLiteral("HOUR") : asString(type);
    } else {
        m_unitType = QStringLiteral("HOUR");
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    auto *bar = new PageTopBar(
        accessibleName(), company ? asString(company->value(QStringLiteral("name"))).trimmed() : QString(),
        this);
    bar->setObjectName(QStringLiteral("service-template-editor-app-bar"));
    bar->addBackButton(this);
    column->addWidget(bar);

    auto *scroll = new PageScrollArea(this, &toolsPagePadding);
    scroll->setObjectName(QStringLiteral("service-template-editor-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *contentColumn = scroll->contentLayout();
    contentColumn->addWidget(new AppGroupLabel(QStringLiteral("Vorschau"), content));
    contentColumn->addSpacing(8);
    m_previewSlot = new QVBoxLayout;
    m_previewSlot->setContentsMargins(0, 0, 0, 0);
    contentColumn->addLayout(m_previewSlot);
    contentColumn->addSpacing(16);

    auto *panel = new ToolsPanel(4, QMargins(16, 16, 16, 16), content);
    panel->setObjectName(QStringLiteral("service-template-form"));
    panel->addWidget(new ToolsPanelTitle(
        QStringLiteral("Vorlagendaten"),
        QStringLiteral("Code, Beschreibung, Einheit und Netto-Preis für wiederkehrende Positionen."),
        QString(), panel));
    // Makes a text input whose every change refreshes the preview. More than one line also
    // switches to the multiline keyboard type, as for the description with its 4 lines.
    auto field = [this, panel](const QString &label, const QString &key, const QString &hint,
                               FieldValidator check, int lines = 1) {
        AppTextFieldOptions options;
        options.label = label;
        options.key = key;
        options.hint = hint;
        options.maxLines = lines;
        options.keyboardType = lines > 1 ? FieldKeyboardType::multiline : FieldKeyboardType::text;
        options.validator = std::move(check);
        options.onChanged = [this](const QString &) { refreshPreview(); };
        return new AppTextField(std::move(options), panel);
    };
    m_code = field(QStringLiteral("Code"), QStringLiteral("service-template-code"),
                   QStringLiteral("z. B. A1"), &ServiceTemplateCatalogue::validateCode);
    m_name = field(QStringLiteral("Name"), QStringLiteral("service-template-name"),
                   QStringLiteral("z. B. Erstberatung"), &ServiceTemplateCatalogue::validateName);
    m_description = field(QStringLiteral("Beschreibung"), QStringLiteral("service-template-description"),
                          QStringLiteral("Kurz beschreiben, welche Leistung verrechnet wird."),
                          &ServiceTemplateCatalogue::validateDescription, 4);
    {
        // The price is built apart from the other inputs because it needs the decimal keyboard
        // type and a helper text in place of a hint.
        AppTextFieldOptions options;
        options.label = QStringLiteral("Preis");
        options.key = QStringLiteral("service-template-price");
        options.keyboardType = FieldKeyboardType::decimal;
        options.helperText = QStringLiteral("Netto in EUR, z. B. 120 oder 120,50.");
        options.validator = &ServiceTemplateCatalogue::validatePrice;
        options.onChanged = [this](const QString &) { refreshPreview(); };
        m_price = new AppTextField(std::move(options), panel);
    }
    m_customUnit = field(QStringLiteral("Eigene Einheit"), QStringLiteral("service-template-custom-unit"),
                         QStringLiteral("z. B. Tagessatz"), &ServiceTemplateCatalogue::validateCustomUnit);

    // The inputs must all exist before the first text is set: a change may call refreshPreview(),
    // which reads every one of them.
    m_name->setText(editorTemplateText(m_template, "name"));
    m_code->setText(editorTemplateText(m_template, "serviceCode"));
    m_description->setText(editorTemplateText(m_template, "description"));
    m_customUnit->setText(editorTemplateText(m_template, "customUnitName"));
    // A new template starts with an empty price rather than a zero, so the user has to enter one
    // deliberately.
    m_price->setText(m_template ? ServiceTemplateCatalogue::priceInput(
                                      asDouble(m_template->value(QStringLiteral("unitPrice"))))
                                : QString());
    // Connected after the stored code was filled in, so a code stored in lower case stays as it is
    // until the user edits it. handleCodeChanged() uses the line edit without a check because it
    // is connected only when there is one.
    if (m_code->lineEdit())
        connect(m_code->lineEdit(), &QLineEdit::textChanged, this, [this] { handleCodeChanged(); });

    m_unit = new AppComboBox;
    m_unit->setObjectName(QStringLiteral("service-template-unit-input"));
    int selected = -1;
    for (int i = 0; i < int(std::size(kEditorUnits)); ++i) {
        m_unit->addItem(QString::fromUtf8(kEditorUnits[i].label), QString::fromLatin1(kEditorUnits[i].value));
        if (m_unitType == QLatin1String(kEditorUnits[i].value))
            selected = i;
    }
    // A type the selector does not know shows no entry and is kept unless another is picked.
    m_unit->setCurrentIndex(selected);
    // The activated signal comes only from a choice by the user. Setting the index above therefore
    // does not reach chooseUnitType(), which would replace an unlisted type with HOUR.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { chooseUnitType(index); });

    panel->addWidget(new EditorFieldPair(m_code, m_name, panel));
    panel->addWidget(m_description);
    panel->addWidget(new EditorFieldPair(editorUnitSelector(m_unit, panel), m_price, panel));
    // Row and input are the same widget here; the row pointer is used for visibility, the input
    // pointer for text and validation.
    m_customUnitRow = m_customUnit;
    panel->addWidget(m_customUnit);
    m_customUnitRow->setVisible(m_unitType == QLatin1String("CUSTOM"));
    contentColumn->addWidget(panel);
    contentColumn->addStretch(1);
    // The scroll area takes all the spare height, which keeps the action bar at the bottom edge.
    column->addWidget(new AdaptiveContentFrame(scroll, kEditorMaxWidth, this), 1);

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined, std::nullopt, actions);
    m_cancel->setObjectName(QStringLiteral("service-template-cancel"));
    m_cancel->setMinimumHeight(48);
    // Closes without a result, which tells the opener that nothing was stored. Outside a navigator
    // the click does nothing.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->remove(this);
    });
    m_save = createButton(editing ? QStringLiteral("Speichern") : QStringLiteral("Vorlage speichern"),
                          ButtonVariant::filled, std::nullopt, actions);
    m_save->setObjectName(QStringLiteral("service-template-save"));
    m_save->setMinimumHeight(48);
    m_save->setIcon(editing ? kitIcon(DocumentEditorIcon::save, colors::white)
                            : kitIcon(IconKind::add, colors::white));
    m_saveBusy = new ButtonBusyState(m_save);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. save() catches what the request throws, as nobody awaits it here.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(m_cancel, 1);
    row->addWidget(m_save, 2);
    column->addWidget(new ToolsBottomActionBar(actions, this));

    // Shows the first preview even if filling the inputs changed no text, as with a new template.
    refreshPreview();
}

// Uses the same keys as a stored template, so the tile can draw either. A price that cannot be
// parsed, such as an empty one, appears as 0 while the user is still typing. The id is left out
// because the preview tile has no actions button.
QJsonObject ServiceTemplateEditorPage::previewTemplate() const
{
    QJsonObject preview;
    preview.insert(QStringLiteral("name"), m_name->text());
    preview.insert(QStringLiteral("serviceCode"), m_code->text());
    preview.insert(QStringLiteral("description"), m_description->text());
    preview.insert(QStringLiteral("unitType"), m_unitType);
    preview.insert(QStringLiteral("customUnitName"), m_customUnit->text());
    preview.insert(QStringLiteral("unitPrice"),
                   ServiceTemplateCatalogue::parsePrice(m_price->text()).value_or(0));
    return preview;
}

void ServiceTemplateEditorPage::refreshPreview()
{
    // Deletion waits for the event loop, so the old tile is taken out of the layout and hidden
    // first; otherwise both tiles could show for a moment. Deferring it also keeps the tile valid
    // for any event still being handled.
    if (m_preview) {
        m_previewSlot->removeWidget(m_preview);
        m_preview->hide();
        m_preview->deleteLater();
    }
    // Empty callbacks and no actions button make this a card to look at only.
    m_preview = new ServiceTemplateTile(previewTemplate(), {}, {}, false, this);
    m_preview->setObjectName(QStringLiteral("service-template-preview"));
    m_previewSlot->addWidget(m_preview);
}

// Turns the code into upper case while it is typed: "a1" becomes "A1". Text that is already upper
// case returns early and leaves the cursor where it is.
void ServiceTemplateEditorPage::handleCodeChanged()
{
    if (m_rewritingCode)
        return;
    QLineEdit *line = m_code->lineEdit();
    const QString upper = line->text().toUpper();
    if (upper == line->text())
        return;
    // Setting the text emits textChanged again and would re-enter this method; the flag ends that
    // nested call at once.
    m_rewritingCode = true;
    // Setting the text leaves the cursor at its end.
    line->setText(upper);
    line->setCursorPosition(int(upper.size()));
    m_rewritingCode = false;
    refreshPreview();
}

// Takes over the unit the user picked. An index below zero or an entry without data falls back to
// HOUR. The type is set before the custom unit is cleared, because clearing may refresh the
// preview, which reads it.
void ServiceTemplateEditorPage::chooseUnitType(int index)
{
    const QString chosen = index >= 0 ? m_unit->itemData(index).toString() : QString();
    m_unitType = chosen.isEmpty() ? QStringLiteral("HOUR") : chosen;
    const bool custom = m_unitType == QLatin1String("CUSTOM");
    // save() hands over the custom unit text whatever the type is, so leaving CUSTOM empties it
    // and no old name goes along with, say, HOUR.
    if (!custom)
        m_customUnit->setText(QString());
    m_customUnitRow->setVisible(custom);
    // Once a save showed the errors, every input is checked as it changes, the unit that
    // just appeared included.
    if (custom && m_showErrors)
        m_customUnit->validate();
    refreshPreview();
}

// Stores the form and closes the page on success. It does nothing while an earlier save is
// running, and sends nothing when an input is invalid or no company is selected.
QCoro::Task<void> ServiceTemplateEditorPage::save()
{
    // The page can be destroyed while the request is awaited. The guarded pointer then turns null,
    // which is checked before any member is touched again.
    QPointer self(this);
    if (m_saving)
        co_return;
    m_showErrors = true;
    bool valid = true;
    QList<AppTextField *> checked = {m_code, m_name, m_description, m_price};
    // The custom unit is checked only while its row is visible; otherwise a hidden error would
    // block the save.
    if (m_unitType == QLatin1String("CUSTOM"))
        checked.append(m_customUnit);
    // Runs through all inputs instead of stopping at the first error, so the user sees every
    // message at once.
    for (AppTextField *input : checked) {
        if (input->validate())
            valid = false;
    }
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!valid || !companyId)
        co_return;
    ServiceTemplateCatalogue::Input input;
    input.name = m_name->text();
    input.code = m_code->text();
    input.description = m_description->text();
    input.unitType = m_unitType;
    input.customUnitName = m_customUnit->text();
    input.price = m_price->text();
    // The body is complete before the first suspension, so typing during the request does not
    // change what is sent.
    const QJsonObject body = ServiceTemplateCatalogue::requestBody(input, *companyId, m_template);
    // Set before the await, so a second click finds the flag and returns. Cancel is disabled as
    // well, so that button cannot close the page mid-request.
    m_saving = true;
    m_saveBusy->setBusy(true);
    m_cancel->setEnabled(false);
    std::exception_ptr failure;
    QJsonObject saved;
    try {
        if (m_template) {
            const qint64 id = asInt(m_template->value(QStringLiteral("id")));
            const QJsonValue answer = co_await updateServiceTemplate(m_controller, id, body);
            saved = asMap(answer);
        } else {
            const QJsonValue answer = co_await createServiceTemplate(m_controller, body);
            saved = asMap(answer);
        }
    } catch (...) {
        // Only stored here: the handling below touches the page and must wait until the page is
        // known to exist.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Undone for success and failure alike, so that a failed save leaves the form usable.
    m_saving = false;
    m_saveBusy->setBusy(false);
    m_cancel->setEnabled(true);
    if (failure) {
        // The inputs stay as typed, so the user can try again.
        snack(this, userFacingFailureText(failure, defaultSnackFallback), FeedbackSeverity::info);
        co_return;
    }
    // The result is the service's answer, not the typed values, so the opener gets what was really
    // stored.
    if (Navigator *navigator = Navigator::of(this))
        navigator->remove(this, QVariant(saved));
}

} // namespace torvana
