#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace torvana {

// Which of the company's documents belong to a customer. Documents with a customer id
// are linked by it alone; older ones without are matched by name and, where both sides
// carry one, by VAT number, register number, e-mail or billing address.
QString normalizeCustomerMatchValue(const QString &value);
QSet<QString> customerMatchNames(const QJsonObject &customer);
// Street, postal code and town, country (Austria when unset), joined by ", ".
QString customerBillingAddress(const QJsonObject &customer);
QString invoiceBillingAddress(const QJsonObject &invoice);
bool invoiceBelongsToCustomer(const QJsonObject &invoice, const QJsonObject &customer);
bool offerBelongsToCustomer(const QJsonObject &offer, const QJsonObject &customer);
// The address as one line for a confirmation, without a default country; "" when none.
QString customerOneLineAddress(const QJsonObject &customer);

enum class CustomerDocumentSection { invoices, offers, dunning };

// What the customer page shows of its data: the customer, its documents, the chosen
// year and section and how many documents are listed. A load replaces the customer and
// the documents together; the filters survive reloads.
struct CustomerDetailState
{
    std::optional<QJsonObject> customer;
    QList<QJsonObject> invoices; // newest invoice date first
    QList<QJsonObject> offers;   // newest offer date first
    QList<QJsonObject> dunningNotices;
    bool dunningLoadFailed = false;
    QString yearFilter = QStringLiteral("ALL");
    CustomerDocumentSection section = CustomerDocumentSection::invoices;
    bool loading = true;
    bool yearFilterSynced = false;
    int visibleDocumentCount = 10;
    int loadCount = 0;

    // Stores a successful load: keeps only the documents that belong to the customer,
    // newest first, and fits the year filter to the years now present.
    void applyLoad(const QJsonObject &loadedCustomer, const QList<QJsonObject> &companyInvoices,
                   const QList<QJsonObject> &companyOffers);
    // Distinct years of invoice and offer dates, latest first.
    QList<int> availableYears() const;
    void syncYearFilter();
    QList<QJsonObject> filteredInvoices() const;
    QList<QJsonObject> filteredOffers() const;
    QList<QJsonObject> filteredDunningNotices() const;

    void chooseYear(const QString &year);
    void chooseSection(CustomerDocumentSection next);
    void showMore() { visibleDocumentCount += 10; }
};

} // namespace torvana
