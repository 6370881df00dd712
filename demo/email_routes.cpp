/*
 * Previews and sends invoices and offers by e-mail under /api/invoices/:id/email and
 * /api/offers/:id/email. One set of functions serves both kinds, steered by a static MailKind
 * record that registerEmailRoutes binds into the handlers. A request first resolves its document
 * and the user's access to the company; sending then checks the body, the version and the allowed
 * action, and writes to the store only after all of these pass. A successful send changes the
 * document, its history and the list of sent mails, while a preview only renders. The send
 * handlers share one in-memory set of paths whose simulated gateway failure has already happened.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <memory>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// What the two kinds of sendable documents differ in.
struct MailKind
{
    // Pointer to member, so one handler can reach either collection of the store it is given.
    DemoCollection DemoStore::*collection;
    QString label;       // "Rechnung"
    QString numberKey;   // "invoiceNumber"
    QString missing;     // the 404 text
    QString withArticle; // "Die Rechnung"
};

// Returns the same static object on each call. Other functions recognise the kind by comparing
// addresses, so a MailKind has to travel by reference or pointer; a copy would match neither kind.
const MailKind &invoiceKind()
{
    static const MailKind kind{
        &DemoStore::invoices, QStringLiteral("Rechnung"), QStringLiteral("invoiceNumber"),
        QStringLiteral("Die Rechnung wurde nicht gefunden."), QStringLiteral("Die Rechnung")};
    return kind;
}

const MailKind &offerKind()
{
    // The article text also acts as a switch: renderPreview compares it with the same literal to
    // choose "unser Angebot", so rewording it here changes that sentence too.
    static const MailKind kind{&DemoStore::offers, QStringLiteral("Angebot"), QStringLiteral("offerNumber"),
                               QStringLiteral("Das Angebot wurde nicht gefunden."),
                               QStringLiteral("Das Angebot")};
    return kind;
}

// A missing key or a value that is not a string gives an empty string, so callers need only one
// test for absent text.
QString text(const QJsonObject &record, const QString &key)
{
    return record.value(key).toString();
}

// Returns the document or fills refusal, one of the two in each case. Callers rely on this and
// dereference refusal unchecked when no document comes back.
std::optional<QJsonObject> pathDocument(DemoStore &store, const MailKind &kind, const DemoRequest &request,
                                        std::optional<DemoAnswer> &refusal)
{
    DemoCollection &collection = store.*kind.collection;
    const qint64 id = request.idParam();
    // Existence is tested before access: an unknown id answers with the kind's 404 text, a
    // document of a company the user has no access to with forbidden.
    if (!collection.contains(id)) {
        refusal = DemoAnswer::notFound(kind.missing);
        return std::nullopt;
    }
    const QJsonObject document = collection.value(id);
    if (!store.hasCompanyAccess(request.userId, document.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return document;
}

// The view is computed for the store's current day. Any kind that is not the offer singleton is
// treated as an invoice.
QJsonObject documentView(DemoStore &store, const MailKind &kind, const QJsonObject &document)
{
    return &kind == &offerKind() ? DemoDocuments::offerView(document, store.today())
                                 : DemoDocuments::invoiceView(document, store.today());
}

QString companyName(DemoStore &store, const QJsonObject &document)
{
    return text(store.companies.value(document.value(QStringLiteral("companyId")).toInteger()),
                QStringLiteral("name"));
}

// Credit notes sit in the invoice collection and keep its number key; only their label differs.
QString documentLabel(const QJsonObject &document, const MailKind &kind)
{
    if (&kind == &invoiceKind() &&
        text(document, QStringLiteral("documentType")) == QLatin1String("CREDIT_NOTE"))
        return QStringLiteral("Gutschrift");
    return kind.label;
}

// "€ 2.880,00" the Austrian way, with a no-break space, so a mail never wraps an amount.
QString mailAmountText(double amount, const QString &currency)
{
    // Working in whole cents on the absolute value keeps the sign out of the division and
    // remainder: -2880.5 becomes 288050, so 2880 and 50.
    const qint64 cents = qRound64(std::abs(amount) * 100);
    QString whole = QString::number(cents / 100);
    // Going from right to left keeps the remaining positions valid: 1234567 gets a dot at 4, then
    // at 1, giving 1.234.567. Up to three digits the loop does not run.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char('.'));
    // A blank currency counts as euro; any other code is printed in capitals in place of the
    // symbol.
    const QString code = currency.trimmed().toUpper();
    const QString symbol = code.isEmpty() || code == QLatin1String("EUR") ? QStringLiteral("€") : code;
    // The minus sign needs at least one cent after rounding, so -0.004 prints as zero without a
    // sign. The remainder is padded to two digits, so 5 cents read "05".
    return (amount < 0 && cents > 0 ? QStringLiteral("-") : QString()) + symbol + QChar(QChar::Nbsp) + whole +
           QLatin1Char(',') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The message as the service renders it; everything taken from data is escaped.
QJsonObject renderPreview(DemoStore &store, const MailKind &kind, const QJsonObject &document,
                          const QString &message)
{
    const QString label = documentLabel(document, kind);
    const QString number = text(document, kind.numberKey);
    const QString company = companyName(store, document);
    const QString customer = text(document, QStringLiteral("customerName"));
    const QString amount = mailAmountText(document.value(QStringLiteral("grossAmount")).toDouble(),
                                          text(document, QStringLiteral("currency")));
    // The subject stays plain text because it is also returned as its own JSON field; only the
    // copy placed in the HTML is escaped.
    QString subject = label + QLatin1Char(' ') + number;
    if (!company.isEmpty())
        subject += QStringLiteral(" von ") + company;

    QString html = QStringLiteral("<html><head><style>p{margin:0 0 12px}</style></head><body>"
                                  "<div style=\"display:none\">%1</div>")
                       .arg(subject.toHtmlEscaped());
    html += QStringLiteral("<p>Guten Tag%1,</p>")
                .arg(customer.isEmpty() ? QString() : QStringLiteral(" ") + customer.toHtmlEscaped());
    // The pre-line style keeps the line breaks of the typed message, which HTML would otherwise
    // collapse. Each fragment is filled before it is appended, so a "%1" typed by the user is
    // never taken for a placeholder.
    if (!message.isEmpty())
        html += QStringLiteral("<p style=\"white-space: pre-line\">%1</p>").arg(message.toHtmlEscaped());
    // All three values go in through a single arg call. With chained calls, a document number
    // containing "%3" would be replaced by the amount.
    html += QStringLiteral("<p>anbei erhalten Sie %1 %2 &uuml;ber %3.</p>")
                .arg(kind.withArticle == QLatin1String("Das Angebot") ? QStringLiteral("unser Angebot")
                                                                      : QStringLiteral("die ") + label,
                     number.toHtmlEscaped(), amount.toHtmlEscaped());
    // The stored ISO date is turned around for the reader: 2025-03-09 appears as 09.03.2025.
    // Without a due date the whole list is left out.
    const QString due = text(document, QStringLiteral("dueDate"));
    if (!due.isEmpty()) {
        const QDate date = QDate::fromString(due, Qt::ISODate);
        html += QStringLiteral("<ul><li>F&auml;llig am %1</li><li>Das PDF finden Sie im Anhang.</li></ul>")
                    .arg(date.toString(QStringLiteral("dd.MM.yyyy")));
    }
    html += QStringLiteral("<p>Mit freundlichen Gr&uuml;&szlig;en<br>%1</p></body></html>")
                .arg(company.toHtmlEscaped());
    return QJsonObject{{QStringLiteral("subject"), subject}, {QStringLiteral("html"), html}};
}

// Without a body the message stays empty and its paragraph is dropped. Neither version nor allowed
// actions are checked, so a document that cannot be sent can still be previewed.
DemoAnswer preview(DemoStore &store, const MailKind &kind, const DemoRequest &request, bool withBody)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> document = pathDocument(store, kind, request, refusal);
    if (!document)
        return *refusal;
    QString message;
    if (withBody) {
        const std::optional<QJsonObject> body = request.jsonObject();
        if (!body)
            return DemoAnswer::invalidBody();
        // The length is measured after trimming, so outer blanks do not count and exactly 1000
        // passes. sendEmail applies the same limit; both must change together, or a previewed
        // message could be refused on sending.
        message = text(*body, QStringLiteral("message")).trimmed();
        if (message.size() > 1000)
            return DemoAnswer::validation(
                {{QStringLiteral("message"),
                  QStringLiteral("Die Nachricht darf höchstens 1000 Zeichen haben.")}});
    }
    return DemoAnswer::json(renderPreview(store, kind, *document, message));
}

// Addresses at this domain meet a mail gateway that fails once per invoice or offer, so that the
// client's retry after a 502 can be tried against the demo.
const QString kFlakyGatewayDomain = QStringLiteral("@stoerung.example");

DemoAnswer sendEmail(DemoStore &store, const MailKind &kind, const DemoRequest &request,
                     QSet<QString> &gatewayFailed)
{
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> document = pathDocument(store, kind, request, refusal);
    if (!document)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString recipient = text(*body, QStringLiteral("recipientEmail")).trimmed();
    if (!address.match(recipient).hasMatch())
        return DemoAnswer::validation({{QStringLiteral("recipientEmail"),
                                        QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.")}});
    const QString message = text(*body, QStringLiteral("message")).trimmed();
    if (message.size() > 1000)
        return DemoAnswer::validation({{QStringLiteral("message"),
                                        QStringLiteral("Die Nachricht darf höchstens 1000 Zeichen haben.")}});
    // A missing or null version skips this comparison. A value that is no integer turns into -1
    // and so conflicts with any stored version from zero upwards.
    const QJsonValue version = body->value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != document->value(QStringLiteral("version")).toInteger())
        return DemoAnswer::conflict(kind.withArticle +
                                    QStringLiteral(" wurde inzwischen geändert. Bitte lade es neu."));
    // The allowed actions are read from the computed view, not from the stored record, so they
    // follow the current day as well as the status.
    const QJsonArray allowed =
        documentView(store, kind, *document).value(QStringLiteral("allowedActions")).toArray();
    if (!allowed.contains(QStringLiteral("SEND")))
        return DemoAnswer::error(
            422, kind.withArticle + QStringLiteral(" kann im aktuellen Status nicht versendet werden."),
            QStringLiteral("ACTION_NOT_ALLOWED"));
    // The path holds both segment and id, so invoice 7 and offer 7 fail independently. The failure
    // returns before anything is written, so a retry with the same version still matches and goes
    // through.
    const QString gatewayKey = request.path;
    if (recipient.endsWith(kFlakyGatewayDomain, Qt::CaseInsensitive) && !gatewayFailed.contains(gatewayKey)) {
        gatewayFailed.insert(gatewayKey);
        return DemoAnswer::error(502, QStringLiteral("Der Mailserver ist vorübergehend nicht erreichbar."),
                                 QStringLiteral("BAD_GATEWAY"));
    }

    // The demo hands the mail to no server; it records the delivery as accepted.
    const QString sentAt = DemoStore::timestamp(store.now());
    const QJsonObject delivery{{QStringLiteral("status"), QStringLiteral("ACCEPTED_BY_MAIL_SERVER")},
                               {QStringLiteral("statusLabel"), QStringLiteral("Vom Mailserver angenommen")},
                               {QStringLiteral("recipientEmail"), recipient},
                               {QStringLiteral("sentAt"), sentAt}};
    // Changes go into a copy; document keeps the state before sending, which the history calls and
    // the version increment below use.
    QJsonObject updated = *document;
    const QString status = text(updated, QStringLiteral("status"));
    // Only these two statuses move to SENT; a document in any other status that may be sent keeps
    // its own.
    if (status == QLatin1String("FINALIZED") || status == QLatin1String("DRAFT"))
        updated.insert(QStringLiteral("status"), QStringLiteral("SENT"));
    // The customer received the offer's PDF: what went out is its finalised state.
    const bool finalizes = &kind == &offerKind() && !updated.value(QStringLiteral("locked")).toBool();
    // The flag was taken before the snapshot alters the copy, so the PDF step further down does
    // not depend on what the snapshot changes.
    if (finalizes)
        DocumentSave::finalizeOfferSnapshot(updated, sentAt);
    if (&kind == &offerKind()) {
        DemoHistory::add(store, DemoHistory::Subject::offer, *document, request.userId,
                         QStringLiteral("OFFER_SENT"), QStringLiteral("Angebot versendet"),
                         QStringLiteral("An ") + recipient)
            .insert(QStringLiteral("tone"), QStringLiteral("SUCCESS"));
    } else {
        DemoHistory::add(store, DemoHistory::Subject::invoice, *document, request.userId,
                         QStringLiteral("EMAIL_SENT"), QStringLiteral("Per E-Mail versendet"),
                         (text(updated, QStringLiteral("documentType")) == QLatin1String("CREDIT_NOTE")
                              ? QStringLiteral("Gutschrift ")
                              : QStringLiteral("Rechnung ")) +
                             text(updated, QStringLiteral("invoiceNumber")) + QStringLiteral(" an ") +
                             recipient + QStringLiteral(" versendet"));
    }
    updated.insert(QStringLiteral("deliveryStatus"), QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
    updated.insert(QStringLiteral("latestEmailDelivery"), delivery);
    // Counting up from the loaded version makes older copies detectable: after 4 becomes 5, a
    // request still carrying 4 gets the conflict answer.
    updated.insert(QStringLiteral("version"), document->value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), sentAt);
    (store.*kind.collection).replace(request.idParam(), updated);
    // Runs on the finalised copy once it has replaced the stored offer. Offers that were already
    // locked skip it.
    if (finalizes)
        storeDocumentPdf(store, updated, DemoPdfKind::offer);
    store.sentMails.append(QJsonObject{
        {QStringLiteral("documentType"),
         kind.collection == &DemoStore::invoices ? QStringLiteral("INVOICE") : QStringLiteral("OFFER")},
        {QStringLiteral("documentId"), request.idParam()},
        {QStringLiteral("recipientEmail"), recipient},
        {QStringLiteral("sentAt"), sentAt}});

    // Besides the delivery, the answer carries the new version, which the client needs for its
    // next change.
    QJsonObject answer = delivery;
    answer.insert(QStringLiteral("deliveryStatus"), QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
    answer.insert(QStringLiteral("documentId"), request.idParam());
    answer.insert(QStringLiteral("version"), updated.value(QStringLiteral("version")));
    return DemoAnswer::json(answer);
}

} // namespace

void registerEmailRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // Held by shared pointer because the set must outlive this function and both send handlers
    // have to use the same one.
    auto gatewayFailed = std::make_shared<QSet<QString>>();
    for (const auto &[segment, kind] : {std::pair{QStringLiteral("invoices"), &invoiceKind()},
                                        std::pair{QStringLiteral("offers"), &offerKind()}}) {
        const QString base = QStringLiteral("/api/") + segment + QStringLiteral("/:id/email");
        // A plain pointer is taken since lambdas cannot portably capture a structured binding
        // before C++20. It stays valid after the loop because it points to a static object.
        const MailKind *mail = kind;
        service.route(
            QStringLiteral("GET"), base + QStringLiteral("/preview"), Access::signedIn,
            [&store, mail](const DemoRequest &request) { return preview(store, *mail, request, false); });
        service.route(
            QStringLiteral("POST"), base + QStringLiteral("/preview"), Access::signedIn,
            [&store, mail](const DemoRequest &request) { return preview(store, *mail, request, true); });
        // Only the sending route carries the version and idempotency flags; the two preview routes
        // change no document.
        service.route(
            QStringLiteral("POST"), base, Access::signedIn,
            [&store, mail, gatewayFailed](const DemoRequest &request) {
                return sendEmail(store, *mail, request, *gatewayFailed);
            },
            DemoService::version | DemoService::idempotencyKey);
    }
}

} // namespace torvana::demo
