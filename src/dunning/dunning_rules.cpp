/*
 * Holds the rules and German texts of dunning: which level follows the last one, the wording,
 * deadline and interest it starts with, what is owed in total, and how a recipient is named and
 * greeted. The functions keep no state and send nothing; besides their arguments, only the
 * deadlines and the interest days depend on Clock::today(). Where a rule has two overloads, the
 * JSON one reads the value with asString and calls the text one, so a rule is changed in one
 * place. Customer and notice fields are read through dunningField, amounts go through dunningCents
 * and roundMoney.
 */
#include "dunning/dunning_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"

#include <QStringList>

#include <cmath>

namespace torvana {

namespace {

// Trimming makes a field that holds only spaces count as empty, which the fallbacks from one field
// to the next below rely on.
QString dunningField(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).trimmed();
}

// "yyyy-MM-dd" written by hand: a format string is parsed again on every call, and the
// dunning page asks once per candidate.
QString dunningIso(QDate date)
{
    // Four digits hold the years 1 to 9999 only. Other dates go to Qt, which answers an invalid
    // date with an empty text.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(Qt::ISODate);
    // Ten dashes to start with: the writes below cover positions 0-3, 5-6 and 8-9, so the dashes
    // at 4 and 7 remain as separators.
    QString text(10, QLatin1Char('-'));
    QChar *out = text.data();
    // Fills from the last digit backwards, which pads with zeros: the month 7 with width 2 writes
    // '7' at index 1, then '0' at index 0.
    const auto write = [](QChar *at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            at[i] = QLatin1Char(char('0' + value % 10));
    };
    write(out, date.year(), 4);
    write(out + 5, date.month(), 2);
    write(out + 8, date.day(), 2);
    return text;
}

// A number that cannot be an amount counts as nothing owed.
double dunningCents(double amount)
{
    return std::isfinite(amount) ? roundMoney(amount) : 0.0;
}

// Dropping empty parts before the join avoids stray spaces: "" and "Berg" give "Berg", not "
// Berg".
QString joinNonEmptyDunningParts(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(QLatin1Char(' '));
}

} // namespace

QString nextDunningLevel(const QString &lastLevel)
{
    // Literals: the level names are shared, not built for every record.
    if (lastLevel.isEmpty())
        return QStringLiteral("PAYMENT_REMINDER");
    if (lastLevel == paymentReminderLevel)
        return QStringLiteral("FIRST_DUNNING");
    // Reached by the first dunning, by the final one, which repeats, and by a text that is no
    // known level.
    return QStringLiteral("FINAL_DUNNING");
}

QString nextDunningLevel(const QJsonValue &lastLevel)
{
    return nextDunningLevel(asString(lastLevel));
}

QString dunningLevelLabel(const QString &level)
{
    if (level == paymentReminderLevel)
        return QStringLiteral("Zahlungserinnerung");
    if (level == firstDunningLevel)
        return QStringLiteral("1. Mahnung");
    if (level == finalDunningLevel)
        return QStringLiteral("Letzte Mahnung");
    return QStringLiteral("Mahnung");
}

QString dunningLevelLabel(const QJsonValue &level)
{
    return dunningLevelLabel(asString(level));
}

QString dunningDefaultMessage(const QString &level)
{
    if (level == firstDunningLevel)
        return QStringLiteral(
            "leider konnten wir trotz unserer Zahlungserinnerung noch keinen Zahlungseingang "
            "feststellen. Wir ersuchen Sie, den offenen Betrag bis zum angegebenen Datum zu "
            "überweisen.\n\nSollten Sie bereits bezahlt haben, betrachten Sie dieses Schreiben "
            "bitte als gegenstandslos.");
    if (level == finalDunningLevel)
        return QStringLiteral(
            "trotz unserer bisherigen Mahnungen ist die unten angeführte Rechnung weiterhin "
            "offen. Bitte überweisen Sie den Gesamtbetrag bis spätestens zum angegebenen "
            "Datum.\n\nGeht die Zahlung bis dahin nicht ein, übergeben wir die Forderung ohne "
            "weitere Ankündigung zur Eintreibung.");
    // The reminder and an unknown level share this text, whereas dunningLevelLabel gives an
    // unknown level the neutral "Mahnung".
    return QStringLiteral(
        "sicher ist es nur ein Versehen: Die unten angeführte Rechnung ist noch offen. Bitte "
        "überweisen Sie den Betrag bis zum angegebenen Datum.\n\nSollten Sie bereits bezahlt "
        "haben, betrachten Sie dieses Schreiben bitte als gegenstandslos.");
}

