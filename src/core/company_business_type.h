#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// One of the kinds of business a new account picks from during the onboarding, with the
// person type and legal form it stands for.
struct CompanyBusinessTypeOption
{
    QString id;
    QString title;
    QString subtitle;
    QString personType;
    QString legalForm;
    std::optional<QString> customLegalForm;
};

// The eight kinds in the order they are offered.
const QList<CompanyBusinessTypeOption> &companyBusinessTypeOptions();

// The business type a company's person type and legal form stand for ("einzelunternehmer",
// "einzelunternehmer-eingetragen", "og", "kg", "gmbh", "ag", "verein" or "sonstiges").
// Tolerates any text; never fails.
QString companyBusinessTypeIdFor(const QString &customLegalForm, const QString &legalForm,
                                 const QString &personType);

// A legal form read off a company name ("Holz GmbH & Co. KG" is a KG).
struct DetectedLegalForm
{
    QString legalForm;
    std::optional<QString> customLegalForm;

    bool operator==(const DetectedLegalForm &) const = default;
};

// The legal form the name ends in or names, or nothing when it names none.
std::optional<DetectedLegalForm> detectLegalFormFromCompanyName(const QString &name);

} // namespace torvana
