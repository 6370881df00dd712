#include "customers/customer_api.h"

namespace torvana {

// The VAT target reads numbers and answers; it never asks the service.
QCoro::Task<QJsonValue> checkVatIdAtService(AppController &, QString, QString)
{
    co_return QJsonValue();
}

} // namespace torvana
