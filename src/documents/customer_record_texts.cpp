/*
 * Derives display texts and filled-in checks from a customer's JSON record, and separately reduces
 * a typed phone text to what can be dialled. The record functions all read their fields through
 * one trimming helper, so a field holding only spaces counts as not filled in. No state is shared
 * between calls apart from the constant patterns of the phone function.
 */
#include "documents/customer_record_texts.h"

#include "core/json_readers.h"

#include <QRegularExpression>
#include <QStringList>

namespace torvana {

namespace {

QString customerRecordText(const QJsonObject &customer, const char *key)
{
    return asString(customer.value(QLatin1String(key))).trimmed();
}

} // namespace

QString customerCardSubtitle(const QJsonObject &customer)
{
    const QString displayName = customerRecordText(customer, "displayName");
    const QString business = customerRecordText(customer, "businessName");
    QStringList parts;
    // Blank parts are skipped before joining, so gaps leave no double spaces: "Dr.", "", "Huber",
    // "" gives "Dr. Huber".
    for (const char *key : {"titlePrefix", "firstName", "lastName", "titleSuffix"}) {
        const QString part = customerRecordText(customer, key);
        if (!part.isEmpty())
            parts.append(part);
    }
    const QString person = parts.join(QLatin1Char(' '));
    if (!business.isEmpty() && business != displayName)
        return business;
    if (!person.isEmpty() && person != displayName)
        return person;
    // Reached when both names are blank or merely repeat the display name. A business in that
    // position gets an empty subtitle, because "Privat" would be wrong for it.
    return business.isEmpty() ? QStringLiteral("Privat") : QString();
}

bool hasCompleteAddress(const QJsonObject &customer)
{
    return !customerRecordText(customer, "addressLine").isEmpty() &&
           !customerRecordText(customer, "postalCode").isEmpty() &&
           !customerRecordText(customer, "city").isEmpty();
}

bool hasContact(const QJsonObject &customer)
{
    return !customerRecordText(customer, "contactPerson").isEmpty() ||
           !customerRecordText(customer, "phone").isEmpty() ||
           !customerRecordText(customer, "email").isEmpty();
}

QString dialablePhoneNumber(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("\\s*(?:,|;|x|ext\\.?|durchwahl)\\s*"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notDialable(QStringLiteral("[^0-9+#*]"));
    QString number = text.trimmed();
    if (number.isEmpty())
        return {};
    // The leftmost separator wins and everything from it on is dropped, before the digits are
    // filtered; otherwise the extension's digits would join the number. "+43 1 234 ext. 5" is cut
    // to "+43 1 234" and ends as "+431234".
    const QRegularExpressionMatch cut = separator.match(number);
    if (cut.hasMatch())
        number = number.left(cut.capturedStart());
    number.remove(notDialable);
    if (number.isEmpty())
        return {};
    // Read after the punctuation is gone, so "(+43) 1" still counts as international, and before
    // every "+" is removed, which would lose the mark.
    const bool international = number.startsWith(QLatin1Char('+'));
    number.remove(QLatin1Char('+'));
    return international ? QLatin1Char('+') + number : number;
}

} // namespace torvana
