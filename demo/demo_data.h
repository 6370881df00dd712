#pragma once

#include "demo/demo_options.h"

#include <QJsonObject>
#include <QString>

namespace torvana::demo {

class DemoStore;

// The sample data: an Austrian small business with its accounts, customers,
// invoices, offers and service catalogue, generated from a fixed seed.
class DemoData
{
public:
    // The accounts are sample data; printing them on start is what they are for.
    static inline const QString kDemoEmail = QStringLiteral("demo@torvana.at");
    static inline const QString kTwoFactorEmail = QStringLiteral("zweifaktor@torvana.at");
    static inline const QString kOnboardingEmail = QStringLiteral("neu@torvana.at");
    // An account without access to the sample company, for adding to its team.
    static inline const QString kTeamEmail = QStringLiteral("team@torvana.at");
    static inline const QString kPassword = QStringLiteral("Demo-2025!");
    static inline const QString kCompanyName = QStringLiteral("Huber Grafik & Web e.U.");

    static void populate(DemoStore &store, const DemoOptions &options);

    // The offer wizard's catalogue: a few Austrian trades with their works, questions and
    // clarification points (demo_offer_wizard_data.cpp).
    static QJsonObject offerWizardCatalog();

    // "AT" and the check digits of an Austrian account; exposed for the service's tests.
    static QString austrianIban(const QString &bankCode, const QString &account);
    // "ATU" and eight digits whose last one is the check digit.
    static QString austrianUid(const QString &sevenDigits);
    // The federal state that a postal code lies in (by its leading digits).
    static QString federalStateOf(const QString &postalCode);
};

} // namespace torvana::demo
