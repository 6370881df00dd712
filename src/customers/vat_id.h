#pragma once

#include "customers/customer_form_rules.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// A VAT identification number: the country ("EL" for Greece) and the rest.
struct VatId
{
    QString countryCode;
    QString vatNumber;

    QString key() const { return countryCode + vatNumber; }
    bool operator==(const VatId &) const = default;
};

// Reads a typed number; a bare "U" with digits is Austrian. Nothing without a country.
std::optional<VatId> parseVatId(const QString &text);
// The number part of a typed number whose country is chosen apart: upper case, without
// blanks and hyphens, and without the country's prefix when it starts with it.
QString vatNumberForCountry(const QString &countryCode, const QString &text);
// Whether the EU register knows the country.
bool isViesCountry(const QString &code);
// The German name of a register country, nothing for any other code.
std::optional<QString> viesCountryName(const QString &code);
// Whether the number is complete enough to ask the register about.
bool isCheckableVatId(const std::optional<VatId> &id);

struct ParsedViesAddress
{
    QString street;
    QString postalCode;
    QString city;

    bool operator==(const ParsedViesAddress &) const = default;
};

// What a confirmed number says about its company.
struct ViesCompanyData
{
    std::optional<QString> name;
    std::optional<QString> address; // on one line
    std::optional<ParsedViesAddress> parsedAddress;
    std::optional<QString> countryName;
};

// Street, postal code and town of an address as the register writes it.
std::optional<ParsedViesAddress> parseViesAddress(const QString &text);
ViesCompanyData viesCompanyDataFromResponse(const QJsonObject &answer, const VatId &id);

// The form changes the data implies. Without overwrite only blank fields are filled.
QJsonObject viesCompanyPatch(const CustomerFormValues &current, const ViesCompanyData &data, bool overwrite);

enum class VatIdCheckStatus { loading, valid, invalid, error };

struct VatIdCheckResult
{
    QString key;
    VatIdCheckStatus status = VatIdCheckStatus::loading;
    std::optional<ViesCompanyData> data;
    std::optional<QString> message;
};

// Shown when the register cannot answer.
QString vatIdCheckUnavailableText();

// Asks the service's register check about the number. Never fails: every failure is
// an error result.
QCoro::Task<VatIdCheckResult> requestVatIdCheck(AppController &controller, VatId id);

} // namespace torvana
