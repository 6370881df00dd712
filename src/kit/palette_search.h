#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The first records of a company's list at the path whose search matches the text, as
// the command palette asks for them.
QCoro::Task<QList<QJsonObject>> searchCompanyRecords(AppController &controller, QString path,
                                                     qint64 companyId, QString text);

// A document's gross amount in its currency (EUR when it names none).
QString paletteDocumentAmount(const QJsonObject &document);

} // namespace torvana
