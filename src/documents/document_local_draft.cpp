/*
 * Keeps one unfinished document form in the draft store and moves recipient data between that form
 * and its JSON. Input restarts a short timer whose end runs the page's save callback, and a save
 * still waiting is run when the application quits. The store operations are coroutines, so they
 * copy what they need before waiting, because the page or controller may be gone afterwards. setUp
 * has to run before write, clear or read, which use the controller it stores. The free functions
 * apply a restored draft, look up the customer for a copied document, and fill or read the
 * recipient fields.
 */
#include "documents/document_local_draft.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/customer_record_api.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "kit/app_text_field.h"
#include "kit/suggestion_fields.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

namespace torvana {

namespace {

constexpr int kLocalDraftDelayMs = 350;

QString freshLocalDraftId()
{
    return newIdempotencyKey(QStringLiteral("draft"));
}

} // namespace

DocumentLocalDraft::DocumentLocalDraft() : m_draftId(freshLocalDraftId()) {}

// The timer and both connections are tied to `page`, so they end with it. Their lambdas capture
// this object, which therefore has to live as long as the page does.
void DocumentLocalDraft::setUp(QObject *page, AppController &controller, AppDraftKind kind,
                               std::function<void()> save)
{
    m_kind = kind;
    m_save = std::move(save);
    m_timer = new QTimer(page);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kLocalDraftDelayMs);
    QObject::connect(m_timer, &QTimer::timeout, page, [this] { m_save(); });
    // A page that outlives the event loop still gets its last input stored.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, page, [this] { flush(); });
    m_controller = &controller;
    // Generation and token are a snapshot of the session at set-up, compared later by
    // sessionLasts. A missing token is stored as an empty string, which never counts as a lasting
    // session.
    m_sessionGeneration = controller.sessionGeneration();
    m_sessionToken = controller.token().value_or(QString());
}

void DocumentLocalDraft::schedule()
{
    if (m_timer)
        m_timer->start();
}

void DocumentLocalDraft::stop()
{
    if (m_timer)
        m_timer->stop();
}

void DocumentLocalDraft::flush()
{
    // A single-shot timer is inactive once it has fired, so input that was already saved is not
    // saved again here.
    if (m_timer && m_timer->isActive())
        m_save();
}

void DocumentLocalDraft::continueDraft(const QString &draftId)
{
    // A stored draft without an id keeps the current one, so the id is never replaced by an empty
    // string.
    if (!draftId.isEmpty())
        m_draftId = draftId;
}

void DocumentLocalDraft::beginNewDraft()
{
    m_draftId = freshLocalDraftId();
}

bool DocumentLocalDraft::sessionLasts() const
{
    // The controller must still exist, and both generation and token must be unchanged. The same
    // token under a new generation is therefore another session.
    return m_controller && !m_sessionToken.isEmpty() &&
           m_controller->sessionGeneration() == m_sessionGeneration &&
           m_controller->token() == std::optional<QString>(m_sessionToken);
}

QCoro::Task<void> DocumentLocalDraft::write(std::optional<QJsonObject> form,
                                            std::optional<qint64> linkedCustomerId)
{
    // Nothing of this object is touched after the first wait: the page may go meanwhile.
    AppController &controller = *m_controller;
    // Kind and id are copied into the coroutine before the first wait, and the form is taken by
    // value for the same reason.
    const AppDraftKind kind = m_kind;
    const QString draftId = m_draftId;
    try {
        if (form) {
            // Company and time are read before the wait, so the record describes the moment of
            // saving even if the selection changes while the store works.
            const QJsonObject record = documentDraftRecord(
                *form, linkedCustomerId, controller.selectedCompanyId(), Clock::now(), draftId);
            const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
            co_await AppDraftStore::write(controller, kind, text);
        } else {
            // A form brought back to its defaults leaves no draft behind.
            co_await AppDraftStore::clear(controller, kind);
        }
    } catch (...) {
        // A preference store that fails keeps the draft it had; typing goes on.
    }
}

QCoro::Task<void> DocumentLocalDraft::clear()
{
    AppController &controller = *m_controller;
    const AppDraftKind kind = m_kind;
    // The new id is set before the wait, so input typed while the store is clearing already
    // belongs to the next draft. A write without a form also clears the store but keeps the id.
    beginNewDraft();
    try {
        co_await AppDraftStore::clear(controller, kind);
    } catch (...) {
    }
}

QCoro::Task<DocumentDraftRestore> DocumentLocalDraft::read(bool anyCompany)
{
    // The controller is needed again after the wait, so it is held through a guarded pointer that
    // turns null if the controller is destroyed meanwhile.
    QPointer<AppController> controller = m_controller;
    const AppDraftKind kind = m_kind;
    const bool ofAnyCompany = anyCompany;
    std::optional<QString> stored;
    try {
        stored = co_await AppDraftStore::read(*controller, kind);
    } catch (...) {
        // An unreadable store is no draft.
    }
    if (!controller)
        co_return DocumentDraftRestore();
    // The selected company is asked for after the wait, so a switch made during the read counts.
    co_return readDocumentDraftRecord(stored, ofAnyCompany ? std::nullopt : controller->selectedCompanyId());
}

bool applyStoredDocumentDraft(const DocumentDraftRestore &restore, const std::function<void()> &apply)
{
    // Only the outcome `apply` runs the callback. Of the others, `remove` answers true, and the
    // rest leave the stored draft alone.
    if (restore.outcome != DocumentDraftRestore::Outcome::apply)
        return restore.outcome == DocumentDraftRestore::Outcome::remove;
    try {
        apply();
    } catch (...) {
        return true;
    }
    return false;
}

