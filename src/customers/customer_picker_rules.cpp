/*
 * Holds the picker's matching, merging, sorting and wording as plain functions without widgets or
 * shared state. The panel filters its local list, merges remote results in when they fit the
 * query, and sorts last, so the merge order decides which duplicate survives but not where it is
 * shown.
 */
#include "customers/customer_picker_rules.h"

#include "core/json_readers.h"
#include "documents/document_recipient_names.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace torvana {

bool matchesDocumentCustomerSearch(const QJsonObject &customer, const QString &lowerQuery)
{
    if (lowerQuery.isEmpty())
        return true;
    QStringList parts{documentCustomerName(customer)};
    for (const char *key : {"displayName", "businessName", "contactPerson", "email", "phone"})
        parts.append(asString(customer.value(QLatin1String(key))));
    parts.append(documentCustomerAddress(customer));
    return parts.join(QLatin1Char(' ')).toLower().contains(lowerQuery);
}

QString customerPickerSubtitle(const QJsonObject &customer)
{
    const QString city = asString(customer.value(QStringLiteral("city"))).trimmed();
    QString second =
        documentCustomerPersonName(customer, asString(customer.value(QStringLiteral("displayName"))));
    // E-mail and then phone step in while the second part is blank; the first filled one ends the
    // search.
    for (const char *key : {"email", "phone"}) {
        if (!second.trimmed().isEmpty())
            break;
        second = asString(customer.value(QLatin1String(key))).trimmed();
    }
    QStringList parts;
    for (const QString &part : {city, second.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QList<QJsonObject> mergePickerCustomers(const QList<QJsonObject> &remote, const QList<QJsonObject> &local)
{
    QList<QJsonObject> merged;
    QSet<qint64> seen;
    for (const QList<QJsonObject> *list : {&remote, &local}) {
        for (const QJsonObject &customer : *list) {
            const qint64 id = asInt(customer.value(QStringLiteral("id")));
            // Without a positive id two records cannot be recognised as the same customer, so they
            // skip the duplicate check.
            if (id > 0) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
            }
            merged.append(customer);
        }
    }
    return merged;
}

void sortPickerCustomers(QList<QJsonObject> &customers)
{
    // Each name is worked out once here rather than in every comparison.
    QList<std::pair<QString, QJsonObject>> keyed;
    keyed.reserve(customers.size());
    for (const QJsonObject &customer : customers)
        keyed.append({documentCustomerName(customer), customer});
    // Stable, so customers with equal names keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    customers.clear();
    for (const auto &entry : keyed)
        customers.append(entry.second);
}

QString pickerCountText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Kunde") : QStringLiteral(" Kunden"));
}

} // namespace torvana
