#pragma once

#include "core/company_catalogue_api.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The companies of the signed-in account, as the service lists them.
QCoro::Task<QList<QJsonObject>> listCompanies(AppController &controller);

// Creates the account's company from the body; answers the stored company.
QCoro::Task<QJsonValue> createCompany(AppController &controller, QJsonObject body);

// Saves the company under its id; the body carries the version it was read at.
QCoro::Task<QJsonValue> updateCompany(AppController &controller, qint64 companyId, QJsonObject body);

// The invoice templates' preview pictures, for the company when its id is at least 1.
QCoro::Task<QJsonValue> fetchInvoiceTemplatePreviews(AppController &controller, qint64 companyId);

// The accesses of users to the company, as the service lists them.
QCoro::Task<QList<QJsonObject>> fetchCompanyAccesses(AppController &controller, qint64 companyId);

// Gives the user with the e-mail address access with the role ("OWNER" or "MEMBER"), or
// changes the role of one who has access; answers the saved access.
QCoro::Task<QJsonValue> saveCompanyAccess(AppController &controller, qint64 companyId, QString email,
                                          QString role);

QCoro::Task<void> removeCompanyAccess(AppController &controller, qint64 companyId, qint64 userId);

} // namespace torvana
