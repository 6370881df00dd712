#pragma once

#include <QJsonObject>
#include <QList>

#include <optional>

namespace torvana {

// What one core load read from the service, applied as a whole or not at all.
struct CoreDataSnapshot
{
    QList<QJsonObject> companies;
    std::optional<qint64> companyId;
    QList<QJsonObject> invoices;
    qint64 invoiceTotal = 0;
    bool invoicesComplete = true;
    QList<QJsonObject> offers;
    qint64 offerTotal = 0;
    bool offersComplete = true;
    QList<QJsonObject> customers;
    qint64 customerTotal = 0;
    qint64 overdueInvoiceTotal = 0;
    qint64 serviceTemplateCount = 0;
    bool onboardingPending = false;
};

} // namespace torvana
