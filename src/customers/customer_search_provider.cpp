/*
 * Offers customers to the command palette. The provider pairs a search within one company with a
 * function that turns a found customer's JSON into a palette entry. That entry carries a title, a
 * second line and a closure that builds the customer's page on demand.
 */
#include "customers/customer_search_provider.h"

#include "core/json_readers.h"
#include "customers/customer_api.h"
#include "kit/area_glyphs.h"
#include "kit/palette_search.h"

#include <QStringList>

namespace torvana {

PaletteSearchContribution customerSearchProvider()
{
    PaletteSearchContribution provider;
    provider.group = QStringLiteral("Kunden");
    provider.order = 30;
    provider.search = [](AppController &controller, qint64 companyId, QString text) {
        return searchCustomers(controller, companyId, std::move(text), 5);
    };
    provider.hit = customerPaletteHit;
    return provider;
}

PaletteHit customerPaletteHit(AppController &controller, const QJsonObject &customer)
{
    PaletteHit hit;
    const qint64 id = asInt(customer.value(QStringLiteral("id")));
    hit.key = QStringLiteral("customer-") + QString::number(id);
    hit.icon = Icon(IconKind::person);
    hit.title = QStringLiteral("Kunde");
    // The first field that is not blank wins: a displayName of spaces falls through to
    // businessName, and "Kunde" stays when all three are blank.
    for (const char *field : {"displayName", "businessName", "name"}) {
        const QString name = asString(customer.value(QLatin1String(field))).trimmed();
        if (!name.isEmpty()) {
            hit.title = name;
            break;
        }
    }
    hit.detail = commandPaletteCustomerDetail(customer);
    // The closure can run after this function returns, so it keeps the controller's address and a
    // copy of the id. The controller must outlive the hit; the JSON need not.
    AppController *owner = &controller;
    hit.buildPage = [owner, id] { return createCustomerDetailPage(*owner, id); };
    return hit;
}

QString commandPaletteCustomerDetail(const QJsonObject &customer)
{
    QStringList parts;
    for (const char *field : {"postalCode", "city"}) {
        const QString part = asString(customer.value(QLatin1String(field))).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(u' ');
    return asString(customer.value(QStringLiteral("email"))).trimmed();
}

} // namespace torvana
