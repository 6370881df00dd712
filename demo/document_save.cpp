/*
 * Holds the steps that saving invoices and offers share: numbering, version check, line and total
 * amounts, access checks, and the marks of a new or finalised document. The functions work on JSON
 * records passed in by the caller and write nothing to the store themselves, so the caller has to
 * insert or replace the record afterwards.
 */
#include "demo/document_save.h"

#include "demo/demo_collection.h"
#include "demo/demo_request.h"
#include "demo/demo_store.h"

#include <algorithm>
#include <cmath>

namespace torvana::demo::DocumentSave {

// Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double cents(double amount)
{
    return std::round(amount * 100) / 100;
}

QString trimmedText(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString().trimmed();
}

// Takes the highest number in use and adds one, so gaps are not filled: A-2024-0007 and
// A-2024-0012 give A-2024-0013. A series without numbers starts at 0001, and four digits are a
// minimum width, so 9999 is followed by 10000.
QString nextNumber(const DemoCollection &documents, qint64 companyId, const QString &numberKey,
                   const QString &prefix, const QDate &date)
{
    const QString series = QStringLiteral("%1-%2-").arg(prefix).arg(date.year());
    int highest = 0;
    for (const QJsonObject &document : documents.ofCompany(companyId)) {
        const QString number = document.value(numberKey).toString().trimmed();
        if (number.startsWith(series))
            highest = std::max(highest, number.mid(series.size()).toInt());
    }
    return series + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

bool staleVersion(const QJsonObject &body, const QJsonObject &stored)
{
    const QJsonValue version = body.value(QStringLiteral("version"));
    // A version that is not a whole number reads as -1 and so differs from stored versions, which
    // start at 1 in newDraft.
    return !version.isUndefined() && !version.isNull() &&
           version.toInteger(-1) != stored.value(QStringLiteral("version")).toInteger();
}

bool smallBusinessCompany(DemoStore &store, qint64 companyId)
{
    return store.companies.value(companyId).value(QStringLiteral("smallBusiness")).toBool();
}

void takeLines(const QJsonArray &lines, QJsonObject &document, bool smallBusiness)
{
    // The highest id has to be known before the loop below hands out new ones. Ids 0, 4 and 2 give
    // nextId 5, so the first line becomes 5 and cannot clash with a later one.
    qint64 nextId = 1;
    for (const QJsonValue &line : lines)
        nextId = std::max(nextId, line.toObject().value(QStringLiteral("id")).toInteger() + 1);
    QJsonArray stored;
    double net = 0;
    double tax = 0;
    double gross = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        if (line.value(QStringLiteral("id")).toInteger() < 1)
            line.insert(QStringLiteral("id"), nextId++);
        line.insert(QStringLiteral("position"), i + 1);
        // A quantity of 3 at 3.333 is 9.999 and becomes 10.00; at 20 % the tax is 2.00 and the
        // gross 12.00.
        const double lineNet = cents(line.value(QStringLiteral("quantity")).toDouble() *
                                     line.value(QStringLiteral("unitPrice")).toDouble());
        const double rate = smallBusiness ? 0 : line.value(QStringLiteral("taxRatePercent")).toDouble();
        const double lineTax = cents(lineNet * rate / 100);
        const double lineGross = cents(lineNet + lineTax);
        if (smallBusiness)
            line.insert(QStringLiteral("taxRatePercent"), 0);
        line.insert(QStringLiteral("netAmount"), lineNet);
        line.insert(QStringLiteral("taxAmount"), lineTax);
        line.insert(QStringLiteral("grossAmount"), lineGross);
        // Totals add up the rounded lines, so they match what the lines show: three lines of 0.33
        // at 10 % carry 0.03 tax each and 0.09 in total, not the 0.10 that 0.99 would give.
        // Rounding after each step stops binary errors from building up.
        net = cents(net + lineNet);
        tax = cents(tax + lineTax);
        gross = cents(gross + lineGross);
        stored.append(line);
    }
    document.insert(QStringLiteral("lines"), stored);
    document.insert(QStringLiteral("netAmount"), net);
    document.insert(QStringLiteral("taxAmount"), tax);
    document.insert(QStringLiteral("grossAmount"), gross);
    // An invoice that states what it still owes keeps that true to its new gross.
    if (document.contains(QStringLiteral("openAmount")))
        document.insert(QStringLiteral("openAmount"),
                        cents(gross - document.value(QStringLiteral("paidAmount")).toDouble()));
}

// An unknown id is answered as not found, a record of a company the caller cannot access as
// forbidden.
std::optional<QJsonObject> pathDocument(DemoStore &store, const DemoCollection &documents,
                                        const DemoRequest &request, const QString &notFound,
                                        std::optional<DemoAnswer> &refusal)
{
    const qint64 id = request.idParam();
    if (!documents.contains(id)) {
        refusal = DemoAnswer::notFound(notFound);
        return std::nullopt;
    }
    const QJsonObject document = documents.value(id);
    if (!store.hasCompanyAccess(request.userId, document.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return document;
}

// An unknown company and one without access get the same refusal. The other fields of the body are
// not checked here and go back to the caller as sent.
std::optional<QJsonObject> createBody(DemoStore &store, const DemoRequest &request,
                                      std::optional<DemoAnswer> &refusal)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body) {
        refusal = DemoAnswer::invalidBody();
        return std::nullopt;
    }
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
    if (!store.companies.contains(companyId) || !store.hasCompanyAccess(request.userId, companyId)) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return body;
}

QJsonObject newDraft(qint64 companyId)
{
    return QJsonObject{{QStringLiteral("companyId"), companyId},
                       {QStringLiteral("status"), QStringLiteral("DRAFT")},
                       {QStringLiteral("snapshotState"), QStringLiteral("NOT_CREATED")},
                       {QStringLiteral("pdfState"), QStringLiteral("NOT_CREATED")},
                       {QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT")},
                       {QStringLiteral("locked"), false},
                       {QStringLiteral("version"), 1}};
}

// One clock reading serves both stamps, so they are equal on a new record.
void stampCreated(DemoStore &store, QJsonObject &document)
{
    const QString now = DemoStore::timestamp(store.now());
    document.insert(QStringLiteral("createdAt"), now);
    document.insert(QStringLiteral("updatedAt"), now);
}

// Sets the marks but draws no PDF, and leaves status, version and updatedAt to the caller.
void finalizeSnapshot(QJsonObject &document, const QString &pdfFileName, const QString &now)
{
    document.insert(QStringLiteral("locked"), true);
    document.insert(QStringLiteral("finalizedAt"), now);
    document.insert(QStringLiteral("snapshotState"), QStringLiteral("CREATED"));
    document.insert(QStringLiteral("pdfState"), QStringLiteral("AVAILABLE"));
    document.insert(QStringLiteral("pdfFileName"), pdfFileName);
}

// The offer number must be set before this call, since the file name is built from it: A-2024-0013
// gives Angebot-A-2024-0013.pdf.
void finalizeOfferSnapshot(QJsonObject &offer, const QString &now)
{
    finalizeSnapshot(offer, QStringLiteral("Angebot-") + trimmedText(offer, "offerNumber") + QStringLiteral(".pdf"),
                     now);
    offer.insert(QStringLiteral("pdfStoredAt"), now);
}

} // namespace torvana::demo::DocumentSave
