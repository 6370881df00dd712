/*
 * Builds an action's request on first use, under scope, hyphen and action, and hands the same one
 * out until it is cleared.
 */
#include "documents/document_idempotency_keys.h"

namespace torvana {

DocumentIdempotencyKeys::DocumentIdempotencyKeys(QString scope) : m_scope(std::move(scope)) {}

KeyedRequestPtr DocumentIdempotencyKeys::requestFor(const QString &action)
{
    KeyedRequestPtr &request = m_requests[action];
    // operator[] has just inserted a null entry.
    if (!request)
        request = makeKeyedRequest(m_scope + QLatin1Char('-') + action);
    return request;
}

void DocumentIdempotencyKeys::clear(const QString &action)
{
    m_requests.remove(action);
}

void DocumentIdempotencyKeys::clearAll()
{
    m_requests.clear();
}

} // namespace torvana
