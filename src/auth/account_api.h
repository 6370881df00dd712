#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The signed-in account's own endpoints: profile, password, second factor, passkeys,
// sign-in history, deletion and the company-access calls of an ownership transfer.
// Each sends the session's token.

// Answers the complete updated user.
QCoro::Task<QJsonObject> saveProfile(AppController &controller, QJsonObject body);
// The current password is null for an account that has none yet.
QCoro::Task<void> changePassword(AppController &controller, std::optional<QString> currentPassword,
                                 QString newPassword);

QCoro::Task<QJsonObject> fetchSecuritySummary(AppController &controller);
QCoro::Task<QJsonValue> fetchLoginHistory(AppController &controller);
QCoro::Task<QJsonValue> fetchPasskeys(AppController &controller);
QCoro::Task<void> removePasskey(AppController &controller, qint64 passkeyId);

// The set-up holds a secret: callers show it and never log or keep it.
QCoro::Task<QJsonObject> startAuthenticatorSetup(AppController &controller);
// Each answers the new security summary.
QCoro::Task<QJsonObject> confirmAuthenticator(AppController &controller, QString code);
QCoro::Task<QJsonObject> disableAuthenticator(AppController &controller,
                                              std::optional<QString> currentPassword,
                                              std::optional<QString> code);

QCoro::Task<QJsonObject> fetchDeletionImpact(AppController &controller);
QCoro::Task<void> deleteAccount(AppController &controller, QString email, QString confirmationText,
                                QString currentPassword);

// Members of a company: maps with "userId", "email" and "displayName".
QCoro::Task<QJsonValue> fetchCompanyAccess(AppController &controller, qint64 companyId);
QCoro::Task<void> grantCompanyAccess(AppController &controller, qint64 companyId, QString email,
                                     QString role);
QCoro::Task<void> revokeCompanyAccess(AppController &controller, qint64 companyId, qint64 userId);

// A ZIP of the year's invoices and a vCard file of the customers; all companies
// without an id.
QCoro::Task<QByteArray> exportInvoiceYear(AppController &controller, int year,
                                          std::optional<qint64> companyId);
QCoro::Task<QByteArray> exportCustomerContacts(AppController &controller, std::optional<qint64> companyId);

} // namespace torvana
