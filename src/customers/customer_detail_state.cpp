/*
 * Decides which of a company's invoices and offers belong to one customer, and keeps the year and
 * list-length filters through which they are shown. A load passes through the matching functions,
 * then a newest-first sort, and ends by fitting the year filter to the years present. The matching
 * functions compare normalized text, so case and spacing don't matter. The filtered getters
 * compute their lists from the stored documents on every call, so changing the filter never loses
 * a document.
 */
#include "customers/customer_detail_state.h"

#include "core/json_readers.h"
#include "customers/customer_stats.h"

#include <QRegularExpression>

#include <algorithm>

namespace torvana {

namespace {

// Blank parts are dropped before joining, so an empty postal code with the town "Graz" gives
// "Graz" without a leading separator. The kept parts are not trimmed themselves.
QString joinNonBlank(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString addressFrom(const QJsonObject &map, const char *line, const char *postalCode, const char *city,
                    const char *country)
{
    const QString postal = joinNonBlank({text(map, postalCode), text(map, city)}, QStringLiteral(" "));
    // Only a missing country defaults; an explicitly empty one stays empty.
    const QString land = asString(map.value(QLatin1String(country)), QStringLiteral("Österreich"));
    return joinNonBlank({text(map, line), postal, land}, QStringLiteral(", "));
}

// The sort is stable, so documents of the same date keep the order in which they came in.
QList<QJsonObject> sortedNewestFirst(QList<QJsonObject> documents, const QString &dateKey)
{
    // Compared as text: ISO dates order that way, and a missing date sorts last.
    std::stable_sort(documents.begin(), documents.end(),
                     [&dateKey](const QJsonObject &a, const QJsonObject &b) {
                         return asString(a.value(dateKey)) > asString(b.value(dateKey));
                     });
    return documents;
}

// A document whose year comes out empty is listed only while the filter stands at all years.
QList<QJsonObject> ofYear(const QList<QJsonObject> &documents, const QString &dateKey, const QString &year)
{
    if (year == allYearsFilter)
        return documents;
    QList<QJsonObject> kept;
    for (const QJsonObject &document : documents) {
        if (customerDocumentYear(document, dateKey) == year)
            kept.append(document);
    }
    return kept;
}

} // namespace

QString normalizeCustomerMatchValue(const QString &value)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Whitespace runs shrink to one space before the trim, so "  Muster \t GmbH " and "muster
    // gmbh" compare equal.
    return value.toLower().replace(whitespace, QStringLiteral(" ")).trimmed();
}

QSet<QString> customerMatchNames(const QJsonObject &customer)
{
    QSet<QString> names;
    for (const char *key : {"businessName", "displayName"}) {
        const QString name = normalizeCustomerMatchValue(text(customer, key));
        // An empty name must not enter the set: otherwise a document without a customer name would
        // match a customer that lacks one of its names.
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

QString customerBillingAddress(const QJsonObject &customer)
{
    return addressFrom(customer, "addressLine", "postalCode", "city", "country");
}

QString invoiceBillingAddress(const QJsonObject &invoice)
{
    const QString address = text(invoice, "customerAddress");
    // An address stored as one text wins over the separate fields, which are joined only when it
    // is blank.
    if (!address.trimmed().isEmpty())
        return address;
    return addressFrom(invoice, "customerAddressLine", "customerPostalCode", "customerCity",
                       "customerCountry");
}

bool invoiceBelongsToCustomer(const QJsonObject &invoice, const QJsonObject &customer)
{
    const qint64 customerId = asInt(invoice.value(QLatin1String("customerId")));
    // A valid id decides alone, in both directions: a document linked to another customer is
    // refused even if name and e-mail agree.
    if (customerId >= 1)
        return customerId == asInt(customer.value(QLatin1String("id")));
    if (!customerMatchNames(customer).contains(normalizeCustomerMatchValue(text(invoice, "customerName"))))
        return false;
    const QList<QPair<QString, QString>> pairs{
        {text(customer, "uidNumber"), text(invoice, "customerUidNumber")},
        {text(customer, "commercialRegisterNumber"), text(invoice, "customerCommercialRegisterNumber")},
        {text(customer, "email"), text(invoice, "customerEmail")},
        {customerBillingAddress(customer), invoiceBillingAddress(invoice)}};
    bool compared = false;
    for (const auto &pair : pairs) {
        const QString ours = normalizeCustomerMatchValue(pair.first);
        const QString theirs = normalizeCustomerMatchValue(pair.second);
        // A value missing on either side says nothing about identity, so the pair counts neither
        // for nor against a match.
        if (ours.isEmpty() || theirs.isEmpty())
            continue;
        // One agreeing pair is enough, whatever the others say: with equal VAT numbers and
        // different e-mails the invoice still belongs to the customer.
        if (ours == theirs)
            return true;
        compared = true;
    }
    // Reached without an agreeing pair. If some pair could be compared, all such pairs differed
    // and the invoice is refused; if none could, the name match alone suffices.
    return !compared;
}

bool offerBelongsToCustomer(const QJsonObject &offer, const QJsonObject &customer)
{
    const qint64 customerId = asInt(offer.value(QLatin1String("customerId")));
    if (customerId >= 1)
        return customerId == asInt(customer.value(QLatin1String("id")));
    if (!customerMatchNames(customer).contains(normalizeCustomerMatchValue(text(offer, "customerName"))))
        return false;
    const QString ours = normalizeCustomerMatchValue(text(customer, "email"));
    const QString theirs = normalizeCustomerMatchValue(text(offer, "customerEmail"));
    // After the name, only the e-mail can rule an offer out, and only when both sides have one.
    return ours.isEmpty() || theirs.isEmpty() || ours == theirs;
}

QString customerOneLineAddress(const QJsonObject &customer)
{
    const QString postal = joinNonBlank(
        {text(customer, "postalCode").trimmed(), text(customer, "city").trimmed()}, QStringLiteral(" "));
    const QString state = text(customer, "federalState").trimmed();
    QStringList parts;
    for (const QString &part :
         {text(customer, "addressLine").trimmed(), postal, text(customer, "country").trimmed()}) {
        // A part is dropped only if it equals the federal state as a whole: with the state "Wien",
        // "1010 Wien" stays.
        if (!part.isEmpty() && part != state)
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(", "));
    QString address = text(customer, "address").trimmed();
    // Windows line ends are reduced first, since otherwise a carriage return would remain before
    // each comma.
    address.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return address.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

// Matching uses the customer just loaded, as the member still holds the previous one until both
// lists are ready. The dunning notices are left as they are, and those already held count towards
// the years.
void CustomerDetailState::applyLoad(const QJsonObject &loadedCustomer,
                                    const QList<QJsonObject> &companyInvoices,
                                    const QList<QJsonObject> &companyOffers)
{
    QList<QJsonObject> ownInvoices;
    for (const QJsonObject &invoice : companyInvoices) {
        if (invoiceBelongsToCustomer(invoice, loadedCustomer))
            ownInvoices.append(invoice);
    }
    QList<QJsonObject> ownOffers;
    for (const QJsonObject &offer : companyOffers) {
        if (offerBelongsToCustomer(offer, loadedCustomer))
            ownOffers.append(offer);
    }
    customer = loadedCustomer;
    invoices = sortedNewestFirst(ownInvoices, QStringLiteral("invoiceDate"));
    offers = sortedNewestFirst(ownOffers, QStringLiteral("offerDate"));
    syncYearFilter();
}

QList<int> CustomerDetailState::availableYears() const
{
    QList<int> years;
    const auto collect = [&years](const QList<QJsonObject> &documents, const QString &key) {
        for (const QJsonObject &document : documents) {
            const QString year = customerDocumentYear(document, key);
            if (!year.isEmpty() && !years.contains(year.toInt()))
                years.append(year.toInt());
        }
    };
    collect(invoices, QStringLiteral("invoiceDate"));
    collect(offers, QStringLiteral("offerDate"));
    // A notice is a document of the customer's too: one sent in January for an invoice of the
    // year before lies in a year of its own.
    collect(dunningNotices, QStringLiteral("noticeDate"));
    // Latest first is relied on by syncYearFilter, which takes the first entry as the newest year.
    std::sort(years.begin(), years.end(), std::greater<int>());
    return years;
}

void CustomerDetailState::syncYearFilter()
{
    const QList<int> years = availableYears();
    // Returns before the filter is marked as synced, so a customer without documents still gets
    // the newest year preselected once the first ones appear.
    if (years.isEmpty()) {
        yearFilter = allYearsFilter;
        return;
    }
    bool replace;
    // On the first sync, all years is merely the initial value and gives way to the newest year.
    // Afterwards it counts as a choice and stays; only a year that no longer occurs is replaced.
    // With 2024 and 2023 present, a chosen 2023 survives a reload, but falls to 2024 once its last
    // document is gone.
    if (!yearFilterSynced)
        replace = yearFilter == allYearsFilter || !years.contains(yearFilter.toInt());
    else
        replace = yearFilter != allYearsFilter && !years.contains(yearFilter.toInt());
    yearFilterSynced = true;
    if (replace) {
        yearFilter = QString::number(years.first());
        visibleDocumentCount = 10;
    }
}

QList<QJsonObject> CustomerDetailState::filteredInvoices() const
{
    return ofYear(invoices, QStringLiteral("invoiceDate"), yearFilter);
}

QList<QJsonObject> CustomerDetailState::filteredOffers() const
{
    return ofYear(offers, QStringLiteral("offerDate"), yearFilter);
}

QList<QJsonObject> CustomerDetailState::filteredDunningNotices() const
{
    return ofYear(dunningNotices, QStringLiteral("noticeDate"), yearFilter);
}

void CustomerDetailState::chooseYear(const QString &year)
{
    // An empty year means all years; stored as it is, it would make ofYear keep only documents
    // without a year.
    yearFilter = year.isEmpty() ? allYearsFilter : year;
    visibleDocumentCount = 10;
}

void CustomerDetailState::chooseSection(CustomerDocumentSection next)
{
    section = next;
    visibleDocumentCount = 10;
}

} // namespace torvana
