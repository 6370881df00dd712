/*
 * Makes the customer list's decisions as free functions over customer JSON, with no widgets and no
 * state beyond a few constant tables. For a local page, customerLocalPage drops customers by
 * profile filter, then by search text, sorts the rest and hands them to PageResult::fromItems. For
 * letter headings, customerListLetter maps a name to its group and customerLettersAreGrouped tells
 * whether the resulting sequence can carry headings without repeats. The card texts work on
 * trimmed fields and put a fixed German phrase or a dash where data is missing.
 */
#include "customers/customer_list_rules.h"

#include "core/json_readers.h"
#include "documents/customer_record_texts.h"

#include <algorithm>

#include <QRegularExpression>

namespace torvana {

namespace {

QString trimmedText(const QJsonObject &customer, const char *key)
{
    return asString(customer.value(QLatin1String(key))).trimmed();
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    }
    return kept.join(separator);
}

// Keys are compared as lower-cased text whatever the field, so "updatedAt" orders by time only
// while its stamps share one format that sorts as text.
QString sortKey(const QJsonObject &customer, const QString &field)
{
    if (field == QLatin1String("lastName")) {
        const QJsonValue last = customer.value(QStringLiteral("lastName"));
        // An empty last name stays empty; only a missing one falls back to the shown name.
        if (isAbsent(last))
            return asString(customer.value(QStringLiteral("displayName"))).toLower();
        return asString(last).toLower();
    }
    return asString(customer.value(field)).toLower();
}

} // namespace

const QList<CustomerListChoice> &customerProfileFilters()
{
    static const QList<CustomerListChoice> filters = {
        {kAllCustomersFilter, QStringLiteral("Alle")},
        {QStringLiteral("ADDRESS_COMPLETE"), QStringLiteral("Adresse vollständig")},
        {QStringLiteral("ADDRESS_INCOMPLETE"), QStringLiteral("Adresse offen")},
        {QStringLiteral("CONTACT_COMPLETE"), QStringLiteral("Kontakt vorhanden")},
        {QStringLiteral("CONTACT_MISSING"), QStringLiteral("Kontakt offen")},
    };
    return filters;
}

const QList<CustomerListChoice> &customerListSorts()
{
    static const QList<CustomerListChoice> sorts = {
        {kDefaultCustomerSort, QStringLiteral("Name: A bis Z")},
        {QStringLiteral("lastName,desc"), QStringLiteral("Name: Z bis A")},
        {QStringLiteral("updatedAt,desc"), QStringLiteral("Zuletzt geändert")},
        {QStringLiteral("updatedAt,asc"), QStringLiteral("Änderung: älteste zuerst")},
        {QStringLiteral("city,asc"), QStringLiteral("Ort: A bis Z")},
    };
    return sorts;
}

// Gives an empty string for a sort that is not in the menu.
QString customerListSortLabel(const QString &sort)
{
    for (const CustomerListChoice &choice : customerListSorts()) {
        if (choice.value == sort)
            return choice.label;
    }
    return QString();
}

// A search of blanks alone does not count as active, but a sort other than the default does.
bool CustomerListQuery::hasActiveFilters() const
{
    return !search.trimmed().isEmpty() || filter != kAllCustomersFilter || sort != kDefaultCustomerSort;
}

QString customerListHaystack(const QJsonObject &customer)
{
    QStringList parts;
    // The order matters for searches that span fields: city "Wien" followed by country "AT" is
    // found by "wien at".
    for (const char *key : {"displayName", "businessName", "firstName", "lastName", "contactPerson", "email",
                            "phone", "uidNumber", "city", "country"})
        parts.append(asString(customer.value(QLatin1String(key))));
    return parts.join(QLatin1Char(' ')).toLower();
}

// The two address filters are exact opposites, as are the two contact filters, so a customer falls
// under one of each pair.
bool matchesCustomerProfileFilter(const QJsonObject &customer, const QString &filter)
{
    if (filter == kAllCustomersFilter)
        return true;
    if (filter == QLatin1String("ADDRESS_COMPLETE"))
        return hasCompleteAddress(customer);
    if (filter == QLatin1String("ADDRESS_INCOMPLETE"))
        return !hasCompleteAddress(customer);
    if (filter == QLatin1String("CONTACT_COMPLETE"))
        return hasContact(customer);
    if (filter == QLatin1String("CONTACT_MISSING"))
        return !hasContact(customer);
    return false;
}

int compareCustomersForSort(const QJsonObject &a, const QJsonObject &b, const QString &sort)
{
    // "lastName,desc" splits into field and direction; a missing direction, or one other than
    // exactly "desc", sorts ascending.
    const QStringList parts = sort.split(QLatin1Char(','));
    const QString field = parts.value(0);
    const bool descending = parts.size() > 1 && parts.at(1) == QLatin1String("desc");
    // This compares character codes, not dictionary order: "ä" comes after "z", so a name with Ä
    // can sort behind Z although its heading letter is A.
    int order = QString::compare(sortKey(a, field), sortKey(b, field), Qt::CaseSensitive);
    if (order == 0) {
        const qint64 left = asInt(a.value(QStringLiteral("id")));
        const qint64 right = asInt(b.value(QStringLiteral("id")));
        order = left < right ? -1 : (left > right ? 1 : 0);
    }
    // Reduced to -1, 0 or 1 because QString::compare promises just the sign. Negating afterwards
    // also turns the id tie-break: with equal names, id 3 precedes id 7 ascending and follows it
    // descending.
    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return descending ? -order : order;
}

