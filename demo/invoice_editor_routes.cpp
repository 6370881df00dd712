/*
 * Serves two helpers for the invoice form: a number proposal for a given company and date, and a
 * fixed rewrite of the service text. Each handler checks its input first and answers with the
 * refusal as soon as a check fails.
 */
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// The next number in the company's "RE-<year>-<nnnn>" series of the invoice date's year.
DemoAnswer nextInvoiceNumber(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    // An empty result means that readCompany has put its answer into refusal, which is why refusal
    // can be dereferenced without a check of its own.
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    // An empty string parses to an invalid date, so a blank date gets the same refusal as a
    // malformed one.
    const QDate date = QDate::fromString(request.queryValue(QStringLiteral("invoiceDate")), Qt::ISODate);
    if (!date.isValid())
        return DemoAnswer::validation(
            {{QStringLiteral("invoiceDate"), QStringLiteral("Bitte gib ein gültiges Rechnungsdatum an.")}});
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("invoiceNumber"),
                     DocumentSave::nextNumber(store.invoices, *companyId, QStringLiteral("invoiceNumber"),
                                              QStringLiteral("RE"), date)}});
}

// A deterministic rewrite instead of a language model: the details tidied into full
// sentences, or a sentence made from the description when there are none.
DemoAnswer improveText(const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // simplified() also turns line breaks and runs of spaces into single spaces, so a description
    // of blanks alone counts as empty.
    const QString description = body->value(QStringLiteral("description")).toString().simplified();
    if (description.isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("description"), QStringLiteral("Bitte gib eine Leistung an.")}});
    QString details = body->value(QStringLiteral("serviceDetails")).toString().simplified();
    if (details.isEmpty())
        details = QStringLiteral("Erbrachte Leistung: %1").arg(description);
    // The fallback above guarantees at least one character here; indexing an empty string would
    // fail. For example, "montage  im Bad" becomes "Montage im Bad. Ausgeführt sorgfältig und
    // termingerecht."
    details[0] = details.at(0).toUpper();
    if (!details.endsWith(QLatin1Char('.')))
        details += QLatin1Char('.');
    details += QStringLiteral(" Ausgeführt sorgfältig und termingerecht.");
    return DemoAnswer::json(QJsonObject{{QStringLiteral("serviceDetails"), details}});
}

} // namespace

void registerInvoiceEditorRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/next-number"), Access::signedIn,
                  [&store](const DemoRequest &request) { return nextInvoiceNumber(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/ai/text-improvement"), Access::signedIn,
                  [](const DemoRequest &request) { return improveText(request); });
}

} // namespace torvana::demo
