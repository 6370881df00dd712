// The local draft of a new offer and the copy of a stored offer that a new offer starts from.

#include "offers/offer_editor_page.h"

#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "customers/customer_api.h"
#include "documents/document_draft_record.h"
#include "documents/document_line_list.h"
#include "documents/document_local_draft.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_line_draft.h"
#include "documents/rich_notes_controller.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/feedback.h"
#include "kit/suggestion_fields.h"
#include "offers/offer_api.h"
#include "offers/offer_editor_draft.h"
#include "offers/offer_editor_lines.h"
#include "offers/offer_line_list.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace torvana {

// --- Start-up ---

void OfferEditorPage::setUpDraft(const OfferEditorStart &start)
{
    m_localDraft.setUp(this, m_controller, AppDraftKind::offer, [this] { saveCreateDraft(); });

    if (start.offer || start.initialCustomer) {
        // A stored offer keeps no local draft; one for a customer replaces the stored draft later.
        m_draftSavingEnabled = true;
        return;
    }
    // Sources start once the page stands in its window, so that their notices show there.
    if (start.duplicateOfferId && *start.duplicateOfferId >= 1) {
        m_duplicateLoading = true;
        const qint64 offerId = *start.duplicateOfferId;
        QTimer::singleShot(0, this, [this, offerId] { loadDuplicateSource(offerId); });
        return;
    }
    QTimer::singleShot(0, this, [this] { restoreCreateDraft(); });
}

void OfferEditorPage::refreshDraftUi()
{
    if (!isPersisted() && hasCreateDraftContent())
        m_state.hasUnsavedChanges = true;
    redraw();
}

double OfferEditorPage::defaultLineTaxRate() const
{
    return smallBusiness() ? 0.0 : 20.0;
}

// --- Writing ---

void OfferEditorPage::scheduleDraftTimer()
{
    if (isPersisted() || !m_draftSavingEnabled || m_applyingDraft)
        return;
    m_localDraft.schedule();
}

void OfferEditorPage::flushDraft()
{
    m_localDraft.flush();
}

QCoro::Task<void> OfferEditorPage::saveCreateDraft()
{
    m_localDraft.stop();
    if (isPersisted() || m_applyingDraft || !m_localDraft.sessionLasts())
        co_return;
    const std::optional<QJsonObject> form =
        hasCreateDraftContent() ? std::optional<QJsonObject>(createDraftPayload()) : std::nullopt;
    const std::optional<qint64> customerId = selectedCustomerIdForDraft();
    co_await m_localDraft.write(form, customerId);
}

QCoro::Task<void> OfferEditorPage::clearCreateDraft()
{
    m_localDraft.stop();
    if (!m_localDraft.sessionLasts())
        co_return;
    co_await m_localDraft.clear();
}

// --- Content ---

std::optional<qint64> OfferEditorPage::selectedCustomerIdForDraft() const
{
    if (!m_linkedCustomer)
        return std::nullopt;
    const qint64 id = asInt(m_linkedCustomer->value(QStringLiteral("id")));
    return id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

bool OfferEditorPage::hasCreateDraftContent() const
{
    return offerDraftHasContent(createDraftPayload(), selectedCustomerIdForDraft(), Clock::today(),
                                defaultLineTaxRate());
}

QJsonObject OfferEditorPage::createDraftPayload() const
{
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const DocumentRecipientDraft typed = m_recipientForm->draft();
    QJsonObject payload;
    payload.insert(QStringLiteral("companyId"),
                   companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null));
    payload.insert(QStringLiteral("customerName"), displayCustomerName());
    insertDocumentDraftRecipient(payload, *m_recipientForm, typed.gender);
    payload.insert(QStringLiteral("customerPhone"), typed.phone);
    payload.insert(QStringLiteral("offerDate"), m_offerDate->text());
    payload.insert(QStringLiteral("validUntil"), m_validUntil->text());
    payload.insert(QStringLiteral("bindingType"), m_bindingType);
    payload.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    payload.insert(QStringLiteral("notes"), m_notes->markup());
    QJsonArray lines;
    const QList<InvoiceLineDraft> drafts = m_lineList->lines()->drafts();
    for (int i = 0; i < drafts.size(); ++i)
        lines.append(documentLineDraftPayload(drafts.at(i), i + 1));
    payload.insert(QStringLiteral("lines"), lines);
    return payload;
}

// --- Applying a form ---

