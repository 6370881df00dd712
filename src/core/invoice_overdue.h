#pragma once

#include <QJsonObject>

namespace torvana {

// Whether an invoice still waits for payment: neither a draft, cancelled nor paid.
bool isOpenInvoice(const QJsonObject &invoice);
// Whether an open invoice is past its due date, by the service's word or by the date.
bool isOverdueInvoice(const QJsonObject &invoice);

} // namespace torvana