QString dunningDefaultMessage(const QJsonValue &level)
{
    return dunningDefaultMessage(asString(level));
}

bool defaultDunningInterest(const QString &level)
{
    // An empty or unknown level counts as not being a reminder and starts with interest on.
    return level != paymentReminderLevel;
}

bool defaultDunningInterest(const QJsonValue &level)
{
    return defaultDunningInterest(asString(level));
}

QString defaultDunningDeadline(const QString &level)
{
    // Calendar days, so weekends count and months roll over: a final dunning on 28 January is due
    // on 4 February.
    const int days = level == finalDunningLevel ? 7 : 10;
    return dunningIso(Clock::today().addDays(days));
}

QString defaultDunningDeadline(const QJsonValue &level)
{
    return defaultDunningDeadline(asString(level));
}

QDate dunningLimitDate()
{
    return Clock::today().addDays(90);
}

StatusTone dunningLevelTone(const QString &level)
{
    return level == finalDunningLevel ? StatusTone::danger : StatusTone::warning;
}

StatusTone dunningLevelTone(const QJsonValue &level)
{
    return dunningLevelTone(asString(level));
}

// Works out the amounts step by step, each from values already rounded. With 1000 open, a fee of
// 40, a rate of 10.65 and 30 days, the interest is 1000 * 10.65 * 30 / 36500, about 8.75, and the
// total about 1048.75. With interest off, or without a rate above 0, the rate, the days and the
// interest all stay 0, however old the invoice is.
DunningAmounts dunningAmounts(const QString &dueDate, bool interestOn, std::optional<double> interestRate,
                              double fee, double openAmount)
{
    DunningAmounts amounts;
    amounts.openAmount = dunningCents(openAmount);
    amounts.fee = dunningCents(fee);
    // A rate that is not a number never compares greater than 0, so it charges nothing.
    if (interestOn && interestRate && *interestRate > 0)
        amounts.interestRate = *interestRate;
    if (amounts.interestRate > 0) {
        // From 1 March to 11 March counts 10 days. A due date still ahead would give a negative
        // count and is held at 0; one that cannot be parsed also leaves 0 days, so no interest
        // arises although the rate is still reported.
        if (const std::optional<QDate> due = parseIsoCalendarDate(dueDate))
            amounts.interestDays = std::max<qint64>(0, due->daysTo(Clock::today()));
        // 36500 is 365 days times 100, as the rate is in percent.
        amounts.interest =
            roundMoney(amounts.openAmount * amounts.interestRate * double(amounts.interestDays) / 36500.0);
    }
    // Adding the rounded parts keeps the total equal to the sum of the figures shown; the last
    // rounding removes what binary addition leaves behind.
    amounts.total = roundMoney(amounts.openAmount + amounts.fee + amounts.interest);
    return amounts;
}

double suggestedDunningInterestRate(const std::optional<QJsonObject> &company, bool businessCustomer)
{
    if (!businessCustomer)
        return 4;
    // Without a company the empty object makes both parts fall back, which gives 1.53 + 9.12 =
    // 10.65.
    const QJsonObject map = company.value_or(QJsonObject());
    const auto percent = [&map](const char *key, double fallback) {
        const double value = asDouble(map.value(QLatin1String(key)), fallback);
        // A value read as infinite or not a number is replaced too, so the sum cannot be spoiled
        // by one bad part.
        return std::isfinite(value) ? value : fallback;
    };
    const double sum =
        percent("baseInterestRatePercent", 1.53) + percent("latePaymentInterestSurchargePercent", 9.12);
    // Three decimals are kept, the same number formatDunningInterestRate shows at most, so tiny
    // errors of the binary sum do not end up in the rate.
    return std::round(sum * 1000) / 1000;
}

