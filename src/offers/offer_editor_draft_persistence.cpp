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

namespace {

constexpr int kOfferDraftDelayMs = 350;

std::optional<QJsonObject> offerDraftCustomerOf(const QJsonValue &answer)
{
    const QJsonObject customer = asMap(answer);
    if (customer.isEmpty())
        return std::nullopt;
    return customer;
}

} // namespace

// --- Start-up ---

void OfferEditorPage::setUpDraft(const OfferEditorStart &start)
{
    m_draftSaveTimer = new QTimer(this);
    m_draftSaveTimer->setSingleShot(true);
    m_draftSaveTimer->setInterval(kOfferDraftDelayMs);
    connect(m_draftSaveTimer, &QTimer::timeout, this, [this] { saveCreateDraft(); });
    // A page that outlives the event loop still gets its last input stored.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushDraft(); });
    m_draftController = &m_controller;
    m_draftSessionGeneration = m_controller.sessionGeneration();
    m_draftSessionToken = m_controller.token().value_or(QString());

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
        m_hasUnsavedChanges = true;
    redraw();
}

double OfferEditorPage::defaultLineTaxRate() const
{
    return smallBusiness() ? 0.0 : 20.0;
}

// --- Writing ---

void OfferEditorPage::scheduleDraftTimer()
{
    if (!m_draftSaveTimer || isPersisted() || !m_draftSavingEnabled || m_applyingDraft)
        return;
    m_draftSaveTimer->start();
}

bool OfferEditorPage::draftSessionLasts() const
{
    return m_draftController && !m_draftSessionToken.isEmpty() &&
           m_draftController->sessionGeneration() == m_draftSessionGeneration &&
           m_draftController->token() == std::optional<QString>(m_draftSessionToken);
}

void OfferEditorPage::flushDraft()
{
    if (m_draftSaveTimer && m_draftSaveTimer->isActive())
        saveCreateDraft(); // the store writes at once, so this ends before the page goes
}

QCoro::Task<void> OfferEditorPage::saveCreateDraft()
{
    m_draftSaveTimer->stop();
    if (isPersisted() || m_applyingDraft || !draftSessionLasts())
        co_return;
    AppController &controller = m_controller;
    try {
        if (hasCreateDraftContent()) {
            const QJsonObject record = documentDraftRecord(createDraftPayload(), selectedCustomerIdForDraft(),
                                                           controller.selectedCompanyId(), Clock::now());
            const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
            co_await AppDraftStore::write(controller, AppDraftKind::offer, text);
        } else {
            // A form brought back to its defaults leaves no draft behind.
            co_await AppDraftStore::clear(controller, AppDraftKind::offer);
        }
    } catch (...) {
        // A preference store that fails keeps the draft it had; typing goes on.
    }
}

