#pragma once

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

// The first page (at most 200) of the company's own unit names, as the service sends it.
QCoro::Task<QJsonValue> fetchCustomUnitPage(AppController &controller, qint64 companyId);

// The first page (at most 200) of the company's service templates, as maps.
QCoro::Task<QList<QJsonObject>> listServiceTemplates(AppController &controller, qint64 companyId);

// Creates a service template from the body; answers the stored template.
QCoro::Task<QJsonValue> createServiceTemplate(AppController &controller, QJsonObject body);

// Changes the template with the body; answers the stored template.
QCoro::Task<QJsonValue> updateServiceTemplate(AppController &controller, qint64 templateId, QJsonObject body);
QCoro::Task<void> deleteServiceTemplate(AppController &controller, qint64 templateId);

// The company's own units: create and rename with companyId and name, and delete.
QCoro::Task<QJsonValue> createCustomUnit(AppController &controller, QJsonObject body);
QCoro::Task<QJsonValue> updateCustomUnit(AppController &controller, qint64 unitId, QJsonObject body);
QCoro::Task<void> deleteCustomUnit(AppController &controller, qint64 unitId);

// The accesses of users to the company, as the service lists them.
QCoro::Task<QList<QJsonObject>> fetchCompanyAccesses(AppController &controller, qint64 companyId);

// Gives the user with the e-mail address access with the role ("OWNER" or "MEMBER"), or
// changes the role of one who has access; answers the saved access.
QCoro::Task<QJsonValue> saveCompanyAccess(AppController &controller, qint64 companyId, QString email,
                                          QString role);

QCoro::Task<void> removeCompanyAccess(AppController &controller, qint64 companyId, qint64 userId);

} // namespace torvana
