#pragma once

#include "documents/document_amount_row.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace torvana {

// The texts of a document's lines and amounts that the tiles, rows and summaries show.

// "2,00 Stunden × € 80,00 · USt. 20 %"; the tax part is left out for a small business.
// Tax rate and unit price are the line's raw values.
QString documentLineSummary(const QString &currency, bool smallBusiness, const QJsonValue &taxRate,
                            const QString &unitLabel, const QJsonValue &unitPrice, const QString &unitType,
                            double quantity);
// "3 Stück × € 12,00", with the unit word for the quantity.
QString documentLineQuantityLabel(const QString &currency, const QString &customUnitName,
                                  const QString &unitType, double quantity, const QJsonValue &unitPrice);
// 20 gives "20", 10.5 gives "10,5".
QString formatDocumentTaxRate(double rate);
// "USt. 20 %" when every line has the same rate, else "USt.".
QString documentTaxLabel(const QList<double> &lineTaxRates);
// A small business's document without any tax: no tax total and every rate 0.
bool isSmallBusinessTaxFree(const QList<double> &lineTaxRates, bool smallBusiness, double tax);
// The net row and the tax row of a document; the owner adds the total.
QList<DocumentAmountRow> documentTaxAmountRows(const QString &currency, const QList<double> &lineTaxRates,
                                               bool smallBusiness, double net, double tax);

} // namespace torvana
