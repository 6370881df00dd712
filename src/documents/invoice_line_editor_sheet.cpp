/*
 * Puts one invoice line card between a title bar and a footer with "Abbrechen" and "Speichern",
 * and opens that as a bottom sheet whose answer is a bool. State changes such as loaded unit names
 * or a running text improvement are stored in members first and then pushed to the card, the
 * cancel button and the cross by refreshOptions. The background steps are coroutines, so each one
 * checks after its wait whether the sheet still exists and is still open before it touches
 * members. Closing goes through closeWith, which lets one result out.
 */
#include "documents/invoice_line_editor_sheet.h"

#include "core/app_controller.h"
#include "documents/custom_units.h"
#include "documents/document_editor_icons.h"
#include "documents/document_editor_texts.h"
#include "documents/invoice_line_editor.h"
#include "documents/service_template_picker.h"
#include "documents/document_api.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

// The card starts with blank options because the real ones can be pushed only once the footer and
// scaffold exist: refreshOptions writes to m_cancel and to the scaffold's close button.
InvoiceLineEditorSheet::InvoiceLineEditorSheet(InvoiceLineEditorSheetInputs inputs, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("invoice-line-editor-sheet"));
    // The coroutines below dereference the line without a check, so a caller that passes none gets
    // an empty draft.
    if (!m_in.line)
        m_in.line = std::make_shared<InvoiceLineDraft>();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_editor = new InvoiceLineEditor(m_in.line, m_in.index, InvoiceLineEditorOptions(), body);
    bodyColumn->addWidget(m_editor);

    auto *footer = new QWidget;
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(12);
    buttons->addStretch();
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined, std::nullopt, footer);
    m_cancel->setObjectName(QStringLiteral("invoice-line-sheet-cancel"));
    m_cancel->setMinimumHeight(48);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
    buttons->addWidget(m_cancel);
    m_save = createButton(QStringLiteral("Speichern"), ButtonVariant::filled, std::nullopt, footer);
    m_save->setObjectName(QStringLiteral("invoice-line-sheet-save"));
    m_save->setMinimumHeight(48);
    m_save->setIcon(kitIcon(Icon(DocumentEditorIcon::save), colors::white));
    connect(m_save, &QPushButton::clicked, this, &InvoiceLineEditorSheet::save);
    buttons->addWidget(m_save);
    // Inside a QDialog an auto-default button would react to Enter, so typing Enter in a field
    // could otherwise save or cancel.
    for (QPushButton *button : {m_cancel, m_save}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    m_scaffold = new AppSheetScaffold(m_in.title, m_in.footnote, body, footer, QMargins(16, 4, 16, 8), this);
    m_scaffold->titleLabel()->setTextFont(20, 700);
    if (TextLabel *footnote = m_scaffold->subtitleLabel()) {
        footnote->setTextFont(13, 600);
        footnote->setTextColor(colors::muted);
    }
    // The cross cancels like "Abbrechen"; the sheet itself refuses to be dismissed.
    connect(m_scaffold->closeButton(), &QToolButton::clicked, this, [this] {
        // Repeats the condition that disables the cross in refreshOptions, so the handler itself
        // also refuses to close during an improvement.
        if (!m_improving)
            closeWith(false);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scaffold);

    refreshOptions();
    // Nobody awaits this task. A QCoro task starts at once and runs on after its handle is
    // dropped, so the sheet is usable while the names load.
    loadUnits();
}

QToolButton *InvoiceLineEditorSheet::closeButton() const
{
    return m_scaffold->closeButton();
}

// The scaffold fills the sheet without margins, so its height for a width is the sheet's height
// too.
int InvoiceLineEditorSheet::heightForWidth(int width) const
{
    return m_scaffold->heightForWidth(width);
}

QSize InvoiceLineEditorSheet::sizeHint() const
{
    return m_scaffold->sizeHint();
}

// Only a JSON true counts. No controller, no selected company, a missing key or a value such as
// "true" or 1 all give false.
bool InvoiceLineEditorSheet::smallBusiness() const
{
    if (!m_in.controller)
        return false;
    const QJsonValue flag =
        m_in.controller->selectedCompany().value_or(QJsonObject()).value(QStringLiteral("smallBusiness"));
    return flag.isBool() && flag.toBool();
}

// Builds the whole set of options anew on every call, so anything that must survive a refresh has
// to live in a member. The move, duplicate and delete actions stay empty because the sheet shows a
// single line.
void InvoiceLineEditorSheet::refreshOptions()
{
    InvoiceLineEditorOptions options;
    options.currency = m_in.currency;
    options.smallBusiness = smallBusiness();
    options.customUnitNames = m_customUnitNames;
    options.onPickTemplate = [this] { pickTemplate(); };
    options.onImproveDetails = [this] { improveDetails(); };
    options.improvingDetails = m_improving;
    m_editor->setOptions(m_in.index, std::move(options));
    m_cancel->setEnabled(!m_improving);
    m_scaffold->closeButton()->setEnabled(!m_improving);
}

// An empty list leaves the card as it is and saves a redraw.
QCoro::Task<void> InvoiceLineEditorSheet::loadUnits()
{
    QPointer self(this);
    if (!m_in.controller)
        co_return;
    const QStringList names = co_await loadCompanyCustomUnitNames(*m_in.controller);
    if (!self || m_closed || names.isEmpty())
        co_return;
    m_customUnitNames = names;
    refreshOptions();
}

// A failed validation leaves the sheet open with the messages in the card.
void InvoiceLineEditorSheet::save()
{
    if (m_closed)
        return;
    if (m_editor->validate())
        closeWith(true);
}

// False undoes nothing: the edits are already in the shared draft, and the result only tells the
// caller how the sheet was left. A second call does nothing, so the first result stands.
void InvoiceLineEditorSheet::closeWith(bool result)
{
    if (m_closed)
        return;
    // Clearing the focus delivers the focus-out event at once, so the field finishes its work
    // before the sheet starts to close.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_closed = true;
    if (AppBottomSheet *sheet = AppBottomSheet::of(this))
        sheet->close(result);
}

QCoro::Task<void> InvoiceLineEditorSheet::pickTemplate()
{
    QPointer self(this);
    if (!m_in.controller || m_closed)
        co_return;
    std::optional<QJsonObject> picked;
    try {
        picked = co_await pickServiceTemplate(this, *m_in.controller);
    } catch (...) {
        // The sheet may have been deleted during the wait, and the message needs it as its
        // context.
        if (self)
            snack(this, std::current_exception());
        co_return;
    }
    if (!self || m_closed || !picked)
        co_return;
    // The draft changes first, since reload reads the card's texts from it.
    m_in.line->applyServiceTemplate(*picked);
    m_editor->reload();
}

QCoro::Task<void> InvoiceLineEditorSheet::improveDetails()
{
    QPointer self(this);
    // The description is checked before the busy flag, so an empty one gets its hint and no
    // request is sent.
    const QString description = documentAiRequestText(m_in.line->descriptionController, 500, true);
    if (description.isEmpty()) {
        snack(this, QStringLiteral("Bitte gib zuerst eine Leistung ein."), FeedbackSeverity::info);
        co_return;
    }
    if (m_improving || !m_in.controller || m_closed)
        co_return;
    // Must be set before refreshOptions, which copies it into the options and locks "Abbrechen"
    // and the cross. "Speichern" stays usable.
    m_improving = true;
    refreshOptions();
    const QString details = documentAiRequestText(m_in.line->serviceDetailsController, 2000, false);
    const QString context = documentAiRequestText(m_in.aiDocumentContext, 2000, false);
    // The exception is kept rather than handled in the catch, so failure and success share the
    // check below and the reset of the flag.
    std::exception_ptr failure;
    QString answer;
    try {
        answer = co_await improveDocumentLineDetails(*m_in.controller, description, details,
                                                     m_in.aiContextKind, context);
    } catch (...) {
        failure = std::current_exception();
    }
    // Saving during the request closes the sheet, and the late answer is then dropped without
    // changing the line.
    if (!self || m_closed)
        co_return;
    if (failure) {
        snack(this, failure);
    } else {
        const QString improved = documentAiRequestText(answer, 2000, false);
        if (improved.isEmpty()) {
            snack(this, QStringLiteral("KI hat keine Details geliefert."), FeedbackSeverity::info);
        } else {
            m_in.line->serviceDetailsController = improved;
            m_editor->reload();
            snack(this, QStringLiteral("Details wurden angepasst."), FeedbackSeverity::info);
        }
    }
    // Reached after an error, an empty answer and a replaced text alike, so the buttons unlock in
    // each case.
    m_improving = false;
    refreshOptions();
}

QCoro::Task<bool> showInvoiceLineEditorSheet(QWidget *context, InvoiceLineEditorSheetInputs inputs)
{
    if (!context)
        co_return false;
    const bool desktop = isDesktopLayout(context);
    // Read before the inputs are moved away on the next line.
    const int index = inputs.index;
    // The lambda's captures are const, so the inputs sit behind a pointer to let the builder move
    // them out. Only its first run gets them.
    auto shared = std::make_shared<InvoiceLineEditorSheetInputs>(std::move(inputs));
    const AppSheetBuilder builder = [shared, desktop, index](AppBottomSheet *sheet) -> QWidget * {
        sheet->setDismissible(false);
        auto *content = new InvoiceLineEditorSheet(std::move(*shared));
        // Narrower than desktop only the first line's card starts open.
        content->editor()->setExpanded(desktop || index == 0);
        return content;
    };
    // A sheet that closes without a value gives an invalid QVariant, which counts as false.
    const QVariant result = co_await showAppBottomSheetValue(context, builder);
    co_return result.isValid() && result.toBool();
}

} // namespace torvana
