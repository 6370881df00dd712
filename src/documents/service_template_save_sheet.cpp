/*
 * Offers free-text invoice lines as new service templates in a bottom sheet and posts the chosen
 * ones. maybeSaveInvoiceLineServiceTemplates loads the templates, builds the drafts and waits for
 * the sheet's answer. Inside the sheet m_drafts is the shared state: an edit writes into it, and
 * refresh() then validates the drafts and brings cards, badge, error box and buttons in line.
 * saveSelected() posts the drafts one after another and marks each stored one, so a second attempt
 * goes on where the first one failed.
 */
#include "documents/service_template_save_sheet.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/company_catalogue_api.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/message_error.h"
#include "documents/document_file_icons.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_units.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kIntroGrey{0x61, 0x61, 0x61};

// Tries the two error types that carry a text of their own before it falls back to what(), read as
// UTF-8. The result may be blank; saveSelected() puts a default text in its place.
QString failureText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&error))
        return api->message;
    if (const auto *message = dynamic_cast<const MessageError *>(&error))
        return message->message();
    return QString::fromUtf8(error.what());
}

QString unitTypeLabel(const QString &unitType)
{
    // The sheet names the kind of unit; an own unit is a free text.
    if (unitType == QStringLiteral("CUSTOM"))
        return QStringLiteral("Freitext");
    return invoiceLineUnitLabel(unitType);
}

} // namespace

