/*
 * Finds the names and numbers in history texts that can open a document. buildInvoiceHistoryLinks
 * gathers labels from the invoice, its events, the customers and the offers into one list without
 * duplicates, longest label first. InvoiceHistoryLinkMatcher turns that list into a single pattern
 * plus a lookup by lower-case label, and runs() uses both to cut a text into plain and linked
 * pieces. The order of the list matters, since the pattern tries its alternatives in that order.
 */
#include "invoices/invoice_history_links.h"

#include "core/json_readers.h"
#include "documents/document_recipient_names.h"

#include <QSet>

#include <algorithm>

namespace torvana {

namespace {

// documentCustomerName falls back to the word "Kunde" for a customer without any name;
// that word is no name to find in texts.
bool hasOwnName(const QJsonObject &customer)
{
    for (const char *key :
         {"businessName", "displayName", "titlePrefix", "firstName", "lastName", "titleSuffix"}) {
        if (!text(customer, key).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The result may contain empty strings and repeats. Callers cope with that: the name comparison
// skips empty labels, and LinkCollector::add drops them.
QList<QString> customerLabels(const QJsonObject &customer)
{
    QList<QString> labels{normalizedHistoryLabel(customer.value(QLatin1String("displayName"))),
                          normalizedHistoryLabel(customer.value(QLatin1String("businessName")))};
    labels.append(hasOwnName(customer) ? normalizedHistoryLabel(documentCustomerName(customer)) : QString());
    labels.append(normalizedHistoryLabel(customer.value(QLatin1String("contactPerson"))));
    return labels;
}

class LinkCollector
{
public:
    // The first link added for a label wins, whatever its upper or lower case, so the order of the
    // calls decides which document an ambiguous label opens.
    void add(const QJsonValue &value, EntityActivityKind kind, qint64 id)
    {
        const QString label = normalizedHistoryLabel(value);
        // Very short labels would turn up inside ordinary words: "AB" is dropped, "ABC" is kept.
        if (id <= 0 || label.size() <= 2)
            return;
        const QString key = label.toLower();
        if (m_keys.contains(key))
            return;
        m_keys.insert(key);
        m_links.append({label, kind, id});
    }

    QList<InvoiceHistoryLink> sorted() const
    {
        QList<InvoiceHistoryLink> links = m_links;
        // Longer labels must come first because the pattern takes the first alternative that fits.
        // With "RE-10" ahead of "RE-100", the text "RE-100" would link only its first five
        // characters. The stable sort keeps the order of adding among equal lengths.
        std::stable_sort(links.begin(), links.end(),
                         [](const auto &a, const auto &b) { return a.label.size() > b.label.size(); });
        return links;
    }

private:
    QSet<QString> m_keys;
    QList<InvoiceHistoryLink> m_links;
};

} // namespace

QString normalizedHistoryLabel(const QJsonValue &value)
{
    return asString(value).simplified();
}

QList<InvoiceHistoryLink> buildInvoiceHistoryLinks(const QList<QJsonObject> &customers,
                                                   const QList<QJsonObject> &events,
                                                   const QJsonObject &invoice,
                                                   const QList<QJsonObject> &offers)
{
    LinkCollector links;
    // The invoice's own number goes in first, so no later entry can claim the same label.
    links.add(invoice.value(QLatin1String("invoiceNumber")), EntityActivityKind::invoice,
              asInt(invoice.value(QLatin1String("id"))));

    const QJsonValue customerName = invoice.value(QLatin1String("customerName"));
    const QString wanted = normalizedHistoryLabel(customerName).toLower();
    for (const QJsonObject &customer : customers) {
        const QList<QString> labels = customerLabels(customer);
        // Skipping empty labels keeps an invoice without a customer name from matching a customer
        // who merely lacks one of the fields.
        const bool named = std::any_of(labels.begin(), labels.end(), [&wanted](const QString &label) {
            return !label.isEmpty() && label.toLower() == wanted;
        });
        if (named) {
            // Added ahead of the offer and related invoice numbers, so the invoice's customer
            // keeps its name if one of those reads the same. The first customer that fits is
            // taken.
            links.add(customerName, EntityActivityKind::customer, asInt(customer.value(QLatin1String("id"))));
            break;
        }
    }

    links.add(invoice.value(QLatin1String("sourceOfferNumber")), EntityActivityKind::offer,
              asInt(invoice.value(QLatin1String("sourceOfferId"))));
    for (const QJsonObject &event : events)
        links.add(event.value(QLatin1String("relatedInvoiceNumber")), EntityActivityKind::invoice,
                  asInt(event.value(QLatin1String("relatedInvoiceId"))));
    for (const QJsonObject &customer : customers) {
        const qint64 id = asInt(customer.value(QLatin1String("id")));
        for (const QString &label : customerLabels(customer))
            links.add(label, EntityActivityKind::customer, id);
    }
    for (const QJsonObject &offer : offers)
        links.add(offer.value(QLatin1String("offerNumber")), EntityActivityKind::offer,
                  asInt(offer.value(QLatin1String("id"))));
    return links.sorted();
}

InvoiceHistoryLinkMatcher::InvoiceHistoryLinkMatcher(const QList<InvoiceHistoryLink> &links)
{
    QStringList alternatives;
    for (const InvoiceHistoryLink &link : links) {
        m_byLabel.insert(link.label.toLower(), link);
        // Escaping makes characters such as "." or "(" in a label stand for themselves.
        alternatives.append(QRegularExpression::escape(link.label));
    }
    if (!alternatives.isEmpty())
        m_pattern = QRegularExpression(alternatives.join(QLatin1Char('|')),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

QList<InvoiceHistoryTextRun> InvoiceHistoryLinkMatcher::runs(const QString &text) const
{
    // Without links the pattern stays empty and would match at every position, so the text is
    // returned as one plain run. An empty text gives one empty run.
    if (m_byLabel.isEmpty() || text.isEmpty())
        return {InvoiceHistoryTextRun{text, std::nullopt}};
    QList<InvoiceHistoryTextRun> runs;
    // Joins neighbouring plain pieces, so two unlinked runs never stand side by side.
    const auto plain = [&runs](const QString &piece) {
        if (!runs.isEmpty() && !runs.last().link)
            runs.last().text += piece;
        else
            runs.append({piece, std::nullopt});
    };
    // End of the part already copied. With the label "RE-10", the text "Mahnung zu RE-10 gesendet"
    // matches from 11 to 16 and gives "Mahnung zu ", the link and " gesendet".
    qsizetype at = 0;
    QRegularExpressionMatchIterator matches = m_pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > at)
            plain(text.mid(at, match.capturedStart() - at));
        const QString found = match.captured();
        const auto link = m_byLabel.constFind(found.toLower());
        if (link != m_byLabel.constEnd())
            runs.append({found, *link});
        else
            plain(found);
        at = match.capturedEnd();
    }
    if (at < text.size())
        plain(text.mid(at));
    return runs;
}

} // namespace torvana
