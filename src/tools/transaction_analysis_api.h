#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Uploads a bank export and answers the service's PDF report (the raw bytes, checked by
// the caller). An empty year asks for all years and sends no "year" field.
QCoro::Task<QByteArray> requestTransactionAnalysisPdf(AppController &controller, QString jsonText,
                                                      QString direction, QString year, QString fileName);

} // namespace torvana
