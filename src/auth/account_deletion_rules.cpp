/*
 * Holds the rules around deleting an account and exporting its data beforehand: it reads the
 * impact map into typed values, words the consequences, names the export files and checks typed
 * input. The functions keep no state and send nothing; a problem comes back as a message or an
 * empty optional.
 */
#include "auth/account_deletion_rules.h"

#include "core/json_readers.h"

namespace torvana {

DeletionImpact DeletionImpact::read(const QJsonObject &impact)
{
    DeletionImpact result;
    result.companiesDeleted = asInt(impact.value(QStringLiteral("companiesDeleted")));
    result.membershipsRemoved = asInt(impact.value(QStringLiteral("membershipsRemoved")));
    result.ownershipTransfersRequired = asInt(impact.value(QStringLiteral("ownershipTransfersRequired")));
    // Only an explicit true counts.
    result.deletionAllowed = impact.value(QStringLiteral("deletionAllowed")) == QJsonValue(true);
    // canRequest() needs this flag and the one above, so a map that lacks either one does not
    // allow the request.
    result.passwordReauthenticationAvailable =
        impact.value(QStringLiteral("passwordReauthenticationAvailable")) == QJsonValue(true);
    return result;
}

QString deletionActionText(const QString &action)
{
    if (action == QLatin1String("DELETE_COMPANY"))
        return QStringLiteral("Unternehmen und eigene Daten werden gelöscht");
    if (action == QLatin1String("REMOVE_ACCESS"))
        return QStringLiteral("Nur dein Zugriff wird entfernt");
    if (action == QLatin1String("TRANSFER_OWNERSHIP_REQUIRED"))
        return QStringLiteral("Eigentum muss ausdrücklich übertragen werden");
    // An action not listed above gets this neutral sentence instead of a guess at its effect.
    return QStringLiteral("Auswirkung wird serverseitig geprüft");
}

QString deletionCompanyName(const QJsonObject &company)
{
    return asString(company.value(QStringLiteral("companyName")), QStringLiteral("Unternehmen"));
}

std::optional<int> exportYear(const QString &typed)
{
    bool ok = false;
    // " 2024 " gives 2024, while an empty text, "20.5", "1999" and "2101" give no year.
    const int year = typed.trimmed().toInt(&ok);
    if (!ok || year < 2000 || year > 2100)
        return std::nullopt;
    return year;
}

QString invoiceZipFileName(int year, std::optional<qint64> companyId)
{
    // Year 2024 and company 7 give "rechnungen-2024-unternehmen-7.zip".
    if (companyId)
        return QStringLiteral("rechnungen-%1-unternehmen-%2.zip").arg(year).arg(*companyId);
    return QStringLiteral("rechnungen-%1.zip").arg(year);
}

QString customersVcfFileName(std::optional<qint64> companyId)
{
    if (companyId)
        return QStringLiteral("kunden-unternehmen-%1.vcf").arg(*companyId);
    return QStringLiteral("kunden.vcf");
}

DeletionInputProblems deletionInputProblems(const QString &accountEmail, const QString &typedEmail,
                                            const QString &password, const QString &confirmation)
{
    // The checks are independent, so several messages can show at once. Email ignores case and
    // outer spaces; the confirmation ignores outer spaces only, so "account löschen" is refused.
    // The password is not trimmed, as spaces may belong to it.
    DeletionInputProblems problems;
    if (typedEmail.trimmed().compare(accountEmail.trimmed(), Qt::CaseInsensitive) != 0)
        problems.email = QStringLiteral("Bitte die Konto-E-Mail-Adresse eingeben.");
    if (password.isEmpty())
        problems.password = QStringLiteral("Bitte das aktuelle Passwort eingeben.");
    if (confirmation.trimmed() != kDeletionConfirmationText)
        problems.confirmation = QStringLiteral("Bitte exakt ACCOUNT LÖSCHEN eingeben.");
    return problems;
}

} // namespace torvana
