/*
 * Finds overdue invoices that can be dunned, previews a dunning letter as e-mail or PDF, records
 * it as sent, and lists the notices with their letters. candidateOf decides whether an invoice
 * qualifies and which level comes next, for the candidate routes as well as for a notice on an
 * invoice. Both previews and createNotice read their body through readDunningBody, so they share
 * its checks and amounts. createNotice then stores the notice and its finished PDF, with a mail
 * record and a history entry where they apply. noticePdf serves the stored PDF and draws one for a
 * notice that has none yet.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_format.h"
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <memory>
#include <tuple>

namespace torvana::demo {

namespace {

// The order is the rank of the levels, mildest first. candidateOf steps to the next index and
// invoiceNotices sorts by it, so a new level must go in at its proper place.
const QStringList &dunningLevels()
{
    static const QStringList levels{QStringLiteral("PAYMENT_REMINDER"), QStringLiteral("FIRST_DUNNING"),
                                    QStringLiteral("FINAL_DUNNING")};
    return levels;
}

// The German name used in subject, title and letter. A new notice has passed the level check in
// readDunningBody, so the general "Mahnung" at the end is left for stored notices with some other
// level.
QString dunningLabel(const QString &level)
{
    if (level == QLatin1String("PAYMENT_REMINDER"))
        return QStringLiteral("Zahlungserinnerung");
    if (level == QLatin1String("FIRST_DUNNING"))
        return QStringLiteral("1. Mahnung");
    if (level == QLatin1String("FINAL_DUNNING"))
        return QStringLiteral("Letzte Mahnung");
    return QStringLiteral("Mahnung");
}

// Rounds to two decimals with halves away from zero, so 0.125 becomes 0.13.
double roundedCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Reads a text field of a record of whatever kind, not just of a notice. A missing key or a value
// that is not text gives an empty string; blanks are kept, so callers trim where it matters.
QString noticeText(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// How the letter greets the customer.
QString customerSalutation(const QJsonObject &customer, const QString &fallbackName)
{
    // Empty parts are left out, so the name has no double spaces. Prefix "Mag.", last name
    // "Muster" and gender FEMALE give "Sehr geehrte Frau Mag. Muster".
    QStringList parts;
    for (const char *key : {"titlePrefix", "firstName", "lastName", "titleSuffix"}) {
        const QString part = noticeText(customer, key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    QString name = parts.join(QLatin1Char(' '));
    // The name falls back in steps: the contact person, then the name the caller passes in. An
    // empty customer record therefore still greets by `fallbackName`, with the neutral "Guten
    // Tag".
    if (name.isEmpty())
        name = noticeText(customer, "contactPerson").trimmed();
    if (name.isEmpty())
        name = fallbackName.trimmed();
    const QString gender = noticeText(customer, "gender");
    QString greeting = gender == QLatin1String("MALE")     ? QStringLiteral("Sehr geehrter Herr")
                       : gender == QLatin1String("FEMALE") ? QStringLiteral("Sehr geehrte Frau")
                                                           : QStringLiteral("Guten Tag");
    // No comma is added here; previewEmail puts it after the greeting itself.
    return name.isEmpty() ? greeting : greeting + QLatin1Char(' ') + name;
}

// The yearly rate in percent that is suggested for late payment: a fixed 4 for private customers,
// base rate plus surcharge for businesses.
double companyInterestRate(const QJsonObject &company, bool business)
{
    if (!business)
        return 4;
    // Each default stands in on its own when the company has no such number; with both missing the
    // rate is 1.53 + 9.12 = 10.65. Rounding to three decimals removes the binary remainder of the
    // addition.
    const double base = company.value(QStringLiteral("baseInterestRatePercent")).toDouble(1.53);
    const double surcharge =
        company.value(QStringLiteral("latePaymentInterestSurchargePercent")).toDouble(9.12);
    return std::round((base + surcharge) * 1000.0) / 1000.0;
}

// The notices of an invoice, its last notice last: the highest level, then the latest notice
// date, then the latest id. A time stamp alone never decides: a seeded notice of today may carry
// a later one than a notice just sent.
QList<QJsonObject> invoiceNotices(DemoStore &store, qint64 invoiceId)
{
    QList<QJsonObject> notices;
    for (const QJsonObject &notice : store.dunningNotices.all())
        if (notice.value(QStringLiteral("invoiceId")).toInteger() == invoiceId)
            notices.append(notice);
    // The tuple compares level index, date and id in that order. A FIRST_DUNNING of 1 March
    // therefore comes after a PAYMENT_REMINDER of 10 March. Dates compare as text, which matches
    // calendar order for ISO dates, and an unknown level has index -1 and comes first.
    std::sort(notices.begin(), notices.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const auto rank = [](const QJsonObject &notice) {
            return std::make_tuple(dunningLevels().indexOf(noticeText(notice, "level")),
                                   noticeText(notice, "noticeDate"),
                                   notice.value(QStringLiteral("id")).toInteger());
        };
        return rank(a) < rank(b);
    });
    return notices;
}

// What the service offers for dunning an overdue invoice; nothing for any other invoice.
std::optional<QJsonObject> candidateOf(DemoStore &store, const QJsonObject &invoice)
{
    // Both conditions must hold: the document is a plain INVOICE, and it is overdue as of the
    // store's today. listCandidates leaves other invoices out, while oneCandidate and
    // readDunningBody answer NOT_DUNNABLE for them.
    if (noticeText(invoice, "documentType") != QLatin1String("INVOICE") ||
        !DemoDocuments::isOverdueInvoice(invoice, store.today()))
        return std::nullopt;
    const QJsonObject view = DemoDocuments::invoiceView(invoice, store.today());
    const qint64 customerId = invoice.value(QStringLiteral("customerId")).toInteger();
    const QJsonObject customer = store.customers.value(customerId);
    const QJsonObject company = store.companies.value(invoice.value(QStringLiteral("companyId")).toInteger());
    const QList<QJsonObject> notices = invoiceNotices(store, invoice.value(QStringLiteral("id")).toInteger());
    const QString lastLevel = notices.isEmpty() ? QString() : noticeText(notices.last(), "level");
    // Without a notice lastLevel is empty and its index -1, so the next one is 0,
    // PAYMENT_REMINDER. After FIRST_DUNNING, index 1, comes FINAL_DUNNING, index 2. The cap of 2
    // makes a final dunning be followed by another one instead of reading past the list.
    const int lastIndex = int(dunningLevels().indexOf(lastLevel));
    const QString nextLevel = dunningLevels().at(std::min<int>(2, lastIndex + 1));
    // An invoice that does not state an open amount counts as fully open, so its gross amount is
    // used.
    const double open = invoice.value(QStringLiteral("openAmount"))
                            .toDouble(invoice.value(QStringLiteral("grossAmount")).toDouble());
    // The candidate's "grossAmount" carries what is still open, not the invoice total: with a
    // gross of 120 and 70 open it is 70. readDunningBody uses it as the upper limit for the amount
    // demanded. The version is included so that the client can send it back as invoiceVersion. A
    // customer with a business name gets the business interest rate.
    QJsonObject candidate{
        {QStringLiteral("invoiceId"), invoice.value(QStringLiteral("id"))},
        {QStringLiteral("invoiceVersion"), invoice.value(QStringLiteral("version"))},
        {QStringLiteral("invoiceNumber"), invoice.value(QStringLiteral("invoiceNumber"))},
        {QStringLiteral("customerId"), customerId > 0 ? QJsonValue(customerId) : QJsonValue()},
        {QStringLiteral("customerName"), invoice.value(QStringLiteral("customerName"))},
        {QStringLiteral("customerEmail"), noticeText(invoice, "customerEmail")},
        {QStringLiteral("grossAmount"),
         roundedCents(open > 0 ? open : invoice.value("grossAmount").toDouble())},
        {QStringLiteral("currency"),
         invoice.value(QStringLiteral("currency")).toString(QStringLiteral("EUR"))},
        {QStringLiteral("dueDate"), invoice.value(QStringLiteral("dueDate"))},
        {QStringLiteral("overdueDays"), view.value(QStringLiteral("overdueDays"))},
        {QStringLiteral("lastLevel"), lastLevel.isEmpty() ? QJsonValue() : QJsonValue(lastLevel)},
        {QStringLiteral("nextLevel"), nextLevel},
        {QStringLiteral("lastNoticeDate"),
         notices.isEmpty() ? QJsonValue() : notices.last().value(QStringLiteral("noticeDate"))},
        {QStringLiteral("suggestedInterestRatePercent"),
         companyInterestRate(company, !noticeText(customer, "businessName").trimmed().isEmpty())},
        {QStringLiteral("salutation"), customerSalutation(customer, noticeText(invoice, "customerName"))}};
    return candidate;
}

// Runs candidateOf over the invoices of one company and answers with a plain array, without
// paging. The stable sort keeps the collection's order among invoices that are overdue for the
// same number of days.
DemoAnswer listCandidates(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    QList<QJsonObject> candidates;
    for (const QJsonObject &invoice : store.invoices.ofCompany(*companyId))
        if (const std::optional<QJsonObject> candidate = candidateOf(store, invoice))
            candidates.append(*candidate);
    // The longest overdue first.
    std::stable_sort(candidates.begin(), candidates.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("overdueDays")).toInt() >
               b.value(QStringLiteral("overdueDays")).toInt();
    });
    QJsonArray items;
    for (const QJsonObject &candidate : candidates)
        items.append(candidate);
    return DemoAnswer::json(items);
}

// Existence is checked first, then access, then whether the invoice can be dunned, so a caller
// without access learns nothing about its payment state.
DemoAnswer oneCandidate(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.invoices.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Die Rechnung wurde nicht gefunden."));
    const QJsonObject invoice = store.invoices.value(id);
    if (!store.hasCompanyAccess(request.userId, invoice.value(QStringLiteral("companyId")).toInteger()))
        return DemoAnswer::forbidden();
    const std::optional<QJsonObject> candidate = candidateOf(store, invoice);
    if (!candidate)
        return DemoAnswer::refused(QStringLiteral("Diese Rechnung kann nicht gemahnt werden."),
                                   QStringLiteral("NOT_DUNNABLE"));
    return DemoAnswer::json(*candidate);
}

// A notice as the body asks for it, checked as the service checks it; the refusal otherwise.
struct DunningDraft
{
    // The record to be stored, still without id, createdAt, title and pdfFileName, which
    // createNotice adds.
    QJsonObject notice;
    // Filled from the body for PDF delivery too, whereas the notice itself then holds null for it.
    QString recipientEmail;
    QString documentLabel; // invoice number or claim title
    QString salutation;
    // The text as sent, markup tags included; plainLetter removes them when the letter is made.
    QString message;
};

std::optional<DunningDraft> readDunningBody(DemoStore &store, const DemoRequest &request,
                                            std::optional<DemoAnswer> &refusal)
{
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body) {
        refusal = DemoAnswer::invalidBody();
        return std::nullopt;
    }
    // Errors in single fields are gathered here and answered together near the end, so a form can
    // show them at once. Not found, forbidden, conflict and not dunnable return at once instead
    // and so take precedence over gathered field errors.
    QMap<QString, QString> fields;
    const QString level = noticeText(*body, "level");
    if (!dunningLevels().contains(level))
        fields.insert(QStringLiteral("level"), QStringLiteral("Unbekannte Mahnstufe."));
    const QDate today = store.today();
    // Today and the day 90 days ahead are both allowed. A missing or malformed date is invalid and
    // gets the same message.
    const QDate deadline = QDate::fromString(noticeText(*body, "paymentDeadline"), Qt::ISODate);
    if (!deadline.isValid() || deadline < today || deadline > today.addDays(90))
        fields.insert(QStringLiteral("paymentDeadline"), QStringLiteral("Die Frist ist ungültig."));
    const double open = body->value(QStringLiteral("openAmount")).toDouble();
    // Written as a negation so that a value that is not a number fails as well. A missing amount
    // reads as 0 and is refused too.
    if (!(open > 0))
        fields.insert(QStringLiteral("openAmount"), QStringLiteral("Bitte gib den offenen Betrag ein."));
    // A missing fee reads as 0 and is accepted; fees are optional.
    const double fee = body->value(QStringLiteral("feeAmount")).toDouble();
    if (fee < 0 || fee > 10000)
        fields.insert(QStringLiteral("feeAmount"), QStringLiteral("Die Mahnspesen sind ungültig."));
    // The rate matters just when interest is switched on. It must then be above 0 and at most 30;
    // otherwise whatever the body holds is ignored and null is stored.
    const bool interest = body->value(QStringLiteral("interestEnabled")).toBool();
    const double rate = body->value(QStringLiteral("interestRatePercent")).toDouble();
    if (interest && (!(rate > 0) || rate > 30))
        fields.insert(QStringLiteral("interestRatePercent"),
                      QStringLiteral("Bitte einen Zinssatz bis 30 % angeben."));
    const QString message = noticeText(*body, "message");
    // The limit counts the text as sent, so markup tags that are later dropped use up part of it.
    if (message.size() > 4000)
        fields.insert(QStringLiteral("message"), QStringLiteral("Der Text ist zu lang."));
    const QString delivery = noticeText(*body, "delivery");
    if (delivery != QLatin1String("EMAIL") && delivery != QLatin1String("PDF"))
        fields.insert(QStringLiteral("delivery"), QStringLiteral("Unbekannte Versandart."));
    // The address is tested for e-mail delivery alone; a PDF notice may leave it empty.
    const QString recipient = noticeText(*body, "recipientEmail").trimmed();
    if (delivery == QLatin1String("EMAIL") && !address.match(recipient).hasMatch())
        fields.insert(QStringLiteral("recipientEmail"),
                      QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));

    DunningDraft draft;
    QJsonObject &notice = draft.notice;
    QString dueDate;
    // An invoiceId makes this a notice on a stored invoice. When it is missing or null, the body
    // describes a claim of its own, and customer, title and due date come from the body.
    const QJsonValue invoiceIdValue = body->value(QStringLiteral("invoiceId"));
    if (!invoiceIdValue.isNull() && !invoiceIdValue.isUndefined()) {
        const qint64 invoiceId = invoiceIdValue.toInteger();
        if (!store.invoices.contains(invoiceId)) {
            refusal = DemoAnswer::notFound(QStringLiteral("Die Rechnung wurde nicht gefunden."));
            return std::nullopt;
        }
        const QJsonObject invoice = store.invoices.value(invoiceId);
        if (!store.hasCompanyAccess(request.userId, invoice.value(QStringLiteral("companyId")).toInteger())) {
            refusal = DemoAnswer::forbidden();
            return std::nullopt;
        }
        // The version is mandatory here: a missing one reads as -1 and ends in the conflict. This
        // differs from DocumentSave::staleVersion, which lets a body without a version pass.
        if (body->value(QStringLiteral("invoiceVersion")).toInteger(-1) !=
            invoice.value(QStringLiteral("version")).toInteger()) {
            refusal = DemoAnswer::conflict(
                QStringLiteral("Die Rechnung wurde inzwischen geändert. Bitte lade sie neu."));
            return std::nullopt;
        }
        // Asked again at this point because the invoice may have been paid or changed since the
        // client loaded its candidate.
        const std::optional<QJsonObject> candidate = candidateOf(store, invoice);
        if (!candidate) {
            refusal = DemoAnswer::refused(QStringLiteral("Diese Rechnung kann nicht gemahnt werden."),
                                          QStringLiteral("NOT_DUNNABLE"));
            return std::nullopt;
        }
        // The small margin absorbs binary rounding, so demanding exactly the open amount is
        // accepted while one cent more is refused.
        if (open > candidate->value(QStringLiteral("grossAmount")).toDouble() + 0.000001)
            fields.insert(QStringLiteral("openAmount"),
                          QStringLiteral("Der Betrag übersteigt die Rechnung."));
        // These details come from the stored invoice and not from the body, so the notice agrees
        // with the invoice it names.
        for (const char *key : {"companyId", "customerId", "customerName", "invoiceNumber", "currency"})
            notice.insert(QLatin1String(key), invoice.value(QLatin1String(key)));
        notice.insert(QStringLiteral("invoiceId"), invoiceId);
        dueDate = noticeText(invoice, "dueDate");
        draft.documentLabel = noticeText(invoice, "invoiceNumber");
        draft.salutation = candidate->value(QStringLiteral("salutation")).toString();
    } else {
        // Without an invoice the company comes from the body, so its existence and the caller's
        // access are checked here. An unknown company and one without access get the same refusal.
        const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
        if (!store.companies.contains(companyId) || !store.hasCompanyAccess(request.userId, companyId)) {
            refusal = DemoAnswer::forbidden();
            return std::nullopt;
        }
        const QString name = noticeText(*body, "recipientName").trimmed();
        if (name.isEmpty())
            fields.insert(QStringLiteral("recipientName"), QStringLiteral("Bitte gib an, wer gemahnt wird."));
        const QString title = noticeText(*body, "claimTitle").trimmed();
        if (title.isEmpty())
            fields.insert(QStringLiteral("claimTitle"), QStringLiteral("Bitte gib an, worum es geht."));
        // A claim due today is accepted, since the check refuses later dates alone; it then bears
        // interest for 0 days.
        const QDate claimDue = QDate::fromString(noticeText(*body, "claimDueDate"), Qt::ISODate);
        if (!claimDue.isValid() || claimDue > today)
            fields.insert(QStringLiteral("claimDueDate"),
                          QStringLiteral("Die Forderung muss bereits fällig sein."));
        // Stays empty when no customer is named, in which case the salutation below uses the typed
        // recipient name.
        QJsonObject customer;
        const QJsonValue customerId = body->value(QStringLiteral("customerId"));
        if (!customerId.isNull() && !customerId.isUndefined()) {
            customer = store.customers.value(customerId.toInteger());
            // A customer of another company is answered like an unknown one, so a notice cannot
            // tie together records of two companies.
            if (customer.isEmpty() || customer.value(QStringLiteral("companyId")).toInteger() != companyId) {
                refusal = DemoAnswer::notFound(QStringLiteral("Der Kunde wurde nicht gefunden."));
                return std::nullopt;
            }
            notice.insert(QStringLiteral("customerId"), customerId.toInteger());
        } else {
            notice.insert(QStringLiteral("customerId"), QJsonValue());
        }
        notice.insert(QStringLiteral("companyId"), companyId);
        notice.insert(QStringLiteral("customerName"), name);
        notice.insert(QStringLiteral("recipientAddress"), body->value(QStringLiteral("recipientAddress")));
        notice.insert(QStringLiteral("claimTitle"), title);
        notice.insert(QStringLiteral("claimDueDate"), noticeText(*body, "claimDueDate"));
        // The explicit null marks a notice without an invoice. createNotice reads it as 0 and then
        // writes no invoice history.
        notice.insert(QStringLiteral("invoiceId"), QJsonValue());
        notice.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
        dueDate = noticeText(*body, "claimDueDate");
        draft.documentLabel = title;
        draft.salutation = customerSalutation(customer, name);
    }
    // Past this point the input has been accepted and the amounts can be computed. Nothing has
    // been written to the store so far, which is what lets the previews use this function.
    if (!fields.isEmpty()) {
        refusal = DemoAnswer::validation(fields);
        return std::nullopt;
    }
    // Interest runs from the original due date to today, never for less than 0 days. The divisor
    // 36500 is 365 days times 100 for the percentage: 1000 at 4 % for 73 days is 1000 * 4 * 73 /
    // 36500 = 8.00.
    const QDate due = QDate::fromString(dueDate, Qt::ISODate);
    const qint64 days = interest && due.isValid() ? std::max<qint64>(0, due.daysTo(today)) : 0;
    const double interestAmount = interest ? roundedCents(open * rate * double(days) / 36500.0) : 0;
    notice.insert(QStringLiteral("level"), level);
    notice.insert(QStringLiteral("noticeDate"), today.toString(Qt::ISODate));
    notice.insert(QStringLiteral("paymentDeadline"), deadline.toString(Qt::ISODate));
    // The notice's own due date is the new deadline. The original due date served for the interest
    // days above.
    notice.insert(QStringLiteral("dueDate"), deadline.toString(Qt::ISODate));
    notice.insert(QStringLiteral("openAmount"), roundedCents(open));
    notice.insert(QStringLiteral("feeAmount"), roundedCents(fee));
    notice.insert(QStringLiteral("interestEnabled"), interest);
    notice.insert(QStringLiteral("interestRatePercent"), interest ? QJsonValue(rate) : QJsonValue());
    notice.insert(QStringLiteral("interestDays"), days);
    notice.insert(QStringLiteral("interestAmount"), interestAmount);
    // With 1000 open, a fee of 15 and 8 interest the total is 1023. The e-mail preview shows this
    // sum as the amount to pay.
    notice.insert(QStringLiteral("totalAmount"), roundedCents(open + fee + interestAmount));
    notice.insert(QStringLiteral("delivery"), delivery);
    notice.insert(QStringLiteral("recipientEmail"),
                  delivery == QLatin1String("EMAIL") ? QJsonValue(recipient) : QJsonValue());
    notice.insert(QStringLiteral("message"), message);
    draft.recipientEmail = recipient;
    draft.message = message;
    return draft;
}

// The letter's text as the e-mail and the PDF carry it; markup tags are dropped.
QString plainLetter(const QString &markup)
{
    // Just these bare lower-case tags are removed, so "<b>Bitte</b> zahlen" becomes "Bitte
    // zahlen"; other angle brackets stay as text. The copy is needed because remove changes the
    // string it is called on.
    static const QRegularExpression tags(QStringLiteral("</?(b|i|u)>"));
    return QString(markup).remove(tags);
}

// Builds subject and HTML from the same draft that createNotice would use, and stores nothing. A
// body that could not be sent is refused here with the same answer.
DemoAnswer previewEmail(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<DunningDraft> draft = readDunningBody(store, request, refusal);
    if (!draft)
        return *refusal;
    const QJsonObject &notice = draft->notice;
    const QString company =
        noticeText(store.companies.value(notice.value(QStringLiteral("companyId")).toInteger()), "name");
    const QString label = dunningLabel(noticeText(notice, "level"));
    // For a first dunning on R-7 the subject reads "1. Mahnung: R-7", followed by a dash and the
    // company name when there is one.
    const QString subject = label + QStringLiteral(": ") + draft->documentLabel +
                            (company.isEmpty() ? QString() : QStringLiteral(" – ") + company);
    const QString total = DemoFormat::money(notice.value(QStringLiteral("totalAmount")).toDouble(),
                                            noticeText(notice, "currency"));
    const QString deadline = DemoFormat::date(noticeText(notice, "paymentDeadline"));
    // Salutation, message, total and company name are escaped, so characters such as < or & appear
    // as typed and cannot alter the page.
    QString html = QStringLiteral("<html><body><p>%1,</p>").arg(draft->salutation.toHtmlEscaped());
    // The pre-line style keeps the message's line breaks, which HTML would otherwise fold into
    // spaces.
    html += QStringLiteral("<p style=\"white-space: pre-line\">%1</p>")
                .arg(plainLetter(draft->message).toHtmlEscaped());
    html += QStringLiteral("<ul><li>Offener Gesamtbetrag: %1</li><li>Zahlbar bis %2</li></ul>")
                .arg(total.toHtmlEscaped(), deadline);
    html += QStringLiteral("<p>Mit freundlichen Gr&uuml;&szlig;en<br>%1</p></body></html>")
                .arg(company.toHtmlEscaped());
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("subject"), subject}, {QStringLiteral("html"), html}});
}

// Where a sent notice's letter is kept among the stored PDFs.
QString dunningStoredPdfKey(qint64 noticeId)
{
    // Notice 12 gets "DUNNING:12". createNotice writes under this key and noticePdf reads it, so
    // both must go through this function.
    return QStringLiteral("DUNNING:") + QString::number(noticeId);
}

// Used for the preview as well as for the sent letter, so both are drawn from a draft in the same
// way.
QByteArray letterPdf(const DemoStore &store, const DunningDraft &draft)
{
    return dunningLetterPdf(store, draft.notice, dunningLabel(noticeText(draft.notice, "level")),
                            draft.salutation, plainLetter(draft.message));
}

// Draws the letter for the current input and keeps no copy. The notice has no id or creation time
// yet at this stage.
DemoAnswer previewPdf(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<DunningDraft> draft = readDunningBody(store, request, refusal);
    if (!draft)
        return *refusal;
    DemoAnswer answer;
    answer.body = letterPdf(store, *draft);
    answer.contentType = "application/pdf";
    return answer;
}

// Addresses at this domain meet a mail gateway that fails once per dunned document, so
// that the client's retry under the same key can be tried against the demo.
const QString kDunningFlakyDomain = QStringLiteral("@stoerung.example");

DemoAnswer createNotice(DemoStore &store, const DemoRequest &request, QSet<QString> &gatewayFailed)
{
    std::optional<DemoAnswer> refusal;
    std::optional<DunningDraft> draft = readDunningBody(store, request, refusal);
    if (!draft)
        return *refusal;
    // A copy that gains the stored fields step by step; `draft` keeps its own notice until `sent`
    // is put together below.
    QJsonObject notice = draft->notice;
    const bool email = noticeText(notice, "delivery") == QLatin1String("EMAIL");
    const QString gatewayKey = draft->documentLabel;
    // This comes before the first write to the store, so a failed attempt leaves no notice, mail
    // or history behind. The key is the document label, not the address: the first try for R-7
    // answers 502, a second one goes through, and later notices on R-7 do not fail again.
    if (email && draft->recipientEmail.endsWith(kDunningFlakyDomain, Qt::CaseInsensitive) &&
        !gatewayFailed.contains(gatewayKey)) {
        gatewayFailed.insert(gatewayKey);
        return DemoAnswer::error(502, QStringLiteral("Der Mailserver ist vorübergehend nicht erreichbar."),
                                 QStringLiteral("BAD_GATEWAY"));
    }
    // Read once, so the notice and its mail record carry the same time.
    const QString createdAt = DemoStore::timestamp(store.now());
    const QString label = dunningLabel(noticeText(notice, "level"));
    notice.insert(QStringLiteral("createdAt"), createdAt);
    notice.insert(QStringLiteral("title"), email ? label + QStringLiteral(" an ") + draft->recipientEmail
                                                 : label + QStringLiteral(" als PDF erstellt"));
    QString fileLabel = draft->documentLabel;
    // Each run of other characters becomes one hyphen, so "R 2024/07" gives Mahnung-R-2024-07.pdf.
    // Umlauts and spaces in a claim title are replaced too.
    fileLabel.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("-"));
    notice.insert(QStringLiteral("pdfFileName"),
                  QStringLiteral("Mahnung-") + fileLabel + QStringLiteral(".pdf"));
    // Notices delivered as PDF get neither a delivery state nor a mail record.
    if (email) {
        notice.insert(
            QStringLiteral("emailDelivery"),
            QJsonObject{{QStringLiteral("status"), QStringLiteral("ACCEPTED_BY_MAIL_SERVER")},
                        {QStringLiteral("statusLabel"), QStringLiteral("Vom Mailserver angenommen")}});
        store.sentMails.append(
            QJsonObject{{QStringLiteral("documentType"), QStringLiteral("DUNNING")},
                        {QStringLiteral("documentId"), notice.value(QStringLiteral("invoiceId"))},
                        {QStringLiteral("recipientEmail"), draft->recipientEmail},
                        {QStringLiteral("sentAt"), createdAt}});
    }
    // A notice without an invoice holds null here, which reads as 0, so there is no invoice to
    // attach a history entry to.
    const qint64 invoiceId = notice.value(QStringLiteral("invoiceId")).toInteger();
    if (invoiceId > 0)
        DemoHistory::add(store, DemoHistory::Subject::invoice, store.invoices.value(invoiceId),
                         request.userId, QStringLiteral("DUNNING_SENT"), QStringLiteral("Mahnung versendet"),
                         noticeText(notice, "title"));
    // The id is known after the insert. It is added to the local copy and written back, so the
    // stored record, the answer and the letter's data hold the same fields.
    const qint64 id = store.dunningNotices.insert(notice);
    notice.insert(QStringLiteral("id"), id);
    store.dunningNotices.replace(id, notice);
    // The letter as it went out is the one served from now on, whatever changes afterwards.
    DunningDraft sent = *draft;
    // The letter is drawn from the completed notice, so its id, title and creation time are
    // available to it.
    sent.notice = notice;
    store.storedPdfs.insert(dunningStoredPdfKey(id), letterPdf(store, sent));
    return DemoAnswer::json(notice, 201);
}

// A notice is visible to members of its company only.
std::optional<QJsonObject> pathNotice(DemoStore &store, const DemoRequest &request,
                                      std::optional<DemoAnswer> &refusal)
{
    // Existence is tested before access: an unknown id is answered as not found, a notice of
    // another company as forbidden. `refusal` is set whenever nothing is returned.
    const qint64 id = request.idParam();
    if (!store.dunningNotices.contains(id)) {
        refusal = DemoAnswer::notFound(QStringLiteral("Die Mahnung wurde nicht gefunden."));
        return std::nullopt;
    }
    const QJsonObject notice = store.dunningNotices.value(id);
    if (!store.hasCompanyAccess(request.userId, notice.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return notice;
}

// The notices of one customer ("customerId") or of one company ("companyId"), newest first.
DemoAnswer listNotices(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<DemoListQuery> query = DemoListQuery::read(request, {QStringLiteral("noticeDate")},
                                                             QStringLiteral("noticeDate,desc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> notices;
    // A customerId takes precedence; companyId is then not read at all.
    const QString customerText = request.queryValue(QStringLiteral("customerId"));
    if (!customerText.isEmpty()) {
        bool ok = false;
        // The whole text must be a number, so "12a" is a validation error and not customer 12.
        const qint64 customerId = customerText.toLongLong(&ok);
        if (!ok)
            return DemoAnswer::validation(
                {{QStringLiteral("customerId"), QStringLiteral("Ungültige Kunden-ID.")}});
        if (!store.customers.contains(customerId))
            return DemoAnswer::notFound(QStringLiteral("Der Kunde wurde nicht gefunden."));
        // Access is decided by the customer's company, so the customer has to be found first.
        const qint64 companyId =
            store.customers.value(customerId).value(QStringLiteral("companyId")).toInteger();
        if (!store.hasCompanyAccess(request.userId, companyId))
            return DemoAnswer::forbidden();
        // Searching the customer's own company is enough, because readDunningBody refuses a claim
        // for a customer of another company.
        for (const QJsonObject &notice : store.dunningNotices.ofCompany(companyId)) {
            if (notice.value(QStringLiteral("customerId")).toInteger() == customerId)
                notices.append(notice);
        }
    } else {
        const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
        if (!companyId)
            return *refusal;
        notices = store.dunningNotices.ofCompany(*companyId);
    }
    // The order must be set before pageOf cuts out the page, or pages would follow the
    // collection's order.
    query->sort(notices);
    return DemoAnswer::json(query->pageOf(notices));
}

// A sent notice's letter as stored when it was sent. A seeded one is stored at its first request,
// drawn with the company as the seed left it.
DemoAnswer noticePdf(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> notice = pathNotice(store, request, refusal);
    if (!notice)
        return *refusal;
    const qint64 id = notice->value(QStringLiteral("id")).toInteger();
    const QString key = dunningStoredPdfKey(id);
    // Drawn at most once as long as the entry is kept; later requests get the same bytes even if
    // customer or company has changed since.
    if (!store.storedPdfs.contains(key)) {
        const QString message = noticeText(*notice, "message");
        // The notice does not hold its salutation, so it is worked out again from the customer
        // record, with the stored customer name as fallback.
        const QString salutation =
            customerSalutation(store.customers.value(notice->value(QStringLiteral("customerId")).toInteger()),
                               noticeText(*notice, "customerName"));
        const qint64 companyId = notice->value(QStringLiteral("companyId")).toInteger();
        const QJsonObject company =
            id <= store.seeded.dunningNotices && store.seeded.companies.contains(companyId)
                ? store.seeded.companies.value(companyId)
                : store.companies.value(companyId);
        store.storedPdfs.insert(key,
                                dunningLetterPdf(store, *notice, dunningLabel(noticeText(*notice, "level")),
                                                 salutation, plainLetter(message), company));
    }
    DemoAnswer answer;
    answer.body = store.storedPdfs.value(key);
    answer.contentType = "application/pdf";
    return answer;
}

} // namespace

// Binds the handlers to the service's store by reference, so the store must live as long as the
// routes do.
void registerDunningRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listNotices(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices/:id/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return noticePdf(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/candidates"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listCandidates(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/candidates/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return oneCandidate(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/dunning/preview/email"), Access::signedIn,
                  [&store](const DemoRequest &request) { return previewEmail(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/dunning/preview/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return previewPdf(store, request); });
    // The set has to survive from one request to the next, so the handler shares ownership of it.
    // Registering the routes anew starts with an empty set, and the simulated failures happen
    // again.
    auto gatewayFailed = std::make_shared<QSet<QString>>();
    // Of these routes, this one alone is registered with an idempotency key, as it is the one that
    // creates a notice; the two preview POSTs store nothing.
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/dunning/notices"), Access::signedIn,
        [&store, gatewayFailed](const DemoRequest &request) {
            return createNotice(store, request, *gatewayFailed);
        },
        DemoService::idempotencyKey);
}

} // namespace torvana::demo
