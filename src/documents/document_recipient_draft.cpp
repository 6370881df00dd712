/*
 * Derives the printed names from the typed fields. A business name that is not blank wins as the
 * customer's name, otherwise the person's name is assembled from its parts and titles.
 */
#include "documents/document_recipient_draft.h"

#include "core/json_readers.h"
#include "documents/document_recipient_names.h"

namespace torvana {

QString DocumentRecipientDraft::personName() const
{
    return documentPersonNameFromParts(firstName, lastName, titlePrefix, titleSuffix);
}

QString DocumentRecipientDraft::customerName() const
{
    const QString business = businessName.trimmed();
    return business.isEmpty() ? personName() : business;
}

std::optional<QString> DocumentRecipientDraft::personNameFor(const std::optional<QJsonObject> &customer) const
{
    // A linked company decides alone: if it has no person of its own, the answer is none even when
    // a person is typed. A linked customer without a business name is passed over, and the typed
    // fields decide.
    if (customer && !asString(customer->value(QStringLiteral("businessName"))).trimmed().isEmpty()) {
        const QString name =
            documentPersonNameFromParts(asString(customer->value(QStringLiteral("firstName"))),
                                        asString(customer->value(QStringLiteral("lastName"))),
                                        asString(customer->value(QStringLiteral("titlePrefix"))),
                                        asString(customer->value(QStringLiteral("titleSuffix"))));
        return name.isEmpty() ? std::nullopt : std::optional(name);
    }
    const QString person = personName();
    if (!businessName.trimmed().isEmpty() && !person.isEmpty())
        return person;
    return std::nullopt;
}

} // namespace torvana