// Builds one card per draft and does not rebuild them later. The callbacks capture the index of
// their draft, so m_drafts must keep its size and order while the sheet is open. refresh() comes
// last, as it uses the widgets created before it.
ServiceTemplateSaveSheet::ServiceTemplateSaveSheet(AppController &controller, qint64 companyId,
                                                   QList<QJsonObject> templates,
                                                   QList<ServiceTemplateDraft> drafts, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_companyId(companyId), m_templates(std::move(templates)),
      m_drafts(std::move(drafts))
{
    setObjectName(QStringLiteral("service-template-save-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 4, 16, 10);
    header->setSpacing(0);
    auto *title = new TextLabel(QStringLiteral("Leistungsvorlagen speichern"), this);
    title->setTextFont(20, 700);
    title->setTextColor(colors::ink);
    auto *intro = new TextLabel(
        QStringLiteral("Wähle Freitextpositionen aus, die du künftig wiederverwenden willst."), this);
    intro->setTextFont(14, 700);
    intro->setTextColor(kIntroGrey);
    intro->setWrapping(true);
    header->addWidget(title);
    header->addSpacing(6);
    header->addWidget(intro);
    header->addSpacing(10);
    // Holds just a stretch for now; refresh() inserts the badge in front of it, which keeps the
    // badge on the left.
    m_badgeRow = new QHBoxLayout;
    m_badgeRow->setContentsMargins(0, 0, 0, 0);
    m_badgeRow->addStretch(1);
    header->addLayout(m_badgeRow);
    // Hidden by refresh() while there is no error, so that its top margin takes up no room.
    m_errorHost = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(m_errorHost);
    errorColumn->setContentsMargins(0, 10, 0, 0);
    header->addWidget(m_errorHost);
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("service-template-save-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list lies on the white sheet.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget(scroll);
    auto *list = new QVBoxLayout(host);
    list->setContentsMargins(16, 0, 16, 10);
    list->setSpacing(10);
    for (int i = 0; i < m_drafts.size(); ++i) {
        const ServiceTemplateDraft &draft = m_drafts.at(i);
        auto *card = new QFrame(host);
        card->setObjectName(QStringLiteral("service-template-draft-%1").arg(i));
        // The selector names this one card by its object name. A general QFrame rule would also
        // draw the border around labels and other frames inside the card.
        card->setStyleSheet(
            QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 8px; }")
                .arg(card->objectName(), colors::line.name()));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(10, 10, 10, 10);
        cardColumn->setSpacing(6);
        Card widgets;
        // The box starts unchecked; the refresh() at the end of the constructor sets it from the
        // draft and completes the text with the name.
        widgets.check = new QCheckBox(QStringLiteral("Position ") + QString::number(draft.lineNumber), card);
        widgets.check->setObjectName(QStringLiteral("service-template-draft-check-%1").arg(i));
        QFont bold = widgets.check->font();
        bold.setBold(true);
        widgets.check->setFont(bold);
        connect(widgets.check, &QCheckBox::toggled, this, [this, i](bool on) {
            m_drafts[i].selected = on;
            // The message belongs to the last attempt to save, so a change to a draft removes it.
            m_saveError.clear();
            refresh();
        });
        cardColumn->addWidget(widgets.check);
        auto *fields = new QHBoxLayout;
        fields->setSpacing(10);
        AppTextFieldOptions codeOptions;
        codeOptions.label = QStringLiteral("Code");
        codeOptions.capitalization = FieldCapitalization::characters;
        codeOptions.helperText = QStringLiteral("A und eine Zahl, z. B. A1");
        codeOptions.key = QStringLiteral("service-template-draft-code-%1").arg(i);
        codeOptions.onChanged = [this, i](const QString &text) { codeEdited(i, text); };
        widgets.code = new AppTextField(codeOptions, card);
        widgets.code->setText(draft.code);
        AppTextFieldOptions nameOptions;
        nameOptions.label = QStringLiteral("Bezeichnung");
        nameOptions.key = QStringLiteral("service-template-draft-name-%1").arg(i);
        nameOptions.helperText = QStringLiteral(" ");
        nameOptions.onChanged = [this, i](const QString &text) {
            m_drafts[i].name = text;
            m_saveError.clear();
            refresh();
        };
        widgets.name = new AppTextField(nameOptions, card);
        widgets.name->setText(draft.name);
        // Shares the width one to two between code and name, as the codes are short.
        fields->addWidget(widgets.code, 1);
        fields->addWidget(widgets.name, 2);
        cardColumn->addLayout(fields);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(6);
        badges->addWidget(new StatusBadge(unitTypeLabel(draft.unitType), colors::primary, card));
        badges->addWidget(new StatusBadge(formatMoney(draft.unitPrice), colors::green, card));
        badges->addStretch(1);
        cardColumn->addLayout(badges);
        list->addWidget(card);
        // Appended in the order of the drafts, so m_cards.at(i) belongs to m_drafts.at(i);
        // refresh() and codeEdited() rely on that.
        m_cards.append(widgets);
    }
    list->addStretch(1);
    scroll->setWidget(host);
    scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 16);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_skip =
        createButton(QStringLiteral("Ohne Vorlagen speichern"), ButtonVariant::outlined, std::nullopt, this);
    m_skip->setObjectName(QStringLiteral("service-template-skip"));
    m_skip->setIcon(kitIcon(DocumentFileIcon::skip, colors::primary));
    // Closes with true, the same answer as after a successful save, so the caller cannot tell the
    // two apart and goes on in both cases.
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (AppBottomSheet *sheet = AppBottomSheet::of(this))
            sheet->close(true);
    });
    m_save = createButton(QStringLiteral("Vorlagen speichern"), ButtonVariant::filled, std::nullopt, this);
    m_save->setObjectName(QStringLiteral("service-template-save"));
    m_save->setIcon(kitIcon(DocumentFileIcon::save, colors::white));
    // Nobody awaits the returned task. The coroutine runs on by itself and has to report its
    // failures in the sheet.
    connect(m_save, &QPushButton::clicked, this, [this] { saveSelected(); });
    buttons->addWidget(m_skip);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Takes 86 percent of the window's height less 24 pixels: a window 1000 high gives 860 - 24 =
    // 836.
    if (parent && parent->window())
        setMinimumHeight(int(parent->window()->height() * 0.86) - 24);
    refresh();
}

void ServiceTemplateSaveSheet::codeEdited(int index, const QString &text)
{
    const QString normalized = normalizeServiceTemplateCode(text);
    // Writes the normal form back while the user types, so "a 3" turns into "A3" in the field. It
    // does so only when the text differs; should setText report a change in turn, the nested call
    // finds the text already normal and stops there.
    if (normalized != text) {
        AppTextField *field = m_cards.at(index).code;
        field->setText(normalized);
        field->lineEdit()->setCursorPosition(int(normalized.size()));
    }
    m_drafts[index].code = normalized;
    m_saveError.clear();
    refresh();
}