QCoro::Task<void> OfferEditorPage::clearCreateDraft()
{
    m_draftSaveTimer->stop();
    if (!draftSessionLasts())
        co_return;
    try {
        co_await AppDraftStore::clear(m_controller, AppDraftKind::offer);
    } catch (...) {
    }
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
    const DocumentRecipientForm *form = m_recipientForm;
    auto textOf = [](const AppTextField *field) { return field ? field->text() : QString(); };
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const DocumentRecipientDraft typed = form->draft();
    QJsonObject payload;
    payload.insert(QStringLiteral("companyId"),
                   companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null));
    payload.insert(QStringLiteral("customerName"), displayCustomerName());
    payload.insert(QStringLiteral("customerTitlePrefix"),
                   (form->titlePrefixField() ? form->titlePrefixField()->text() : QString()));
    payload.insert(QStringLiteral("customerFirstName"), textOf(form->firstNameField()));
    payload.insert(QStringLiteral("customerLastName"), textOf(form->lastNameField()));
    payload.insert(QStringLiteral("customerTitleSuffix"),
                   (form->titleSuffixField() ? form->titleSuffixField()->text() : QString()));
    payload.insert(QStringLiteral("customerBusinessName"), textOf(form->businessNameField()));
    payload.insert(QStringLiteral("customerEmail"), form->emailField()->text());
    payload.insert(QStringLiteral("customerGender"),
                   typed.gender ? QJsonValue(*typed.gender) : QJsonValue(QJsonValue::Null));
    payload.insert(QStringLiteral("customerPhone"), typed.phone);
    payload.insert(QStringLiteral("customerAddressLine"), form->addressField()->text());
    payload.insert(QStringLiteral("customerPostalCode"), form->postalCodeField()->text());
    payload.insert(QStringLiteral("customerCity"), form->cityField()->text());
    payload.insert(QStringLiteral("customerCountry"), form->countryField()->text());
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

    const QString customerName = text("customerName");
    if (AppTextField *field = recipient->customerNameField())
        field->setText(customerName);
    if (recipient->firstNameField()) {
        const DocumentNameParts split = splitDocumentCustomerName(customerName);
        const QString first = text("customerFirstName").trimmed();
        const QString last = text("customerLastName").trimmed();
        recipient->titlePrefixField()->setText(text("customerTitlePrefix"));
        recipient->firstNameField()->setText(first.isEmpty() ? split.firstName : first);
        recipient->lastNameField()->setText(last.isEmpty() ? split.lastName : last);
        recipient->titleSuffixField()->setText(text("customerTitleSuffix"));
        recipient->businessNameField()->setText(text("customerBusinessName"));
    }
    recipient->emailField()->setText(text("customerEmail"));
    const QString gender = text("customerGender");
    recipient->setGender(gender == QLatin1String("MALE") || gender == QLatin1String("FEMALE")
                             ? std::optional<QString>(gender)
                             : std::nullopt);
    recipient->addressField()->setText(text("customerAddressLine"));
    recipient->postalCodeField()->setText(text("customerPostalCode"));
    recipient->cityField()->setText(text("customerCity"));
    const QJsonValue country = form.value(QStringLiteral("customerCountry"));
    recipient->countryField()->setText(isAbsent(country) ? QStringLiteral("Österreich") : asString(country));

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
    AppController &controller = m_controller;
    m_applyingDraft = true;
    std::optional<QString> stored;
    try {
        stored = co_await AppDraftStore::read(controller, AppDraftKind::offer);
    } catch (...) {
        // An unreadable store is no draft.
    }
    if (!self)
        co_return;
    const DocumentDraftRestore restore = readDocumentDraftRecord(stored, controller.selectedCompanyId());
    bool broken = restore.outcome == DocumentDraftRestore::Outcome::remove;
    if (restore.outcome == DocumentDraftRestore::Outcome::apply) {
        try {
            applyCreateDraftPayload(restore.form, restore.customerId);
            if (!m_linkedCustomer && restore.customerId >= 1)
                loadDraftCustomer(restore.customerId);
            refreshDraftUi();
            if (hasCreateDraftContent())
                snack(this, QStringLiteral("Angebotsentwurf wiederhergestellt."), FeedbackSeverity::info);
        } catch (...) {
            broken = true;
        }
    }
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
        customer = offerDraftCustomerOf(co_await fetchCustomer(m_controller, wanted));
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
        const std::optional<qint64> companyId = controller.selectedCompanyId();
        const qint64 customerId = asInt(offer.value(QStringLiteral("customerId")));
        auto companyOf = [&companyId](const QJsonObject &record) {
            const QJsonValue value = record.value(QStringLiteral("companyId"));
            return isAbsent(value) ? companyId.value_or(0) : asInt(value);
        };
        std::optional<QJsonObject> customer;
        // Only a customer of the selected company is linked to the copy.
        if (customerId >= 1 && companyId && companyOf(offer) == *companyId) {
            try {
                customer = offerDraftCustomerOf(co_await fetchCustomer(controller, customerId));
            } catch (...) {
                customer.reset();
            }
            if (!self)
                co_return;
            if (customer && (asInt(customer->value(QStringLiteral("id"))) != customerId ||
                             companyOf(*customer) != *companyId))
                customer.reset();
        }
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