QString formatDunningInterestRate(std::optional<double> rate)
{
    return formatDecimal(rate, DecimalFormat{true, 3, 0});
}

QString dunningDaysText(qint64 days)
{
    return days == 1 ? QStringLiteral("1 Tag") : QString::number(days) + QStringLiteral(" Tage");
}

// The first name found wins: business name, display name, first and last name, then contact
// person. With none of them the label is empty.
QString dunningCustomerLabel(const QJsonObject &customer)
{
    for (const char *key : {"businessName", "displayName"}) {
        const QString value = dunningField(customer, key);
        if (!value.isEmpty())
            return value;
    }
    const QString person =
        joinNonEmptyDunningParts({dunningField(customer, "firstName"), dunningField(customer, "lastName")});
    if (!person.isEmpty())
        return person;
    return dunningField(customer, "contactPerson");
}

// A complete address text is taken as it is; only without one are the lines put together from the
// single fields.
QString dunningCustomerAddress(const QJsonObject &customer)
{
    const QString address = dunningField(customer, "address");
    if (!address.isEmpty())
        return address;
    const QString street = dunningField(customer, "addressLine");
    const QString place =
        joinNonEmptyDunningParts({dunningField(customer, "postalCode"), dunningField(customer, "city")});
    QStringList lines;
    for (const QString &line : {street, place})
        if (!line.isEmpty())
            lines.append(line);
    // The country is added only below a street or place, so a country alone still counts as no
    // address. "1010" and "Wien" without a street or country give "1010 Wien" and "Österreich".
    if (!lines.isEmpty()) {
        const QString country = dunningField(customer, "country");
        lines.append(country.isEmpty() ? QStringLiteral("Österreich") : country);
    }
    return lines.join(QLatin1Char('\n'));
}

// The name comes from the customer's name fields, then the contact person, then the typed name.
// The gender comes from the customer alone, so a typed "Anna Berg" without a customer is greeted
// with "Guten Tag Anna Berg".
QString dunningClaimSalutation(const std::optional<QJsonObject> &customer, const QString &typedRecipientName)
{
    QString name;
    QString gender;
    if (customer) {
        name = joinNonEmptyDunningParts(
            {dunningField(*customer, "titlePrefix"), dunningField(*customer, "firstName"),
             dunningField(*customer, "lastName"), dunningField(*customer, "titleSuffix")});
        if (name.isEmpty())
            name = dunningField(*customer, "contactPerson");
        gender = asString(customer->value(QLatin1String("gender")));
    }
    if (name.isEmpty())
        name = typedRecipientName.trimmed();
    QString greeting;
    if (gender == QLatin1String("MALE"))
        greeting = QStringLiteral("Sehr geehrter Herr");
    else if (gender == QLatin1String("FEMALE"))
        greeting = QStringLiteral("Sehr geehrte Frau");
    else
        greeting = QStringLiteral("Guten Tag");
    return name.isEmpty() ? greeting : greeting + QLatin1Char(' ') + name;
}

QString dunningCreatedMessage(const QJsonObject &notice)
{
    const QString label = dunningLevelLabel(notice.value(QLatin1String("level")));
    const QString email = dunningField(notice, "recipientEmail");
    // The sentence about sending needs both the delivery by e-mail and an address to name;
    // otherwise the text speaks of the PDF.
    if (asString(notice.value(QLatin1String("delivery"))) == QLatin1String("EMAIL") && !email.isEmpty())
        return label + QStringLiteral(" an ") + email + QStringLiteral(" gesendet.");
    return label + QStringLiteral(" als PDF erstellt.");
}

} // namespace torvana