// Runs after each change to the drafts, m_saving or m_saveError. The cards are updated in place,
// and the texts of their fields are left alone so that typing is not disturbed; the badge and the
// error box are replaced. All drafts are validated together, because an edit in one card can cause
// or clear a duplicate in another.
void ServiceTemplateSaveSheet::refresh()
{
    const QList<ServiceTemplateDraftErrors> errors = validateServiceTemplateDrafts(m_templates, m_drafts);
    int selected = 0;
    bool anyError = false;
    for (int i = 0; i < m_drafts.size(); ++i) {
        const ServiceTemplateDraft &draft = m_drafts.at(i);
        const Card &card = m_cards.at(i);
        // Stored drafts no longer count, so after a partial failure the badge shows what is still
        // to be posted.
        if (draft.selected && !draft.saved)
            ++selected;
        anyError = anyError || errors.at(i).any();
        const QString name = draft.name.trimmed();
        card.check->setText(QStringLiteral("Position ") + QString::number(draft.lineNumber) +
                            QStringLiteral(" · ") + (name.isEmpty() ? QStringLiteral("Leistung") : name) +
                            (draft.saved ? QStringLiteral(" (gespeichert)") : QString()));
        {
            // setChecked emits toggled when the state changes. The handler would clear m_saveError
            // and call refresh() again in the middle of this loop.
            const QSignalBlocker block(card.check);
            card.check->setChecked(draft.selected);
        }
        // A template the service already holds is done; it is neither edited nor posted again.
        card.check->setEnabled(!m_saving && !draft.saved);
        // An unchosen draft keeps its code and name but cannot be edited until it is ticked again.
        const bool editable = draft.selected && !m_saving && !draft.saved;
        card.code->setEnabled(editable);
        card.name->setEnabled(editable);
        card.code->setErrorText(errors.at(i).codeError.value_or(QString()));
        card.name->setErrorText(errors.at(i).nameError.value_or(QString()));
    }
    // The colour is fixed when the badge is built, so a new count needs a new badge: green from 1
    // on, amber at 0. Deleting the old one also takes it out of the row, and index 0 puts the new
    // one before the stretch.
    delete m_badge;
    m_badge = new StatusBadge(QString::number(selected) + QStringLiteral(" ausgewählt"),
                              selected >= 1 ? colors::green : colors::amber, this);
    m_badge->setObjectName(QStringLiteral("service-template-selected-count"));
    m_badgeRow->insertWidget(0, m_badge);

    delete m_errorBox;
    // Reset at once, since the visibility of the host is decided by this pointer below.
    m_errorBox = nullptr;
    if (!m_saveError.isEmpty()) {
        m_errorBox = new InfoBox(IconKind::errorOutline, QStringLiteral("Speichern nicht möglich"),
                                 m_saveError, nullptr, m_errorHost);
        m_errorBox->setObjectName(QStringLiteral("service-template-save-error"));
        m_errorHost->layout()->addWidget(m_errorBox);
    }
    m_errorHost->setVisible(m_errorBox != nullptr);
    m_skip->setEnabled(!m_saving);
    // Saving needs at least one chosen, unsaved draft and no error in any of them; saveSelected()
    // tests the same conditions again.
    m_save->setEnabled(!m_saving && selected > 0 && !anyError);
    m_save->setText(m_saving ? QStringLiteral("Speichert …") : QStringLiteral("Vorlagen speichern"));
}

