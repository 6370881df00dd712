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
#include <QJsonDocument>
#include <QTimer>

namespace torvana {

// --- Start-up ---

void OfferEditorPage::setUpDraft(const OfferEditorStart &start)
{
    // The callback decides what is written when it runs, not when the save is scheduled, so it
    // picks up the latest typing.
    m_localDraft.setUp(this, m_controller, AppDraftKind::offer, [this] { saveCreateDraft(); });

    // The starts exclude each other in this order: stored offer or given customer, copy, stored
    // draft. Saving is switched on at once only here. The other two switch it on after their
    // source has been dealt with, so that typing on the still empty page schedules no write over
    // the stored draft.
    if (start.document || start.initialCustomer) {
        // A stored offer keeps no local draft; one for a customer replaces the stored draft later.
        m_draftSavingEnabled = true;
        return;
    }
    // Sources start once the page stands in its window, so that their notices show there.
    if (start.duplicateId && *start.duplicateId >= 1) {
        // Set before the delayed call, so that the page counts as loading from the start;
        // loadDuplicateSource clears it after the copy.
        m_loadingSource = true;
        const qint64 offerId = *start.duplicateId;
        // The id is captured by value because `start` is only a reference and may be gone when the
        // timer fires. With the page as context object, Qt drops the call if the page is destroyed
        // first.
        QTimer::singleShot(0, this, [this, offerId] { loadDuplicateSource(offerId); });
        return;
    }
    QTimer::singleShot(0, this, [this] { restoreCreateDraft(); });
}

void OfferEditorPage::refreshDraftUi()
{
    // This only raises the flag. A form that has become empty again does not lower it here.
    if (!isPersisted() && hasCreateDraftContent())
        m_state.hasUnsavedChanges = true;
    redraw();
}

// Has to agree with the rate a fresh line gets from the line list: the content test takes a
// differing rate as typed, and an untouched page would then seem to hold a draft.
double OfferEditorPage::defaultLineTaxRate() const
{
    return smallBusiness() ? 0.0 : 20.0;
}

// --- Writing ---

void OfferEditorPage::scheduleDraftTimer()
{
    // No write is scheduled for a stored offer, before the start source is settled, or while code
    // fills the form.
    if (isPersisted() || !m_draftSavingEnabled || m_applyingSource)
        return;
    m_localDraft.schedule();
}

QCoro::Task<void> OfferEditorPage::saveCreateDraft()
{
    // The state is tested again although scheduleDraftTimer did so, since the offer can have been
    // saved between scheduling and this call. A form without content gives no payload at all
    // rather than a map of blanks.
    return writeLocalDraft(isPersisted() || m_applyingSource, [this] {
        return hasCreateDraftContent() ? std::optional<QJsonObject>(createDraftPayload()) : std::nullopt;
    });
}

QCoro::Task<void> OfferEditorPage::clearCreateDraft()
{
    return clearLocalDraft(false);
}

// --- Content ---

bool OfferEditorPage::hasCreateDraftContent() const
{
    // Tests the very payload that would be written, so that the test and the stored draft cannot
    // drift apart.
    return offerDraftHasContent(createDraftPayload(), selectedCustomerIdForDraft(), Clock::today(),
                                defaultLineTaxRate());
}

// The keys have to match those read by applyCreateDraftPayload and offerDraftHasContent; a key
// renamed on one side only would lose its field on restoring without any error.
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
    // Both dates are stored as typed, even when incomplete, so a half-finished entry is not lost.
    payload.insert(QStringLiteral("offerDate"), m_offerDate->text());
    payload.insert(QStringLiteral("validUntil"), m_validUntil->text());
    payload.insert(QStringLiteral("bindingType"), m_bindingType);
    payload.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    payload.insert(QStringLiteral("notes"), m_notes->markup());
    payload.insert(QStringLiteral("lines"), documentLinesDraftPayload(m_lineList->lines()->drafts()));
    return payload;
}

// --- Applying a form ---