void OfferEditorPage::applyCreateDraftPayload(const QJsonObject &form, qint64 customerId)
{
    // Nothing of this counts as typing: no link is dropped, no draft written on the way.
    const bool wasSuppressed = m_suppressChangeTracking;
    m_suppressChangeTracking = true;
    auto text = [&form](const char *key) { return asString(form.value(QLatin1String(key))); };
    DocumentRecipientForm *recipient = m_recipientForm;
    applyDocumentDraftRecipient(*recipient, form);

    const QJsonValue offerDate = form.value(QStringLiteral("offerDate"));
    m_offerDate->setText(formatDateInput(isAbsent(offerDate) ? todayIso() : asString(offerDate)));
    const QJsonValue validUntil = form.value(QStringLiteral("validUntil"));
    m_validUntil->setText(isAbsent(validUntil) ? QString() : formatDateInput(asString(validUntil)));
    m_currency = QStringLiteral("EUR");
    m_notes->setMarkup(text("notes"));
    const QJsonValue binding = form.value(QStringLiteral("bindingType"));
    m_bindingType = isAbsent(binding) ? QStringLiteral("NON_BINDING") : asString(binding);
    m_linkedCustomer = findDocumentCustomerForDraft(m_controller, customerId);

    QList<InvoiceLineDraft> restored;
    for (const QJsonValue &line : form.value(QStringLiteral("lines")).toArray())
        restored.append(InvoiceLineDraft::fromMap(line.isObject() ? line.toObject() : QJsonObject()));
    if (restored.isEmpty())
        restored.append(newOfferLine(1, m_lineList->defaultTaxRate()));
    m_lineList->lines()->setLines(restored);
    m_lineList->lines()->renumber();

    recipient->setCityFollowsPostalCode(recipient->cityField()->text().trimmed().isEmpty());
    recipient->resolveCityFromPostalCode();
    m_suppressChangeTracking = wasSuppressed;
}

// --- Restoring ---

QCoro::Task<void> OfferEditorPage::restoreCreateDraft()
{
    QPointer self(this);
    m_applyingDraft = true;
    const DocumentDraftRestore restore = co_await m_localDraft.read();
    if (!self)
        co_return;
    const bool broken = applyStoredDocumentDraft(restore, [this, &restore] {
        applyCreateDraftPayload(restore.form, restore.customerId);
        if (!m_linkedCustomer && restore.customerId >= 1)
            loadDraftCustomer(restore.customerId);
        refreshDraftUi();
        if (hasCreateDraftContent())
            snack(this, QStringLiteral("Angebotsentwurf wiederhergestellt."), FeedbackSeverity::info);
    });
    // A broken draft goes without a word; the editor starts empty.
    m_applyingDraft = false;
    if (broken)
        co_await clearCreateDraft();
    if (self)
        m_draftSavingEnabled = true;
}

QCoro::Task<void> OfferEditorPage::loadDraftCustomer(qint64 customerId)
{
    QPointer self(this);
    const qint64 wanted = customerId;
    std::optional<QJsonObject> customer;
    try {
        customer = documentCustomerAnswer(co_await fetchCustomer(m_controller, wanted));
    } catch (...) {
        // Unlinked, the recipient texts of the draft stay as they are.
    }
    if (!self || !customer || asInt(customer->value(QStringLiteral("id"))) != wanted)
        co_return;
    // The user has chosen or typed someone else meanwhile.
    if (m_linkedCustomer || m_customerUnlinked)
        co_return;
    m_linkedCustomer = customer;
    redraw();
}

// --- Copy of a stored offer ---

QCoro::Task<void> OfferEditorPage::loadDuplicateSource(qint64 offerId)
{
    QPointer self(this);
    AppController &controller = m_controller;
    const qint64 sourceId = offerId;
    m_applyingDraft = true;
    bool applied = false;
    std::exception_ptr failure;
    try {
        const QJsonObject offer = asMap(co_await fetchOffer(controller, sourceId));
        if (!self)
            co_return;
        const std::optional<QJsonObject> customer = co_await fetchDocumentCopyCustomer(controller, offer);
        if (!self)
            co_return;
        const QJsonObject form =
            offerDuplicateDraftForm(offer, customer, smallBusiness(), defaultLineTaxRate(), Clock::today());
        applyCreateDraftPayload(form, 0);
        m_linkedCustomer = customer;
        m_customerUnlinked = false;
        m_recipientEditing = false;
        refreshDraftUi();
        const QString number = asString(offer.value(QStringLiteral("offerNumber"))).trimmed();
        snack(this,
              QStringLiteral("Vorlage aus ") + (number.isEmpty() ? QStringLiteral("dem Angebot") : number) +
                  QStringLiteral(" übernommen."),
              FeedbackSeverity::success);
        applied = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        snack(this, failure, QStringLiteral("Das Angebot konnte nicht als Vorlage übernommen werden."));
    m_applyingDraft = false;
    m_draftSavingEnabled = true;
    m_duplicateLoading = false;
    redraw();
    // The copy is the new offer's draft at once.
    if (applied)
        co_await saveCreateDraft();
}

} // namespace torvana
