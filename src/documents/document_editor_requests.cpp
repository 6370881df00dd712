/*
 * Sorts out version conflicts among failed requests and reloads core data without passing a
 * failure on to the awaiting caller.
 */
#include "documents/document_editor_requests.h"

#include "core/api_error.h"
#include "core/app_controller.h"

namespace torvana {

bool isDocumentVersionConflict(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so this check has to come first.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.statusCode == 409;
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> reloadCoreDataQuietly(AppController &controller)
{
    CoreLoadOptions options;
    options.silent = true;
    try {
        co_await controller.loadCoreData(options);
    } catch (...) {
    }
}

} // namespace torvana