void OfferEditorPage::applyCreateDraftPayload(const QJsonObject &form, qint64 customerId)
{
    // Nothing of this counts as typing: no link is dropped, no draft written on the way.
    const bool wasSuppressed = m_suppressChangeTracking;
    // The former value is put back at the end rather than false, so a caller that had already
    // suppressed tracking keeps it suppressed. An early return in between would leave tracking
    // off.
    m_suppressChangeTracking = true;
    auto text = [&form](const char *key) { return asString(form.value(QLatin1String(key))); };
    DocumentRecipientForm *recipient = m_recipientForm;
    applyDocumentDraftRecipient(*recipient, form);

    const QJsonValue offerDate = form.value(QStringLiteral("offerDate"));
    // Only an absent date becomes today; an empty text is passed on, so a date the user had
    // cleared is not filled in again.
    m_offerDate->setText(formatDateInput(isAbsent(offerDate) ? todayIso() : asString(offerDate)));
    const QJsonValue validUntil = form.value(QStringLiteral("validUntil"));
    m_validUntil->setText(isAbsent(validUntil) ? QString() : formatDateInput(asString(validUntil)));
    m_currency = QStringLiteral("EUR");
    m_notes->setMarkup(text("notes"));
    const QJsonValue binding = form.value(QStringLiteral("bindingType"));
    m_bindingType = isAbsent(binding) ? QStringLiteral("NON_BINDING") : asString(binding);
    // This lookup does not wait for anything. When it finds no record the link stays empty, which
    // is the state loadDraftCustomer needs in order to fill it.
    m_linkedCustomer = findDocumentCustomerForDraft(m_controller, customerId);

    QList<InvoiceLineDraft> restored = documentLinesFromDraft(form);
    // The page needs at least one line to type in, so a form without lines gets a fresh one.
    if (restored.isEmpty())
        restored.append(newOfferLine(1, m_lineList->defaultTaxRate()));
    m_lineList->lines()->setLines(restored);
    m_lineList->lines()->renumber();

    // The city follows the postal code only if the form brought no city; otherwise the lookup
    // could replace what was typed. This has to come after the recipient fields are filled.
    recipient->setCityFollowsPostalCode(recipient->cityField()->text().trimmed().isEmpty());
    recipient->resolveCityFromPostalCode();
    m_suppressChangeTracking = wasSuppressed;
}

// --- Restoring ---

QCoro::Task<void> OfferEditorPage::restoreCreateDraft()
{
    const QString restored = QStringLiteral("Angebotsentwurf wiederhergestellt.");
    if (co_await restoreLocalDraft(restored))
        m_draftSavingEnabled = true;
}

QCoro::Task<void> OfferEditorPage::loadDraftCustomer(qint64 customerId)
{
    // The link is tested after the wait, because the user can go on working while the record is
    // fetched.
    const std::optional<QJsonObject> customer = co_await fetchDraftCustomer(customerId);
    // None, or the user has chosen or typed someone else meanwhile.
    if (!customer || m_linkedCustomer || m_unlinkedByHand)
        co_return;
    m_linkedCustomer = customer;
    redraw();
}

// --- Copy of a stored offer ---

QCoro::Task<void> OfferEditorPage::loadDuplicateSource(qint64 offerId)
{
    // The page can be destroyed during the wait, so `self` is tested before any member is touched.
    QPointer self(this);
    DocumentEditorCopy copy;
    copy.collection = DocumentCollection::offers;
    // Tax status and date are read when the source has arrived, not when the copy was asked for.
    copy.form = [this](const QJsonObject &offer, const std::optional<QJsonObject> &customer) {
        return offerDuplicateDraftForm(offer, customer, smallBusiness(), defaultLineTaxRate(),
                                       Clock::today());
    };
    copy.filled = [this] { m_recipientEditing = false; };
    copy.numberKey = QStringLiteral("offerNumber");
    copy.unnumbered = QStringLiteral("dem Angebot");
    copy.failedText = QStringLiteral("Das Angebot konnte nicht als Vorlage übernommen werden.");
    // There are three outcomes: no value ends here without touching the page, false leaves the
    // page ready for typing with saving on, and true also writes the copy as the draft.
    const std::optional<bool> applied = co_await applyCopy(offerId, std::move(copy));
    if (!self || !applied)
        co_return;
    m_draftSavingEnabled = true;
    m_loadingSource = false;
    redraw();
    // The copy is the new offer's draft at once.
    if (*applied)
        co_await saveCreateDraft();
}

} // namespace torvana
