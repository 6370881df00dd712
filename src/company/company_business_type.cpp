/*
 * Maps person type and legal form to a business type id through exact, case-sensitive comparisons;
 * just the free-text form looks into the custom text.
 */
#include "company/company_business_type.h"

#include <QRegularExpression>

namespace torvana {

QString companyBusinessTypeIdFor(const QString &customLegalForm, const QString &legalForm,
                                 const QString &personType)
{
    // The legal form is ignored here, so an empty or unknown person type also ends as a sole
    // trader.
    if (personType != QLatin1String("LEGAL_PERSON"))
        return QStringLiteral("einzelunternehmer");
    if (legalForm == QLatin1String("OG"))
        return QStringLiteral("og");
    if (legalForm == QLatin1String("KG"))
        return QStringLiteral("kg");
    if (legalForm == QLatin1String("GMBH"))
        return QStringLiteral("gmbh");
    if (legalForm == QLatin1String("AG"))
        return QStringLiteral("ag");
    if (legalForm == QLatin1String("FREITEXT")) {
        const QString custom = customLegalForm.trimmed().toLower();
        // "e.U.", "e. U." and "eu" all name a registered sole trader.
        static const QRegularExpression blanksAndDots(QStringLiteral("[\\s.]"));
        // The blanks go from a copy, since the next test needs the text whole: "E. U." is "e. u."
        // by now and compares as "eu".
        if (QString(custom).remove(blanksAndDots) == QLatin1String("eu"))
            return QStringLiteral("einzelunternehmer-eingetragen");
        if (custom == QLatin1String("verein"))
            return QStringLiteral("verein");
    }
    return QStringLiteral("sonstiges");
}

} // namespace torvana
