#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// What the deletion of the account does, read from the service's impact map, and the
// checks of the deletion dialog.

inline const QString kDeletionConfirmationText = QStringLiteral("ACCOUNT LÖSCHEN");

struct DeletionImpact
{
    qint64 companiesDeleted = 0;
    qint64 membershipsRemoved = 0;
    qint64 ownershipTransfersRequired = 0;
    bool deletionAllowed = false;
    bool passwordReauthenticationAvailable = false;

    static DeletionImpact read(const QJsonObject &impact);
    bool canRequest() const { return deletionAllowed && passwordReauthenticationAvailable; }
};

// The sentence of a company's action ("DELETE_COMPANY", ...).
QString deletionActionText(const QString &action);
QString deletionCompanyName(const QJsonObject &company);

// The year typed for the invoice archive, when it is a whole number from 2000 to 2100.
std::optional<int> exportYear(const QString &typed);
QString invoiceZipFileName(int year, std::optional<qint64> companyId);
QString customersVcfFileName(std::optional<qint64> companyId);

// The three inputs of the deletion dialog, each with its message while it is not satisfied.
struct DeletionInputProblems
{
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> confirmation;

    bool any() const { return email || password || confirmation; }
};

DeletionInputProblems deletionInputProblems(const QString &accountEmail, const QString &typedEmail,
                                            const QString &password, const QString &confirmation);

} // namespace torvana
