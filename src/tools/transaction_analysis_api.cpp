/*
 * Builds the multipart request for the PDF report and awaits its bytes; the texts are taken by
 * value because they must survive in the coroutine while it is suspended, whereas the controller
 * is referenced and must outlive it.
 */
#include "tools/transaction_analysis_api.h"

#include "core/app_controller.h"
#include "core/request_options.h"

namespace torvana {

QCoro::Task<QByteArray> requestTransactionAnalysisPdf(AppController &controller, QString jsonText,
                                                      QString direction, QString year, QString fileName)
{
    TextPairs fields;
    fields.append({QStringLiteral("direction"), direction});
    if (!year.isEmpty())
        fields.append({QStringLiteral("year"), year});
    co_return co_await controller.requestMultipartJsonFile(
        QStringLiteral("/api/transaction-analyzer/george-tx-analysis/pdf"), std::move(jsonText),
        std::move(fields), std::move(fileName));
}

} // namespace torvana
