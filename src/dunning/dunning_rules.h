#pragma once

#include "core/status_tone.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace torvana {

// The dunning levels in their order of escalation, as the service spells them.
inline constexpr QLatin1String paymentReminderLevel{"PAYMENT_REMINDER"};
inline constexpr QLatin1String firstDunningLevel{"FIRST_DUNNING"};
inline constexpr QLatin1String finalDunningLevel{"FINAL_DUNNING"};

// The rules of a level take the service's value as it came or a level already read as text;
// the text forms convert nothing, which counts when a list asks once per record.

// The level after the last one; nothing or an empty text starts with a payment reminder,
// and the final level repeats.
QString nextDunningLevel(const QJsonValue &lastLevel);
QString nextDunningLevel(const QString &lastLevel);
// "Zahlungserinnerung", "1. Mahnung", "Letzte Mahnung", "Mahnung" for anything else.
QString dunningLevelLabel(const QJsonValue &level);
QString dunningLevelLabel(const QString &level);
// The two paragraphs that follow the salutation line of the letter.
QString dunningDefaultMessage(const QJsonValue &level);
QString dunningDefaultMessage(const QString &level);
// Only a payment reminder leaves interest off by default.
bool defaultDunningInterest(const QJsonValue &level);
bool defaultDunningInterest(const QString &level);
// Today + 7 calendar days for a final dunning, else + 10, as "yyyy-MM-dd".
QString defaultDunningDeadline(const QJsonValue &level);
QString defaultDunningDeadline(const QString &level);
// The latest payment deadline a dialog accepts: today + 90 calendar days.
QDate dunningLimitDate();
StatusTone dunningLevelTone(const QJsonValue &level);
StatusTone dunningLevelTone(const QString &level);

struct DunningAmounts
{
    double openAmount = 0;
    double fee = 0;
    double interestRate = 0; // percent per year as entered; 0 without interest
    qint64 interestDays = 0; // never negative
    double interest = 0;
    double total = 0;

    bool operator==(const DunningAmounts &) const = default;
};

// Interest runs from the day after the due date up to and including today, on calendar
// days and a 365-day year.
DunningAmounts dunningAmounts(const QString &dueDate, bool interestOn, std::optional<double> interestRate,
                              double fee, double openAmount);

// 4 % for private customers; for businesses the company's base rate plus its surcharge.
double suggestedDunningInterestRate(const std::optional<QJsonObject> &company, bool businessCustomer);
// German decimals, at most three: 10,65; 4; 9,125. Nothing reads "0".
QString formatDunningInterestRate(std::optional<double> rate);
// "1 Tag", "12 Tage".
QString dunningDaysText(qint64 days);

QString dunningCustomerLabel(const QJsonObject &customer);
// Lines joined with "\n"; empty when the customer has no address at all.
QString dunningCustomerAddress(const QJsonObject &customer);
// "Sehr geehrte Frau Dr. Anna Berg", without the comma that ends the line in the letter.
QString dunningClaimSalutation(const std::optional<QJsonObject> &customer, const QString &typedRecipientName);
// The success text after a notice was created.
QString dunningCreatedMessage(const QJsonObject &notice);

} // namespace torvana