PageResult customerLocalPage(const QList<QJsonObject> &customers, const CustomerListQuery &query, int page)
{
    // Lower-cased to match the haystack, which is lower-case too; without this, "Wien" would find
    // nobody.
    const QString needle = query.search.trimmed().toLower();
    QList<QJsonObject> kept;
    for (const QJsonObject &customer : customers) {
        if (!matchesCustomerProfileFilter(customer, query.filter))
            continue;
        if (!needle.isEmpty() && !customerListHaystack(customer).contains(needle))
            continue;
        kept.append(customer);
    }
    // The comparison must be strict, so equal customers answer false both ways. The stable sort
    // then leaves those with the same key and id in their incoming order.
    std::stable_sort(kept.begin(), kept.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        return compareCustomersForSort(a, b, query.sort) < 0;
    });
    // Paging comes last, so the page number refers to the filtered and sorted list, not to the
    // incoming one.
    return PageResult::fromItems(kept, page);
}

QString customerListLetter(const QJsonObject &customer)
{
    const QString name = asString(customer.value(QStringLiteral("displayName"))).trimmed();
    if (name.isEmpty())
        return QStringLiteral("#");
    QString first = name.left(1).toUpper();
    if (first == QStringLiteral("Ä"))
        first = QStringLiteral("A");
    else if (first == QStringLiteral("Ö"))
        first = QStringLiteral("O");
    else if (first == QStringLiteral("Ü"))
        first = QStringLiteral("U");
    const QChar c = first.at(0);
    // Upper-casing can lengthen the text: "ß" becomes "SS", and without the size check that pair
    // would be returned as a heading. It goes to "#", as does a name starting with a digit.
    if (first.size() == 1 && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return first;
    return QStringLiteral("#");
}

// Remembers the letters whose run has ended and fails when one returns. For A, A, B, A the step to
// B closes A, so the last A answers false; an empty list answers true.
bool customerLettersAreGrouped(const QStringList &letters)
{
    QStringList closed;
    QString current;
    for (const QString &letter : letters) {
        if (letter == current)
            continue;
        if (closed.contains(letter))
            return false;
        // The null start value means no run has begun yet, so there is nothing to close at the
        // first letter.
        if (!current.isNull())
            closed.append(current);
        current = letter;
    }
    return true;
}

// The person is paired with the email first and the phone second. Without a person just one value
// shows, so a customer with email and phone gets the email alone.
QString customerContactPreview(const QJsonObject &customer)
{
    const QString person = trimmedText(customer, "contactPerson");
    const QString email = trimmedText(customer, "email");
    const QString phone = trimmedText(customer, "phone");
    if (!person.isEmpty() && !email.isEmpty())
        return person + QStringLiteral(" - ") + email;
    if (!person.isEmpty() && !phone.isEmpty())
        return person + QStringLiteral(" - ") + phone;
    for (const QString &value : {person, email, phone}) {
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("Kontakt fehlt");
}

QString customerAddressPreview(const QJsonObject &customer)
{
    const QString line = trimmedText(customer, "addressLine");
    const QString place = joinNonEmpty({trimmedText(customer, "postalCode"), trimmedText(customer, "city")},
                                       QStringLiteral(" "));
    if (!line.isEmpty() && !place.isEmpty())
        return line + QStringLiteral(", ") + place;
    if (!place.isEmpty())
        return place;
    if (!line.isEmpty())
        return line;
    return QStringLiteral("Adresse fehlt");
}

bool hasCustomerRegisterData(const QJsonObject &customer)
{
    return !trimmedText(customer, "uidNumber").isEmpty() ||
           !trimmedText(customer, "commercialRegisterNumber").isEmpty();
}

QString customerRegisterText(const QJsonObject &customer)
{
    QStringList parts;
    const QString uid = trimmedText(customer, "uidNumber");
    const QString register_ = trimmedText(customer, "commercialRegisterNumber");
    if (!uid.isEmpty())
        parts.append(QStringLiteral("UID ") + uid);
    // The editor asks for "FN 123456a": a number typed with its prefix keeps it once.
    static const QRegularExpression prefixed(QStringLiteral("^FN(\\s|\\d)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!register_.isEmpty())
        parts.append(prefixed.match(register_).hasMatch() ? register_ : QStringLiteral("FN ") + register_);
    const QString joined = joinNonEmpty(parts, QStringLiteral(" - "));
    // The dash appears exactly when hasCustomerRegisterData is false, since both test the same two
    // trimmed fields.
    return joined.isEmpty() ? QStringLiteral("-") : joined;
}

// Uses the same two checks as the profile filters, so a customer with a missing address here is
// also one that ADDRESS_INCOMPLETE keeps.
QString customerCardWarning(const QJsonObject &customer)
{
    const bool address = hasCompleteAddress(customer);
    const bool contact = hasContact(customer);
    if (address && contact)
        return QString();
    if (address)
        return QStringLiteral("Kontakt fehlt");
    if (contact)
        return QStringLiteral("Adresse fehlt");
    return QStringLiteral("Adresse und Kontakt fehlen");
}

// Zero takes the plural, "0 Kunden", and large counts carry no thousands separator.
QString customerCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Kunde") : QString::number(count) + QStringLiteral(" Kunden");
}

} // namespace torvana