QCoro::Task<void> ServiceTemplateSaveSheet::saveSelected()
{
    // The sheet can be destroyed during each wait below. After a co_await, members are therefore
    // reached through this pointer and only once it has been checked.
    QPointer<ServiceTemplateSaveSheet> self(this);
    const QList<ServiceTemplateDraftErrors> errors = validateServiceTemplateDrafts(m_templates, m_drafts);
    bool any = false;
    bool anyError = false;
    for (int i = 0; i < m_drafts.size(); ++i) {
        any = any || (m_drafts.at(i).selected && !m_drafts.at(i).saved);
        anyError = anyError || errors.at(i).any();
    }
    // Repeats the rule of the save button, so the method does not depend on the button's state.
    // Nothing has been posted at this point.
    if (!any || anyError) {
        m_saveError = QStringLiteral("Bitte prüfe Code und Bezeichnung.");
        refresh();
        co_return;
    }
    // Set and shown before the first request: it locks the cards and both buttons, so no draft
    // changes and no second run starts from here while requests are under way.
    m_saving = true;
    m_saveError.clear();
    refresh();
    QString failure;
    // The drafts are posted one by one, and the first failure ends the loop. If the second of
    // three fails, the first stays marked as saved, and the next click posts the second and the
    // third.
    try {
        for (int i = 0; i < m_drafts.size(); ++i) {
            if (!self || !self->m_controller)
                co_return;
            // A copy and not a reference, because the sheet and its list may be gone before the
            // request returns.
            const ServiceTemplateDraft draft = self->m_drafts.at(i);
            if (!draft.selected || draft.saved)
                continue;
            const QJsonObject body = draft.toRequest(self->m_companyId);
            co_await createServiceTemplate(*self->m_controller, body);
            // Stored on the service: a retry after a later failure must not post it again.
            if (self)
                self->m_drafts[i].saved = true;
        }
    } catch (const std::exception &error) {
        failure = failureText(error);
        // An empty text means success to the code after the loop, so a failure without a message
        // must get one here.
        if (failure.trimmed().isEmpty())
            failure = defaultSnackFallback;
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // Unlocks the sheet and leaves it open with the message. Drafts stored before the failure
        // stay locked by their own mark.
        self->m_saving = false;
        self->m_saveError = failure;
        self->refresh();
        co_return;
    }
    // The templates are stored; a failed reload of the core data does not undo that.
    if (self->m_controller) {
        try {
            co_await self->m_controller->loadCoreData();
        } catch (...) {
        }
    }
    // The reload was another wait, so the sheet has to be checked once more before it is closed.
    if (!self)
        co_return;
    if (AppBottomSheet *sheet = AppBottomSheet::of(self))
        sheet->close(true);
}

// Answers true when there is no company, no line or nothing to offer, when the templates cannot be
// loaded, and when the user saves or skips. It answers false when the context is gone or hidden
// after the load, or when the sheet closes without an answer. The lines are taken by value, so the
// coroutine keeps its own copy across the waits; the controller is a reference and must stay alive
// during the load.
QCoro::Task<bool> maybeSaveInvoiceLineServiceTemplates(AppController &controller, QWidget *context,
                                                       QList<InvoiceLineDraft> lines)
{
    QPointer<QWidget> guard(context);
    const std::optional<qint64> companyId = controller.selectedCompanyId();
    if (!companyId || lines.isEmpty())
        co_return true;
    const qint64 id = *companyId;
    QList<QJsonObject> templates;
    // Offering templates is an extra: if the check fails, the user gets a short notice, provided
    // the context is still visible, and the answer is true all the same.
    try {
        templates = co_await listServiceTemplates(controller, id);
    } catch (...) {
        if (guard && guard->isVisible())
            snack(guard, QStringLiteral("Leistungsvorlagen konnten nicht geprüft werden."));
        co_return true;
    }
    // No sheet can be shown on a page that has gone, so the question stays unanswered and counts
    // as false.
    if (!guard || !guard->isVisible())
        co_return false;
    // Drafts and templates are shared with the builder, which may be copied and runs inside
    // showAppBottomSheet; the sheet then takes its own copies to edit.
    auto drafts = std::make_shared<QList<ServiceTemplateDraft>>(buildServiceTemplateDrafts(templates, lines));
    if (drafts->isEmpty())
        co_return true;
    auto loaded = std::make_shared<QList<QJsonObject>>(templates);
    QPointer<AppController> owner(&controller);
    const AppSheetBuilder builder = [owner, id, loaded, drafts](AppBottomSheet *sheet) -> QWidget * {
        return new ServiceTemplateSaveSheet(*owner, id, *loaded, *drafts, sheet);
    };
    const std::optional<bool> result = co_await showAppBottomSheet<bool>(guard, builder);
    // The two buttons of the sheet lead to true, so an empty result means it was closed in some
    // other way.
    co_return result.value_or(false);
}

} // namespace torvana