std::optional<QJsonObject> documentCustomerAnswer(const QJsonValue &answer)
{
    const QJsonObject customer = asMap(answer);
    if (customer.isEmpty())
        return std::nullopt;
    return customer;
}

QCoro::Task<std::optional<QJsonObject>> fetchDocumentCopyCustomer(AppController &controller,
                                                                  QJsonObject source)
{
    // Held once for the whole lookup, so source and customer are both compared with the same
    // company even if the selection changes during the fetch.
    const std::optional<qint64> companyId = controller.selectedCompanyId();
    const qint64 customerId = asInt(source.value(QStringLiteral("customerId")));
    // A record that names no company counts as one of the selected company. With company 7
    // selected, a record without `companyId` yields 7 and passes, while one with 9 is refused.
    auto companyOf = [&companyId](const QJsonObject &record) {
        const QJsonValue value = record.value(QStringLiteral("companyId"));
        return isAbsent(value) ? companyId.value_or(0) : asInt(value);
    };
    // Only a customer of the selected company is linked to the copy.
    if (customerId < 1 || !companyId || companyOf(source) != *companyId)
        co_return std::nullopt;
    std::optional<QJsonObject> customer;
    try {
        customer = documentCustomerAnswer(co_await fetchCustomer(controller, customerId));
    } catch (...) {
        customer.reset();
    }
    // The answer is checked against the request: it must carry the requested id and belong to the
    // same company, or the copy gets no linked customer.
    if (customer &&
        (asInt(customer->value(QStringLiteral("id"))) != customerId || companyOf(*customer) != *companyId))
        customer.reset();
    co_return customer;
}

void insertDocumentDraftRecipient(QJsonObject &form, const DocumentRecipientForm &recipient,
                                  const std::optional<QString> &gender)
{
    // Name fields can be missing from a form. They are then stored as empty strings, so the draft
    // has the same keys for every form. The e-mail and address fields are read without a check and
    // must exist.
    auto textOf = [](const AppTextField *field) { return field ? field->text() : QString(); };
    form.insert(QStringLiteral("customerTitlePrefix"),
                recipient.titlePrefixField() ? recipient.titlePrefixField()->text() : QString());
    form.insert(QStringLiteral("customerFirstName"), textOf(recipient.firstNameField()));
    form.insert(QStringLiteral("customerLastName"), textOf(recipient.lastNameField()));
    form.insert(QStringLiteral("customerTitleSuffix"),
                recipient.titleSuffixField() ? recipient.titleSuffixField()->text() : QString());
    form.insert(QStringLiteral("customerBusinessName"), textOf(recipient.businessNameField()));
    form.insert(QStringLiteral("customerEmail"), recipient.emailField()->text());
    // No salutation is written as an explicit null, which keeps the key in the draft.
    form.insert(QStringLiteral("customerGender"),
                gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null));
    form.insert(QStringLiteral("customerAddressLine"), recipient.addressField()->text());
    form.insert(QStringLiteral("customerPostalCode"), recipient.postalCodeField()->text());
    form.insert(QStringLiteral("customerCity"), recipient.cityField()->text());
    form.insert(QStringLiteral("customerCountry"), recipient.countryField()->text());
}

std::optional<QString> applyDocumentDraftRecipient(DocumentRecipientForm &recipient, const QJsonObject &form)
{
    auto text = [&form](const char *key) { return asString(form.value(QLatin1String(key))); };
    const QString customerName = text("customerName");
    if (AppTextField *field = recipient.customerNameField())
        field->setText(customerName);
    // The first name field stands for the whole group: when it exists, the prefix, last name,
    // suffix and business name fields are used unchecked and must exist too.
    if (recipient.firstNameField()) {
        const DocumentNameParts split = splitDocumentCustomerName(customerName);
        const QString first = text("customerFirstName").trimmed();
        const QString last = text("customerLastName").trimmed();
        recipient.titlePrefixField()->setText(text("customerTitlePrefix"));
        // First and last name fall back separately. A draft with a first name but a blank last
        // name keeps its first name and takes only the last name from the split customer name.
        recipient.firstNameField()->setText(first.isEmpty() ? split.firstName : first);
        recipient.lastNameField()->setText(last.isEmpty() ? split.lastName : last);
        recipient.titleSuffixField()->setText(text("customerTitleSuffix"));
        recipient.businessNameField()->setText(text("customerBusinessName"));
    }
    recipient.emailField()->setText(text("customerEmail"));
    const QString gender = text("customerGender");
    // Any value other than these two becomes no salutation, both in the form and in the answer.
    const std::optional<QString> salutation =
        gender == QLatin1String("MALE") || gender == QLatin1String("FEMALE") ? std::optional<QString>(gender)
                                                                             : std::nullopt;
    recipient.setGender(salutation);
    recipient.addressField()->setText(text("customerAddressLine"));
    recipient.postalCodeField()->setText(text("customerPostalCode"));
    recipient.cityField()->setText(text("customerCity"));
    const QJsonValue country = form.value(QStringLiteral("customerCountry"));
    // Only an absent country gets the default. A country stored as an empty string stays empty.
    recipient.countryField()->setText(isAbsent(country) ? QStringLiteral("Österreich") : asString(country));
    return salutation;
}

} // namespace torvana
