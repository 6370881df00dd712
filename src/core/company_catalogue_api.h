#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The calls on a company's catalogue: its own unit names and its service templates. They
// live below the areas because the document line editors read both and save templates
// as the company's pages do; `company/company_api.h` offers them to the areas with the
// rest of its calls.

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

} // namespace torvana
