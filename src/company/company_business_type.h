#pragma once

#include <QString>

namespace torvana {

// The business type a company's person type and legal form stand for ("einzelunternehmer",
// "einzelunternehmer-eingetragen", "og", "kg", "gmbh", "ag", "verein" or "sonstiges").
// Tolerates any text; never fails.
QString companyBusinessTypeIdFor(const QString &customLegalForm, const QString &legalForm,
                                 const QString &personType);

} // namespace torvana
