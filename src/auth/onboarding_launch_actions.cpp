/*
 * Turns three record counts into the entries that the onboarding offers for customers, invoices
 * and offers. For each kind, a count below one leads to the editor with a fixed invitation, and a
 * higher one to the list with the count in its detail text.
 */
#include "auth/onboarding_launch_actions.h"

#include "kit/shell_icons.h"

namespace torvana {

namespace {

// Picks the singular for 1 and the plural from 2 on: "1 Kunde gespeichert", "3 Kunden
// gespeichert". Zero would get the singular too, but the callers below pass only counts of at
// least 1.
QString counted(qint64 count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count > 1 ? many : one);
}

} // namespace

QList<OnboardingLaunchAction> onboardingLaunchActions(qint64 customerCount, qint64 invoiceCount,
                                                      qint64 offerCount)
{
    OnboardingLaunchAction customers;
    customers.icon = Icon(IconKind::people);
    // The key is the same in both branches, so it still finds the entry after the first record has
    // changed title and target.
    customers.key = QStringLiteral("onboarding-launch-customers");
    // A negative count is treated like zero.
    if (customerCount < 1) {
        customers.title = QStringLiteral("Ersten Kunden anlegen");
        customers.detail = QStringLiteral("Kunden sind die Basis für deine Dokumente.");
        customers.target = OnboardingLaunchTarget::customerEditor;
    } else {
        customers.title = QStringLiteral("Kunden öffnen");
        customers.detail =
            counted(customerCount, QStringLiteral("Kunde gespeichert"), QStringLiteral("Kunden gespeichert"));
        customers.target = OnboardingLaunchTarget::customerList;
    }

    OnboardingLaunchAction invoices;
    invoices.icon = Icon(ShellIcon::receipt);
    invoices.key = QStringLiteral("onboarding-launch-invoices");
    if (invoiceCount < 1) {
        invoices.title = QStringLiteral("Erste Rechnung erstellen");
        invoices.detail = QStringLiteral("Mit PDF-Vorschau und Versand per E-Mail.");
        invoices.target = OnboardingLaunchTarget::invoiceEditor;
    } else {
        invoices.title = QStringLiteral("Rechnungen öffnen");
        invoices.detail = counted(invoiceCount, QStringLiteral("Rechnung vorhanden"),
                                  QStringLiteral("Rechnungen vorhanden"));
        invoices.target = OnboardingLaunchTarget::invoiceList;
    }

    OnboardingLaunchAction offers;
    offers.icon = Icon(ShellIcon::requestQuote);
    offers.key = QStringLiteral("onboarding-launch-offers");
    if (offerCount < 1) {
        offers.title = QStringLiteral("Erstes Angebot erstellen");
        offers.detail = QStringLiteral("Lässt sich später in eine Rechnung umwandeln.");
        offers.target = OnboardingLaunchTarget::offerEditor;
    } else {
        offers.title = QStringLiteral("Angebote öffnen");
        offers.detail =
            counted(offerCount, QStringLiteral("Angebot vorhanden"), QStringLiteral("Angebote vorhanden"));
        offers.target = OnboardingLaunchTarget::offerList;
    }
    // Callers get the entries in this fixed order, whatever the counts are.
    return {customers, invoices, offers};
}

} // namespace torvana
